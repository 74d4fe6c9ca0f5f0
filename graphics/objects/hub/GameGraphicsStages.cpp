/*
 * Connects pipeline stages to the objects that do the drawing. Most functions cast the stage's
 * context to a renderer interface and pass the arguments on, while others ignore the context and
 * look up the current hub, the game client, the renderer or the device at each call. The model
 * stage does the most: it picks one local light, publishes it as shader data, and draws the
 * level's models and then the game model world between paired begin and end calls. Its light
 * choice is also handed to the light renderer, so it affects the later local-light stage.
 */
#include "graphics/objects/hub/GameGraphicsStages.h"

#include "graphics/objects/hub/GameGraphics.h"

#include "app/kernel/AppLog.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/NeighbourServices.h"
#include "app/shell/states/StateMachine.h"
#include "client/IGameClient.h"
#include "client/telemetry/GameTelemetry.h"
#include "compat/d3d9/d3d9.h"
#include "graphics/core/materials/ScriptRenderer.h"
#include "graphics/core/renderer/RenderLayer.h"
#include "graphics/core/renderer/Renderer.h"
#include "graphics/core/system/ShaderData.h"
#include "graphics/lighting/ILightingEnvironment.h"
#include "graphics/renderers/IGameRenderers.h"
#include "graphics/renderers/lights/LightRenderer.h"
#include "graphics/renderers/models/ModelRenderer.h"
#include "graphics/renderers/models/OccluderManager.h"
#include "graphics/world/Viewer.h"
#include "graphics/world/models/ModelWorld.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"

#include <cmath>

