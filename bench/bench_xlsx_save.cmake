# The folder the saved packages are left in (the build tree), and libxlsxwriter for the yardstick
# (only this benchmark links it).
target_compile_definitions(${stem} PRIVATE VEXILO_BENCH_OUTPUT_DIR="${CMAKE_CURRENT_BINARY_DIR}")
target_link_libraries(${stem} PRIVATE xlsxwriter)
