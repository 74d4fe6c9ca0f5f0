/*
 * Runs a palette item that is drawn as a model and can be hovered, dragged out of the palette or
 * used with one press. The budget's answer for the item key decides its colour, material, lock
 * overlay, cursor and reaction to a press, and a counter message has the look and cursor worked
 * out again. OnPress starts a drag, UpdateTargets then makes the window follow the cursor, and
 * OnDrop ends the drag and sends the activation message. An item with the matching record bit
 * first plays a timed highlight, during which presses are ignored. Shutdown takes the extra
 * windows out of their parents, and the destructor drops the references.
 */
#include "editor/ui/PaletteSwatchItem.h"

#include "Core/AxlKernel/memory/IntrusivePtr.h"
#include "app/kernel/AppServiceTables.h"
#include "editor/mode/IPaletteModelPainter.h"
#include "editor/mode/PaletteActivationMessage.h"
#include "editor/model/EditorSingletons.h"
#include "editor/ui/CounterChangedMessage.h"
#include "editor/ui/EditorBudget.h"
#include "editor/ui/EditorUINeighbours.h"
#include "editor/ui/ItemAvailabilityInfo.h"
#include "editor/ui/PaletteItemRecord.h"
#include "editor/ui/PaletteItemRollover.h"
#include "editor/ui/PaletteItemWindows.h"
#include "editor/ui/PalettePanelContext.h"
#include "editor/ui/SwatchManager.h"
#include "graphics/world/GeometryHelpers.h"
#include "graphics/world/IDisplayModel.h"
#include "ui/windows/IUISwatchLayer.h"

#include <utility>

namespace {

constexpr uint32_t kPictureType = 0x2F7D0004u;
constexpr Zo::ResourceKey kGlowImage{0x1249FF0Fu, kPictureType, 0x100D976Eu};
constexpr Zo::ResourceKey kFlashImage{0x3CF13A01u, kPictureType, 0x011C0BDEu};
constexpr uint32_t kWindowShown = 1;
constexpr uint32_t kWindowEnabled = 2;
constexpr uint32_t kWindowDisabledLook = 16;

// Looked up on each use and not kept; it can be null, so callers test it before they use it.
IUISwatchLayer* Layer()
{
    return EditorUINeighbours().mpLayer;
}
} // namespace

cPaletteSwatchItem::~cPaletteSwatchItem()
{
    // The base destructor shuts the base down; what this item added goes here.
    ReleaseOwn();
}

void cPaletteSwatchItem::RemoveBudgetHandler()
{
    // Both Shutdown and ReleaseOwn call this. The flag lets only the first call reach the server,
    // and stays false when AddHandler failed.
    if (mbBudgetHandlerAdded)
    {
        mbBudgetHandlerAdded = false;
        if (Zo::Messaging::MessageServer* server = GetMessageManager())
            server->RemoveHandler(static_cast<Zo::Messaging::IHandler*>(this), kMsgCounterChanged,
                                  Zo::Messaging::kPriorityAny);
    }
}

// Drops references only. Taking the made windows out of their parents is Shutdown's work, and it
// needs these pointers still set.
void cPaletteSwatchItem::ReleaseOwn()
{
    RemoveBudgetHandler();
    zostl::IntrusivePtrReset(mpRecord);
    zostl::IntrusivePtrReset(mpPaletteWindow);
    zostl::IntrusivePtrReset(mpLockOverlay);
    zostl::IntrusivePtrReset(mpContext);
    zostl::IntrusivePtrReset(mpGlow);
    zostl::IntrusivePtrReset(mpFlash);
}

void* cPaletteSwatchItem::Cast(uint32_t id)
{
    // The pointer handed out is the IUIWinProc base as void*, so the caller has to cast it back to
    // IUIWinProc* and not straight to this class.
    return id == kCastPaletteSwatch ? static_cast<IUIWinProc*>(this) : cSwatchItem::Cast(id);
}

bool cPaletteSwatchItem::HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message)
{
    // A changed counter can alter what the budget answers, so the look and the cursor are both
    // worked out again. Returning false leaves the message to the other handlers.
    if (messageId == kMsgCounterChanged)
    {
        UpdateMaterial();
        UpdateCursor();
        return false;
    }
    return cSwatchItem::HandleMessage(messageId, message);
}

void cPaletteSwatchItem::Shutdown()
{
    RemoveBudgetHandler();
    // The windows the item made beside its swatch window leave with it.
    for (IUIWindow* made : {mpLockOverlay, mpGlow, mpFlash})
        RemoveUIWindowFromParent(made);
    if (cSwatchManager* manager = GetSwatchManager())
        if (cPaletteItemRollover* rollover = manager->GetRollover())
            rollover->Hide();
    cSwatchItem::Shutdown();
}

