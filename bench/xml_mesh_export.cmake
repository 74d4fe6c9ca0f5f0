qm_add_bench(xml_mesh_export ${CMAKE_CURRENT_SOURCE_DIR}/XmlMeshExportBench.cpp BakeExport)
