#pragma once
// The script layer's part of a crash report: the Lua call stack of the running script, in the
// report's "Extra" section, added to the reporter by AttachCrashReporter.

#include <cstddef>

class ICrashReporter;

// Adds the Lua call-stack section to the reporter (null: nothing).
void AttachCrashReporter(ICrashReporter* reporter);

// The section's text into a buffer of the caller's: "Current Lua callstack" and the frames, one
// per line with "\r\n"; lines that do not fit are left out. Returns the length. Neither
// allocates nor takes a lock, so the crash handler can call it.
size_t FormatLuaCrashSection(char* buffer, size_t capacity);
