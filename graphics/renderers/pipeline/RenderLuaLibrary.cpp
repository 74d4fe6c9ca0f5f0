/*
 * Keeps the table of Lua render pipelines by name and publishes each one to the material manager.
 * A script's Register call is read into a new record, Install lets that record take over from an
 * older one of the same name, and a handle to it goes out under the name's id and the extra
 * published ids. Names, records and registry references belong to the single Lua state last given
 * to RegisterRenderLuaLibrary, so that call comes first, and Register and CurrentPipeline do
 * nothing for another state. The Service functions find the engine objects, where a pointer set in
 * RenderLuaServices wins over the application's own.
 */
#include "graphics/renderers/pipeline/RenderLuaLibrary.h"

#include "graphics/renderers/pipeline/LuaRenderPipeline.h"
#include "graphics/renderers/pipeline/RenderPipelineHandle.h"
#include "graphics/renderers/pipeline/RenderTypes.h"

#include "app/kernel/AppLog.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/NeighbourServices.h"
#include "graphics/core/materials/MaterialManager.h"
#include "graphics/core/materials/ScriptRenderer.h"
#include "graphics/core/system/services/GraphicsSystem.h"
#include "graphics/world/models/ModelWorld.h"
#include "graphics/world/models/ModelWorldManager.h"
#include "lua/LuaBindings.h"
#include "lua/LuaSystem.h"

#include <lauxlib.h>
#include <lua.h>

#include <algorithm>
#include <charconv>
#include <map>
#include <string>

