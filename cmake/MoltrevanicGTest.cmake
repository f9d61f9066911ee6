# moltrevanic_add_gtest(target [PROPERTIES name value ...]): registers a GoogleTest program
# with CTest. Natively every test case becomes a CTest test of its own, listed from the
# program after it is linked, so `ctest -R` picks single cases and a red run names them.
# Cross builds run under Wine, where listing the cases at build time is not worth its
# cost: there the program is one CTest test. PROPERTIES apply to every test registered.
include(GoogleTest)

function(moltrevanic_add_gtest target)
  if(CMAKE_CROSSCOMPILING)
    add_test(NAME ${target} COMMAND ${target})
    if(ARGN)
      set_tests_properties(${target} ${ARGN})
    endif()
  else()
    gtest_discover_tests(${target} TEST_PREFIX "${target}." NO_PRETTY_VALUES DISCOVERY_TIMEOUT 30 ${ARGN})
  endif()
endfunction()
