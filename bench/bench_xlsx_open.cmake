# The folder the generated workbooks are left in (the build tree), so other readers can open the same
# files, and libxlsxwriter, which writes the streaming writer's workbooks.
target_compile_definitions(${stem} PRIVATE VEXILO_BENCH_OUTPUT_DIR="${CMAKE_CURRENT_BINARY_DIR}")
target_link_libraries(${stem} PRIVATE xlsxwriter)
