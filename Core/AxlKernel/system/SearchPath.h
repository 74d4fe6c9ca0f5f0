#pragma once
// Finding a file along a search-path environment variable.

#include <cstddef>
#include <string>

namespace Zo::IO {

// A file name beginning with '/' or '\' is taken as it is. Otherwise the variable's value
// is split at ':' and ';' and each non-empty entry tried in order: the entry, a '/' unless
// it ends with '/' or '\', the file name. True when a candidate names an existing file;
// result holds the last candidate tried. False when the variable is not set.
bool FindInSearchPath(const char16_t* variable, const char16_t* fileName, std::u16string& result);

// FindInSearchPath (variable null: "PATH") with the found path copied into destination;
// false also when it does not fit into capacity (nothing is cut). The 8-bit form works on
// UTF-8 and its capacity counts bytes.
constexpr size_t kSearchPathCapacity = 260;
bool FindInPath(const char16_t* fileName, char16_t* destination, const char16_t* variable = nullptr,
                size_t capacity = kSearchPathCapacity);
bool FindInPath(const char* fileName, char* destination, const char* variable = nullptr,
                size_t capacity = kSearchPathCapacity);

} // namespace Zo::IO
