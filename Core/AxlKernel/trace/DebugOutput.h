#pragma once
// The debugger's output: text goes to standard error unless a sink is installed (tests install
// one to read what was written).

namespace Zo::Trace {

using DebugOutputFunction = void (*)(const char* text, void* context);

void OutputDebugString(const char* text);
// Installs a sink (null restores standard error); returns nothing, the previous sink is lost.
void SetDebugOutputFunction(DebugOutputFunction function, void* context);

} // namespace Zo::Trace
