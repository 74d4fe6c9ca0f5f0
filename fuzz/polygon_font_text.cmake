qm_add_fuzz(polygon_font_text ${PROJECT_SOURCE_DIR}/fuzz/PolygonFontTextFuzz.cpp TextEngine)
