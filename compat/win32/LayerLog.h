#pragma once
// Shared inside the headless window layer: the call log and the resets of its parts.

#include <string>

namespace Win32Layer::Internal {

void Log(std::string text);
void ResetClipboard();
void ResetImm();

} // namespace Win32Layer::Internal
