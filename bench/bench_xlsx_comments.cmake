# The folder the generated workbook and its saves are left in (the build tree).
target_compile_definitions(${stem} PRIVATE VEXILO_BENCH_OUTPUT_DIR="${CMAKE_CURRENT_BINARY_DIR}")