namespace GameGraphicsStages {

namespace {

constexpr uint32_t kWaterProperty = 0x693AB126;
constexpr uint32_t kShaderDataLightBeingDrawn = 674;
constexpr int32_t kViewerCount = 4;

// The pass's viewers as the renderers take them (an entry that is not a model-world viewer
// is null).
struct cViewers
{
    explicit cViewers(IViewer* const* viewers)
    {
        // A non-null array must hold at least four entries, because all four are read. The
        // dynamic_cast gives null for a null entry as well as for a viewer of another class.
        for (int32_t i = 0; i < kViewerCount; ++i)
            mViewers[i] = viewers ? dynamic_cast<cViewer*>(viewers[i]) : nullptr;
    }
    cViewer* mViewers[kViewerCount] = {};
};

} // namespace

uint32_t DebugRenderSubmixId()
{
    // The name is hashed on the first call and the id reused, so asking every frame costs no
    // hashing.
    static const uint32_t id = Zo::StdC::FNV1HashString8NoCase("DebugRenderSubmix");
    return id;
}

namespace {

// The local light the lit models draw with (shader data 674, the light record's first 16
// floats): the light renderer's choice for the view (the enabled point light in view nearest
// the eye), else a light of no colour, so that the lit shaders never read a light another
// pass left behind.
const float kNoModelLight[16] = {};

} // namespace

// The order matters: the light and the shadow state are set up before either draw, and both draws
// finish before that state is undone. A null context skips everything, including the world's
// layer.
void RenderModels(void* context, uint32_t flags, int32_t spare, IViewer* const* viewers, FrameStatistics*)
{
    if (!context)
        return;
    cViewers list(viewers);
    cGameGraphics* hub = cGameGraphics::Get();
    ILightRenderer* lights = hub ? hub->GetLightRenderer() : nullptr;
    LightRenderer* sun = lights ? lights->GetLightRenderer() : nullptr;
    PushShaderDataScope("ModelLocalLight");
    // The choice depends on the first viewer alone. Without it, or without a light renderer, the
    // result is null and the colourless light is published below.
    const LightRenderer::Light* modelLight =
        sun && list.mViewers[0] ? sun->ChooseModelLight(*list.mViewers[0]) : nullptr;
    static bool sToldLight = false;
    if (!sToldLight && modelLight)
    {
        sToldLight = true;
        AppLog("game graphics: renderModels lights the models with the point light \"%s\" (the enabled one in view "
               "nearest the eye); the local-light pass draws the others",
               modelLight->mName);
    }
    // The light record is handed over as raw data, so its first 16 floats must keep the layout the
    // shaders read. Moving fields at the start of the record would change the lighting without any
    // compile error.
    SetShaderData(kShaderDataLightBeingDrawn, modelLight ? static_cast<const void*>(modelLight) : kNoModelLight, true);
    // The local-light pass leaves out the light the models drew with.
    if (sun)
        sun->SetModelLitLight(modelLight);
    // The lit models sample the sun's shadow map the shadow stage drew this frame.
    const bool shadowed = sun && sun->BeginSunShadowedModels();
    // The level's models are lit by the lighting world that lights the game model world: its
    // lights and its lighting record for this view, as the world's own models get them.
    cModelWorld* world = hub ? hub->GetModelWorld() : nullptr;
    if (ILightingEnvironment* lighting = world ? world->GetPassObject(0) : nullptr; lighting && list.mViewers[0])
        lighting->Prepare(list.mViewers[0]);
    // The model renderer takes the converted viewers, whereas the world's layer below takes the
    // pipeline's original array.
    static_cast<ModelRenderer*>(context)->Render(flags, spare, list.mViewers, nullptr);
    // The game model world's main layer beside the level's models: the creatures and the
    // models attached to them live there.
    if (world)
        if (IRenderLayer* layer = world->GetRenderLayer())
        {
            layer->Render(0, 0, viewers, nullptr);
            // The first frame that draws models of the world is said once.
            static bool sTold = false;
            if (!sTold)
            {
                // The counts are read after the layer has drawn. Frames that draw nothing leave
                // the flag unset, so with 0 and then 3 models drawn the message appears in the
                // second frame and reports 3.
                const int32_t drawn = world->GetDrawnCount(0) + world->GetDrawnCount(1);
                if (drawn > 0)
                {
                    sTold = true;
                    AppLog("game graphics: renderModels draws the game model world's main layer too: %d models in "
                           "its first drawn frame",
                           drawn);
                }
            }
        }
    // Ends only what was begun: shadowed can be true only when sun is set, so sun needs no second
    // check. It comes after the world's layer so that creatures sample the shadow map as well.
    if (shadowed)
    {
        sun->EndSunShadowedModels();
        static bool sToldShadows = false;
        if (!sToldShadows)
        {
            sToldShadows = true;
            AppLog("game graphics: renderModels samples the sun's shadow map (shadow mode %d)", sun->GetShadowMode());
        }
    }
    // Closes the scope pushed above under the same name. There is no return between the two; an
    // early exit added there would leave the scope open.
    PopShaderDataScope("ModelLocalLight");
}

// An empty body with the callback shape, so a stage can be bound to it and draw nothing.
void RenderModelsDebug(void*, uint32_t, int32_t, IViewer* const*, FrameStatistics*) {}

void RenderGlobalShadows(void* context, uint32_t flags, int32_t spare, IViewer* const* viewers,
                         FrameStatistics* statistics)
{
    // The cast from void* does no checking or adjusting. The context must have been stored as an
    // ILightRenderer pointer; a pointer to a derived class stored directly could give a wrong
    // address. The same holds for the other forwarders and their own interfaces.
    if (context)
        static_cast<ILightRenderer*>(context)->RenderGlobalShadows(flags, spare, viewers, statistics);
}

void RenderGlobalLights(void* context, uint32_t flags, int32_t spare, IViewer* const* viewers,
                        FrameStatistics* statistics)
{
    if (context)
        static_cast<ILightRenderer*>(context)->RenderGlobalLights(flags, spare, viewers, statistics);
}

void RenderLocalLights(void* context, uint32_t flags, int32_t spare, IViewer* const* viewers,
                       FrameStatistics* statistics)
{
    if (context)
        static_cast<ILightRenderer*>(context)->RenderLocalLights(flags, spare, viewers, statistics);
}

void RenderPass(void* context, uint32_t flags, int32_t spare, IViewer* const* viewers, FrameStatistics* statistics)
{
    if (context)
        static_cast<IGameRenderPass*>(context)->Render(flags, spare, viewers, statistics);
}

void RenderWater(void* context, uint32_t flags, int32_t spare, IViewer* const* viewers, FrameStatistics* statistics)
{
    // The property is read on every call, so switching it takes effect the next time the stage
    // runs. With a null context it is not read at all.
    if (context && AppPropertyList().GetBool(kWaterProperty))
        static_cast<IGameRenderPass*>(context)->Render(flags, spare, viewers, statistics);
}

void SetMinimapData(void* context, uint32_t flags, int32_t spare, IViewer* const* viewers,
                    FrameStatistics* statistics)
{
    if (context)
        static_cast<IMiniMapRenderer*>(context)->SetData(flags, spare, viewers, statistics);
}

void BuildMinimap(void* context, uint32_t flags, int32_t spare, IViewer* const* viewers, FrameStatistics* statistics)
{
    if (context)
        static_cast<IMiniMapRenderer*>(context)->Build(flags, spare, viewers, statistics);
}

void RenderMinimapFloor(void* context, uint32_t flags, int32_t spare, IViewer* const* viewers,
                        FrameStatistics* statistics)
{
    if (context)
        static_cast<IMiniMapRenderer*>(context)->RenderFloor(flags, spare, viewers, statistics);
}

void RenderMinimapMarkers(void* context, uint32_t flags, int32_t spare, IViewer* const* viewers,
                          FrameStatistics* statistics)
{
    if (context)
        static_cast<IMiniMapRenderer*>(context)->RenderMarkers(flags, spare, viewers, statistics);
}

void GammaRamp(void* context, uint32_t flags, int32_t, IViewer* const*, FrameStatistics*)
{
    // The flags word is the only stage argument the ramp receives.
    if (context)
        static_cast<IGammaRamp*>(context)->Apply(flags);
}

void SetupCamera(void* context, uint32_t flags, int32_t spare, IViewer* const* viewers, FrameStatistics* statistics)
{
    if (context)
        static_cast<ICameraCapture*>(context)->Setup(flags, spare, viewers, statistics);
}

void SaveMap(void* context, uint32_t flags, int32_t spare, IViewer* const* viewers, FrameStatistics* statistics)
{
    if (context)
        static_cast<ICameraCapture*>(context)->SaveMap(flags, spare, viewers, statistics);
}

void DrawStateMachine(void*, uint32_t flags, int32_t spare, IViewer* const* viewers, FrameStatistics* statistics)
{
    IGameClient* client = gNeighbourServices.mGameClient;
    IClientStateMachine* machine = client ? client->GetStateMachine() : nullptr;
    // The two words widen differently on a 64-bit build: flags of 0xFFFFFFFF gains zero upper
    // bits, while a spare of -1 keeps its sign and becomes all ones. The receiver has to cast back
    // accordingly.
    if (machine)
        machine->DrawCurrent(reinterpret_cast<void*>(uintptr_t(flags)), reinterpret_cast<void*>(intptr_t(spare)),
                             const_cast<IViewer**>(viewers), statistics);
}

void DrawBlocksMode(void* context, uint32_t flags, int32_t spare, IViewer* const* viewers,
                    FrameStatistics* statistics)
{
    auto* hub = static_cast<cGameGraphics*>(context);
    IRenderLayer* world = hub ? hub->GetAnimationWorld() : nullptr;
    // The layer takes the spare word as unsigned, so -1 arrives as 0xFFFFFFFF.
    if (world)
        world->Render(flags, uint32_t(spare), viewers, statistics);
}

void Nothing(void*, uint32_t, int32_t, IViewer* const*, FrameStatistics*) {}

void SetStencilRef(void*, uint32_t flags, int32_t, IViewer* const*, FrameStatistics*)
{
    // The value comes from the stage's flags word, so each binding can set its own reference
    // without needing a context. Without a device the call does nothing.
    if (IDirect3DDevice9* device = tz::graphics::D3DDevice())
        device->SetRenderState(D3DRENDERSTATETYPE(kStencilRefState), flags);
}

void RenderFlashUI(void*, uint32_t, int32_t, IViewer* const*, FrameStatistics*) {}

void RenderWebView(void* context, uint32_t flags, int32_t spare, IViewer* const* viewers,
                   FrameStatistics* statistics)
{
    if (context)
        static_cast<IRenderLayer*>(context)->Render(flags, uint32_t(spare), viewers, statistics);
}

void TickTelemetry(void*, uint32_t, int32_t, IViewer* const*, FrameStatistics*)
{
    // The unchecked cast relies on the global renderer being a cRenderer.
    auto* renderer = static_cast<cRenderer*>(GetRenderer());
    if (!renderer)
        return;
    FrameStatistics frame;
    renderer->GetFrameStatistics(frame);
    // The rate is rounded to the nearest whole number, not cut off: 59.6 is logged as 60 and 59.4
    // as 59.
    TelemetryLogValue(kFrameRateTelemetry, int32_t(std::lround(frame.mLastFrameRate)));
}

void RenderArrow(void*, uint32_t, int32_t, IViewer* const*, FrameStatistics*)
{
    // The hub is looked up at call time and the context ignored, so the stage follows whichever
    // hub is current.
    if (cGameGraphics* hub = cGameGraphics::Get())
        hub->RenderArrows();
}

void RenderHighlight(void*, uint32_t, int32_t, IViewer* const* viewers, FrameStatistics*)
{
    if (cGameGraphics* hub = cGameGraphics::Get())
        hub->RenderHighlight(viewers);
}

void SetupDebugSD(void*, uint32_t, int32_t, IViewer* const*, FrameStatistics*)
{
    cGameGraphics* hub = cGameGraphics::Get();
    // Either pipeline is enough to go on. With neither, the shader value keeps whatever was
    // published before.
    if (!hub || (!hub->GetPipeline() && !hub->GetGamePipeline()))
        return;
    // The switch is read on every run, so the shaders follow it without the stage being bound
    // again.
    const uint8_t on = hub->IsStageEnabled(DebugRenderSubmixId()) ? 1 : 0;
    SetShaderData(kShaderDataDebugSubmix, &on, false);
}

void RenderOccluders(void* context, uint32_t flags, int32_t spare, IViewer* const* viewers, FrameStatistics*)
{
    if (!context)
        return;
    // The occluder manager needs the concrete viewer class, so the array is converted as in
    // RenderModels. The stage's statistics are not passed on.
    cViewers list(viewers);
    static_cast<OccluderManager*>(context)->RenderOccluders(flags, spare, list.mViewers, nullptr);
}

} // namespace GameGraphicsStages
