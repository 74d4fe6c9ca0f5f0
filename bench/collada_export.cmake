qm_add_bench(collada_export ${CMAKE_CURRENT_SOURCE_DIR}/ColladaExportBench.cpp BakeExport)
