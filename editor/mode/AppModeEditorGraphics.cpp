// The editor mode's graphics: the render hook registered with the renderer for the mode's render
// layers while an edit runs, the model worlds and the effect world switched with it, and the
// passes the renderer calls back: the second layer object (15), the model (16 and 29) and the
// paint palette's preview (18). Shader data 547, the model-highlight parameter, is published only
// around the model's draws and is none outside them.

#include "editor/mode/AppModeEditorBase.h"
#include "editor/mode/IEditorGraphics.h"
#include "editor/ui/IEditorPreviewWorld.h"

#include "app/kernel/AppLog.h"
#include "app/kernel/AppServiceTables.h"
#include "app/script/modes/AppModeManager.h"
#include "editor/ui/EditorSystem.h"
#include "graphics/core/renderer/Renderer.h"
#include "graphics/core/system/ShaderData.h"
#include "graphics/world/Viewer.h"
#include "graphics/world/models/EditorModelWorld.h"
#include "graphics/world/models/ModelWorld.h"
#include "graphics/world/models/ModelWorldManager.h"

namespace {

// The model-highlight parameter of the editor's shaders.
constexpr uint32_t kShaderHighlight = 547;
// The render layers the hook is registered for, each with the value the renderer hands back
// with the frame's flags (the pass the layer draws).
constexpr struct
{
    uint32_t mLayer;
    uint32_t mValue;
} kRenderLayers[] = {{16, 0}, {29, 2}, {20, 3}, {15, 0}, {18, 7}, {23, 5}};
// Their removal order when the edit ends.
constexpr uint32_t kRemovalOrder[] = {18, 15, 16, 29, 20, 23};
// The one-time log lines of neighbours this program does not have.
constexpr uint32_t kAbsentRenderer = 1u << 12;
constexpr uint32_t kAbsentWorlds = 1u << 13;
constexpr uint32_t kAbsentEffectWorld = 1u << 14;

sEditorEffectWorldHooks gEffectWorldHooks;

cModelWorld* ManagerWorld(uint32_t id)
{
    auto* models = static_cast<cModelWorldManager*>(::GetModelManager());
    return models ? models->GetWorld(id) : nullptr;
}

// The program's graphics: the layer table of the App's renderer, the editor's second and third
// model worlds of the model world manager (the third one's layer is the second layer object)
// and the effect world through the program's hooks. There is no second viewer for the palette
// preview yet.
class cProgramEditorGraphics final : public IEditorGraphics
{
public:
    void SetLayer(IRenderLayer* layer, uint32_t order, uint32_t value) override
    {
        if (cRenderer* renderer = Renderer())
            renderer->SetLayer(layer, order, value);
    }
    bool RemoveLayer(uint32_t order) override
    {
        cRenderer* renderer = Renderer();
        return renderer && renderer->RemoveLayer(order);
    }
    IRenderLayer* GetLayer(uint32_t order) override
    {
        cRenderer* renderer = Renderer();
        return renderer ? renderer->GetLayer(order) : nullptr;
    }
    uint32_t GetLayerValue(uint32_t order) override
    {
        cRenderer* renderer = Renderer();
        cRenderer::LayerRecord record;
        for (uint32_t i = 0; renderer && renderer->GetLayerRecordAt(i, record); ++i)
            if (record.mOrder == order)
                return record.mValue;
        return 0;
    }

    bool SetWorldVisible(int32_t index, bool on) override
    {
        cModelWorld* world = ManagerWorld(index == 1 ? cEditorSystem::kSecondWorld : cEditorSystem::kThirdWorld);
        if (!world || (index != 1 && index != 2))
            return false;
        world->SetEnabled(on);
        return true;
    }
    bool StartEffectWorld() override { return gEffectWorldHooks.mStart && gEffectWorldHooks.mStart(); }
    void StopEffectWorld() override
    {
        if (gEffectWorldHooks.mStop)
            gEffectWorldHooks.mStop();
    }
    IRenderLayer* GetSecondLayer() override
    {
        cModelWorld* world = ManagerWorld(cEditorSystem::kThirdWorld);
        return world ? world->GetRenderLayer() : nullptr;
    }

private:
    static cRenderer* Renderer() { return static_cast<cRenderer*>(::GetRenderer()); }
};

cProgramEditorGraphics gProgramGraphics;

// The main model world's own world (null for another kind of editor world).
cModelWorld* ModelWorldOf(IEditorModelWorld* world)
{
    auto* editorWorld = dynamic_cast<cEditorModelWorld*>(world);
    return editorWorld ? editorWorld->GetWorld() : nullptr;
}

} // namespace

