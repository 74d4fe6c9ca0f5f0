#pragma once
// PathSafeName: a model or creation name made fit to be one component of a path. Path
// separators ('/', '\') and control characters become "_", and a name made only of dots (".",
// "..") becomes as many "_", so that the name never leaves the folder it is written into. An
// empty name stays empty. Pure functions.

#include <string>

std::u16string PathSafeName(const std::u16string& name);
std::string PathSafeName8(const std::string& name);
// The file-name part of a name (without its folders or extension), made safe as above; a null
// name gives an empty one.
std::u16string PathSafeFileName(const char16_t* name);
