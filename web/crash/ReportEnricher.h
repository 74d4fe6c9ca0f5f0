#pragma once
// The crash report program's work: a text report written by the crash handler gets, for each
// call-stack entry, its source file and line, function and source lines, and its code bytes a
// disassembly. The report is outside input: lines that do not parse are kept as they are.

#include <string>

class cSymbolEngine;

// Returns the report with the additions.
std::string EnrichReport(const std::string& report, cSymbolEngine& symbols);
