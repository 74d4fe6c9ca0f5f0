qm_add_fuzz(creation_picture ${PROJECT_SOURCE_DIR}/fuzz/CreationPictureFuzz.cpp SharingAssets)
