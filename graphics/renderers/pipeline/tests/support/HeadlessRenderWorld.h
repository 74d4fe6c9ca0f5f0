#pragma once
// A renderer on the headless device with a texture manager, a material manager, an add-on
// registry, the engine's and the game's shader data and a Lua state with the render library,
// for the fuzz target and the benchmark (no test framework needed). Aborts when the device
// cannot be made.

#include "graphics/renderers/pipeline/RenderLuaLibrary.h"
#include "graphics/renderers/shaderdata/GameShaderData.h"

#include "compat/d3d9/D3D9Control.h"
#include "graphics/core/materials/MaterialManager.h"
#include "graphics/core/materials/ScriptRenderer.h"
#include "graphics/core/renderer/Renderer.h"
#include "graphics/core/textures/TextureManager.h"
#include "graphics/world/EngineShaderData.h"
#include "graphics/world/Viewer.h"

#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>

#include <cstdint>
#include <cstdlib>

struct cHeadlessRenderWorld
{
    cRenderer mRenderer;
    cTextureManager mTextures;
    Materials::cMaterialManager* mMaterials = nullptr;
    Materials::cShaderCallbackRegistry mAddOns;
    cViewer mPassViewer;
    lua_State* L = nullptr;

    cHeadlessRenderWorld(uint32_t width, uint32_t height)
    {
        compat::d3d9::ResetConfig();
        if (!mRenderer.Initialize() || !mRenderer.CreateDevice(width, height, false) || !mTextures.Initialize())
            std::abort();
        RegisterEngineShaderData();
        GameShaderData::RegisterGameShaderData();
        mMaterials = new Materials::cMaterialManager;
        RenderPipeline::cRenderLuaServices& s = RenderPipeline::RenderLuaServices();
        s.mMaterials = mMaterials;
        s.mTextures = &mTextures;
        s.mAddOns = &mAddOns;
        s.mRenderer = &mRenderer;
        s.mFromApp = false;
        s.mLog = false;
        if (!mPassViewer.Initialize(false))
            std::abort();
        L = luaL_newstate();
        luaL_openlibs(L);
        luaL_dostring(L, "_TRACEBACK = function(e) return e end");
        RenderPipeline::RegisterRenderLuaLibrary(L);
    }
    cHeadlessRenderWorld(const cHeadlessRenderWorld&) = delete;
    cHeadlessRenderWorld& operator=(const cHeadlessRenderWorld&) = delete;
};
