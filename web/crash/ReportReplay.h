#pragma once
// Writes a text crash report again through another report writer (the XML report is made this
// way by the crash report program): "[Name]" lines become sections, "key: value" lines of the
// key sections (System info, Application info, Exception info, Registers) become keys, each
// block of the call stack a "Callstack entry", every other line text. The report is outside
// input: any text gives a complete, balanced report.

#include <string>

class cReportWriter;

void ReplayReport(const std::string& report, cReportWriter& writer);
