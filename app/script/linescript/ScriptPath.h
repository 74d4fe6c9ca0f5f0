#pragma once
// Path rules of LineScript files: '\' and '/' both separate folders; a path that starts with
// a drive letter and ':' or with a separator is absolute, any other is taken relative to the
// folder of the script that names it.

#include <string>

namespace LineScript {

// The text up to and including the last '\' or '/', or "./" when there is none.
std::string DirectoryOfPath(const char* path);
bool IsAbsoluteScriptPath(const char* path);

} // namespace LineScript
