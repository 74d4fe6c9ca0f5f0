qm_add_fuzz(crash_report_text ${PROJECT_SOURCE_DIR}/fuzz/CrashReportTextFuzz.cpp WebCrash)
