qm_add_fuzz(video_signin_reply ${PROJECT_SOURCE_DIR}/fuzz/VideoSignInReplyFuzz.cpp SharingClient)
