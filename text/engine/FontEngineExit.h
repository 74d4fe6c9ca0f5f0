#pragma once
// The engine's error exit (inside the engine only): FontMemory_Fail throws FontEngineFailure,
// and each public entry arms the exit with FontEngine_Armed, which catches it, destroys the
// context and hands the code to the caller. The exception never leaves the engine.

#include "text/engine/FontMemory.h"

#include <type_traits>
#include <utility>

namespace ZoText {

struct FontEngineFailure
{
    FontMemory* memory; // the context the failure was raised on
    int code;
};

// Runs body with the exit of mem armed: *errorOut 0 and body's result, or, when a failure
// comes back through the exit, *errorOut the code (when errorOut is given), mem destroyed and
// failure returned. A failure raised on another context (a stream made on a context of its
// own) ends the entry the same way: mem is destroyed, the other context is left failed.
template <class tResult, class tBody>
tResult FontEngine_Armed(FontMemory* mem, int* errorOut, tResult failure, tBody&& body)
{
    if (mem)
        ++mem->armedEntries;
    try {
        tResult result = std::forward<tBody>(body)();
        if (mem)
            --mem->armedEntries;
        if (errorOut)
            *errorOut = 0;
        return result;
    } catch (const FontEngineFailure& raised) {
        // An entry called inside another armed on the same context leaves the landing to
        // the outer one, which still uses the context.
        if (mem && mem->armedEntries > 1) {
            --mem->armedEntries;
            throw;
        }
        if (errorOut)
            *errorOut = raised.code;
        FontMemory_DestroyAfterError(mem);
        return failure;
    }
}

// The same for an entry without a result.
template <class tBody>
void FontEngine_ArmedVoid(FontMemory* mem, int* errorOut, tBody&& body)
{
    FontEngine_Armed(mem, errorOut, 0, [&] {
        std::forward<tBody>(body)();
        return 0;
    });
}

// The entries that arm the exit only when errorOut is given: without it, a failure goes on to
// the caller's armed entry.
template <class tResult, class tBody>
tResult FontEngine_ArmedIfAsked(FontMemory* mem, int* errorOut, tResult failure, tBody&& body)
{
    if (!errorOut)
        return std::forward<tBody>(body)();
    return FontEngine_Armed(mem, errorOut, failure, std::forward<tBody>(body));
}

} // namespace ZoText
