qm_add_fuzz(sharing_reply ${PROJECT_SOURCE_DIR}/fuzz/SharingReplyFuzz.cpp SharingClient)
