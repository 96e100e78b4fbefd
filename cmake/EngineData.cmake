# Data compiled into the engine that the project makes itself.

# The built-in empty workbooks: tools/make_empty_workbooks.cpp writes them from the engine's own
# record classes (it links the engine's objects, with empty stand-ins for the workbooks it makes),
# then they are embedded into the engine library.
add_executable(make_empty_workbooks ${CMAKE_SOURCE_DIR}/tools/make_empty_workbooks.cpp
                                    ${CMAKE_SOURCE_DIR}/tools/NoEmptyWorkbooks.cpp)
target_link_libraries(make_empty_workbooks PRIVATE vexilo_objects ${VEXILO_PRIVATE_LIBS})
set(VEXILO_EMPTY_WORKBOOKS_DIR ${CMAKE_BINARY_DIR}/empty_workbooks)
set(vexilo_empty_workbooks EmptyWorkbook EmptyWorkbook2007 EmptyWorkbook2010 EmptyWorkbook2013)
set(vexilo_empty_workbook_files "")
foreach(name ${vexilo_empty_workbooks})
  list(APPEND vexilo_empty_workbook_files ${VEXILO_EMPTY_WORKBOOKS_DIR}/${name}.xls)
endforeach()
add_custom_command(OUTPUT ${vexilo_empty_workbook_files}
  COMMAND make_empty_workbooks ${VEXILO_EMPTY_WORKBOOKS_DIR}
  DEPENDS make_empty_workbooks
  COMMENT "Writing the built-in empty workbooks")
foreach(name ${vexilo_empty_workbooks})
  vexilo_embed(vexilo ${VEXILO_EMPTY_WORKBOOKS_DIR}/${name}.xls k${name}Xls)
endforeach()

# The preset shape definitions (data/preset_shapes, written from the published standard) are part
# of the engine's objects, so every program that links them has the table.
vexilo_embed(vexilo_objects ${CMAKE_SOURCE_DIR}/data/preset_shapes/presetShapeDefinitions.xml kPresetShapeDefinitionsXml)

# tools/render_presets.cpp draws every preset's paths to PNG for a developer to look at; it is no
# part of the engine and is built on request only (--target render_presets).
add_executable(render_presets EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/tools/render_presets.cpp)
target_link_libraries(render_presets PRIVATE vexilo)

# tools/damaged_records_sweep.cpp opens a workbook with each of its records damaged in turn, for
# tools/damaged_records_sweep.py to tally how the opens end; built on request only
# (--target damaged_records_sweep).
add_executable(damaged_records_sweep EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/tools/damaged_records_sweep.cpp)
target_link_libraries(damaged_records_sweep PRIVATE vexilo)
