find_package(ZLIB QUIET)
if(ZLIB_FOUND)
  qm_add_bench(editor_model_files ${CMAKE_CURRENT_SOURCE_DIR}/EditorModelFilesBench.cpp EditorModelFiles ZLIB::ZLIB
               expat)
else()
  message(STATUS "zlib not found: bench_editor_model_files skipped")
endif()
