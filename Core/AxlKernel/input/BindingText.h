#pragma once
// The binding text language: lines of key-with-modifiers = command in sections per
// platform, with key names, defined constants, quoted (hashed) command names and chords.
//
//   [Windows, all]
//   #define kJump "Jump"
//   shift control f1 = 100
//   cont w = 3
//   xe_button_a = "Select"
//   (100, 3) = 9

#include <cstdint>

namespace Zo::Input {

class BindingTable;

struct BindingParseError
{
    int32_t mLine = 0;         // 1-based line of the error
    const char* mMessage = ""; // a fixed text
};

// Adds the bindings of text (length bytes, or up to the terminator when length is 0) for
// the platform. Returns the number of bindings added, or -1 at the first error (the
// bindings added before it stay in the table; error, when given, tells where and why).
int32_t ParseBindingText(BindingTable& table, const char* text, uint32_t length, const char* platform,
                         BindingParseError* error = nullptr);

// The input id of a key name (lower case), or -1 when the name is unknown.
int32_t FindBindingKeyName(const char* name);
// The short form of a platform name ("Windows" gives "win32"); "" for unknown platforms.
const char* GetPlatformShortName(const char* platform);

} // namespace Zo::Input