void cPaletteSwatchItem::Init(const Zo::ResourceKey& itemKey, IUIWindow* window, IUIWindow* paletteWindow,
                              uint32_t activationId, cPaletteItemRecord* record, cPalettePanelContext* context,
                              bool draggable)
{
    // Attach comes first because the steps below work on the item window and the model it sets up.
    Attach(window, window, 0, false, false, 1, false, true);
    mItemKey = itemKey;
    // An item without a key gets no model here; OnPress ignores it for as long as it has neither a
    // model key nor a model.
    if (itemKey.mInstance)
        SetModelKey(itemKey);
    zostl::IntrusivePtrAssign(mpPaletteWindow, paletteWindow);
    if (mModel.GetCamera())
        FitViewport();
    SetBaseScale(2.0f);
    mActivationId = activationId;
    zostl::IntrusivePtrAssign(mpRecord, record);
    mDraggable = draggable;
    zostl::IntrusivePtrAssign(mpContext, context);
    if (mpContext)
    {
        mEnabled = mpContext->mItemsEnabled != 0;
        if (mpContext->mCameraSetupId != 0)
            SetCameraSetupId(mpContext->mCameraSetupId);
    }
    IUISwatchLayer* layer = Layer();
    // The highlight needs a record, a context whose status matches the record's bit, an item
    // window and the layer; lacking one of them, the item simply appears.
    if (mpRecord && mpContext && mpRecord->HasBit2(mpContext->GetItemStatus()) && mpItemWindow && layer)
    {
        IUIWindow* parent = mpItemWindow->GetParent();
        mpGlow = layer->CreateImageWindow(kGlowImage, parent);
        mpFlash = layer->CreateImageWindow(kFlashImage, parent);
        if (mpGlow && mpFlash)
        {
            float area[4];
            mpItemWindow->GetArea(area);
            for (IUIWindow* highlight : {mpGlow, mpFlash})
            {
                highlight->SetFlag(kWindowEnabled, false);
                highlight->BringToFront();
                highlight->SetArea(area);
                layer->SetOpacity(highlight, 0.0f);
            }
            // The item starts invisible under its two images, which are invisible too, and
            // UpdateHighlight fades them in. mHighlightRunning set with the clock not yet running
            // means the highlight is waiting to start.
            layer->SetOpacity(mpItemWindow, 0.0f);
            mHighlightRunning = true;
            // UpdateHighlight scales the elapsed time as milliseconds, so the unit has to be set
            // before the clock is first read.
            mHighlightClock.SetUnits(Zo::StdC::Stopwatch::kUnitsMilliseconds);
        }
        else
        {
            // Without both images there is no highlight, and the item stays as it is.
            RemoveUIWindowFromParent(mpGlow);
            RemoveUIWindowFromParent(mpFlash);
            zostl::IntrusivePtrReset(mpGlow);
            zostl::IntrusivePtrReset(mpFlash);
        }
    }
    // These follow the highlight block because UpdateCursor reads mHighlightRunning: a highlighted
    // item does not offer the open hand.
    UpdateMaterial();
    UpdateCursor();
    if (Zo::Messaging::MessageServer* server = GetMessageManager(); server && !mbBudgetHandlerAdded)
        mbBudgetHandlerAdded = server->AddHandler(static_cast<Zo::Messaging::IHandler*>(this), kMsgCounterChanged);
}

void cPaletteSwatchItem::SetAvailable(bool available)
{
    // Set first, since UpdateMaterial and UpdateCursor both read it.
    mAvailable = available;
    if (IUISwatchLayer* layer = Layer(); layer && mpItemWindow)
        layer->SetCursor(mpItemWindow, available ? cSwatchManager::kCursorGrabOpen : 0);
    UpdateMaterial();
    UpdateCursor();
}

bool cPaletteSwatchItem::IsAllowedByPalette()
{
    // Without a budget the answer here is no, while ItemState below answers kItemAllowed. Hovering
    // and the cursor go by this method, the look and the press by ItemState.
    cEditorBudget* budget = mpContext ? mpContext->GetBudget() : nullptr;
    return budget && budget->IsItemAllowed(mItemKey);
}

int32_t cPaletteSwatchItem::ItemState(cItemAvailabilityInfo* reason)
{
    // reason may be null when the caller wants the state alone, as in OnPress.
    cEditorBudget* budget = mpContext ? mpContext->GetBudget() : nullptr;
    return budget ? budget->CheckItem(mItemKey, reason) : cEditorBudget::kItemAllowed;
}

