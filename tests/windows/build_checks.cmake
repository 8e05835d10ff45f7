# Checks of the built vorlash.scr: what it imports, against the allowlist
# with each function's first Windows version; its manifest, version
# information and icons; that it is stripped; that no test switch ships in
# it; and, under Wine, that its GL comes from the system folder.
# Included by tests/windows/CMakeLists.txt.
find_program(VORLASH_PYTHON3 python3 REQUIRED)
set(_checks ${CMAKE_CURRENT_LIST_DIR})

if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(_oldest xp64)
  set(_arch amd64)
  set(_wine_arch win64)
else()
  set(_oldest 98se)
  set(_arch x86)
  set(_wine_arch win32)
endif()

add_test(NAME windows_imports
  COMMAND ${VORLASH_PYTHON3} ${_checks}/import_allowlist.py
          --allowlist ${_checks}/import-allowlist.txt --oldest ${_oldest}
          --delayed opengl32.dll,glu32.dll $<TARGET_FILE:vorlash_scr>)
add_test(NAME windows_resources
  COMMAND ${VORLASH_PYTHON3} ${_checks}/check_resources.py
          $<TARGET_FILE:vorlash_scr> ${PROJECT_VERSION} ${_arch})
# The icon file the group is compiled from, and the stripped release file.
add_test(NAME windows_icon_file
  COMMAND ${VORLASH_PYTHON3} ${_checks}/check_resources.py
          --icon ${PROJECT_SOURCE_DIR}/resources/vorlash.ico)
add_test(NAME windows_stripped
  COMMAND ${VORLASH_PYTHON3} ${_checks}/check_resources.py --stripped $<TARGET_FILE:vorlash_scr>)
# The failure seams exist in the test build only.
add_test(NAME windows_no_test_switches
  COMMAND ${VORLASH_PYTHON3} ${_checks}/no_test_switches.py
          $<TARGET_FILE:vorlash_scr> $<TARGET_FILE:vorlash_test_scr>)
set_tests_properties(windows_imports windows_resources windows_icon_file windows_stripped
                     windows_no_test_switches
  PROPERTIES LABELS windows)

add_test(NAME wine_system_gl
  COMMAND ${VORLASH_WITH_WINE} --size 640x480
          -- bash ${_checks}/system-gl-test ${CMAKE_BINARY_DIR} ${CMAKE_CURRENT_BINARY_DIR}/system-gl)
vorlash_wine_test(wine_system_gl)
set_tests_properties(wine_system_gl PROPERTIES LABELS "e2e;wine")

# The installer holds both builds; scripts/build-installer makes it under
# build/ (the presets' own folders are build/win32 and build/win64). The
# preview host of the end-to-end helpers runs the installed saver.
set(_installer_dir ${PROJECT_SOURCE_DIR}/build)
add_test(NAME wine_installer
  COMMAND ${VORLASH_WITH_DISPLAY} --size 640x480
          -- bash ${_checks}/installer-test ${_wine_arch} ${_installer_dir}/vorlash-saver-setup.exe
          ${_installer_dir}/win32/vorlash.scr ${_installer_dir}/win64/vorlash.scr
          ${CMAKE_BINARY_DIR}/windows-e2e ${CMAKE_CURRENT_BINARY_DIR}/installer)
set_tests_properties(wine_installer PROPERTIES LABELS "e2e;wine" TIMEOUT 900)
