# FreeType is the reference of the Type 1 and CFF readers' benchmark.
find_package(Freetype QUIET)
if(Freetype_FOUND)
  qm_add_bench(outline_fonts ${CMAKE_CURRENT_SOURCE_DIR}/OutlineFontsBench.cpp TextFontEngine Freetype::Freetype)
endif()
