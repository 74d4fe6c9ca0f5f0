qm_add_bench(atom_feed ${CMAKE_CURRENT_SOURCE_DIR}/AtomFeedBench.cpp SharingFeeds expat)
