qm_add_fuzz(win32_cursor_file ${PROJECT_SOURCE_DIR}/fuzz/Win32CursorFileFuzz.cpp compat_win32)
