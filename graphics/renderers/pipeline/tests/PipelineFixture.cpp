/*
 * Gives each test its own renderer, managers and Lua state, plus short helpers that run Lua
 * chunks, read globals back and register or draw pipelines. SetUp stores pointers to the fixture's
 * members in the shared services that RenderLuaServices returns, and TearDown empties them again
 * before those members are destroyed. Pipelines are looked up by name, as the published handle or
 * as the library's own record.
 */
#include "PipelineFixture.h"

#include "graphics/renderers/pipeline/IGameRenderPipeline.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "compat/d3d9/D3D9Control.h"
#include "graphics/core/system/ShaderData.h"

#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>

using namespace RenderPipeline;

void PipelineFixture::SetUp()
{
    compat::d3d9::ResetConfig();
    ResetShaderDataState();
    ASSERT_TRUE(mRenderer.Initialize());
    ASSERT_TRUE(mRenderer.CreateDevice(1280, 720, false));
    ASSERT_TRUE(mTextures.Initialize());
    mMaterials = new Materials::cMaterialManager;
    cRenderLuaServices& s = RenderLuaServices();
    s = {};
    s.mMaterials = mMaterials;
    s.mTextures = &mTextures;
    s.mAddOns = &mAddOns;
    s.mRenderer = &mRenderer;
    s.mBlockData = &mBlocks;
    s.mFromApp = false;
    s.mLog = false;
    ASSERT_TRUE(mPassViewer.Initialize(false));
    L = luaL_newstate();
    luaL_openlibs(L);
    ASSERT_EQ(luaL_dostring(L, "_TRACEBACK = function(e) return e end"), 0);
    RegisterRenderLuaLibrary(L);
}

void PipelineFixture::TearDown()
{
    // The library has to let go of the state while it still exists, so this comes before
    // lua_close.
    ForgetRenderLuaState(L);
    lua_close(L);
    mPassViewer.Shutdown();
    if (mMaterials)
        mMaterials->Release();
    RenderLuaServices() = {};
    mRenderer.ClearLayers();
    mTextures.Shutdown();
    mRenderer.Shutdown();
    ResetShaderDataState();
}

void PipelineFixture::Run(const std::string& chunk)
{
    if (luaL_dostring(L, chunk.c_str()) != 0)
    {
        ADD_FAILURE() << lua_tostring(L, -1);
        lua_pop(L, 1);
    }
}

double PipelineFixture::Global(const char* name)
{
    lua_getglobal(L, name);
    // The type test keeps a missing global or a numeric string from passing: lua_tonumber alone
    // turns nil into 0 and '5' into 5.
    const double value = lua_type(L, -1) == LUA_TNUMBER ? lua_tonumber(L, -1) : -12345.0;
    lua_pop(L, 1);
    return value;
}

bool PipelineFixture::GlobalIsNil(const char* name)
{
    lua_getglobal(L, name);
    const bool nil = lua_isnil(L, -1);
    lua_pop(L, 1);
    return nil;
}

void PipelineFixture::RegisterPass(const std::string& targets, const std::string& body, const std::string& name)
{
    // P is declared before it is assigned so that main captures the local; inside "local P =
    // {...}" the name would mean a global. Custom is read on each call, so entries set after
    // registration are found.
    Run("local P P = { onRegisterOrChange = function() return " + targets +
        " end, render = { main = function(t, _, shared) local Custom = P.Custom " + body + " end } } Render.Register('" +
        name + "', P)");
}

IGameRenderPipeline* PipelineFixture::Handle(const char* name)
{
    return FindRenderPipeline(NameId(name));
}

cLuaRenderPipeline* PipelineFixture::Record(const char* name)
{
    return FindRegisteredPipeline(name);
}

void PipelineFixture::DrawMain(const char* name)
{
    IViewer* viewers[4] = {&mPassViewer, nullptr, nullptr, nullptr};
    if (IGameRenderPipeline* handle = Handle(name))
        handle->Render(0, 16, viewers, nullptr);
}
