qm_add_fuzz(feed_tags ${PROJECT_SOURCE_DIR}/fuzz/FeedTagsFuzz.cpp SharingFeeds)
