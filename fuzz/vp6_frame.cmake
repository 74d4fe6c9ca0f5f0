qm_add_fuzz(vp6_frame ${PROJECT_SOURCE_DIR}/fuzz/VP6FrameFuzz.cpp SharingVP6)
