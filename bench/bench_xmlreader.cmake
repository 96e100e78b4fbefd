# libxml2 is the yardstick of this benchmark only; the engine never links it.
find_package(LibXml2 REQUIRED)
target_link_libraries(${stem} PRIVATE LibXml2::LibXml2)