void cPaletteSwatchItem::UpdateMaterial()
{
    // The result is gathered in locals and stored at the end. An unavailable item skips the budget
    // and gets the default material, the allowed colour and no overlay.
    std::string material = kDefaultMaterial;
    bool overlayWanted = false;
    uint32_t colour = kColourAllowed;
    if (mAvailable)
    {
        cItemAvailabilityInfo reason;
        switch (ItemState(&reason))
        {
        case cEditorBudget::kItemAllowed:
            colour = kColourAllowed;
            break;
        case cEditorBudget::kItemLocked:
        {
            colour = kColourLocked;
            IUISwatchLayer* layer = Layer();
            // The overlay is made the first time the item is found locked and then kept. It starts
            // hidden, and the flag set at the end of the method shows it.
            if (!mpLockOverlay && layer && mpSwatchWindow)
            {
                mpLockOverlay = layer->CreateWindow(mpSwatchWindow->GetParent());
                if (mpLockOverlay)
                {
                    mpLockOverlay->SetFlag(kWindowDisabledLook, true);
                    mpLockOverlay->SetFlag(kWindowShown, false);
                }
            }
            overlayWanted = true;
            if (mpLockOverlay && layer)
            {
                float width = 0.0f;
                float height = 0.0f;
                cTexture* image = layer->FindImageById(reason.mImageId, width, height);
                layer->SetImage(mpLockOverlay, image);
                // The image keeps its own size and is centred on the swatch: a swatch from x 10 to
                // 74 and an image 32 wide give (10 + 74 - 32) * 0.5 = 26, so it spans 26 to 58.
                // Without an image the area and the shade colour stay as they were.
                if (image)
                {
                    float swatch[4];
                    mpSwatchWindow->GetArea(swatch);
                    const float x = (swatch[0] + swatch[2] - width) * 0.5f;
                    const float y = (swatch[1] + swatch[3] - height) * 0.5f;
                    const float area[4] = {x, y, x + width, y + height};
                    mpLockOverlay->SetArea(area);
                    mpLockOverlay->SetShadeColor(reason.mColour);
                }
            }
            break;
        }
        // Refusals other than a lock, such as kItemNoCurrency and kItemOverLimit, share this
        // colour and the blinking material.
        default:
            colour = kColourRefused;
            material = kBlinkMaterial;
            break;
        }
    }
    // An overlay left from an earlier lock has to be hidden again once the item is no longer
    // locked.
    if (mpLockOverlay)
        mpLockOverlay->SetFlag(kWindowShown, overlayWanted);
    mNextColour = mWantedColour = colour;
    mNextMaterial = mWantedMaterial = material;
}

void cPaletteSwatchItem::UpdateCursor()
{
    IUISwatchLayer* layer = Layer();
    if (!layer || !mpItemWindow)
        return;
    uint32_t cursor = 0;
    // A running drag wins over the other conditions, so the closed hand stays even if the budget
    // changes meanwhile. An item that cannot be dragged gets cursor 0.
    if (mDraggable)
    {
        if (mDragging)
            cursor = cSwatchManager::kCursorGrabClose;
        else if (mAvailable && !mHighlightRunning && IsAllowedByPalette())
            cursor = cSwatchManager::kCursorGrabOpen;
    }
    layer->SetCursor(mpItemWindow, cursor);
}

void cPaletteSwatchItem::OnHoverBegin()
{
    const bool allowed = IsAllowedByPalette();
    SetTurntable(allowed && IsUsable());
    SetStateScale(allowed ? 1.0f : 0.75f);
    // A refused item is not marked as hovering, so UpdateTargets keeps treating it as at rest. The
    // rollover below does not depend on this and opens for refused items too.
    if (allowed && !mHighlightRunning)
        SetHovering(true);
    cSwatchManager* manager = GetSwatchManager();
    IUISwatchLayer* layer = Layer();
    if (mShowRollover && manager)
        if (cPaletteItemRollover* rollover = manager->GetRollover())
        {
            rollover->Fill(mpRecord, mpContext, true);
            rollover->SetLayer(2);
            float screen[4] = {0, 0, 0, 0};
            // The sideways gap is a twentieth of the main window's width, 80 for a width of 1600;
            // without the layer screen stays zero and so does the gap.
            if (layer)
                layer->GetMainWindowArea(screen);
            rollover->ShowNear(mCurrentPosition[0], mCurrentPosition[1], (screen[2] - screen[0]) * 0.05f, 0.0f);
        }
    if (layer)
    {
        // The overlay changes layer together with the item window, or the two would be parted.
        // OnHoverEnd and the start of a drag move both back to 0.
        layer->MoveToLayer(mpItemWindow, 1);
        if (mpLockOverlay)
            layer->MoveToLayer(mpLockOverlay, 1);
    }
    SendEditorMessageNow(kMsgPaletteItemEntered, new cPaletteItemHoverMessage(this));
}

