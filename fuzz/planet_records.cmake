qm_add_fuzz(planet_records ${PROJECT_SOURCE_DIR}/fuzz/PlanetRecordsFuzz.cpp AppShell)
