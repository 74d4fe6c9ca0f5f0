/*
 * Holds one layout and borrows four windows from it, found by the ids below. SetLayouts has to
 * come before the first Load or SetText, as the layout is created through it.
 */
#pragma once
// The editor's message rollover (layout "RolloverEditorMessage"): one line of text in a frame
// that fits it.
//
// Main thread only.

#include <cstdint>
#include <string>

class IUILayout;
class IUILayouts;
class IUIWindow;

class cMessageRollover
{
public:
    static constexpr const char* kLayoutName = "RolloverEditorMessage";
    static constexpr uint32_t kLayoutType = 0x0510A95B;
    static constexpr uint32_t kLayoutGroup = 0x40464100;
    static constexpr uint32_t kRoot = 0;
    static constexpr uint32_t kFrame = 0x125F2C4F;
    static constexpr uint32_t kText = 0x70524F6B;
    static constexpr uint32_t kText2 = 0xB25F2DF9;
    static constexpr uint32_t kWindowFlagVisible = 1;

    cMessageRollover() = default;
    cMessageRollover(const cMessageRollover&) = delete;
    cMessageRollover& operator=(const cMessageRollover&) = delete;
    ~cMessageRollover();

    void SetLayouts(IUILayouts* layouts) { mpLayouts = layouts; }
    bool Load();
    void Unload();
    void Hide();
    bool IsShown();
    void SetText(const std::u16string& text);

private:
    // True while the layout is not loaded, rather than merely invisible: Hide leaves it false.
    bool mHidden = true;
    IUILayouts* mpLayouts = nullptr;
    // Owned: released in the destructor, not in Unload.
    IUILayout* mpLayout = nullptr;
    // The four windows are not counted and are null until Load finds them.
    IUIWindow* mpRoot = nullptr;
    IUIWindow* mpFrame = nullptr;
    IUIWindow* mpText = nullptr;
    IUIWindow* mpText2 = nullptr;
};
