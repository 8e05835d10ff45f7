# Installs the Linux saver where XScreenSaver keeps its own hacks, and makes
# a Debian package of it: `cmake --install build/linux` or, in the build
# folder, `cpack -G DEB`.
# (Fuzz builds make no saver to package.)
if(WIN32 OR VORLASH_FUZZ)
  return()
endif()

include(GNUInstallDirs)

set(_pkg ${PROJECT_SOURCE_DIR}/packaging)
set(_pkg_out ${PROJECT_BINARY_DIR}/packaging)
# Debian's xscreensaver packages keep their hacks here; the daemon and
# xscreensaver-settings look for programs in it.
set(VORLASH_HACK_DIR ${CMAKE_INSTALL_LIBEXECDIR}/xscreensaver)
set(VORLASH_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/vorlash-saver)

# Packages want an immediately bound, read-only relocation table.
target_link_options(vorlash-saver PRIVATE -Wl,-z,relro -Wl,-z,now)
target_link_options(vorlash-saver-gtk PRIVATE -Wl,-z,relro -Wl,-z,now)

install(TARGETS vorlash-saver RUNTIME DESTINATION ${VORLASH_HACK_DIR})
# Beside the program, the one place it loads the module from. (Not under
# lib/: CPack would add ldconfig calls for it, which lintian warns of.)
install(TARGETS vorlash-saver-gtk LIBRARY DESTINATION ${VORLASH_HACK_DIR}
        PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
# A plain strip keeps the compiler's notes, which Debian's own strip drops.
string(CONFIGURE [[
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(_file "$<TARGET_FILE_NAME:vorlash-saver>" "$<TARGET_FILE_NAME:vorlash-saver-gtk>")
      execute_process(COMMAND "@CMAKE_STRIP@" --remove-section=.comment --remove-section=.note
                              "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/@VORLASH_HACK_DIR@/${_file}"
                      RESULT_VARIABLE _stripped)
      if(NOT _stripped EQUAL 0)
        message(FATAL_ERROR "could not strip ${_file}")
      endif()
    endforeach()
  endif()
]] _strip_notes @ONLY)
install(CODE "${_strip_notes}")

# bin/vorlash-saver, for running it by hand: a relative link, so that the
# installed tree can move (DESTDIR, an unpacked package).
file(RELATIVE_PATH _to_hack ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}
     ${CMAKE_INSTALL_PREFIX}/${VORLASH_HACK_DIR}/vorlash-saver)
file(MAKE_DIRECTORY ${_pkg_out}/bin)
file(CREATE_LINK ${_to_hack} ${_pkg_out}/bin/vorlash-saver SYMBOLIC)
install(FILES ${_pkg_out}/bin/vorlash-saver DESTINATION ${CMAKE_INSTALL_BINDIR})

install(FILES ${_pkg}/vorlash-saver.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/xscreensaver/config)
# The screen-saver entry of MATE (and Xfce), found through their menu of
# screen savers: named by absolute paths, as Debian's own entries are, since
# MATE runs only programs it finds in the hack folders it knows. The entry
# names /usr; an installation elsewhere gets its own prefix in it.
string(CONFIGURE [[
  file(READ "@_pkg@/vorlash-saver.desktop" _entry)
  string(REPLACE "=/usr/@VORLASH_HACK_DIR@/" "=${CMAKE_INSTALL_PREFIX}/@VORLASH_HACK_DIR@/"
         _entry "${_entry}")
  file(WRITE "@_pkg_out@/installed/vorlash-saver.desktop" "${_entry}")
  file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/@CMAKE_INSTALL_DATADIR@/applications/screensavers"
       TYPE FILE PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
       FILES "@_pkg_out@/installed/vorlash-saver.desktop")
]] _install_entry @ONLY)
install(CODE "${_install_entry}")

# Debian wants the manual page and the changelog compressed, reproducibly.
find_program(GZIP_EXECUTABLE gzip REQUIRED)
add_custom_command(OUTPUT ${_pkg_out}/vorlash-saver.6.gz
  COMMAND ${GZIP_EXECUTABLE} -9nc ${_pkg}/vorlash-saver.6 > ${_pkg_out}/vorlash-saver.6.gz
  DEPENDS ${_pkg}/vorlash-saver.6 VERBATIM)
add_custom_command(OUTPUT ${_pkg_out}/changelog.Debian.gz
  COMMAND ${GZIP_EXECUTABLE} -9nc ${_pkg}/debian/changelog > ${_pkg_out}/changelog.Debian.gz
  DEPENDS ${_pkg}/debian/changelog VERBATIM)
add_custom_target(vorlash-package-files ALL
  DEPENDS ${_pkg_out}/vorlash-saver.6.gz ${_pkg_out}/changelog.Debian.gz)
install(FILES ${_pkg_out}/vorlash-saver.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${_pkg_out}/changelog.Debian.gz ${_pkg}/debian/copyright
        DESTINATION ${VORLASH_DOC_DIR})

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vorlash-saver)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "OpenGL kaleidoscope screen saver")
# The synopsis comes from the summary; this is the extended text.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION [[A hundred spinning, textured discs drift through one wedge of the
picture, which is rotated and mirrored around the centre over a slowly
turning gradient, two cloud layers that zoom in without end and a faint
logo.
.
It runs as an XScreenSaver hack (with its settings panel), under
xsecurelock, or by hand, and also reads the Windows screen-saver switches.]])
set(CPACK_DEBIAN_PACKAGE_MAINTAINER
  "Vorlash Saver maintainers <maintainers@users.noreply.c-seed-dd51d3de.example>")
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries it links, as dpkg-shlibdeps finds them in the binary.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xscreensaver | xsecurelock")
# Directories 0755 whatever the umask of the build.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_OUTPUT_FILE_PREFIX ${PROJECT_BINARY_DIR}/packages)
include(CPack)
