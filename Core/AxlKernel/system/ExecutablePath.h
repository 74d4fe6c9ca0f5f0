#pragma once
// The running program's own file, as the system names it (the process's exe link).

#include <string>

namespace Zo::System {

// The program file's full path (UTF-8, as the system gives it); empty when it cannot be read.
std::string ExecutablePath();
// The folder of the program file with a trailing '/'; empty when the path cannot be read.
std::string ExecutableFolder();

} // namespace Zo::System
