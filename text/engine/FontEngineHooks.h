#pragma once
// The three allocation hooks through which every block of the font engine is taken and given
// back. The program sets them once at start-up (the text library's service sets the C
// library's allocator); calling them before that stops the program.

#include <cstddef>

namespace ZoText {

using FontEngineAllocHook = void* (*)(size_t size);
using FontEngineFreeHook = void (*)(void* block);
using FontEngineReallocHook = void* (*)(void* block, size_t size);
void SetFontEngineMemoryHooks(FontEngineAllocHook allocate, FontEngineFreeHook free, FontEngineReallocHook reallocate);
// Calling these before the hooks are set stops the program.
void* FontEngineAlloc(size_t size);
void FontEngineFree(void* block);
void* FontEngineRealloc(void* block, size_t size);

} // namespace ZoText
