// The mode's keyboard: held keys, the cursor flags derived from them, and the shortcuts.

#include "editor/mode/AppModeEditorBase.h"

#include "editor/model/EditorModel.h"
#include "editor/parts/EditorRigblock.h"

#include "app/kernel/PropertyList.h"
#include "ui/windows/IUIWindowManager.h"

namespace {

constexpr uint32_t kKeyTab = 9;
constexpr uint32_t kKeyShiftCode = 16;
constexpr uint32_t kKeyCtrl = 17;
constexpr uint32_t kKeyAlt = 18;
constexpr uint32_t kKeyUp = 38;
constexpr uint32_t kKeyDown = 40;
constexpr uint32_t kKeyA = 65;
constexpr uint32_t kKeyY = 89;
constexpr uint32_t kKeyZ = 90;
// One arrow key press counts as one wheel notch: OnKeyDown hands WheelAction +120 for up and -120
// for down.
constexpr uint32_t kWheelNotch = 120;
// The configuration switches of the part-info rollover.
constexpr uint32_t kPartInfoRollover = 0x300DD020u;
constexpr uint32_t kPartInfoRolloverSecond = 0x08506DEAu;

} // namespace

// UpdateCursorFlags calls this on every key event, so an unchanged value returns early; otherwise
// each event would hide and reveal the handles again. A change refreshes the selected part's
// handles only while no tool is current.
void cAppModeEditorBase::SetPartsLocked(bool locked)
{
    const uint8_t value = locked ? 1 : 0;
    if (value == mbPartsLocked)
        return;
    mbPartsLocked = value;
    if (!mpCurrentTool && mpSelectedPart)
    {
        mpSelectedPart->HideHandles(nullptr, true);
        mpSelectedPart->RevealHandles();
    }
}

void cAppModeEditorBase::SetBrushMode(int32_t mode)
{
    if (!mbPaintPaletteShown || mode == mBrushMode)
        return;
    mBrushMode = mode;
}

// Rebuilds the flags from the held keys, so a released key drops its bit on the next call. Only
// bit 0 is carried over from the old word; OnKeyDown requires it for the digit shortcuts.
void cAppModeEditorBase::UpdateCursorFlags()
{
    const uint32_t old = mCursorFlags;
    uint32_t flags = old & 0x1u;
    const bool alt = IsKeyHeld(kKeyAlt), shift = IsKeyHeld(kKeyShiftCode), ctrl = IsKeyHeld(kKeyCtrl);
    bool partInfo = false, partInfoSecond = false;
    cPropertyList::GetBool(mpConfiguration, kPartInfoRollover, partInfo);
    cPropertyList::GetBool(mpConfiguration, kPartInfoRolloverSecond, partInfoSecond);
    if (IsKeyHeld(kKeyTab))
    {
        SetUsageFlag(14, 1);
        flags |= 0x80u;
    }
    else if (IsKeyHeld(kKeyA) && partInfo && partInfoSecond && !shift && !alt)
    {
        SetUsageFlag(34, 1);
        flags |= 0x200u;
    }
    SetPartsLocked((flags & 0x80u) != 0);
    if (IsPaintMode(mSubMode) && mbPaintPaletteShown)
    {
        // Alt wins over Ctrl and Shift, which are ignored while it is held. Hint kind 1 gives 0x10
        // | 0x20 = 0x30, kind 2 gives 0x50 and any other kind 0x70.
        if (alt)
        {
            flags |= 0x10u;
            flags |= mHintKind == 1 ? 0x20u : mHintKind == 2 ? 0x40u : 0x60u;
        }
        else
        {
            // Ctrl and Shift combine: both held in brush mode 0 give 0x8 | 0x2 = 0xA.
            if (ctrl)
                flags |= mBrushMode == 0 ? 0x8u : 0x4u;
            if (shift)
                flags |= 0x2u;
        }
    }
    mCursorFlags = flags;
    // The new word is stored first, and the highlight is refreshed only when a bit really changed.
    if (IsPaintMode(mSubMode) && flags != old)
        UpdateHighlightedParts();
}

// The held keys and cursor flags are updated before the mbInputBlocked test, so they stay current
// while shortcuts are blocked.
bool cAppModeEditorBase::OnKeyDown(uint32_t key, uint32_t modifiers)
{
    if (key < 256)
        mHeldKeys[key] = true;
    if (key == kKeyShift)
        mbShiftHeld = 1;
    UpdateCursorFlags();
    UpdateCursorFlags();
    if (mbInputBlocked)
        return false;
    const bool textFocus = mpWindows && !mpWindows->IsFocusOnRootWindow();
    if (modifiers & 0x40u)
        return false;
    // Undo and redo compare all three low bits, so 2 alone matches and 3 does not. Both keys
    // return false even when they acted.
    const uint32_t m = modifiers & 7u;
    switch (key)
    {
    case kKeyShiftCode:
    case kKeyCtrl:
    case kKeyAlt:
        mModifierWord = modifiers;
        return false;
    case kKeyUp:
    case kKeyDown:
        if (textFocus)
            return false;
        // The wheel action gets the modifier word stored at the last Shift, Ctrl or Alt event, not
        // this key's own argument.
        return WheelAction(key == kKeyUp ? int32_t(kWheelNotch) : -int32_t(kWheelNotch), mLastMouseX, mLastMouseY,
                           mModifierWord, true);
    case '1':
    case '2':
    case '3':
    case '4':
    case '5':
        if (!(mCursorFlags & 0x1u))
            return false;
        if (key == '1')
            SetBrushMode(0), SetUsageFlag(19, 1);
        else if (key == '2')
            SetBrushMode(1), SetUsageFlag(20, 1);
        else if (key == '3')
            ShowHint(1), SetUsageFlag(22, 1);
        else if (key == '4')
            ShowHint(2), SetUsageFlag(23, 1);
        else
            ShowHint(0), SetUsageFlag(24, 1);
        return true;
    case kKeyY:
        if (m == 2 && mSubMode != 2)
            Redo();
        return false;
    case kKeyZ:
        if (m == 2 && mSubMode != 2)
            Undo(true, true);
        return false;
    default:
        return false;
    }
}

bool cAppModeEditorBase::OnKeyUp(uint32_t key, uint32_t modifiers)
{
    if (key < 256)
        mHeldKeys[key] = false;
    if (key == kKeyShift)
        mbShiftHeld = 0;
    UpdateCursorFlags();
    UpdateCursorFlags();
    if (key >= kKeyShiftCode && key <= kKeyAlt)
        mModifierWord = modifiers;
    return false;
}
