/*
 * Forwards the engine's allocations to three function pointers kept in file-wide state, each
 * checked for null at the moment of use. A block has to be resized and freed through hooks that
 * match the one that allocated it, so the set must not change while blocks are live.
 */
#include "text/engine/FontEngineHooks.h"

#include <cstdio>
#include <cstdlib>

namespace ZoText {

namespace {

FontEngineAllocHook gEngineAlloc = nullptr;
FontEngineFreeHook gEngineFree = nullptr;
FontEngineReallocHook gEngineRealloc = nullptr;

// Font engine memory before the program set its hooks is a programming error.
template <class Hook>
Hook Required(Hook hook)
{
    // The check is made per hook, so one left null shows up only when it is called.
    if (!hook) {
        std::fputs("text engine: font engine memory used before its hooks were set\n", stderr);
        std::abort();
    }
    return hook;
}

} // namespace

void SetFontEngineMemoryHooks(FontEngineAllocHook allocate, FontEngineFreeHook free, FontEngineReallocHook reallocate)
{
    gEngineAlloc = allocate;
    gEngineFree = free;
    gEngineRealloc = reallocate;
}

void* FontEngineAlloc(size_t size) { return Required(gEngineAlloc)(size); }

void FontEngineFree(void* block) { Required(gEngineFree)(block); }

void* FontEngineRealloc(void* block, size_t size) { return Required(gEngineRealloc)(block, size); }

} // namespace ZoText
