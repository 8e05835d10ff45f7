# Helpers of the system-folder GL test (tests/windows/system-gl-test): a
# stand-in opengl32.dll and glu32.dll that record being loaded, and a program
# that loads a DLL by bare name. Included by platform/win32/CMakeLists.txt.
set(_fake_gl_dir ${CMAKE_BINARY_DIR}/windows-e2e/fake-gl)
foreach(_dll opengl32 glu32)
  add_library(vorlash_fake_${_dll} SHARED ${CMAKE_CURRENT_LIST_DIR}/fake_gl.c)
  target_link_options(vorlash_fake_${_dll} PRIVATE -static-libgcc)
  set_target_properties(vorlash_fake_${_dll} PROPERTIES PREFIX "" OUTPUT_NAME ${_dll}
    RUNTIME_OUTPUT_DIRECTORY ${_fake_gl_dir})
endforeach()
add_executable(vorlash_load_by_name ${CMAKE_CURRENT_LIST_DIR}/load_by_name.c)
target_link_options(vorlash_load_by_name PRIVATE -static -static-libgcc)
set_target_properties(vorlash_load_by_name PROPERTIES OUTPUT_NAME load_by_name
  RUNTIME_OUTPUT_DIRECTORY ${_fake_gl_dir})
