#pragma once
// Window steps the palette item classes share: showing and testing a window, fitting one to
// its parent, and loading an item layout over a window (type 0x0510A95B, group 0x40464100,
// under the layer window 0x05B598FA) and letting it go.

#include <cstdint>

class IUILayout;
class IUIWindow;

void ShowItemWindow(IUIWindow* window, bool shown);
// Visible by its own flag and not hidden by the window layer.
bool IsItemWindowShown(IUIWindow* window);
// The window takes its parent's size at the parent's origin; nothing without a parent.
void FitItemWindowToParent(IUIWindow* window);
// The layout, loaded and attached to the parent (when given); null when it cannot be had.
IUILayout* LoadItemLayout(uint32_t layoutId, IUIWindow* parent);
void DropItemLayout(IUILayout*& layout);

// One step of the two-second new-entry highlight at t (elapsed share, 0 to 1 and past): the
// badge grows in from 0.25 to 1.2 while the item is hidden, then the item fades in as the badge
// settles at 0.65 opacity and 0.9 scale.
struct sNewEntryBadgeStep
{
    float mItemAlpha;
    float mBadgeAlpha;
    float mBadgeScale;
    bool mFirstHalf;
    bool mDone;
};
sNewEntryBadgeStep NewEntryBadgeStep(float t);
