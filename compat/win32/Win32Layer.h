#pragma once
// Controls of the headless window layer, for tests: scripted failures, what a window holds,
// and the calls made.

#include "compat/win32/windows.h"

#include <string>
#include <vector>

namespace Win32Layer {

// No windows, empty queues, no scripted failure, an empty call log.
void Reset();
// The next CreateWindowHeadless fails and returns null.
void FailNextCreate();
// The window's title, whether it is invalid (a paint is due).
std::u16string GetTitle(HWND window);
bool IsInvalid(HWND window);
// Messages waiting in the calling thread's queue (paints not counted).
size_t QueuedCount();
// The calls made since the last Reset, in order, e.g. "ShowWindow(1)".
std::vector<std::string> CallLog();

} // namespace Win32Layer
