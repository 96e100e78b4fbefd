# The translation wizard's window (tabrovik_gui), shown on Qt's offscreen platform.
target_link_libraries(${stem} PRIVATE tabrovik_gui)
