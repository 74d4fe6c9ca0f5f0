# One frame of 32 overhead bars over moving objects, against a plain projection loop.
qm_add_bench(health_bars ${CMAKE_CURRENT_SOURCE_DIR}/HealthBarsBench.cpp FlashHUD FlashHost FrontEndFakes)
