#pragma once
// Starts another program found in the folders of PATH, with an argument vector (no shell),
// without waiting for it.

#include <string>

// (program name, arguments..., null). False when no PATH folder holds an executable of that
// name or the start fails. A name with a "/" is not searched for: only bare names are run.
bool RunProgram(const char* program, ...);
// The executable that RunProgram would start, or an empty text.
std::string FindProgramOnPath(const char* program);
