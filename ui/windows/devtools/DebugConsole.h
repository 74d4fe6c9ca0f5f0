#pragma once
// DebugConsole: the in-game developer console, an output pane and an input line laid out by
// the "DebugConsole" layout. An entered line is echoed, run by the cheat manager and kept in a
// history the arrow keys walk; the cheat manager's output reaches the pane through the console
// listener. Output is posted to the pane and appended on the window manager's next message
// pass; until then its text lives in a fixed buffer (larger texts in the general heap).
//
// Life: constructed -> Initialize (layout, pane) -> shown and hidden -> Shutdown -> released.
// Main thread only.

#include "app/script/console/ConsoleListener.h"
#include "ui/controls/framework/WinRect.h"
#include "ui/windows/layouts/UILayout.h"

#include "Core/AxlKernel/memory/FixedBufferHeap.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class cCallbackWinProc;

namespace Zo::AxlWin {
class ConsoleWindow;
class IWindow;
struct WinMessage;
} // namespace Zo::AxlWin

namespace OV::UI {

class DebugConsole final : public ConsoleListener
{
public:
    static constexpr uint32_t kFrame = 0x014A4606;
    static constexpr uint32_t kArea = 0x014A4607;
    static constexpr uint32_t kInput = 0x014A4608;
    static constexpr uint32_t kStrip = 0x014A4609;
    static constexpr uint32_t kPaneBar = 0x014A460A;
    static constexpr uint32_t kFrontWindow = 0x01945B27;
    static constexpr uint32_t kMsgOutput = 0x10001;
    static constexpr uint32_t kLayerTooltips = 0x05B598F6;
    static constexpr uint32_t kOutputBufferBytes = 64000;
    static constexpr int32_t kPriority = -10000;
    static constexpr float kFrameHeight = 200.0f;
    static constexpr float kLayoutWidth = 800.0f;
    static constexpr uint32_t kEventMask = 0x181;
    // Output message sub-types.
    enum : uint32_t
    {
        kOutputText16 = 0,
        kOutputText8 = 1,
        kOutputClear = 2,
    };

    DebugConsole();
    ~DebugConsole() override;
    DebugConsole(const DebugConsole&) = delete;
    DebugConsole& operator=(const DebugConsole&) = delete;

    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override;

    // Always true; without the layout the console has no pane and does nothing.
    bool Initialize();
    bool Shutdown();
    void SetTextStoreSize(uint32_t bytes);
    void Show(bool visible);
    bool IsShown() const;
    // Channel 1 is this console. Queued (the cheat manager's asks, from outside the UI): run in
    // the window manager's queue after the input posted before, where there is a manager.
    void ShowIf(bool visible, int32_t which, bool queued = false);
    void ToggleIf(int32_t which, bool queued = false);
    void Print(const char* text) { Post(text, "Console"); }
    void Post(const char* text, const char* channel);

    // ConsoleListener
    void Write(const char* text) override { Print(text); }
    void Clear() override;
    void SetVisible(bool visible, int32_t channel) override { ShowIf(visible, channel, true); }
    void ToggleVisible(int32_t channel) override { ToggleIf(channel, true); }

    bool HandleUIMessage(Zo::AxlWin::IWindow* window, Zo::AxlWin::WinMessage& message);

    Zo::AxlWin::ConsoleWindow* GetPane() const { return mpPane; }
    Zo::AxlWin::IWindow* GetFrame() const;
    Zo::AxlWin::IWindow* GetInput() const;
    const std::vector<std::u16string>& GetHistory() const { return mHistory; }
    uint32_t GetHistoryIndex() const { return mHistoryIndex; }
    Zo::FixedBufferHeap* GetOutputHeap() const { return mpHeap.get(); }

private:
    void Bind(Zo::AxlWin::IWindow* window);
    void UnbindAll();
    void MakeOpaque();
    // Along the bottom of the main window, as wide as it (the layout's own area without one).
    void LayOutForScreen();
    static Zo::AxlWin::WinRect ScreenArea();
    bool HandleInputKey(Zo::AxlWin::IWindow* input, uint32_t key, uint32_t modifiers);
    void SetInputText(const std::u16string& text);

    int32_t mRefCount = 0;
    Zo::AxlWin::UILayout mLayout;
    Zo::AxlWin::ConsoleWindow* mpPane = nullptr;
    Zo::AxlWin::IWindow* mpArea = nullptr;
    std::vector<std::u16string> mHistory;
    uint32_t mHistoryIndex = 0;
    std::unique_ptr<unsigned char[]> mpBuffer;
    std::unique_ptr<Zo::FixedBufferHeap> mpHeap;
    std::vector<std::pair<Zo::AxlWin::IWindow*, cCallbackWinProc*>> mBindings;
    // The frame's children and their areas in the layout, which the screen's width stretches.
    std::vector<std::pair<Zo::AxlWin::IWindow*, Zo::AxlWin::WinRect>> mLayoutAreas;
};

} // namespace OV::UI
