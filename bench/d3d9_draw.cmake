qm_add_bench(d3d9_draw ${CMAKE_CURRENT_SOURCE_DIR}/D3D9DrawBench.cpp compat_d3d9 compat_d3dx9)
# The plain-Vulkan reference of the draw benchmark calls Vulkan itself.
find_package(Vulkan REQUIRED)
target_link_libraries(bench_d3d9_draw PRIVATE Vulkan::Vulkan)
# Vulkan records are started as {sType} and filled field by field.
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/D3D9DrawBench.cpp PROPERTIES COMPILE_OPTIONS "-Wno-missing-field-initializers")
