# The drawing layer's libraries loaded at their first call rather than at the start of every program
# (Source/Core/graphics/DeferredLibraries.cpp): the engine is compiled with their headers and not linked
# against them, and the sonames of the libraries it would have linked are compiled in for dlopen. On a
# machine other than x86-64 Linux, or where a soname cannot be read, they are linked as before.
# In:  VEXILO_GRAPHICS_LIBS, the libraries' targets. Out: VEXILO_PRIVATE_LIBS, what the engine links
#      privately; VEXILO_DEFERRED_SONAMES, the sonames in the order the source numbers them (empty: linked).

option(VEXILO_DEFER_GRAPHICS_LIBRARIES "Load the drawing libraries at their first call instead of at program start" ON)
set(VEXILO_DEFERRED_SONAMES "")

function(vexilo_soname file out)
  set(${out} "" PARENT_SCOPE)
  if(NOT CMAKE_OBJDUMP OR NOT EXISTS "${file}")
    return()
  endif()
  execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${file} OUTPUT_VARIABLE dump ERROR_QUIET RESULT_VARIABLE failed)
  if(NOT failed AND dump MATCHES "SONAME +([^ \n]+)")
    set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
  endif()
endfunction()

# The first entry of a pkg-config link list that names the library.
function(vexilo_library_in list pattern out)
  set(${out} "" PARENT_SCOPE)
  foreach(entry IN LISTS list)
    get_filename_component(name "${entry}" NAME)
    if(name MATCHES "${pattern}")
      set(${out} "${entry}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
endfunction()

if(VEXILO_DEFER_GRAPHICS_LIBRARIES AND CMAKE_SYSTEM_NAME STREQUAL "Linux" AND CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64"
   AND NOT VEXILO_LIBFUZZER)
  vexilo_library_in("${HARFBUZZ_LINK_LIBRARIES}" "^libharfbuzz\\.so" harfbuzz_file)
  vexilo_library_in("${CAIRO_LINK_LIBRARIES}" "^libcairo\\.so" cairo_file)
  # In the order DeferredLibraries.cpp numbers them.
  set(files ${Fontconfig_LIBRARY} ${FREETYPE_LIBRARY_RELEASE} ${harfbuzz_file} ${cairo_file} ${PNG_LIBRARY_RELEASE}
      ${JPEG_LIBRARY_RELEASE} ${TIFF_LIBRARY_RELEASE} ${GIF_LIBRARY})
  set(sonames "")
  foreach(file IN LISTS files)
    vexilo_soname("${file}" soname)
    if(soname STREQUAL "")
      set(sonames "")
      break()
    endif()
    list(APPEND sonames "\"${soname}\"")
  endforeach()
  list(LENGTH sonames count)
  if(count EQUAL 8)
    list(JOIN sonames "," VEXILO_DEFERRED_SONAMES)
    # Their headers only: include folders and definitions, no link.
    add_library(vexilo_graphics_headers INTERFACE)
    foreach(lib IN LISTS VEXILO_GRAPHICS_LIBS)
      target_include_directories(vexilo_graphics_headers INTERFACE $<TARGET_PROPERTY:${lib},INTERFACE_INCLUDE_DIRECTORIES>)
      target_compile_definitions(vexilo_graphics_headers INTERFACE $<TARGET_PROPERTY:${lib},INTERFACE_COMPILE_DEFINITIONS>)
    endforeach()
    target_link_libraries(vexilo_graphics_headers INTERFACE ${CMAKE_DL_LIBS})
    set(VEXILO_PRIVATE_LIBS vexilo_graphics_headers)
  else()
    message(STATUS "The drawing libraries are linked: their sonames could not all be read")
  endif()
endif()
