qm_add_fuzz(atom_feed ${PROJECT_SOURCE_DIR}/fuzz/AtomFeedFuzz.cpp SharingFeeds)
