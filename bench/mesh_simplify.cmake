# Mesh simplification (D3DX path and vertex clustering) against meshoptimizer's
# meshopt_simplify and meshopt_simplifySloppy (the references).
find_package(meshoptimizer QUIET)
if(meshoptimizer_FOUND)
  qm_add_bench(mesh_simplify ${CMAKE_CURRENT_SOURCE_DIR}/MeshSimplifyBench.cpp GraphicsMeshSimplify compat_d3d9
               meshoptimizer::meshoptimizer)
endif()
