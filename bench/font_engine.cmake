# FreeType is the reference of the font engine benchmark only.
find_package(Freetype QUIET)
if(Freetype_FOUND)
  qm_add_bench(font_engine ${CMAKE_CURRENT_SOURCE_DIR}/FontEngineBench.cpp TextFontEngine Freetype::Freetype)
endif()
