# Registers the test suites of a GoogleTest program as CTest tests, a few consecutive suites each, found when
# CTest starts (the program lists its tests). A sanitizer build spends most of a short test on starting the
# program, so the program is started once per group of suites instead of once per test; GoogleTest names the
# failing tests inside a group's output.
set(VEXILO_SUITES_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/AddTestSuites.cmake)

# vexilo_add_test_suites(target [ENVIRONMENT "NAME=value"])
function(vexilo_add_test_suites target)
  cmake_parse_arguments(arg "" "ENVIRONMENT" "" ${ARGN})
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  file(GENERATE OUTPUT "${include_file}" CONTENT
"set(program [==[$<TARGET_FILE:${target}>]==])
set(environment [==[${arg_ENVIRONMENT}]==])
set(timeout [==[${VEXILO_TEST_TIMEOUT}]==])
include([==[${VEXILO_SUITES_SCRIPT}]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
