qm_add_fuzz(package_reader ${PROJECT_SOURCE_DIR}/fuzz/PackageReaderFuzz.cpp AppResources)
