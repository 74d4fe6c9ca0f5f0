qm_add_bench(d3d9_draw ${CMAKE_CURRENT_SOURCE_DIR}/D3D9DrawBench.cpp compat_d3d9 compat_d3dx9)
