#pragma once
// The animation runtime's diagnostic trace: printf-style messages of the loaders. The program
// writes nothing; a test (or a tool) installs a hook to read them.

#include <string>

using AnimTraceHook = void (*)(const std::string& message, void* context);

// Formats the message and hands it to the installed hook, if any.
void AnimTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Installs a hook (null removes it).
void SetAnimTraceHook(AnimTraceHook hook, void* context);
