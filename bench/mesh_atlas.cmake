# The mesh builder's fair reference welds with meshoptimizer.
find_package(meshoptimizer REQUIRED)
qm_add_bench(mesh_atlas ${CMAKE_CURRENT_SOURCE_DIR}/MeshAtlasBench.cpp GraphicsMesh meshoptimizer::meshoptimizer)
