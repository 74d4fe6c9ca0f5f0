#pragma once
// The render pipeline library of the game client's Lua state: the global tables "Render"
// ("Register", "AddOn" and the drawing functions) and "RUtil" ("color"), the registry of
// pipelines by name, and the services the pipelines reach (material manager, texture
// manager, add-on registry, renderer, model worlds, block data manager), taken from the
// graphics system, the model manager and the neighbour table unless a caller (a test) sets
// them.
//
// No function of the tables raises a Lua error: wrong arguments do nothing. Script errors of
// pass functions and "onRegisterOrChange" are caught by a protected call with "_TRACEBACK"
// and reported. Main thread only.

#include <cstdint>

struct lua_State;
class cRenderer;
class cTextureManager;
class IBlockDataManager;
class IRenderLayer;

namespace Materials {
class cMaterialManager;
class cShaderCallbackRegistry;
} // namespace Materials

namespace RenderPipeline {

class cLuaRenderPipeline;
class IGameRenderPipeline;

struct cRenderLuaServices
{
    Materials::cMaterialManager* mMaterials = nullptr;
    cTextureManager* mTextures = nullptr;
    Materials::cShaderCallbackRegistry* mAddOns = nullptr;
    cRenderer* mRenderer = nullptr;
    IBlockDataManager* mBlockData = nullptr;
    // The draw layer of the model world at that address, or null when there is none.
    IRenderLayer* (*mFindWorldLayer)(uintptr_t world) = nullptr;
    // Unset services come from the graphics system and the neighbour table.
    bool mFromApp = true;
    // One log line per registered pipeline.
    bool mLog = true;
};
cRenderLuaServices& RenderLuaServices();

// FNV-1 (lower case) of "StatsAddOn": the add-on that installs without an instance.
inline constexpr uint32_t kStatsAddOnId = 0x598D8A9Cu;

// Registers the tables in L, makes L the pipeline state and forgets every pipeline of the
// previous registration (their handles then act on nothing). Registers the "StatsAddOn"
// add-on with the add-on registry when it is not there.
void RegisterRenderLuaLibrary(lua_State* L);
// The pipeline state forgets L when it is the registered one (call before closing it); its
// pipelines retire without touching it.
void ForgetRenderLuaState(lua_State* L);
lua_State* RenderLuaState();

// The registered pipeline of that name (no reference added), or null.
cLuaRenderPipeline* FindRegisteredPipeline(const char* name);
uint32_t RegisteredPipelineCount();
// The game face of the pipeline published under the name id, or null.
IGameRenderPipeline* FindRenderPipeline(uint32_t nameId);

// ---- Used by the pipeline code --------------------------------------------------------------

Materials::cMaterialManager* ServiceMaterials();
cTextureManager* ServiceTextures();
Materials::cShaderCallbackRegistry* ServiceAddOns();
cRenderer* ServiceRenderer();
IBlockDataManager* ServiceBlockData();
// The draw layer of the model world at that address (the model manager's), or null.
IRenderLayer* ServiceWorldLayer(uintptr_t world);

// The current-pipeline slot of L's registry.
cLuaRenderPipeline* CurrentPipeline(lua_State* L);
void SetCurrentPipeline(lua_State* L, cLuaRenderPipeline* pipeline);
// The function and nargs arguments on top: called with "_TRACEBACK" as handler; on success
// nresults results stand in their place, on failure nothing. True on success.
bool ProtectedCall(lua_State* L, int nargs, int nresults);
// The registry reference of the table every pass function gets as its third argument.
int SharedTableRef();

// The drawing functions of "Render" (after "Register" and "AddOn") and "RUtil"'s "color".
void RegisterRenderScriptFunctions(lua_State* L);

} // namespace RenderPipeline
