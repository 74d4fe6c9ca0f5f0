/*
 * Builds one palette cell for an item and takes it down again. Init decides whether the item is
 * locked, then makes either a lock window or a picture window, and for some kinds registers a
 * swatch item on the picture. A locked cell whose item allows it also becomes a window procedure,
 * which is how pointer messages reach the hover code and the shared rollover. Shutdown undoes the
 * registrations before it drops the window, and has to run before the last Release.
 */
#include "editor/ui/PaletteSwatchCell.h"

#include "Core/AxlKernel/memory/IntrusivePtr.h"

#include "app/kernel/ItemStatusRecord.h"
#include "editor/model/EditorSingletons.h"
#include "editor/ui/EditorBudget.h"
#include "editor/ui/EditorUINeighbours.h"
#include "editor/ui/PaletteItemRecord.h"
#include "editor/ui/PaletteItemRollover.h"
#include "editor/ui/PalettePanelContext.h"
#include "editor/ui/PaletteSwatchItem.h"
#include "editor/ui/SwatchManager.h"
#include "ui/windows/IUILayouts.h"
#include "ui/windows/IUISwatchLayer.h"

namespace {

// Each of these kinds is also in kSwatchKinds. A kind listed only here would get no swatch, and so
// no dragging either.
constexpr uint32_t kDraggableKinds[] = {0x0FCAFD26u, 0x2B885DF4u, 0x4D863C8Bu};
constexpr uint32_t kSwatchKinds[] = {0xA2E50993u, 0xC9DB779Bu, 0x0FCAFD26u, 0x2B885DF4u, 0x4D863C8Bu};

template <size_t N>
bool IsOneOf(uint32_t kind, const uint32_t (&kinds)[N])
{
    for (uint32_t candidate : kinds)
        if (candidate == kind)
            return true;
    return false;
}

// Sets the window's area to its own size at the origin.
void MoveToOrigin(IUIWindow* window)
{
    float area[4];
    window->GetArea(area);
    // Areas are left, top, right, bottom: {10, 20, 74, 84} becomes {0, 0, 64, 64}.
    const float moved[4] = {0.0f, 0.0f, area[2] - area[0], area[3] - area[1]};
    window->SetArea(moved);
}

} // namespace

int32_t cPaletteSwatchCell::Release()
{
    const int32_t left = --mRefCount;
    if (left == 0)
        delete this;
    return left;
}

// Drops references only. Taking the swatch out of its manager and the cell out of its window's
// procedures is left to Shutdown.
cPaletteSwatchCell::~cPaletteSwatchCell()
{
    if (mpSwatch)
        mpSwatch->Release();
    if (mpWindow)
        mpWindow->Release();
    if (mpContext)
        mpContext->Release();
    if (mpItem)
        mpItem->Release();
}

void* cPaletteSwatchCell::Cast(uint32_t id)
{
    return id == kCastItemProcedure || id == kCastObject || id == kCastWinProc ? this : nullptr;
}

// Returns the window for a locked item, or null when it cannot be made. The available flag picks
// between the item's two pairs of layout key and id; a pair without a layout instance falls back
// to the plain lock image.
IUIWindow* cPaletteSwatchCell::MakeLockWindow(IUIWindow* container, bool available)
{
    IUISwatchLayer* layer = EditorUINeighbours().mpLayer;
    const Zo::ResourceKey& key = available ? mpItem->GetLayoutKey1() : mpItem->GetLayoutKey2();
    const uint32_t id = available ? mpItem->GetId1() : mpItem->GetId2();
    if (key.mInstance == 0)
        return layer ? layer->CreateImageWindow(kLockImage, container) : nullptr;

    IUILayouts* layouts = EditorUINeighbours().mpLayouts;
    IUILayout* holder = layouts ? layouts->CreateLayout("OV_Editor") : nullptr;
    if (!holder)
        return nullptr;
    IUIWindow* window = nullptr;
    if (holder->Load(key.mInstance, key.mType, key.mGroup, true, kLayerWindow))
    {
        window = holder->FindWindowByID(kLockWindow, true);
        // The layout is only a temporary holder, so the window needs a reference of its own before
        // the holder is unloaded and released. The cell gives that reference back later.
        if (window)
            window->AddRef();
    }
    holder->Unload();
    holder->Release();
    if (!window)
        return nullptr;
    if (container)
        container->AddChild(window);
    MoveToOrigin(window);
    // A non-zero id only switches the marker on; its value is not used further, and a layout
    // without a marker is accepted.
    if (id != 0)
        if (IUIWindow* marker = window->FindChild(kLockMarker))
            marker->SetFlag(kFlag16, true);
    return window;
}

