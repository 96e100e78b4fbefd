# Run by CTest for one test program (`program`, `environment` set by the including file): adds a test
# per group of consecutive suites the program lists, running that group's tests in one process. The test's
# name lists its suites ("SuiteA+SuiteB"), so that `ctest -R Suite` still finds a suite.
get_filename_component(target "${program}" NAME)
if(NOT EXISTS "${program}")
  add_test("${target}_NOT_BUILT" "${target}_NOT_BUILT")
  set_tests_properties("${target}_NOT_BUILT" PROPERTIES TIMEOUT "${timeout}")
  return()
endif()
execute_process(COMMAND "${program}" --gtest_list_tests
                OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result TIMEOUT 60)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${program} --gtest_list_tests failed (${result}):\n${listing}\n${errors}")
endif()
# Most suites take well under a second, and under the sanitizers a start of a test program costs about as much
# (the engine's globals are registered, its static tables built): a few suites share a start, while the groups stay
# many enough to keep every core busy.
set(suites_per_test 6)
function(add_suite_group names filter)
  string(JOIN "+" name ${names})
  string(JOIN ":" filter ${filter})
  add_test("${name}" "${program}" "--gtest_filter=${filter}")
  # A group that hangs fails alone after its time limit instead of holding the run.
  set_tests_properties("${name}" PROPERTIES TIMEOUT "${timeout}")
  if(environment)
    set_tests_properties("${name}" PROPERTIES ENVIRONMENT "${environment}")
  endif()
endfunction()
string(REPLACE "\n" ";" lines "${listing}")
set(names "")
set(filter "")
foreach(line IN LISTS lines)
  # A suite's line starts in the first column ("Suite." or "Prefix/Suite.  # TypeParam = ..."); its
  # tests follow, indented.
  if(line MATCHES "^([^ #][^ ]*)\\.")
    list(APPEND names "${CMAKE_MATCH_1}")
    list(APPEND filter "${CMAKE_MATCH_1}.*")
    list(LENGTH names count)
    if(count EQUAL suites_per_test)
      add_suite_group("${names}" "${filter}")
      set(names "")
      set(filter "")
    endif()
  endif()
endforeach()
if(names)
  add_suite_group("${names}" "${filter}")
endif()
