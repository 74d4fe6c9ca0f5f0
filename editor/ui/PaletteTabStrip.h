#pragma once
// cPaletteTabStrip: a row of tabs across a window of a palette panel: one tab per entry, side
// by side in order, each an equal share of the window's width; each shows as a window of its
// own (made through the swatch layer), inset from its share by kInset on every side, in the
// fill of its state: the selected entry's, another enabled entry's or a disabled entry's. The
// tab windows take no input of their own, so presses reach the strip's window, which asks
// TabAt where they fell. Holds a reference to the window; main thread only.

#include <cstdint>
#include <functional>
#include <vector>

class IUIWindow;
class IUIWinProc;
struct sUIMessage;

class cPaletteTabStrip
{
public:
    // The window message of a button press, and the left button.
    static constexpr uint32_t kMouseDown = 6;
    static constexpr uint32_t kLeftButton = 1000;
    // The window flag that lets input pass through a window to the one under it.
    static constexpr uint32_t kIgnoresMouse = 0x10;
    static constexpr float kInset = 2.0f;
    static constexpr uint32_t kSelectedFill = 0xFF6C7C96u;
    static constexpr uint32_t kEnabledFill = 0xFF2A303Cu;
    static constexpr uint32_t kDisabledFill = 0xFF1A1C20u;

    explicit cPaletteTabStrip(IUIWindow* window);
    ~cPaletteTabStrip();
    cPaletteTabStrip(const cPaletteTabStrip&) = delete;
    cPaletteTabStrip& operator=(const cPaletteTabStrip&) = delete;

    // count tabs, the selected one (-1: none) and whether entry i is enabled; the tabs are
    // made again when their number changes (none when the layer makes no window).
    void Sync(size_t count, int32_t selected, const std::function<bool(size_t)>& enabled);
    // Adds the procedure to the window to take its presses (on), or removes it and drops the
    // tabs (off); false without a window or when it is already so.
    bool Listen(IUIWinProc* procedure, bool on);
    bool IsListening() const { return mListening; }
    // The tab of count under a point of the window (its own coordinates), -1 outside the tabs.
    int32_t TabAt(float x, float y, int32_t count) const;
    // The tab of count a message presses: -1 unless the strip listens and the message is a left
    // press on a tab.
    int32_t PressedTab(const sUIMessage& message, int32_t count) const;
    size_t GetTabCount() const { return mTabs.size(); }

private:
    // The tab windows leave the window.
    void Drop();

    IUIWindow* mpWindow;
    bool mListening = false;
    std::vector<IUIWindow*> mTabs;
    std::vector<uint32_t> mFills;
};