namespace RenderPipeline {

namespace {

// The key of the current-pipeline slot in the Lua registry.
const char kCurrentPipelineKey = 0;

struct cModule
{
    lua_State* mState = nullptr;
    std::map<std::string, cLuaRenderPipeline*> mPipelines; // one count each
    // Reading the registry at LUA_REFNIL gives nil, which is how SetCurrentPipeline empties the
    // slot.
    int mNilRef = LUA_REFNIL;
    int mSharedRef = kNoRef;
};

cModule& Module()
{
    static cModule module;
    return module;
}

// Retires each record before dropping the map's count. A record still held by a handle outlives
// the Release, so it has to be marked dead first.
void ForgetPipelines(bool stateAlive)
{
    // The map is emptied before the first Retire, so a lookup made while records retire finds none
    // of them.
    std::map<std::string, cLuaRenderPipeline*> pipelines = std::move(Module().mPipelines);
    Module().mPipelines.clear();
    for (auto& [name, pipeline] : pipelines)
    {
        pipeline->Retire(stateAlive);
        pipeline->Release();
    }
}

// An option is either a plain boolean, its value, or a table of up to three booleans. Entries with
// another kind of key or value are skipped.
void ReadOptions(lua_State* L, int table, cLuaRenderPipeline& p)
{
    lua_getfield(L, table, "defaultOptions");
    if (lua_istable(L, -1))
    {
        const int options = lua_gettop(L);
        lua_pushnil(L);
        while (lua_next(L, options) != 0)
        {
            // The type is checked rather than converted: lua_tostring on a number key would change
            // it in place and confuse lua_next.
            if (lua_type(L, -2) == LUA_TSTRING)
            {
                cPipelineOption option;
                bool valid = true;
                if (lua_type(L, -1) == LUA_TBOOLEAN)
                    option.mValue = lua_toboolean(L, -1) != 0;
                else if (lua_istable(L, -1))
                {
                    // The script's order is value, rebuild, flag, which differs from the struct's.
                    // {true, false, true} gives mValue true, mRebuild false and mFlag true; a
                    // missing or non-boolean entry keeps the default false.
                    bool* fields[3] = {&option.mValue, &option.mRebuild, &option.mFlag};
                    for (int i = 0; i < 3; ++i)
                    {
                        lua_rawgeti(L, -1, i + 1);
                        if (lua_type(L, -1) == LUA_TBOOLEAN)
                            *fields[i] = lua_toboolean(L, -1) != 0;
                        lua_pop(L, 1);
                    }
                }
                else
                    valid = false;
                if (valid)
                {
                    option.mName = lua_tostring(L, -2);
                    option.mId = NameId(option.mName.c_str());
                    p.mOptions.push_back(std::move(option));
                }
            }
            // Pops the value only; the key stays on the stack for the next lua_next.
            lua_pop(L, 1);
        }
    }
    lua_pop(L, 1);
    // lua_next visits keys in no defined order, so sorting makes the option list the same from one
    // registration to the next.
    std::stable_sort(p.mOptions.begin(), p.mOptions.end(), [](const cPipelineOption& a, const cPipelineOption& b) {
        return OptionNameLess(a.mName, b.mName);
    });
}

// Only the keys of "render" count here: each string key that names a known render type is added,
// and its value is not looked at.
void ReadRenderTypes(lua_State* L, int table, cLuaRenderPipeline& p)
{
    lua_getfield(L, table, "render");
    if (lua_istable(L, -1))
    {
        const int render = lua_gettop(L);
        lua_pushnil(L);
        while (lua_next(L, render) != 0)
        {
            if (lua_type(L, -2) == LUA_TSTRING)
                if (const uint32_t type = RenderTypeFromName(lua_tostring(L, -2)); type != kNoRenderType)
                    p.mRenderTypes.push_back(type);
            lua_pop(L, 1);
        }
    }
    lua_pop(L, 1);
}

// "publishedIds": a list of further 32-bit ids; anything else in it is ignored.
void ReadPublishedIds(lua_State* L, int table, cLuaRenderPipeline& p)
{
    lua_getfield(L, table, "publishedIds");
    if (lua_istable(L, -1))
    {
        const lua_Integer count = lua_Integer(lua_objlen(L, -1));
        // At most the first 16 entries are read, however long the list is.
        for (lua_Integer i = 1; i <= count && i <= 16; ++i)
        {
            lua_rawgeti(L, -1, int(i));
            if (lua_type(L, -1) == LUA_TNUMBER)
            {
                const lua_Number value = lua_tonumber(L, -1);
                // The range is tested before the cast, since converting an out-of-range number is
                // undefined; NaN fails it too. The last comparison rejects fractions: 2.5 casts to
                // 2, which differs from 2.5.
                if (value >= 0 && value <= 4294967295.0 && value == lua_Number(uint32_t(value)))
                    p.mPublishedIds.push_back(uint32_t(value));
            }
            lua_pop(L, 1);
        }
    }
    lua_pop(L, 1);
}

// Takes over the count p was created with and gives it to the map. An older record of the same
// name hands over its state before it retires, and p is activated only once it is in the map.
void Install(cLuaRenderPipeline* p)
{
    cModule& m = Module();
    bool wasActive = false;
    cRenderer* renderer = nullptr;
    int32_t width = 0, height = 0;
    if (auto it = m.mPipelines.find(p->mName); it != m.mPipelines.end())
    {
        cLuaRenderPipeline* old = it->second;
        m.mPipelines.erase(it);
        // Has to run before Retire, which deactivates the old record and drops what it holds in
        // Lua.
        wasActive = p->TakeOver(*old, renderer, width, height);
        old->Retire(true);
        old->Release();
    }
    m.mPipelines[p->mName] = p;
    if (wasActive)
        p->Activate(renderer ? renderer : ServiceRenderer(), width, height);
    // One handle serves the name's id and all published ids. It adds its own count to p, beside
    // the map's.
    auto* handle = new cRenderPipelineHandle(p);
    if (Materials::cMaterialManager* materials = ServiceMaterials())
    {
        materials->SetPipeline(NameId(p->mName.c_str()), handle);
        for (uint32_t id : p->mPublishedIds)
            materials->SetPipeline(id, handle);
    }
    // Gives up the count from construction, so the handle does not depend on this function any
    // longer.
    handle->Release();
    if (RenderLuaServices().mLog)
        AppLog("render pipelines: \"%s\" registered (%zu options, %zu render types)%s", p->mName.c_str(),
               p->mOptions.size(), p->mRenderTypes.size(), wasActive ? ", active again" : "");
}

// Expects exactly a name and a table. Both types are checked strictly, so a number is not accepted
// as a name.
int Register(lua_State* L)
{
    if (L != Module().mState || lua_gettop(L) != 2 || lua_type(L, 1) != LUA_TSTRING || !lua_istable(L, 2))
        return 0;
    auto* p = new cLuaRenderPipeline;
    ReadOptions(L, 2, *p);
    // luaL_ref pops what it stores, so a copy is pushed and the table stays at index 2 for the
    // readers below.
    lua_pushvalue(L, 2);
    p->mTableRef = luaL_ref(L, LUA_REGISTRYINDEX);
    ReadRenderTypes(L, 2, *p);
    ReadPublishedIds(L, 2, *p);
    p->mName = lua_tostring(L, 1);
    Install(p);
    return 0;
}

// An add-on is named by its name's id, or by its id itself written "0x" and up to eight
// hexadecimal digits (for the add-ons known only by id).
uint32_t AddOnId(const std::string& name)
{
    // Ten characters are "0x" and eight digits, the most that fit 32 bits. "0x1F" gives 31, while
    // "0x1G", "0x" alone or nine digits are hashed as ordinary names.
    if (name.size() > 2 && name.size() <= 10 && name[0] == '0' && (name[1] == 'x' || name[1] == 'X'))
    {
        uint32_t id = 0;
        const char* end = name.data() + name.size();
        // from_chars does not take the prefix in base 16, so it starts after it; at == end makes
        // sure that no character is left over.
        const auto [at, error] = std::from_chars(name.data() + 2, end, id, 16);
        if (error == std::errc() && at == end)
            return id;
    }
    return NameId(name.c_str());
}

// Acts on the pipeline in the current slot, so it does nothing while that slot is empty. The first
// string names the add-on and up to eight more are passed to its create function.
int AddOn(lua_State* L)
{
    cLuaRenderPipeline* p = CurrentPipeline(L);
    const int n = lua_gettop(L);
    if (!p || n < 1 || n > 9)
        return 0;
    for (int i = 1; i <= n; ++i)
        if (lua_type(L, i) != LUA_TSTRING)
            return 0;
    cPipelineAddOn addOn;
    addOn.mName = lua_tostring(L, 1);
    addOn.mId = AddOnId(addOn.mName);
    Materials::cShaderCallbackRegistry* registry = ServiceAddOns();
    Materials::tPluginCreate install = registry ? registry->FindCreate(addOn.mId) : nullptr;
    if (!install)
        return 0;
    std::string arguments[8];
    // Stack index 2 goes to element 0 and index 9 to element 7, which is why more than nine
    // arguments are turned away above.
    for (int i = 2; i <= n; ++i)
        arguments[i - 2] = lua_tostring(L, i);
    auto* handle = new cRenderPipelineHandle(p);
    // The create function writes the instance straight into the local entry, which joins the
    // pipeline's list only on success.
    const bool installed = install(&addOn.mInstance, handle, arguments, uint32_t(n - 1));
    handle->Release();
    if (installed)
        p->mAddOns.push_back(std::move(addOn));
    return 0;
}

// Leaves the instance unwritten, so AddOn records the entry with mInstance still 0.
bool InstallStats(uint32_t*, Materials::IRenderPipeline*, const std::string*, uint32_t)
{
    return true;
}

void RemoveStats(uint32_t, Materials::IRenderPipeline*) {}

} // namespace

cRenderLuaServices& RenderLuaServices()
{
    static cRenderLuaServices services;
    return services;
}

// A set pointer is returned as it is. With mFromApp off an unset one stays null and the
// application is not asked; the other Service functions follow the same rule.
Materials::cMaterialManager* ServiceMaterials()
{
    const cRenderLuaServices& s = RenderLuaServices();
    if (s.mMaterials || !s.mFromApp)
        return s.mMaterials;
    cGraphicsSystem* graphics = GetGraphicsSystem();
    return graphics ? graphics->GetMaterialManager() : nullptr;
}

cTextureManager* ServiceTextures()
{
    const cRenderLuaServices& s = RenderLuaServices();
    if (s.mTextures || !s.mFromApp)
        return s.mTextures;
    cGraphicsSystem* graphics = GetGraphicsSystem();
    return graphics ? graphics->GetTextureManager() : nullptr;
}

Materials::cShaderCallbackRegistry* ServiceAddOns()
{
    const cRenderLuaServices& s = RenderLuaServices();
    if (s.mAddOns || !s.mFromApp)
        return s.mAddOns;
    return static_cast<Materials::cShaderCallbackRegistry*>(GetShaderDataRegistry());
}

cRenderer* ServiceRenderer()
{
    const cRenderLuaServices& s = RenderLuaServices();
    if (s.mRenderer || !s.mFromApp)
        return s.mRenderer;
    cGraphicsSystem* graphics = GetGraphicsSystem();
    return graphics ? graphics->GetRenderer() : nullptr;
}

IRenderLayer* ServiceWorldLayer(uintptr_t world)
{
    const cRenderLuaServices& s = RenderLuaServices();
    if (s.mFindWorldLayer || !s.mFromApp)
        return s.mFindWorldLayer ? s.mFindWorldLayer(world) : nullptr;
    // dynamic_cast turns both a missing manager and one of another type into null, so either ends
    // in no layer.
    auto* manager = dynamic_cast<cModelWorldManager*>(static_cast<IGraphicsManager*>(GetModelManager()));
    cModelWorld* found = manager ? manager->FindWorldAt(reinterpret_cast<const void*>(world)) : nullptr;
    return found ? found->GetRenderLayer() : nullptr;
}

IBlockDataManager* ServiceBlockData()
{
    const cRenderLuaServices& s = RenderLuaServices();
    if (s.mBlockData || !s.mFromApp)
        return s.mBlockData;
    return gNeighbourServices.mBlockData;
}

// The pointer returned is borrowed: the slot stores a bare address and holds no count on the
// pipeline.
cLuaRenderPipeline* CurrentPipeline(lua_State* L)
{
    if (!L || L != Module().mState)
        return nullptr;
    // The variable's address is the key, so no string key or luaL_ref number can collide with it;
    // its value does not matter.
    lua_pushlightuserdata(L, const_cast<char*>(&kCurrentPipelineKey));
    lua_rawget(L, LUA_REGISTRYINDEX);
    // An emptied slot reads as nil and gives null here.
    auto* p = lua_type(L, -1) == LUA_TLIGHTUSERDATA ? static_cast<cLuaRenderPipeline*>(lua_touserdata(L, -1))
                                                    : nullptr;
    lua_pop(L, 1);
    return p;
}

void SetCurrentPipeline(lua_State* L, cLuaRenderPipeline* pipeline)
{
    lua_pushlightuserdata(L, const_cast<char*>(&kCurrentPipelineKey));
    if (pipeline)
        lua_pushlightuserdata(L, pipeline);
    else
        lua_rawgeti(L, LUA_REGISTRYINDEX, Module().mNilRef);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

bool ProtectedCall(lua_State* L, int nargs, int nresults)
{
    // The stack height below the function. With 5 values on the stack and 3 arguments, the
    // function is at 2 and base is 1, so a failed call leaves 1 value.
    const int base = lua_gettop(L) - nargs - 1;
    const bool ok = PCallWithTraceback(nargs, L, nresults);
    // Whatever the handler left, the caller finds the results (or nothing) above base.
    if (!ok)
        lua_settop(L, base);
    return ok;
}

int SharedTableRef()
{
    return Module().mSharedRef;
}

// May be called again, for the same state or a new one. The old records are forgotten while mState
// still names the old state, and references are freed only when that state is L itself.
void RegisterRenderLuaLibrary(lua_State* L)
{
    if (!L)
        return;
    cModule& m = Module();
    const bool sameState = m.mState == L;
    ForgetPipelines(sameState);
    if (sameState && m.mSharedRef != kNoRef)
        luaL_unref(L, LUA_REGISTRYINDEX, m.mSharedRef);
    m.mState = L;
    static const cLuaNamespaceEntry kRegister[] = {{"Register", &Register}, {"AddOn", &AddOn}};
    RegisterLuaNamespace(L, "Render", kRegister, 2);
    RegisterRenderScriptFunctions(L);
    m.mNilRef = LUA_REFNIL;
    lua_newtable(L);
    m.mSharedRef = luaL_ref(L, LUA_REGISTRYINDEX);
    // The registry of a state registered before may still hold the address of a record released
    // above, so the slot is cleared.
    SetCurrentPipeline(L, nullptr);
    // The statistics add-on, which every pipeline may ask for.
    if (Materials::cShaderCallbackRegistry* registry = ServiceAddOns(); registry && !registry->FindCreate(kStatsAddOnId))
        registry->Register(kStatsAddOnId, &InstallStats, &RemoveStats);
}

// Does not call into L: the references are simply dropped, since they go away with the state.
void ForgetRenderLuaState(lua_State* L)
{
    cModule& m = Module();
    if (!L || L != m.mState)
        return;
    ForgetPipelines(false);
    m.mState = nullptr;
    m.mSharedRef = kNoRef;
}

lua_State* RenderLuaState()
{
    return Module().mState;
}

// The null test is needed because the map's key is a std::string, which cannot be built from null.
cLuaRenderPipeline* FindRegisteredPipeline(const char* name)
{
    if (!name)
        return nullptr;
    auto it = Module().mPipelines.find(name);
    return it == Module().mPipelines.end() ? nullptr : it->second;
}

uint32_t RegisteredPipelineCount()
{
    return uint32_t(Module().mPipelines.size());
}

// Asks the material manager and not the map above, so published ids work as well as name ids. An
// object there without the game interface gives null.
IGameRenderPipeline* FindRenderPipeline(uint32_t nameId)
{
    Materials::cMaterialManager* materials = ServiceMaterials();
    return materials ? AsGameRenderPipeline(materials->GetPipeline(nameId)) : nullptr;
}

} // namespace RenderPipeline
