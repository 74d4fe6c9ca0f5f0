find_package(meshoptimizer QUIET)
if(meshoptimizer_FOUND)
  qm_add_bench(mesh ${CMAKE_CURRENT_SOURCE_DIR}/MeshBench.cpp GraphicsMesh meshoptimizer::meshoptimizer)
endif()
