# The Windows builds' tests run under Wine, inside a private X server, in one
# prefix per build folder. The prefix is made by the test fixture
# wine_prefix (tests/windows) and every Wine test requires it.
find_program(WINE_EXECUTABLE wine REQUIRED)

if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(VORLASH_WINE_ARCH win64)
else()
  set(VORLASH_WINE_ARCH win32)
endif()
set(VORLASH_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
set(VORLASH_WITH_DISPLAY ${PROJECT_SOURCE_DIR}/tests/support/with-display)
set(VORLASH_WITH_WINE ${VORLASH_WITH_DISPLAY}
    --wine ${VORLASH_WINE_PREFIX} --arch ${VORLASH_WINE_ARCH})

# add_test(NAME x COMMAND test_program) runs "with-display ... run-gtest wine
# test_program.exe": every such program is a GoogleTest one.
set(CMAKE_CROSSCOMPILING_EMULATOR ${VORLASH_WITH_WINE}
    -- ${PROJECT_SOURCE_DIR}/tests/windows/run-gtest ${WINE_EXECUTABLE})

# The tests of one build share its prefix (its registry, its system folder,
# its wineserver), so they run one at a time. The two architectures have
# prefixes of their own and run side by side.
function(vorlash_wine_test name)
  set_tests_properties(${name} PROPERTIES
    FIXTURES_REQUIRED wine_prefix
    RESOURCE_LOCK wine_prefix
    TIMEOUT 300
    LABELS wine)
endfunction()
