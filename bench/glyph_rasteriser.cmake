# FreeType is the reference of the glyph rasteriser benchmark only.
find_package(Freetype QUIET)
if(Freetype_FOUND)
  qm_add_bench(glyph_rasteriser ${CMAKE_CURRENT_SOURCE_DIR}/GlyphRasteriserBench.cpp TextFontEngine Freetype::Freetype)
endif()
