#pragma once
// Byte-exact comparison of a string object with a text.

#include <string>

namespace Zo::StdC {

// True when both have the same length and the same bytes; a null text equals nothing.
bool StringEquals(const std::string& string, const char* text);

} // namespace Zo::StdC
