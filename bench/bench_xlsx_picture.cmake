# The package it opens is made by the tests' own maker (tests/support/DrawingPackage.h).
target_include_directories(${stem} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
