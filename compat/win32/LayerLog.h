#pragma once
// Shared inside the headless window layer: the call log and the resets of its parts.

#include <string>

namespace Win32Layer::Internal {

void Log(std::string text);
void ResetClipboard();
void ResetImm();
void ResetFileDialogs();

} // namespace Win32Layer::Internal
