# Build time. A clean build is dominated by what every file includes: the standard library's headers (and
# GoogleTest's in the tests) are parsed, and their inline code compiled with the sanitizers, once per file, while
# most files hold a hundred lines of their own. Two levers cut that repeated work:
# - unity batches: the engine's .cpp files are compiled a few at a time in one translation unit, each batch from
#   one folder (VEXILO_ENGINE_UNITY_BATCH or VEXILO_TEST_UNITY_BATCH files at most, so that a change recompiles
#   a handful of files, not a folder);
# - precompiled headers: the engine's files and the test programs share the standard (and GoogleTest) headers
#   compiled once.
# A file that defines, outside any class, a name that a neighbour in its batch also defines (a helper in an
# anonymous namespace, a static function) cannot share the batch: rename one of them, or list the file in
# VEXILO_UNITY_ALONE. tools/check_unity_namesakes.py (the CTest test unity_namesakes) forms the batches by the rule
# below and fails on such a name; a change to the rule is a change to that check too. -DVEXILO_UNITY_BUILD=OFF compiles every file alone (it shows a file that uses what only a
# neighbour includes).

option(VEXILO_UNITY_BUILD "Compile the engine's, the viewer's and the tests' files in batches of one folder each" ON)
# The engine's and the viewer's batches are larger than the tests': batches of 25 engine files took a fifth less
# processor time than batches of 8 (each batch instantiates and compiles the same inline code of the headers), and
# batches of 32 a sixth less than batches of 16 (Source/XlsAdapter facade and xlsx under the sanitizers: 321 s
# against 380 s; batches of 64, one per folder, 281 s, but a translation unit of 18,000 lines then needs the memory
# of several and recompiles a whole folder on each change).
set(VEXILO_ENGINE_UNITY_BATCH 32 CACHE STRING "Most .cpp files of one unity batch of the engine and the viewer")
# A test batch of 24 files took a third less processor time than batches of 8 (tests/XlsAdapter/xlsx: 103 s
# against 161 s): most of a test file's compile is the engine's and GoogleTest's headers and templates it shares.
set(VEXILO_TEST_UNITY_BATCH 24 CACHE STRING "Most .cpp files of one unity batch of a test program")

# Files compiled alone, by name (a move to another folder keeps them alone). A file whose file-level
# names (anonymous-namespace and static helpers, using-directives, macros) are also a neighbour's is renamed rather
# than listed here: two overloads of one name in one batch compile and may call each other's.
# DeferredLibraries.cpp: its definition of the drawing libraries' sonames is its own (a batch takes a file's
# definitions for all of its files), and CMake compiles a file with definitions of its own alone in any case.
set(VEXILO_UNITY_ALONE DeferredLibraries.cpp)

# The standard headers the engine's files include most; the test programs add GoogleTest's.
set(VEXILO_COMMON_HEADERS <algorithm> <array> <cstdint> <cstring> <functional> <map> <memory> <optional> <span>
    <stdexcept> <string> <string_view> <unordered_map> <utility> <vector>)
set(VEXILO_TEST_HEADERS ${VEXILO_COMMON_HEADERS} <gtest/gtest.h> <gmock/gmock.h>)

# Puts the target's .cpp files below Source/, tests/ or app/ into unity batches: per folder, in name order. A test
# folder's files share their batch like the engine's (the test programs are most of a clean build), and so do the
# viewer's (each of its window files parses the Qt headers).
function(vexilo_unity_batches target)
  if(NOT VEXILO_UNITY_BUILD)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  foreach(file IN LISTS sources)
    file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${file})
    get_filename_component(name ${file} NAME)
    if(NOT relative MATCHES "^(Source|tests|app)/" OR NOT relative MATCHES "\\.cpp$" OR name IN_LIST VEXILO_UNITY_ALONE)
      continue()
    endif()
    get_filename_component(folder ${relative} DIRECTORY)
    string(REGEX REPLACE "^Source/" "" folder "${folder}")
    string(MAKE_C_IDENTIFIER "${folder}" key)
    if(NOT DEFINED count_${key})
      set(count_${key} 0)
    endif()
    if(relative MATCHES "^tests/")
      math(EXPR batch "${count_${key}} / ${VEXILO_TEST_UNITY_BATCH}")
    else()
      math(EXPR batch "${count_${key}} / ${VEXILO_ENGINE_UNITY_BATCH}")
    endif()
    math(EXPR count_${key} "${count_${key}} + 1")
    set_source_files_properties(${file} PROPERTIES UNITY_GROUP ${key}_${batch})
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  # Included into a batch, a .cpp counts as a header to GCC, which then warns that its own types use its anonymous
  # namespace.
  target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
endfunction()
