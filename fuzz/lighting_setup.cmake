qm_add_fuzz(lighting_setup ${PROJECT_SOURCE_DIR}/fuzz/LightingSetupFuzz.cpp GraphicsLighting AppKernel)
