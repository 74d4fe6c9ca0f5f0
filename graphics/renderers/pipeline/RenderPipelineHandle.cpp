/*
 * Passes the game's calls on to a Lua pipeline record for as long as that record is alive. A
 * handle owns one count on its record from construction to destruction, so its pointer stays valid
 * after the record retires, and Live then turns the operations into nothing, false or empty lists.
 * The free functions work on what the material manager publishes, telling script renderers and
 * game pipelines apart by their runtime type.
 */
#include "graphics/renderers/pipeline/RenderPipelineHandle.h"

#include "graphics/renderers/pipeline/LuaRenderPipeline.h"

#include "app/kernel/AppServiceTables.h"
#include "graphics/core/materials/MaterialManager.h"
#include "graphics/core/materials/ScriptRenderer.h"

namespace RenderPipeline {

IGameRenderPipeline* AsGameRenderPipeline(Materials::IRenderPipeline* pipeline)
{
    return dynamic_cast<IGameRenderPipeline*>(pipeline);
}

// The second argument has two meanings: a stage for a script renderer, an option id for a game
// pipeline. True says that an object of either kind was found, not that it has such a stage or
// option.
bool SetPipelineSwitch(uint32_t id, uint32_t stage, bool on)
{
    auto* materials = static_cast<Materials::cMaterialManager*>(GetMaterialManager());
    Materials::IRenderPipeline* found = materials ? materials->GetPipeline(id) : nullptr;
    if (auto* script = dynamic_cast<Materials::cScriptRenderer*>(found))
        script->SetStageEnabled(stage, on);
    else if (IGameRenderPipeline* game = AsGameRenderPipeline(found))
        game->SetOption(stage, on);
    else
        return false;
    return true;
}

// The binding must point to a cBoundFunction, as the cast from void* cannot check it. A null
// binding or an empty function is skipped.
void CallBoundFunction(void* binding, uint32_t flags, uint32_t layer, IViewer* const* viewers,
                       FrameStatistics* statistics)
{
    const auto* bound = static_cast<const cBoundFunction*>(binding);
    if (bound && bound->mFunction)
        bound->mFunction(bound->mContext, flags, int32_t(layer), viewers, statistics);
}

// The handle starts with one count, which belongs to its creator. The pipeline must not be null,
// here or later, because it is used without a test.
cRenderPipelineHandle::cRenderPipelineHandle(cLuaRenderPipeline* pipeline) : tCounted(1), mPipeline(pipeline)
{
    mPipeline->AddRef();
}

cRenderPipelineHandle::~cRenderPipelineHandle()
{
    mPipeline->Release();
}

// Looked up again on each call, since the record can retire at any time between two calls on the
// handle.
cLuaRenderPipeline* cRenderPipelineHandle::Live() const
{
    return mPipeline->IsAlive() ? mPipeline : nullptr;
}

void cRenderPipelineHandle::Render(uint32_t, uint32_t renderType, IViewer* const* viewers,
                                   FrameStatistics* statistics)
{
    if (cLuaRenderPipeline* p = Live())
        p->RunPass(renderType, viewers, statistics);
}

void cRenderPipelineHandle::Activate(cRenderer* renderer, int32_t width, int32_t height)
{
    if (cLuaRenderPipeline* p = Live())
        p->Activate(renderer, width, height);
}

void cRenderPipelineHandle::Deactivate()
{
    // A retired pipeline was deactivated when it retired.
    if (cLuaRenderPipeline* p = Live())
        p->Deactivate();
}

void cRenderPipelineHandle::SetCustomLayer(const char* name, IRenderLayer* layer)
{
    if (cLuaRenderPipeline* p = Live())
        p->SetCustomLayer(name, layer);
}

void cRenderPipelineHandle::SetCustomFunction(const char* name, tCustomFunction function, void* context)
{
    if (cLuaRenderPipeline* p = Live())
        p->SetCustomFunction(name, function, context);
}

void cRenderPipelineHandle::ClearCustom(const char* name)
{
    if (cLuaRenderPipeline* p = Live())
        p->ClearCustom(name);
}

bool cRenderPipelineHandle::IsActive()
{
    cLuaRenderPipeline* p = Live();
    return p && p->IsActive();
}

// False can also mean an unknown id or a retired pipeline; GetOption answers in the same way.
bool cRenderPipelineHandle::GetOptionFlag(uint32_t id)
{
    cLuaRenderPipeline* p = Live();
    const cPipelineOption* option = p ? p->FindOption(id) : nullptr;
    return option && option->mFlag;
}

bool cRenderPipelineHandle::GetOption(uint32_t id)
{
    cLuaRenderPipeline* p = Live();
    const cPipelineOption* option = p ? p->FindOption(id) : nullptr;
    return option && option->mValue;
}

void cRenderPipelineHandle::SetOption(uint32_t id, bool value)
{
    if (cLuaRenderPipeline* p = Live())
        p->SetOption(id, value);
}

// Both lists are cleared first, so a retired pipeline gives empty ones. Entries with the same
// index belong together, in the record's sorted order.
void cRenderPipelineHandle::ListOptions(std::vector<std::string>& names, std::vector<uint32_t>& ids)
{
    names.clear();
    ids.clear();
    if (cLuaRenderPipeline* p = Live())
        for (const cPipelineOption& option : p->mOptions)
        {
            names.push_back(option.mName);
            ids.push_back(option.mId);
        }
}

bool cRenderPipelineHandle::GetAddOn(uint32_t& out, uint32_t id)
{
    cLuaRenderPipeline* p = Live();
    return p && p->GetAddOn(out, id);
}

// Skips Live on purpose of the count: the record is still in memory after it retires, so its name
// can be read. The text belongs to the record and must not be used after the record is gone.
const char* cRenderPipelineHandle::GetName()
{
    return mPipeline->mName.c_str();
}

} // namespace RenderPipeline
