find_package(Eigen3 3.3 QUIET NO_MODULE)
if(Eigen3_FOUND)
  qm_add_bench(editor_parts ${CMAKE_CURRENT_SOURCE_DIR}/EditorPartsBench.cpp EditorModel Eigen3::Eigen)
endif()
