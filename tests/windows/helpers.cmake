# Helpers of the Windows end-to-end tests (tests/windows), built with
# the saver: the preview's parent window and stand-ins for the system's
# password libraries. Included by platform/win32/CMakeLists.txt.
set(_helpers ${CMAKE_CURRENT_LIST_DIR})

# The saver with its test seams (VORLASH_TEST_PIXEL_FORMAT,
# VORLASH_TEST_MISSING_RESOURCES), for the cases that make the system fail;
# the shipped vorlash.scr has none.
vorlash_add_saver(vorlash_test_scr ${_helpers}/test_seams.cpp)
set_target_properties(vorlash_test_scr PROPERTIES OUTPUT_NAME vorlash-test SUFFIX .scr
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/windows-e2e)

add_executable(vorlash_preview_host ${_helpers}/preview_host.c)
set_target_properties(vorlash_preview_host PROPERTIES OUTPUT_NAME preview_host
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/windows-e2e)
target_link_options(vorlash_preview_host PRIVATE -static -static-libgcc)
target_link_libraries(vorlash_preview_host PRIVATE user32 gdi32)

# Looks at windows the way a user or the display settings would: Z order,
# styles, the desktop's number, a parent that can be hidden or minimised.
add_executable(vorlash_window_probe ${_helpers}/window_probe.c)
set_target_properties(vorlash_window_probe PROPERTIES OUTPUT_NAME window_probe
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/windows-e2e)
target_link_options(vorlash_window_probe PRIVATE -static -static-libgcc)
target_link_libraries(vorlash_window_probe PRIVATE user32 gdi32)

add_library(vorlash_stub_log STATIC ${_helpers}/stub_log.c)

foreach(stub password mpr)
  add_library(vorlash_${stub}_stub SHARED ${_helpers}/${stub}_stub.c)
  target_link_libraries(vorlash_${stub}_stub PRIVATE vorlash_stub_log user32)
  # Undecorated export names, as the system's libraries have them.
  target_link_options(vorlash_${stub}_stub PRIVATE -static-libgcc -Wl,--kill-at)
  set_target_properties(vorlash_${stub}_stub PROPERTIES PREFIX ""
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/windows-e2e)
endforeach()
set_target_properties(vorlash_password_stub PROPERTIES OUTPUT_NAME PASSWORD SUFFIX .CPL)
set_target_properties(vorlash_mpr_stub PROPERTIES OUTPUT_NAME MPR SUFFIX .DLL)

add_custom_target(vorlash_windows_e2e_helpers
  DEPENDS vorlash_preview_host vorlash_window_probe vorlash_password_stub vorlash_mpr_stub
          vorlash_test_scr)

# The Win32 layer's own tests, run under Wine in this folder.
include(${PROJECT_SOURCE_DIR}/cmake/WinGTest.cmake)
add_executable(win32_layer_tests ${_helpers}/win32_layer_test.cpp
  ${_helpers}/test_seams.cpp ${_helpers}/layer_test_resources.rc)
target_link_libraries(win32_layer_tests PRIVATE vorlash_win32 vorlash_render
  GTest::gtest GTest::gtest_main)
# A real library beside the test, which only the search path would find.
add_custom_command(TARGET win32_layer_tests POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:vorlash_mpr_stub>
          $<TARGET_FILE_DIR:win32_layer_tests>/vorlash_planted.dll)
add_test(NAME win32_layer_tests COMMAND win32_layer_tests)
vorlash_wine_test(win32_layer_tests)
