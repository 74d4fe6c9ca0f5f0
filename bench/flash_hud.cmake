# One frame of the in-level HUD over its scripted local player.
qm_add_bench(flash_hud ${CMAKE_CURRENT_SOURCE_DIR}/FlashHUDBench.cpp FlashHUD FlashHost)
