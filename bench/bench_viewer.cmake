# The viewer's logic (tabrovik_core) over the engine; the generated workbook is left in the build tree.
target_link_libraries(${stem} PRIVATE tabrovik_core)
target_compile_definitions(${stem} PRIVATE VEXILO_BENCH_OUTPUT_DIR="${CMAKE_CURRENT_BINARY_DIR}")
