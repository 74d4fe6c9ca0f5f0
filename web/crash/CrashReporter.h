#pragma once
// The program's crash reporter: the installed crash handler under an application name, as the
// rest of the program sees it (ICrashReporter). Made once, before the App object.

#include "web/ICrashReporter.h"

// Installs the crash handler (once per process; later calls return the first reporter) with the
// application name as build info, the report folder $XDG_STATE_HOME/quillmoor/crashes/ and
// settings (2, -1); with extra writers an XML report is written beside the text one. Null when
// another crash handler was installed first.
ICrashReporter* CreateCrashReporter(const char* applicationName, bool withReportWriters);

// The reporter made by CreateCrashReporter, or null.
ICrashReporter* GetCrashReporter();
