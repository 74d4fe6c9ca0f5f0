/*
 * Draws a model world and further render layers through the view's own viewer, inside the
 * rectangle of a hooked window. SetModelWorld creates the world and an optional effect and lists
 * their layers; ClearModelWorld takes them down again, effect first. For drawing, GetHookData
 * reserves a screen slot and returns its number, DrawLists uses that number to find the rectangle
 * and calls Render between the window's own list and its subtree, and ReleaseHookData frees the
 * slot. The layer list holds one reference per entry.
 */
#include "ui/windows/render/UIModelView.h"

#include "ui/windows/IModelViewEffects.h"
#include "ui/windows/render/UILayeredObject.h"
#include "ui/windows/render/UIObjectViewer.h"
#include "ui/windows/render/UIQuadRenderer.h"

#include "app/kernel/AppLog.h"
#include "app/kernel/AppServiceTables.h"
#include "compat/d3d9/d3d9.h"
#include "graphics/core/renderer/Renderer.h"
#include "graphics/world/IViewer.h"
#include "graphics/world/models/ModelWorld.h"
#include "graphics/world/models/ModelWorldManager.h"
#include "platform/src/graphics/core/device/target/dx9/KeptView.h"
#include "ui/controls/framework/WindowManager.h"
#include "ui/windows/core/WindowCreation.h"

#include <algorithm>
#include <cmath>

