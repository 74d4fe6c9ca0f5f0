#pragma once
// The HUD's window layout in the window layer: the layout resource 0x268AB804 (the lower-case
// FNV-1 of "HUD") loaded under the "UIWorld_GlobalUI" layer window (0x2EDD95CA) while a HUD
// lives, and its windows by control id for the HUD's portraits, cast bar and counters. The 3D
// view's place (0x0A120160) goes to the game graphics as the view's rectangle on the screen and
// is hidden once loaded. Without the window layer, or when the data has no such layout,
// nothing is loaded and every window is absent.

#include <cstdint>
#include <string>

namespace Zo {
struct ResourceKey;
}

class IGameGraphics;
class IUILayout;
class IUILayouts;
class IUIWindow;

class cHudLayoutWindows
{
public:
    static constexpr uint32_t kLayoutInstance = 0x268AB804u;
    static constexpr uint32_t kLayoutType = 0x0510A95Bu;
    static constexpr uint32_t kLayoutGroup = 0x40464100u;
    static constexpr uint32_t kParentLayer = 0x2EDD95CAu;
    static constexpr uint32_t kLayoutWindow = 0x08C861CEu;
    static constexpr uint32_t kViewPlace = 0x0A120160u;
    static constexpr uint32_t kPortraitFrame = 0x0770B621u; // + deck index
    static constexpr uint32_t kInactiveMarker = 0x09239A15u; // child of each frame
    static constexpr uint32_t kPortraitPicture = 0x0770B641u; // + deck index
    static constexpr uint32_t kPortraitImage = 0x084DC9A1u;   // + deck index
    static constexpr uint32_t kPictureType = 0x2F7D0004u;
    static constexpr uint32_t kVisible = 0x1u;
    static constexpr uint32_t kEnabled = 0x2u;

    cHudLayoutWindows() = default;
    ~cHudLayoutWindows() { Unload(); }
    cHudLayoutWindows(const cHudLayoutWindows&) = delete;
    cHudLayoutWindows& operator=(const cHudLayoutWindows&) = delete;

    // Loads the layout shown; false (nothing kept) when the layer or the layout is missing.
    // The graphics (null: none) take the 3D view's place on the screen.
    bool Load(IUILayouts* layouts, IGameGraphics* graphics = nullptr);
    void Unload();
    bool IsLoaded() const { return mpLayout != nullptr; }
    // Loaded, and its layout window visible.
    bool IsShown();

    // The window of the layout with the control id, searched through the whole layout; null
    // when not loaded or the layout lacks it.
    IUIWindow* Find(uint32_t id);
    bool GetArea(uint32_t id, float area[4]);
    // The window's area on the screen (through its parents).
    bool GetScreenArea(uint32_t id, float area[4]);
    void SetArea(uint32_t id, const float area[4]);
    bool IsVisible(uint32_t id);
    void SetVisible(uint32_t id, bool visible);
    void SetText(uint32_t id, const std::u16string& text);
    // The portraits of the deck entries that have a creature: the frame enabled and its
    // inactive marker shown exactly when the entry is not the active one (-1: none is).
    void MarkPortraits(int32_t activeIndex, const bool (&withCreature)[3]);
    // The creature's shared picture (its key with the picture type) on both image windows of
    // the portrait of deck index 0-2; how many took it.
    int32_t SetPortraitPicture(int32_t index, const Zo::ResourceKey& creature);

private:
    IUILayout* mpLayout = nullptr;
};
