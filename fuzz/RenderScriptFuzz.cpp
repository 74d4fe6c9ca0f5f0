// The "Render" and "RUtil" script tables driven by bytes: each call picks a function and
// arguments of random count and type (nil, booleans, numbers around the edges, strings that
// name targets, formats and keys, tables shaped like the options the functions read, light
// userdata, functions), inside a pass of an active pipeline or outside any. No call may raise
// a Lua error, leave the stack changed or crash; after every pass the pipeline is closed.
#include "graphics/renderers/pipeline/IGameRenderPipeline.h"
#include "graphics/renderers/pipeline/LuaRenderPipeline.h"
#include "graphics/renderers/pipeline/RenderLuaLibrary.h"

#include "graphics/renderers/pipeline/tests/support/HeadlessRenderWorld.h"

#include "graphics/core/system/ShaderData.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

using namespace RenderPipeline;

const char* const kFunctions[] = {"beginR",        "endR",         "clear",          "scissor",     "drawModels",
                                  "texture",       "overrideMaterial", "renderType", "drawRect",    "drawPixelRect",
                                  "shaderData",    "copyTexture",  "setGlobalState", "beginStats",  "endStats",
                                  "screenSize",    "lastBake",     "AddOn",          "Register"};
const char* const kStrings[] = {"", "c0", "d", "INTZ", "clamp", "StatsAddOn", "0x40212a00!0x00000001", "fuzz",
                                "main", "backbuffer", "filter", "x"};
const double kNumbers[] = {0, 1, -1, 2, 3, 4, 5, 15, 16, 17, 21, 31, 32, 33, 75, 174, 600, 672, 700, 720, 740,
                           2047, 2048, 65535, -2, 0.5, 1e9, -1e9, 1e300, -1e300};

struct cInput
{
    const uint8_t* mData = nullptr;
    size_t mSize = 0, mAt = 0;
    uint8_t Next() { return mAt < mSize ? mData[mAt++] : 0; }
    bool Done() const { return mAt >= mSize; }
};
cInput gInput;

void PushValue(lua_State* L, int depth)
{
    const uint8_t kind = gInput.Next() % 9;
    const uint8_t pick = gInput.Next();
    switch (kind)
    {
    case 0:
        lua_pushnil(L);
        break;
    case 1:
        lua_pushboolean(L, pick & 1);
        break;
    case 2:
        lua_pushnumber(L, kNumbers[pick % std::size(kNumbers)]);
        break;
    case 3:
    {
        // NaN and infinities as well.
        double v;
        uint64_t bits = 0;
        for (int i = 0; i < 8; ++i)
            bits = bits << 8 | gInput.Next();
        std::memcpy(&v, &bits, sizeof v);
        lua_pushnumber(L, v);
        break;
    }
    case 4:
        lua_pushstring(L, kStrings[pick % std::size(kStrings)]);
        break;
    case 5:
        lua_pushlightuserdata(L, reinterpret_cast<void*>(uintptr_t(pick) * 0x01010101u));
        break;
    case 6:
    {
        // A table of a few fields the functions read.
        static const char* const kFields[] = {"color", "s", "z", "clamp", "gammaCorrect", "filter",
                                              "minFilter", "magFilter", "mipFilter", "render", "defaultOptions",
                                              "onRegisterOrChange"};
        lua_newtable(L);
        const int fields = pick % 4;
        for (int i = 0; i < fields && depth < 2; ++i)
        {
            PushValue(L, depth + 1);
            lua_setfield(L, -2, kFields[gInput.Next() % std::size(kFields)]);
        }
        break;
    }
    case 7:
        luaL_dostring(L, "return function() end");
        break;
    default:
        lua_pushinteger(L, lua_Integer(int8_t(pick)));
        break;
    }
}

// One call of a library function with random arguments: it must not raise.
void CallOne(lua_State* L)
{
    const int top = lua_gettop(L);
    const uint8_t which = gInput.Next();
    if (which % 24 == 23)
        lua_getglobal(L, "RUtil"), lua_getfield(L, -1, "color"), lua_remove(L, -2);
    else
        lua_getglobal(L, "Render"), lua_getfield(L, -1, kFunctions[which % std::size(kFunctions)]), lua_remove(L, -2);
    const int arguments = gInput.Next() % 10;
    for (int i = 0; i < arguments; ++i)
        PushValue(L, 0);
    if (lua_pcall(L, arguments, LUA_MULTRET, 0) != 0)
        std::abort();
    lua_settop(L, top);
}

int Drive(lua_State* L)
{
    const int top = lua_gettop(L);
    for (int calls = 0; calls < 64 && !gInput.Done(); ++calls)
    {
        if (gInput.Next() % 16 == 0)
            break; // end of this pass
        CallOne(L);
    }
    if (lua_gettop(L) != top)
        std::abort();
    return 0;
}

struct cWorld : cHeadlessRenderWorld
{
    cWorld() : cHeadlessRenderWorld(320, 240)
    {
        lua_pushcfunction(L, &Drive);
        lua_setglobal(L, "drive");
    }
    void Start()
    {
        // A fresh pipeline each input (an earlier input may have registered over it).
        luaL_dostring(L, "local P P = { onRegisterOrChange = function() return { c0 = {21, 32}, c1 = {21, -1}, "
                         "d = {'INTZ', 32} } end, render = { main = function(t) drive() end } } "
                         "Render.Register('fuzz', P)");
        if (IGameRenderPipeline* handle = FindRenderPipeline(NameId("fuzz")))
            handle->Activate(&mRenderer, 0, 0);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    static cWorld* world = new cWorld;
    lua_State* L = world->L;
    gInput = {data, size, 0};
    world->Start();
    const int top = lua_gettop(L);
    const int32_t depth = GetShaderDataScopeDepth();
    IViewer* viewers[4] = {&world->mPassViewer, nullptr, nullptr, nullptr};
    while (!gInput.Done())
    {
        if (gInput.Next() & 1)
        {
            CallOne(L); // outside any pass
            continue;
        }
        IGameRenderPipeline* handle = FindRenderPipeline(NameId("fuzz"));
        if (!handle)
            continue;
        handle->Render(0, 16, viewers, nullptr);
        cLuaRenderPipeline* p = FindRegisteredPipeline("fuzz");
        if (p && p->mBegun)
            std::abort();
    }
    if (lua_gettop(L) != top || GetShaderDataScopeDepth() != depth || CurrentPipeline(L))
        std::abort();
    lua_gc(L, LUA_GCCOLLECT, 0);
    return 0;
}
