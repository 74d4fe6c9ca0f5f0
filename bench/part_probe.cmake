qm_add_bench(part_probe ${CMAKE_CURRENT_SOURCE_DIR}/PartProbeBench.cpp BakeProbe EditorModel)
