#pragma once
// printf-style formatting into a std::string of exactly the output's length, through the C
// library's vsnprintf (for trace and log texts; an encoding error gives an empty string).

#include <cstdarg>
#include <string>

namespace Zo::StdC {

// The whole output of format with args; args is consumed as by vsnprintf.
std::string VformatToString(const char* format, va_list args);

} // namespace Zo::StdC
