# What the tests need, found before TORVASK_TESTS is decided, so that a
# machine without it builds the tools alone and says so.
#
# GoogleTest: natively the installed libraries; a cross build compiles it
# for its target from the sources Debian's libgtest-dev ships. A native build
# also compares against the reference coders (reference_coders.h); a cross
# build has none and skips those tests. TORVASK_TESTS_MISSING lists what is
# not there, each with the Debian package that holds it; TORVASK_TESTS_NEED
# names what they need, for the configure line.
set(TORVASK_TESTS_MISSING "")
if(CMAKE_CROSSCOMPILING)
  set(TORVASK_TESTS_NEED "GoogleTest's sources")
  set(TORVASK_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources for a cross build")
  if(NOT EXISTS "${TORVASK_GTEST_SOURCE}/CMakeLists.txt")
    list(APPEND TORVASK_TESTS_MISSING "GoogleTest's sources in ${TORVASK_GTEST_SOURCE} (libgtest-dev)")
  endif()
else()
  set(TORVASK_TESTS_NEED "GoogleTest and the reference coders")
  find_package(GTest QUIET)
  if(NOT GTest_FOUND)
    list(APPEND TORVASK_TESTS_MISSING "GoogleTest (libgtest-dev)")
  endif()
  find_library(TORVASK_STORM_LIBRARY storm)
  find_library(TORVASK_DYNAMITE_LIBRARY dynamite)
  if(NOT TORVASK_STORM_LIBRARY)
    list(APPEND TORVASK_TESTS_MISSING "the reference coder libstorm (libstorm-dev)")
  endif()
  if(NOT TORVASK_DYNAMITE_LIBRARY)
    list(APPEND TORVASK_TESTS_MISSING "the reference coder libdynamite (libdynamite-dev)")
  endif()
endif()
if(TORVASK_TESTS_MISSING)
  set(TORVASK_TESTS_FOUND OFF)
else()
  set(TORVASK_TESTS_FOUND ON)
endif()
