// The window layer's monitor controls, kept apart from the Direct3D headers.
#include "compat/win32/Win32Layer.h"

#include <cstddef>

void SetTestMonitorSize(int widthMm, int heightMm) { Win32Layer::SetMonitorPhysicalSize(widthMm, heightMm); }
void FailTestDisplayContexts(bool fail) { Win32Layer::FailCreateDC(fail); }
size_t OpenTestDisplayContexts() { return Win32Layer::OpenDisplayContexts(); }
void ResetTestWindows() { Win32Layer::Reset(); }
