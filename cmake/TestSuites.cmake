# Registers the test suites of a GoogleTest program as CTest tests, a few consecutive suites each, found when
# CTest starts (the program lists its tests). A sanitizer build spends most of a short test on starting the
# program, so the program is started once per group of suites instead of once per test; GoogleTest names the
# failing tests inside a group's output.
set(VEXILO_SUITES_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/AddTestSuites.cmake)

#
# A suite named after TESTS_IN_GROUPS is registered as groups of a few of its tests instead, named by their
# parameters ("Prefix/Suite/parameter+parameter+..."): a suite of many long tests (one per workbook of the
# results snapshot) then runs on every core.
# vexilo_add_test_suites(target [ENVIRONMENT "NAME=value"] [TESTS_IN_GROUPS suite...])
function(vexilo_add_test_suites target)
  cmake_parse_arguments(arg "" "ENVIRONMENT" "TESTS_IN_GROUPS" ${ARGN})
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  file(GENERATE OUTPUT "${include_file}" CONTENT
"set(program [==[$<TARGET_FILE:${target}>]==])
set(environment [==[${arg_ENVIRONMENT}]==])
set(tests_in_groups [==[${arg_TESTS_IN_GROUPS}]==])
set(timeout [==[${VEXILO_TEST_TIMEOUT}]==])
include([==[${VEXILO_SUITES_SCRIPT}]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
