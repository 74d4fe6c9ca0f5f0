#pragma once
// Unique temporary file names.

#include <cstddef>

namespace Zo::IO {

// Makes a new, empty file named directory (null: the temporary directory) + prefix (null:
// "temp") + a decimal number + extension (null: ".tmp") and writes its name into
// destination. The number starts at the current time in seconds (low 32 bits) and counts
// down while the name is taken, for at most 64 attempts. False when the name does not fit
// into capacity with its terminator, or the file cannot be made.
bool MakeTempFileName(char16_t* destination, const char16_t* directory, const char16_t* prefix,
                      const char16_t* extension, size_t capacity);
bool MakeTempFileName(char* destination, const char* directory, const char* prefix, const char* extension,
                      size_t capacity);

} // namespace Zo::IO