void cPaletteSwatchCell::Init(cPaletteItemRecord* item, IUIWindow* container, const float rect[4],
                              cPalettePanelContext* context)
{
    zostl::IntrusivePtrAssign(mpItem, item);
    zostl::IntrusivePtrAssign(mpContext, context);
    if (!mpItem)
        return;

    const Zo::ResourceKey& itemKey = mpItem->GetItemKey();
    // Without an item record nothing is locked and the item counts as available.
    ItemStatusRecord* status = mpContext ? mpContext->GetItemStatus() : nullptr;
    bool available = true;
    mLocked = false;
    if (status)
    {
        // An item that is not owned is locked outright. The budget is asked only about owned ones,
        // and only its kBudgetLocked answer locks the cell; other results leave the picture in
        // place.
        if (!status->IsOwned(ItemStatusRecord::MakeKey(itemKey.mInstance, itemKey.mGroup)))
            mLocked = true;
        else if (cEditorBudget* budget = mpContext->GetBudget())
            mLocked = budget->CheckItemRecord(mpItem, nullptr) == kBudgetLocked;
        available = mpItem->IsAvailable(status);
    }

    IUIWindow* window = nullptr;
    if (mLocked)
        window = MakeLockWindow(container, available);
    else if (IUISwatchLayer* layer = EditorUINeighbours().mpLayer)
    {
        const Zo::ResourceKey& picture = mpItem->GetPictureKey();
        window = layer->CreateImageWindow({picture.mInstance, kImageType, picture.mGroup}, container);
        if (window)
            MoveToOrigin(window);
    }
    if (!window)
        return;
    // Replaces the area at the origin set above, so both sorts of window end up filling the cell's
    // rectangle.
    window->SetArea(rect);

    if (mLocked)
    {
        // The two branches set the same pair of flags in opposite ways. Only the first adds the
        // cell as a procedure, so a locked item without this flag shows no rollover from here.
        if (mpItem->GetFlagM())
        {
            mbProcedureAdded = window->AddWindowProcedure(this);
            window->SetFlag(kFlag16, false);
            window->SetFlag(kFlag2, true);
        }
        else
        {
            window->SetFlag(kFlag16, true);
            window->SetFlag(kFlag2, false);
        }
    }
    else if (mpContext && IsOneOf(mpItem->GetKind(), kSwatchKinds))
    {
        if (cSwatchManager* manager = GetSwatchManager())
        {
            auto* swatch = new cPaletteSwatchItem;
            swatch->AddRef();
            // The manager gets the swatch before Init runs on it. The cell keeps its own reference
            // as well, which Shutdown gives back after RemoveItem.
            manager->AddItem(swatch);
            swatch->Init(itemKey, window, container, kMsgItemActivated, mpItem, mpContext,
                         IsOneOf(mpItem->GetKind(), kDraggableKinds));
            mpSwatch = swatch;
        }
    }
    mpWindow = window;
}

// The pointers are cleared on the way, so a second call does nothing.
void cPaletteSwatchCell::Shutdown()
{
    if (mpSwatch)
    {
        if (cSwatchManager* manager = GetSwatchManager())
            manager->RemoveItem(mpSwatch);
        mpSwatch->Release();
        mpSwatch = nullptr;
    }
    if (mpWindow)
    {
        // Done while the window reference is still held, and only if adding the procedure
        // succeeded.
        if (mbProcedureAdded)
            mpWindow->RemoveWindowProcedure(this);
        mbProcedureAdded = false;
        RemoveUIWindowFromParent(mpWindow);
        mpWindow->Release();
        mpWindow = nullptr;
    }
}

bool cPaletteSwatchCell::HandleUIMessage(IUIWindow* window, const sUIMessage& message)
{
    (void)window;
    if (message.mType == kMessagePointerEntered && message.mValue == 1 && !mHover)
    {
        // With a button down, mHover stays 0, so a later enter message can still show the
        // rollover.
        if (!IsAnyEditorMouseButtonDown())
        {
            mHover = 1;
            ShowRollover();
        }
    }
    else if (message.mType == kMessagePointerLeft && message.mValue == 1 && mHover)
    {
        IUISwatchLayer* layer = EditorUINeighbours().mpLayer;
        IUIWindow* under = layer ? layer->GetWindowUnderCursor(1) : nullptr;
        // A leave message also comes when the pointer is still on the window or something inside
        // it. Keeping mHover set then stops the rollover from being hidden and filled again.
        if (under && mpWindow && layer->IsWindowOrInside(under, mpWindow))
            return false;
        mHover = 0;
        HideRollover();
    }
    return false;
}

void cPaletteSwatchCell::ShowRollover()
{
    cSwatchManager* manager = GetSwatchManager();
    cPaletteItemRollover* rollover = manager ? manager->GetRollover() : nullptr;
    if (!rollover || !mpWindow)
        return;
    rollover->Fill(mpItem, mpContext, true);
    rollover->SetLayer(2);
    float area[4];
    mpWindow->GetScreenArea(area);
    float width = 0.0f;
    float height = 0.0f;
    if (IUILayouts* layouts = EditorUINeighbours().mpLayouts)
        layouts->GetMainWindowSize(width, height);
    // Placed by the centre of the cell, with 5% of the main window's width as the horizontal
    // distance: an area of {100, 200, 164, 264} in a window 800 wide gives (132, 232) and 40.
    // Without layouts the width stays 0, and so does the distance.
    rollover->ShowNear((area[0] + area[2]) * 0.5f, (area[1] + area[3]) * 0.5f, 0.05f * width, 0.0f);
}

void cPaletteSwatchCell::HideRollover()
{
    if (cSwatchManager* manager = GetSwatchManager(); manager && manager->GetRollover())
        manager->GetRollover()->Hide();
}