void cPaletteSwatchItem::OnHoverEnd()
{
    cSwatchManager* manager = GetSwatchManager();
    // Hiding is tied to the same mShowRollover test as showing, so an item that opens no rollover
    // leaves the shared one alone.
    if (mShowRollover && manager && manager->GetRollover())
        manager->GetRollover()->Hide();
    if (IUISwatchLayer* layer = Layer())
    {
        layer->MoveToLayer(mpItemWindow, 0);
        if (mpLockOverlay)
            layer->MoveToLayer(mpLockOverlay, 0);
    }
    SetHovering(false);
    SendEditorMessageNow(kMsgPaletteItemLeft, new cPaletteItemHoverMessage(this));
}

void cPaletteSwatchItem::OnPress()
{
    // Ignored while the highlight waits or plays, and when there is neither a key nor a model to
    // act on.
    if (mHighlightRunning || (!mModelKey.mInstance && !mpModel))
        return;
    IUISwatchLayer* layer = Layer();
    switch (ItemState(nullptr))
    {
    case cEditorBudget::kItemAllowed:
        if (IsUsable())
        {
            StartEditorSound(kSoundPick);
            // Set before UpdateCursor, which picks the closed hand from it.
            mDragging = true;
            mFastFollow = true;
            UpdateCursor();
            if (cSwatchManager* manager = GetSwatchManager(); manager && manager->GetRollover())
                manager->GetRollover()->Hide();
            if (layer)
            {
                layer->MoveToLayer(mpItemWindow, 0);
                if (mpLockOverlay)
                    layer->MoveToLayer(mpLockOverlay, 0);
            }
        }
        else if (mKind == kKindActAtOnce)
            OnDrop();
        // Only the draggable kind captures the mouse. OnRelease gives back the same two captures.
        if (mKind == kKindDraggable && IsUsable() && layer)
        {
            layer->CaptureMouse(mpItemWindow, 1);
            layer->CaptureMouse(mpItemWindow, 0);
        }
        break;
    case cEditorBudget::kItemNoCurrency:
        if (mAvailable && !mHighlightRunning)
            StartEditorSound(kSoundRefused);
        break;
    case cEditorBudget::kItemOverLimit:
        StartEditorSound(kSoundOverLimit);
        break;
    // A locked item makes no sound; its overlay already shows the state.
    default:
        break;
    }
}

void cPaletteSwatchItem::OnRelease()
{
    // Without a drag this does nothing, which lets OnDrop call it for an item that acts at once
    // and was never dragged.
    if (!mDragging)
        return;
    mDragging = false;
    mFastFollow = false;
    UpdateCursor();
    if (IUISwatchLayer* layer = Layer())
    {
        layer->ReleaseMouse(mpItemWindow, 1);
        layer->ReleaseMouse(mpItemWindow, 0);
    }
    // Dragging moved the window along with the cursor, so it goes back to its saved place in the
    // palette.
    if (mpItemWindow)
        mpItemWindow->SetArea(mSavedArea);
}

void cPaletteSwatchItem::UpdateTargets(uint32_t elapsedMs)
{
    if (mDragging)
    {
        if (IUISwatchLayer* layer = Layer())
            layer->GetCursorPosition(mTargetPosition[0], mTargetPosition[1]);
        mTargetScale = GetTargetScale();
        if (mpItemWindow)
        {
            // The window is centred on the cursor: with a saved width of 64 and the cursor at x
            // 300 its left edge goes to 300 - 32 = 268.
            const float width = mSavedArea[2] - mSavedArea[0];
            const float height = mSavedArea[3] - mSavedArea[1];
            mpItemWindow->SetScreenPosition(mTargetPosition[0] - width * 0.5f, mTargetPosition[1] - height * 0.5f);
        }
        mTargetAngle = 0.0f;
        return;
    }
    SwatchCentre(mTargetPosition);
    if (mHovering)
    {
        if (mTurntable)
            mTargetAngle = mCurrentAngle = WrapAngle(mTargetAngle + float(elapsedMs) * kTurnRate);
        else
            mTargetAngle = mCurrentAngle = 0.0f;
        mTargetScale = GetTargetScale();
    }
    else
    {
        mTargetScale = 1.0f;
        mTargetAngle = 0.0f;
    }
}

