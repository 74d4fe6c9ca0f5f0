// Fuzz target: script text as data gives it, loaded through the record reader (pieces of 512
// bytes, the bytecode refusal) and from memory into a restricted state; what compiles runs
// under the run budget of FuzzLuaBudget.h (instructions, growth, pattern steps), which keeps the
// target above a thousand inputs a second.
#include "FuzzLuaBudget.h"
#include "lua/LuaSystem.h"

#include "Core/AxlKernel/io/MemoryStream.h"

extern "C" {
#include <lua.h>
}

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 64 * 1024)
        return 0;
    static cLuaSystem* lua = [] {
        auto* system = new cLuaSystem;
        system->Init(4, 60, 1024 * 1024);
        return system;
    }();
    lua_State* L = lua->GetState();
    if (!L)
        return 0;
    std::vector<char> bytes(data, data + size);
    Zo::IO::MemoryStream stream(bytes.data(), uint32_t(bytes.size()), true, false);
    const int status = LoadScriptStream(L, &stream, "fuzz");
    if (size > 0 && data[0] == 0x1B && status != LUA_ERRSYNTAX)
        __builtin_trap(); // bytecode must never load
    if (status == 0)
    {
        const fuzz::cLuaRunBudget budget(L);
        lua_sethook(L, &fuzz::SpendLuaBudget, LUA_MASKCOUNT, fuzz::kLuaInstructionBudget);
        lua_pcall(L, 0, 0, 0);
        lua_sethook(L, nullptr, 0, 0);
    }
    lua_settop(L, 0);
    if (LoadScriptSource(L, bytes.data(), bytes.size(), "fuzz") == 0 && size > 0 && data[0] == 0x1B)
        __builtin_trap();
    lua_settop(L, 0);
    lua->CollectGarbage();
    return 0;
}
