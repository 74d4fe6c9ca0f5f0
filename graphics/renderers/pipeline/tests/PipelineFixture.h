#pragma once
// A renderer with its headless device (1280 x 720), a texture manager, a material manager,
// an add-on registry and a Lua state with the render library registered; the pass viewer
// draws to the back buffer.

#include "graphics/renderers/pipeline/LuaRenderPipeline.h"
#include "graphics/renderers/pipeline/RenderLuaLibrary.h"

#include "bake/tests/support/FakeBlockDataManager.h"
#include "graphics/core/materials/MaterialManager.h"
#include "graphics/core/materials/ScriptRenderer.h"
#include "graphics/core/renderer/Renderer.h"
#include "graphics/core/textures/TextureManager.h"
#include "graphics/world/Viewer.h"

#include <gtest/gtest.h>

#include <string>

struct lua_State;

class PipelineFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs the chunk; fails the test on a Lua error.
    void Run(const std::string& chunk);
    // The global's value as a number (or -12345 when it is not one).
    double Global(const char* name);
    bool GlobalIsNil(const char* name);
    // Registers a pipeline "test" whose "main" pass runs body (the pass's first argument is
    // the targets table "t", the pipeline's "Custom" table "Custom"), with the targets
    // description given as Lua text.
    void RegisterPass(const std::string& targets, const std::string& body, const std::string& name = "test");
    RenderPipeline::IGameRenderPipeline* Handle(const char* name = "test");
    RenderPipeline::cLuaRenderPipeline* Record(const char* name = "test");
    // Runs the "main" pass (render type 16) of the pipeline through its handle.
    void DrawMain(const char* name = "test");

    cRenderer mRenderer;
    cTextureManager mTextures;
    Materials::cMaterialManager* mMaterials = nullptr;
    Materials::cShaderCallbackRegistry mAddOns;
    cFakeBlockDataManager mBlocks;
    cViewer mPassViewer;
    lua_State* L = nullptr;
};
