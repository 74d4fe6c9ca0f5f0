#pragma once
// The game's face of a Lua render pipeline: what the game graphics hub, the editor's
// thumbnail export and the web layer do with a pipeline, through the handle the material
// manager publishes under the FNV-1 (lower case) id of the pipeline's name. The handle is
// reference counted (Materials::IRenderPipeline); a handle outlives its pipeline safely: once
// the script is registered again (or the library is registered on a new Lua state) an old
// handle acts on nothing.

#include "graphics/core/materials/IRenderPipeline.h"

#include <cstdint>
#include <string>
#include <vector>

class cRenderer;
class IRenderLayer;
class IViewer;
struct FrameStatistics;

namespace RenderPipeline {

// A native draw function plugged into the "Custom" table: (context, flags, layer, the
// four viewers, the pass's render context).
using tCustomFunction = void (*)(void* context, uint32_t flags, uint32_t layer, IViewer* const* viewers,
                                 FrameStatistics* statistics);

// A draw function bound under a name with a context of its own, as callers keep it while a
// pipeline holds it: CallBoundFunction, plugged in with the binding as its context, calls it.
struct cBoundFunction
{
    const char* mName = nullptr;
    void (*mFunction)(void* context, uint32_t flags, int32_t layer, IViewer* const* viewers,
                      FrameStatistics* statistics) = nullptr;
    void* mContext = nullptr;
};
void CallBoundFunction(void* binding, uint32_t flags, uint32_t layer, IViewer* const* viewers,
                       FrameStatistics* statistics);

class IGameRenderPipeline : public Materials::IRenderPipeline
{
public:
    // Runs the pass of the render type (the draw operation of a render layer).
    virtual void Render(uint32_t flags, uint32_t renderType, IViewer* const* viewers, FrameStatistics* statistics) = 0;
    // Null renderer: off screen at width x height (drawn only through Render); otherwise on
    // screen at the renderer's back-buffer size, registered as the drawer of its layers.
    virtual void Activate(cRenderer* renderer, int32_t width, int32_t height) = 0;
    virtual void Deactivate() = 0;
    // Stores under name in "Custom" a closure that draws the layer (the closure keeps a
    // reference to it) or calls the function with its context.
    virtual void SetCustomLayer(const char* name, IRenderLayer* layer) = 0;
    virtual void SetCustomFunction(const char* name, tCustomFunction function, void* context) = 0;
    virtual void ClearCustom(const char* name) = 0;
    // True while the pipeline has its own viewer.
    virtual bool IsActive() = 0;
    // Options by id (FNV-1 lower case of the name): absent ones read false.
    virtual bool GetOptionFlag(uint32_t id) = 0;
    virtual bool GetOption(uint32_t id) = 0;
    // An unknown id or an unchanged value does nothing; a rebuild option rebuilds an active
    // pipeline's targets and layers.
    virtual void SetOption(uint32_t id, bool value) = 0;
    virtual void ListOptions(std::vector<std::string>& names, std::vector<uint32_t>& ids) = 0;
    // The instance word of the add-on with that id; false when it is not installed.
    virtual bool GetAddOn(uint32_t& out, uint32_t id) = 0;
    virtual const char* GetName() = 0;

protected:
    ~IGameRenderPipeline() override = default;
};

// The game face of a pipeline the material manager holds, or null.
IGameRenderPipeline* AsGameRenderPipeline(Materials::IRenderPipeline* pipeline);

// A switch of the pipeline the material manager publishes under id: a script renderer's stage
// or a Lua pipeline's option. False (and nothing switched) when no pipeline has the id.
bool SetPipelineSwitch(uint32_t id, uint32_t stage, bool on);

} // namespace RenderPipeline
