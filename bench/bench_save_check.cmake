# The folder the generated and saved workbooks are left in (the build tree), shared with bench_xlsx_open.
target_compile_definitions(${stem} PRIVATE VEXILO_BENCH_OUTPUT_DIR="${CMAKE_CURRENT_BINARY_DIR}")
