# The folder the generated workbooks are left in (the build tree), and libxlsxwriter, which writes them.
target_compile_definitions(${stem} PRIVATE VEXILO_BENCH_OUTPUT_DIR="${CMAKE_CURRENT_BINARY_DIR}")
target_link_libraries(${stem} PRIVATE xlsxwriter)
