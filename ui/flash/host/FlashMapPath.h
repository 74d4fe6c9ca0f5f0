#pragma once
// The path prefixes of the Flash movies: "user:" names the user-data folder and "data:" the
// data folder. The text after the prefix and the one separator that follows it (its first six
// characters) is appended to the folder; a text of fewer than six characters maps to the
// folder alone. The result is cut to capacity - 1 characters and zero-terminated.
//
// False, with the output untouched, for any other text, a folder the App does not know or a
// capacity of 0.

#include <cstddef>

bool FlashMapPath(const char* text, char16_t* output, size_t capacity);
