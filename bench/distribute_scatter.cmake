# The distribute component's scatter and the Halton sequences, beside plain loops.
qm_add_bench(distribute_scatter ${CMAKE_CURRENT_SOURCE_DIR}/DistributeScatterBench.cpp PlexaComponents)
