#pragma once
// Handing a web address or a folder to the desktop's opener (xdg-open). Only http and
// https addresses and existing folders are handed over, as one argument of an argument
// vector, never through a shell; anything else (other schemes, files, programs, texts with
// blanks or control characters) is refused.

#include <functional>
#include <string>
#include <vector>

namespace Zo::IO {

// Starts the opener with the given argument vector (argument 0 is the opener's name);
// true when it was started. Tests install one that records instead.
using ShellLauncher = std::function<bool(const std::vector<std::string>& arguments)>;
// Installs launcher (empty: the default, which starts xdg-open found on PATH and does not
// wait for it); returns the previous one.
ShellLauncher SetShellLauncher(ShellLauncher launcher);

// Opens an http or https address, or an existing folder.
bool ShellOpenUrl(const char16_t* text);
bool ShellOpenUrl(const char* text);
bool ShellOpen(const char16_t* text);
// Opens an existing regular file that lies inside dataFolder once links and ".." are resolved;
// false for anything else.
bool ShellOpenDataFile(const std::string& path, const std::string& dataFolder);

// The argument that would be handed to the opener for text, or false when it is refused.
bool ShellOpenArgument(const std::string& text, std::string& argument);

} // namespace Zo::IO