bool cPaletteSwatchItem::IsOutsideDropArea()
{
    if (mKind != kKindDraggable || !mDragging || !mpPaletteWindow)
        return false;
    float area[4];
    mpPaletteWindow->GetScreenArea(area);
    // Only the left and right edges count; a model dragged above or below the palette is still
    // inside. With a palette from x 0 to 400, a position of 450 is outside and exactly 400 is not.
    return mCurrentPosition[0] > area[2] || mCurrentPosition[0] < area[0];
}

void cPaletteSwatchItem::OnDrop()
{
    // The drag ends before the message goes out, so the cursor, mouse capture and window are
    // already restored when a receiver acts on it.
    OnRelease();
    SendEditorMessageNow(mActivationId, new cPaletteActivationMessage(0, mModelKey, mpRecord));
    SetHovering(false);
    // Current and target position are both put on the swatch's centre, so the model is back at
    // once instead of travelling from where it was dropped.
    SwatchCentre(mCurrentPosition);
    mTargetPosition[0] = mCurrentPosition[0];
    mTargetPosition[1] = mCurrentPosition[1];
}

void cPaletteSwatchItem::SetHighlighted(bool on)
{
    if (mpItemWindow)
        mpItemWindow->SetFillColor(on ? kFillHighlighted : kFillNone);
    // Only switching on is announced; switching off just clears the fill.
    if (on)
        SendEditorMessageNow(kMsgPaletteItemActivated, new cPaletteActivationMessage(0, mModelKey, mpRecord));
}

void cPaletteSwatchItem::UpdateHighlight()
{
    IUISwatchLayer* layer = Layer();
    if (!mpGlow || !mpFlash || !layer)
        return;
    if (!mHighlightClock.IsRunning() && mHighlightRunning)
    {
        layer->SetOpacity(mpItemWindow, 0.0f);
        float area[4];
        mpItemWindow->GetScreenArea(area);
        // The highlight waits until the middle of the item lies right of the screen's left edge:
        // from -120 to -56 the middle is -88 and it waits, from 10 to 74 it is 42 and the clock
        // starts.
        if ((area[0] + area[2]) * 0.5f > 0.0f)
        {
            mHighlightClock.Restart();
            StartEditorSound(kSoundHighlight);
        }
    }
    if (!mHighlightClock.IsRunning())
        return;
    // Milliseconds times 0.0005 gives a position that reaches 1.0 after 2000 ms.
    const sNewEntryBadgeStep step = NewEntryBadgeStep(float(mHighlightClock.GetElapsedTime()) * 0.0005f);
    // The top byte of the applied colour is its alpha, so the fade respects a see-through colour:
    // 0x80 gives 128 / 255, about 0.5, as the item's upper limit.
    const float alpha = float(mAppliedColour >> 24) / 255.0f;
    layer->SetOpacity(mpItemWindow, alpha * step.mItemAlpha);
    layer->SetOpacity(mpGlow, step.mBadgeAlpha);
    layer->SetScale(mpGlow, step.mBadgeScale);
    // In the first half the flash fades against the glow, as one minus its opacity; after that it
    // is off.
    layer->SetOpacity(mpFlash, step.mFirstHalf ? 1.0f - step.mBadgeAlpha : 0.0f);
    if (step.mDone)
    {
        // Both have to change: if mHighlightRunning stayed set with the clock stopped, the next
        // call would start the highlight again.
        mHighlightRunning = false;
        mHighlightClock.Stop();
    }
}

void cPaletteSwatchItem::Update(uint32_t elapsedMs)
{
    if (!mpItemWindow || !mpSwatchWindow)
        return;
    FitViewport();
    UpdateHighlight();
    cSwatchItem::Update(elapsedMs);
    auto* painter = mpContext ? dynamic_cast<IPaletteModelPainter*>(mpContext->GetModelPainter()) : nullptr;
    // The model may not be ready for some updates, so this is tried again until the ready flag is
    // set; mPainted then stops further passes. A context painter that is not an
    // IPaletteModelPainter casts to null and the model keeps its look.
    if (painter && !mPainted && mpModel && (mpModel->GetFlags() & IDisplayModel::kFlagReady))
    {
        mpModel->SetFlags(IDisplayModel::kFlagColour, false);
        mpModel->SetFlags(IDisplayModel::kFlagColourByKind, true);
        mpModel->SetPainterSetting(IDisplayModel::kColourKindPaint);
        painter->PaintModel(mpModel, mpModel->GetFirstField(), 0, 0);
        mPainted = true;
    }
}