namespace OV::UI {

UIModelView::UIModelView(IUIObjectViewer* viewer, cModelWorldManager* models) : mpViewer(viewer), mpModels(models) {}

UIModelView::~UIModelView()
{
    // The world and effect go while the viewer still exists, because the effects renderer was made
    // with it. Layers left after that came from outside callers and only lose the view's
    // reference.
    ClearModelWorld();
    for (Entry& entry : mLayers)
        entry.mpLayer->Release();
    mLayers.clear();
    delete mpViewer;
}

int32_t UIModelView::Release()
{
    // The new count is kept in a local because mCount is gone once the object is deleted.
    const int32_t count = --mCount;
    if (count == 0)
        delete this;
    return count;
}

cModelWorldManager* UIModelView::Models() const
{
    return mpModels ? mpModels : static_cast<cModelWorldManager*>(::GetModelManager());
}

IViewer* UIModelView::GetViewer() const
{
    return mpViewer ? mpViewer->GetViewer() : nullptr;
}

bool UIModelView::SetModelWorld(uint32_t worldId, uint32_t effectId, ILightingEnvironment* lighting)
{
    // Clearing before the id check lets the view set a world again under its own id. It also means
    // that a failure below leaves the view with no world.
    ClearModelWorld();
    cModelWorldManager* models = Models();
    if (!models)
        return false;
    // The manager would put a new world in place of one already under the id, which its
    // holder still draws: the id is refused instead.
    if (models->GetWorld(worldId))
        return false;
    cModelWorld* world = models->CreateWorld(worldId, "UIModelView", false);
    if (!world)
        return false;
    mWorldId = worldId;
    mpWorld = world;
    mpWorld->AddRef();
    if (lighting)
        mpWorld->SetPassObject(lighting, 0, true);
    mpWorld->SetEnabled(true);
    AddRenderLayer(mpWorld->GetRenderLayer(), kModelViewWorldOrder, kModelViewWorldFlags);
    // StartEffect reads mWorldId and mpWorld, so both are set by now. Its failure does not change
    // the result: the world alone counts as success.
    if (effectId != 0)
        StartEffect(effectId, lighting);
    return true;
}

void UIModelView::StartEffect(uint32_t effectId, ILightingEnvironment* lighting)
{
    const ModelViewEffectsMaker maker = ModelViewEffectsMakerSlot();
    IModelViewEffects* effects = maker ? maker(GetViewer(), lighting) : nullptr;
    if (!effects) {
        AppLog("UI model view: world 0x%08X: effect 0x%08X: no effects renderer (the effects are not running), "
               "left out",
               unsigned(mWorldId), unsigned(effectId));
        return;
    }
    // Kept even when PlayEffect fails below: the renderer and its layer then stay until
    // ClearModelWorld.
    mpEffects = effects;
    AddRenderLayer(effects->GetRenderLayer(), kModelViewEffectsOrder, kModelViewEffectsFlags);
    if (effects->PlayEffect(effectId, mWorldId, mpWorld))
        AppLog("UI model view: world 0x%08X: effect 0x%08X plays in the view", unsigned(mWorldId),
               unsigned(effectId));
    else
        AppLog("UI model view: world 0x%08X: effect 0x%08X: the effects manager made none, left out",
               unsigned(mWorldId), unsigned(effectId));
}

void UIModelView::RemoveRenderLayer(IRenderLayer* layer)
{
    // Only the first entry with this pointer goes; a layer added twice stays listed once.
    const auto it = std::find_if(mLayers.begin(), mLayers.end(), [layer](const Entry& e) { return e.mpLayer == layer; });
    if (it == mLayers.end())
        return;
    IRenderLayer* held = it->mpLayer;
    mLayers.erase(it);
    held->Release();
}

void UIModelView::ClearModelWorld()
{
    // The effect plays in the world, so it is taken down first. Its layer leaves the list before
    // the renderer that supplied it is deleted.
    if (IModelViewEffects* effects = mpEffects) {
        mpEffects = nullptr;
        RemoveRenderLayer(effects->GetRenderLayer());
        effects->Shutdown();
        delete effects;
    }
    if (!mpWorld)
        return;
    cModelWorld* world = mpWorld;
    mpWorld = nullptr;
    RemoveRenderLayer(world->GetRenderLayer());
    world->SetEnabled(false);
    world->Release();
    // After the Release the pointer is only compared, not followed. The world is destroyed only if
    // the manager still has this one under the id, so another world registered there is left
    // alone.
    if (cModelWorldManager* models = Models(); models && models->GetWorld(mWorldId) == world)
        models->DestroyWorld(mWorldId);
    mWorldId = 0;
}

void UIModelView::AddRenderLayer(IRenderLayer* layer, uint32_t order, uint32_t flags)
{
    // Null is ignored, so callers can pass a GetRenderLayer result unchecked.
    if (!layer)
        return;
    layer->AddRef();
    mLayers.push_back({layer, order, flags});
}

void UIModelView::Render(IViewer* given, const int32_t* rect)
{
    if (GetCurrentUILayer() != 0 || !mpViewer)
        return;
    // What the view's viewer sets on the device and in the driver's camera data goes back when
    // the view has drawn, on every way out.
    const tz::graphics::cKeptView kept;
    if (mFollowViewer && given)
        mpViewer->CopyViewerSettings(given);
    // An empty or inverted rectangle keeps the viewer's present viewport and aspect ratio, and
    // avoids dividing by a zero height.
    if (rect && rect[2] > rect[0] && rect[3] > rect[1]) {
        const int32_t width = rect[2] - rect[0], height = rect[3] - rect[1];
        mpViewer->SetViewport(rect[0], rect[1], width, height);
        const auto* renderer = static_cast<const cRenderer*>(::GetRenderer());
        const float factor = renderer ? renderer->GetPixelAspectCorrection() : 1.0f;
        // For the rectangle 100, 50, 500, 350 the size is 400 x 300, and a factor of 1.0 gives
        // about 1.333. The cast to float keeps the fraction.
        mpViewer->SetAspectRatio(float(width) * factor / float(height));
    }
    IViewer* viewer = mpViewer->GetViewer();
    if (!viewer)
        return;
    // Colour is not cleared, so the background the window has just drawn stays visible behind the
    // model.
    viewer->Clear(IViewer::kClearDepth | IViewer::kClearStencil);
    IViewer* const viewers[4] = {viewer, viewer, viewer, viewer};
    // The layers are held while they draw: one of them may clear the view's world.
    const std::vector<Entry> layers = mLayers;
    // Drawing runs over the copy, so a layer that changes mLayers does not upset the loop; a layer
    // removed meanwhile is still drawn this once.
    for (const Entry& entry : layers)
        entry.mpLayer->AddRef();
    for (const Entry& entry : layers)
        entry.mpLayer->Render(entry.mFlags, entry.mOrder, viewers, nullptr);
    for (const Entry& entry : layers)
        entry.mpLayer->Release();
}

UIModelView::ScreenSlot* UIModelView::AllocScreenSlot(Zo::AxlWin::IWindow* window)
{
    for (ScreenSlot& slot : mSlots) {
        if (slot.mFlags != 0)
            continue;
        slot.mFlags = 1;
        const Zo::AxlWin::WinRect r = GetWindowRootRectOrEmpty(window);
        // The corners can come in either order: left 300.7 and right 100.2 are stored as 100 and
        // 300. The rectangle is fixed here and does not follow the window until a slot is taken
        // again.
        slot.mRect[0] = int32_t(std::min(r.mLeft, r.mRight));
        slot.mRect[1] = int32_t(std::min(r.mTop, r.mBottom));
        slot.mRect[2] = int32_t(std::max(r.mLeft, r.mRight));
        slot.mRect[3] = int32_t(std::max(r.mTop, r.mBottom));
        return &slot;
    }
    return nullptr;
}

void UIModelView::FreeScreenSlot(ScreenSlot* slot)
{
    if (slot)
        slot->mFlags = 0;
}

uint32_t UIModelView::GetHookData(Zo::AxlWin::IWindow* window)
{
    ScreenSlot* slot = AllocScreenSlot(window);
    // Slots 0 to 5 become 1 to 6, which leaves 0 free to mean no slot.
    return slot ? uint32_t(slot - mSlots) + 1u : 0u;
}

void UIModelView::ReleaseHookData(uint32_t data)
{
    // Freeing clears the flag but leaves the old rectangle, which is why DrawLists checks the flag
    // as well as the range.
    if (data >= 1 && data <= uint32_t(kScreenSlots))
        FreeScreenSlot(&mSlots[data - 1]);
}

void UIModelView::DrawLists(uint32_t data, Zo::AxlWin::PaintContext* drawer, Zo::AxlWin::DisplayList* const* lists,
                            uint32_t count, uint32_t flag)
{
    if (flag != 0)
        return;
    // The window's own drawing is the model's background; its subtree draws over the model.
    if (drawer && count > 0)
        Zo::AxlWin::ReplayDisplayLists(*drawer, lists, 1);
    // A window that got no slot (six windows show the view already) has no rectangle to draw
    // the view in: it shows its own drawing alone.
    const bool slotted = data >= 1 && data <= uint32_t(kScreenSlots) && mSlots[data - 1].mFlags != 0;
    // Render returns at once outside layer 0, so in other passes only the lists before and after
    // it are replayed.
    if (slotted)
        Render(GetCurrentUIViewer(), mSlots[data - 1].mRect);
    // The subtree's world transforms stop at the hooked window (they are its own space): the
    // window's world goes in front of the projection while they draw.
    if (drawer && count > 1) {
        const Zo::AxlWin::WinTransform* projection = drawer->GetProjection();
        // Without a first list the default transform is used; without a projection the window's
        // world stands alone.
        Zo::AxlWin::WinTransform subtree = lists[0] ? lists[0]->Current().mWorld : Zo::AxlWin::WinTransform();
        if (projection)
            subtree.Multiply(*projection);
        drawer->SetProjection(&subtree);
        Zo::AxlWin::ReplayDisplayLists(*drawer, lists + 1, count - 1);
        // The earlier projection, null included, goes back before the local transform leaves
        // scope.
        drawer->SetProjection(projection);
    }
}

UIModelView* CreateUIModelView()
{
    auto* view = new UIModelView(new cUIObjectViewer);
    // A new view counts 0; this makes it 1, so the caller's single Release deletes the view and
    // its viewer.
    view->AddRef();
    return view;
}

} // namespace OV::UI
