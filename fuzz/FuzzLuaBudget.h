#pragma once
// What one fuzz input may spend in a Lua state: an instruction budget on a thread, a cap on the
// bytes its run may grow the state by (strings doubled up to the heap's limit cost seconds
// apiece), and a small step limit for the pattern functions. Budgets end a run with a Lua error,
// like any script error.
#include "lua/LuaPatterns.h"

extern "C" {
#include <lua.h>
}

#include <cstddef>

namespace fuzz {

inline constexpr int kLuaInstructionBudget = 20000;
inline constexpr size_t kLuaGrowthBudget = 256 * 1024;
inline constexpr uint64_t kLuaPatternSteps = 100000;

inline void SpendLuaBudget(lua_State* L, lua_Debug*)
{
    lua_pushstring(L, "instruction budget spent");
    lua_error(L);
}

// Installs the allocation cap over the state's allocator for its lifetime, and the pattern
// step limit; both are taken off again at the end.
class cLuaRunBudget
{
public:
    explicit cLuaRunBudget(lua_State* L, size_t bytes = kLuaGrowthBudget) : mState(L), mLeft(bytes)
    {
        mOriginal = lua_getallocf(L, &mOriginalData);
        lua_setallocf(L, &Alloc, this);
        LuaPatterns::SetStepLimit(kLuaPatternSteps);
    }
    ~cLuaRunBudget()
    {
        lua_setallocf(mState, mOriginal, mOriginalData);
        LuaPatterns::SetStepLimit(0);
    }
    cLuaRunBudget(const cLuaRunBudget&) = delete;
    cLuaRunBudget& operator=(const cLuaRunBudget&) = delete;

private:
    // Growth past the budget is refused (Lua raises its memory error); frees and shrinks always
    // pass, as Lua needs them to.
    static void* Alloc(void* ud, void* ptr, size_t osize, size_t nsize)
    {
        auto* self = static_cast<cLuaRunBudget*>(ud);
        const size_t old = ptr ? osize : 0;
        if (nsize > old) {
            const size_t growth = nsize - old;
            if (growth > self->mLeft)
                return nullptr;
            self->mLeft -= growth;
        }
        return self->mOriginal(self->mOriginalData, ptr, osize, nsize);
    }

    lua_State* mState;
    lua_Alloc mOriginal = nullptr;
    void* mOriginalData = nullptr;
    size_t mLeft;
};

} // namespace fuzz
