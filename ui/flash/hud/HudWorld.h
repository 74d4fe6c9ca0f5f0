#pragma once
// What the gameplay UI reads and drives of the running game, behind one interface so its
// rules can be checked against a recording fake: the frame time, the cursor's place, the
// hovered object's loot and the screen effects. A neighbour that does not exist answers
// "none".

#include <cstdint>
#include <string>

class IHudWorld
{
public:
    // The global clock's frame time in seconds.
    virtual float GetFrameSeconds() = 0;
    // The cursor is in the band along the screen's edges that scrolls the view.
    virtual bool IsCursorInEdgeBand() = 0;
    // The object has loot data and is a crystal or carries an item.
    virtual bool HasLootTooltip(uint32_t handle) = 0;
    // The HUD layout is loaded and shown (the portraits, cast bar, counters and tooltips run
    // only then).
    virtual bool IsLayoutShown() = 0;
    // The HUD layout loaded when the HUD starts and let go when it ends (nothing where the
    // world has no window layer).
    virtual void LoadLayout() {}
    virtual void UnloadLayout() {}
    // The in-game loot tooltip hidden; and shown for the object when it still exists and has
    // loot data (the crystal tooltip for a crystal, the loot tooltip for an item).
    virtual void HideLootTooltip() = 0;
    virtual void ShowLootTooltip(uint32_t handle) = 0;
    // The HUD layout's windows by id: area (left, top, right, bottom), visibility, text; each
    // false or nothing for a window the layout lacks.
    virtual bool GetWindowArea(uint32_t id, float area[4]) = 0;
    virtual void SetWindowArea(uint32_t id, const float area[4]) = 0;
    virtual bool IsWindowVisible(uint32_t id) = 0;
    virtual void SetWindowVisible(uint32_t id, bool visible) = 0;
    virtual void SetWindowText(uint32_t id, const std::u16string& text) = 0;
    // The three creature portraits filled for the local player's deck.
    virtual void FillPortraits() = 0;
    // The screen effects the HUD switches.
    virtual void SetGrayScale(bool on) = 0;
    virtual void SetRedTinge(bool on) = 0;

protected:
    ~IHudWorld() = default;
};
