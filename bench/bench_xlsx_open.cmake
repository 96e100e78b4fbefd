# The folder the generated workbook is left in (the build tree), so other readers can open the same file.
target_compile_definitions(${stem} PRIVATE VEXILO_BENCH_OUTPUT_DIR="${CMAKE_CURRENT_BINARY_DIR}")
