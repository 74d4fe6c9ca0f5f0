find_package(Eigen3 3.3 QUIET NO_MODULE)
if(Eigen3_FOUND)
  qm_add_bench(poses ${CMAKE_CURRENT_SOURCE_DIR}/PosesBench.cpp GraphicsWorld Eigen3::Eigen)
endif()
