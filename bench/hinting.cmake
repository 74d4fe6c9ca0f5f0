# FreeType is the reference of the hinting and stroking benchmark only.
find_package(Freetype QUIET)
if(Freetype_FOUND)
  qm_add_bench(hinting ${CMAKE_CURRENT_SOURCE_DIR}/HintingBench.cpp TextFontEngine Freetype::Freetype)
endif()
