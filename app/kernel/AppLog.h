#pragma once
// The program's start-up and shutdown log: one line per step on the standard error stream,
// prefixed "quillmoor: ". Tests may capture the lines instead.

#include <string>
#include <vector>

void AppLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
// While capturing, lines go to the list (and not to the stream); returns the lines so far.
void AppLogCapture(bool capture);
const std::vector<std::string>& AppLogLines();