sEditorEffectWorldHooks& EditorEffectWorldHooks()
{
    return gEffectWorldHooks;
}

IEditorGraphics* cAppModeEditorBase::Graphics() const
{
    if (mpGraphics)
        return mpGraphics;
    return ::GetRenderer() ? &gProgramGraphics : nullptr;
}

IViewer* cAppModeEditorBase::GetMainViewer() const
{
    return mpModeManager ? mpModeManager->GetViewer() : nullptr;
}

void cAppModeEditorBase::SetupGraphics()
{
    PlaySubModeAmbience(0);
    IEditorGraphics* graphics = Graphics();
    if (!graphics)
        LogAbsentOnce(kAbsentRenderer, "renderer (the editor's render layers)");
    if (!mbNoRender && graphics)
    {
        for (const auto& [layer, value] : kRenderLayers)
        {
            KeepDisplacedLayer(*graphics, layer);
            graphics->SetLayer(GetRenderHook(), layer, value);
        }
        static bool sLogged = false;
        if (!sLogged)
        {
            AppLog("editor graphics: the editor's render hook draws render layers 15, 16, 18, 20, 23 and 29");
            sLogged = true;
        }
    }
    if (cModelWorld* world = ModelWorldOf(GetMainModelWorld()))
        world->SetEnabled(true);
    if (graphics)
    {
        const bool third = graphics->SetWorldVisible(2, true);
        const bool second = graphics->SetWorldVisible(1, false);
        if (!third || !second)
            LogAbsentOnce(kAbsentWorlds, "second and third model worlds");
        if (!graphics->StartEffectWorld())
            LogAbsentOnce(kAbsentEffectWorld, "effect world");
    }
}

void cAppModeEditorBase::StopGraphics()
{
    if (cModelWorld* world = ModelWorldOf(GetMainModelWorld()))
        world->SetEnabled(false);
    IEditorGraphics* graphics = Graphics();
    if (!graphics)
        return;
    graphics->SetWorldVisible(2, false);
    // Only the layers that still hold the hook are removed: another owner's layer at one of
    // these orders stays.
    // A displaced layer comes back to its order once the hook has left it (also when a sub-mode
    // took the hook out earlier), never over a layer set there since.
    for (const uint32_t layer : kRemovalOrder)
    {
        if (graphics->GetLayer(layer) == static_cast<IRenderLayer*>(GetRenderHook()))
            graphics->RemoveLayer(layer);
        if (const DisplacedLayer* displaced = FindDisplacedLayer(layer))
            if (!graphics->GetLayer(layer))
                graphics->SetLayer(displaced->mpLayer, layer, displaced->mValue);
    }
    ReleaseDisplacedLayers();
    graphics->StopEffectWorld();
    SetShaderData(kShaderHighlight, nullptr);
}

void cAppModeEditorBase::KeepDisplacedLayer(IEditorGraphics& graphics, uint32_t order)
{
    // The renderer keeps one layer per order: another owner's layer there is kept and put back
    // when the edit ends, so the game's own passes draw again after it.
    IRenderLayer* other = graphics.GetLayer(order);
    if (!other || other == static_cast<IRenderLayer*>(GetRenderHook()) || FindDisplacedLayer(order))
        return;
    other->AddRef();
    mDisplacedLayers.push_back({order, other, graphics.GetLayerValue(order)});
}

const cAppModeEditorBase::DisplacedLayer* cAppModeEditorBase::FindDisplacedLayer(uint32_t order) const
{
    for (const DisplacedLayer& displaced : mDisplacedLayers)
        if (displaced.mOrder == order)
            return &displaced;
    return nullptr;
}

void cAppModeEditorBase::ReleaseDisplacedLayers()
{
    for (DisplacedLayer& displaced : mDisplacedLayers)
        displaced.mpLayer->Release();
    mDisplacedLayers.clear();
}

void cAppModeEditorBase::Render(uint32_t flags, uint32_t order, IViewer* const* viewers, FrameStatistics* statistics)
{
    (void)statistics;
    mPassFlags = flags;
    RenderPass(int32_t(order), viewers);
}

