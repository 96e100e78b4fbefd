# The template compound file the benchmark writes its stream into.
target_compile_definitions(${stem} PRIVATE VEXILO_OLE2_TEMPLATE="${CMAKE_SOURCE_DIR}/tests/data/ole2/sizes.cfb")
