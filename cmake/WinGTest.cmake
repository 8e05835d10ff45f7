# GoogleTest for the Windows builds, compiled with MinGW from the sources
# that Debian's googletest package installs. Defines GTest::gtest and
# GTest::gtest_main like find_package(GTest) does on Linux.
if(TARGET GTest::gtest)
  return()
endif()

set(VORLASH_GTEST_SOURCE_DIR "/usr/src/googletest/googletest" CACHE PATH
    "GoogleTest sources (Debian package googletest)")
if(NOT EXISTS "${VORLASH_GTEST_SOURCE_DIR}/src/gtest-all.cc")
  message(FATAL_ERROR "GoogleTest sources not found in ${VORLASH_GTEST_SOURCE_DIR}; "
                      "install the googletest package (scripts/setup windows)")
endif()

add_library(vorlash_gtest STATIC "${VORLASH_GTEST_SOURCE_DIR}/src/gtest-all.cc")
# Our local configuration header first, where GoogleTest looks for one.
target_include_directories(vorlash_gtest BEFORE PUBLIC "${CMAKE_CURRENT_LIST_DIR}/wingtest")
target_include_directories(vorlash_gtest SYSTEM PUBLIC "${VORLASH_GTEST_SOURCE_DIR}/include")
target_include_directories(vorlash_gtest PRIVATE "${VORLASH_GTEST_SOURCE_DIR}")
target_compile_options(vorlash_gtest PRIVATE -w)
# The test programs run under Wine with nothing beside them: no MinGW DLLs.
target_link_options(vorlash_gtest INTERFACE -static -static-libgcc -static-libstdc++)

add_library(vorlash_gtest_main STATIC "${VORLASH_GTEST_SOURCE_DIR}/src/gtest_main.cc")
target_compile_options(vorlash_gtest_main PRIVATE -w)
target_link_libraries(vorlash_gtest_main PUBLIC vorlash_gtest)

add_library(GTest::gtest ALIAS vorlash_gtest)
add_library(GTest::gtest_main ALIAS vorlash_gtest_main)