namespace {

// The four viewers a draw through the viewer goes with: the viewer first, the frame's others
// after it. A viewer of the mode's own draws from the frame's camera.
void MainViewerList(IViewer* viewer, IViewer* const* viewers, IViewer* (&list)[4])
{
    IViewer* view = viewers ? viewers[0] : nullptr;
    auto* own = dynamic_cast<cViewer*>(viewer);
    auto* frame = dynamic_cast<cViewer*>(view);
    if (own && frame && own != frame && own->GetCamera() && frame->GetCamera())
        own->CopyViewFrom(*frame);
    list[0] = viewer;
    for (int i = 1; i < 4; ++i)
        list[i] = viewers ? viewers[i] : nullptr;
}

} // namespace

void cAppModeEditorBase::DrawMainViewer(IViewer* viewer, IViewer* const* viewers)
{
    cModelWorld* world = ModelWorldOf(GetMainModelWorld());
    IRenderLayer* layer = world ? world->GetRenderLayer() : nullptr;
    if (!layer)
        return;
    IViewer* list[4] = {};
    MainViewerList(viewer, viewers, list);
    layer->Render(mPassFlags, 0, list, nullptr);
}

void cAppModeEditorBase::ClearFrame(IViewer* view)
{
    auto* viewer = dynamic_cast<cViewer*>(view);
    if (!viewer || !viewer->BeginUpdate())
        return;
    viewer->ClearTargets(IViewer::kClearColour | IViewer::kClearDepth | IViewer::kClearStencil);
    viewer->EndUpdate();
}

bool cAppModeEditorBase::PreviewInstanceBuilt() const
{
    if (!mpPreviewWorld || mPreviewInstance == 0xFFFFFFFFu)
        return false;
    const uint32_t state = mpPreviewWorld->GetInstanceState(mPreviewInstance);
    return (state & IEditorPreviewWorld::kStateBuilt) == IEditorPreviewWorld::kStateBuilt &&
           !(state & IEditorPreviewWorld::kStateRebuilding);
}

void cAppModeEditorBase::RenderPass(int32_t kind, IViewer* const* viewers)
{
    IViewer* view = viewers ? viewers[0] : nullptr;
    IEditorGraphics* graphics = Graphics();
    switch (kind)
    {
    case 15:
    {
        // Without a pipeline that begins the frame, the editor's first pass starts it on the
        // camera's background colour.
        if (mbClearsFrame)
            ClearFrame(view);
        IRenderLayer* layer = graphics ? graphics->GetSecondLayer() : nullptr;
        if (!layer)
            return;
        if (!graphics->IsViewVisible(view))
            mHighlightValue = 0.0f;
        SetShaderData(kShaderHighlight, nullptr);
        layer->Render(mPassFlags, uint32_t(kind), viewers, nullptr);
        SetShaderData(kShaderHighlight, &mHighlightValue);
        return;
    }
    case 18:
        if (GetMainViewer() && graphics && graphics->IsViewVisible(view) && mbPaintPaletteShown &&
            mbPalettePreview && mbPreviewOptionA)
            graphics->RenderPalettePreview(view);
        return;
    case 29:
        if (view)
            view->SetRenderPass(2, 0);
        [[fallthrough]];
    case 16:
    {
        // The highlight derived from the live skins' paint and the preview world's animated
        // draw come with the baked skins and the preview world.
        IViewer* main = GetMainViewer();
        if (!main)
            return;
        // The preview world's animation object draws the shown creature into the view.
        bool previewDrawn = false;
        if (kind == 16 && mpPreviewWorld && mpPreviewWorld->HasAnimationObject())
        {
            IViewer* list[4] = {};
            MainViewerList(main, viewers, list);
            mpPreviewWorld->Render(mPassFlags, list);
            previewDrawn = true;
        }
        // In a paint sub-mode the built preview instance, shown there, draws the whole creature,
        // its rigid parts posed with their handle values (also once its animation has gone
        // idle): the edited model's own part instances would be drawn a second time in the same
        // place and fight it for the depth, so they stay out.
        if (IsPaintMode(mSubMode) && (mbPreviewBuilt || (previewDrawn && PreviewInstanceBuilt())))
            return;
        SetShaderData(kShaderHighlight, &mHighlightValue);
        DrawMainViewer(main, viewers);
        SetShaderData(kShaderHighlight, nullptr);
        return;
    }
    default:
        return;
    }
}
