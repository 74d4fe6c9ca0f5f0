/*
 * Turns a script's (name, table) call into a call of the given registration function, with a small
 * adapter that tells it whether the calling thread may redefine.
 */
#include "lua/bindings/DefinitionRegistration.h"

#include "lua/LuaScriptValue.h"
#include "lua/LuaThreadBase.h"

#include "simulator/globaldata/ScriptValue.h"

extern "C" {
#include <lua.h>
}

#include <string>

namespace {

// The calling thread's base as the registration entry points ask it: only whether a known
// definition may be replaced.
class cCallerDefinitions final : public OV::IDefinitionScriptSystem
{
public:
    explicit cCallerDefinitions(const cLuaThreadBase* base) : mBase(base) {}
    void Init(uint32_t, uint32_t, uint32_t) override {}
    void RegisterSimulatorBindings() override {}
    void Shutdown() override {}
    bool HasFunction(const char*, const char*) const override { return false; }
    bool HasFunction(const char*, int32_t) const override { return false; }
    uint32_t RedefinitionCount() const override
    {
        // A negative counter becomes 0; cast directly, -1 would turn into 4294967295 and read as
        // permission to redefine.
        return mBase && mBase->mRedefinitionCounter > 0 ? uint32_t(mBase->mRedefinitionCounter) : 0;
    }

private:
    const cLuaThreadBase* mBase;
};

} // namespace

int RegisterDefinitionFromLua(lua_State* L, DefinitionRegisterFn registerDefinition)
{
    // Tests the exact type because lua_isstring would accept numbers too.
    if (lua_type(L, 1) != LUA_TSTRING)
        return 0;
    const std::string name = lua_tostring(L, 1);
    // The adapter is a temporary that ends with this statement, so the registration function must
    // not keep a reference to it.
    registerDefinition(cCallerDefinitions(GetLuaThreadBase(L)), name.c_str(), ReadScriptValue(L, 2));
    return 0;
}
