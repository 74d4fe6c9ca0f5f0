# HarfBuzz is the reference of the typesetter benchmark; the face is read through the text
# tests' FreeType font and its GSUB through fontTools.
find_package(Freetype QUIET)
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
  pkg_check_modules(QM_HARFBUZZ QUIET IMPORTED_TARGET harfbuzz)
endif()
find_program(QM_BENCH_FONTTOOLS_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(Freetype_FOUND AND QM_HARFBUZZ_FOUND AND QM_BENCH_FONTTOOLS_PYTHON)
  qm_add_bench(typesetter ${CMAKE_CURRENT_SOURCE_DIR}/TypesetterBench.cpp TextEngine Freetype::Freetype
               PkgConfig::QM_HARFBUZZ)
  target_sources(bench_typesetter PRIVATE ${PROJECT_SOURCE_DIR}/text/tests/support/FreeTypeTestFont.cpp)
  target_include_directories(bench_typesetter PRIVATE ${PROJECT_SOURCE_DIR}/text/tests)
  target_compile_definitions(bench_typesetter PRIVATE
    QM_GSUB_DUMP="${PROJECT_SOURCE_DIR}/text/tests/support/gsub_dump.py"
    QM_FONTTOOLS_PYTHON="${QM_BENCH_FONTTOOLS_PYTHON}")
endif()
