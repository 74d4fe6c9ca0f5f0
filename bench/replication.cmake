qm_add_bench(replication ${CMAKE_CURRENT_SOURCE_DIR}/ReplicationBench.cpp SimReplication)
