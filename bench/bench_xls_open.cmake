# The template compound file the generated workbook is saved into, and the folder the generated file
# is left in (the build tree), so other readers can open the same file.
target_compile_definitions(${stem} PRIVATE VEXILO_XLS_TEMPLATE="${CMAKE_SOURCE_DIR}/tests/data/real/msoffcrypto/plain.xls"
                                           VEXILO_BENCH_OUTPUT_DIR="${CMAKE_CURRENT_BINARY_DIR}")
