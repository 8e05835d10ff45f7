# Delay-import libraries for the system's GL DLLs. vorlash.scr imports
# opengl32.dll and glu32.dll through them, so that no DLL of that name is
# loaded before the program chooses where it comes from (the notification
# hook in platform/win32/system_gl.cpp loads them from the system folder).
# A program that links them calls LoadSystemGlLibraries before any GL call:
# it also binds every import at once, which the x86_64 resolving stub needs.
# Sets VORLASH_GL_IMPORT_LIBRARIES to the two libraries (vorlash::gl links
# them on Windows).
find_program(VORLASH_DLLTOOL ${VORLASH_MINGW_TRIPLE}-dlltool REQUIRED)
find_program(VORLASH_NM ${VORLASH_MINGW_TRIPLE}-nm REQUIRED)

if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(_machine i386:x86-64)
  set(_imp_prefix "__imp_")
  set(_kill_at "")
else()
  set(_machine i386)
  set(_imp_prefix "__imp__")
  # The names carry their stdcall argument size (glBegin@4); the DLL
  # exports them bare.
  set(_kill_at --kill-at)
endif()

set(VORLASH_GL_IMPORT_LIBRARIES "")
foreach(_dll opengl32 glu32)
  # The exports of the MinGW import library, as a module-definition file.
  find_library(_import_lib_${_dll} NAMES lib${_dll}.a REQUIRED NO_CACHE)
  execute_process(COMMAND ${VORLASH_NM} -g ${_import_lib_${_dll}}
                  OUTPUT_VARIABLE _symbols RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "${VORLASH_NM} could not read ${_import_lib_${_dll}}")
  endif()
  string(REGEX MATCHALL " I ${_imp_prefix}[A-Za-z0-9_@]+" _entries "${_symbols}")
  set(_def "LIBRARY ${_dll}.dll\nEXPORTS\n")
  foreach(_entry IN LISTS _entries)
    string(REPLACE " I ${_imp_prefix}" "" _name "${_entry}")
    string(APPEND _def "  ${_name}\n")
  endforeach()
  set(_def_file ${CMAKE_BINARY_DIR}/delay-imports/${_dll}.def)
  set(_lib_file ${CMAKE_BINARY_DIR}/delay-imports/lib${_dll}_delayed.a)
  file(WRITE ${_def_file}.new "${_def}")
  file(COPY_FILE ${_def_file}.new ${_def_file} ONLY_IF_DIFFERENT)
  if(NOT EXISTS ${_lib_file} OR ${_def_file} IS_NEWER_THAN ${_lib_file})
    # Run where the library goes: its descriptor is named after the output
    # name as given, __DELAY_IMPORT_DESCRIPTOR_lib<dll>_delayed_a, which
    # platform/win32/system_gl.cpp refers to.
    # dlltool leaves two empty temporary files behind for each delayed
    # library; they go into a folder of ours instead of /tmp.
    set(_dlltool_tmp ${CMAKE_BINARY_DIR}/delay-imports/tmp)
    file(MAKE_DIRECTORY ${_dlltool_tmp})
    execute_process(COMMAND ${CMAKE_COMMAND} -E env TMPDIR=${_dlltool_tmp}
                            ${VORLASH_DLLTOOL} -m ${_machine} ${_kill_at}
                            --input-def ${_dll}.def --dllname ${_dll}.dll
                            --output-delaylib lib${_dll}_delayed.a
                    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/delay-imports
                    RESULT_VARIABLE _rc)
    file(REMOVE_RECURSE ${_dlltool_tmp})
    if(NOT _rc EQUAL 0)
      message(FATAL_ERROR "${VORLASH_DLLTOOL} could not make ${_lib_file}")
    endif()
  endif()
  list(APPEND VORLASH_GL_IMPORT_LIBRARIES ${_lib_file})
endforeach()
