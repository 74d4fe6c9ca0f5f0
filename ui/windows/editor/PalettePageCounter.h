#pragma once
// The page counter of a part palette: "current/count" in its text window, and two arrow
// buttons that turn the palette's pages. The palette updates the text every frame; the text is
// written only when the page changed. Main thread only.

#include "ui/windows/editor/PaletteBusHandler.h"
#include "ui/controls/framework/WinProcBase.h"

#include <cstdint>

class IPaletteView;

namespace OV::Editor {

class cPalettePageCounter final : public Zo::AxlWin::WinProcBase
{
public:
    static constexpr uint32_t kCast = 0xF345E898u;
    static constexpr uint32_t kCounterChild = 0xFFFFFFFFu;
    static constexpr uint32_t kTextWindow = 0x734AFA63u;
    static constexpr uint32_t kNextPage = 0x92DF6FD6u;
    static constexpr uint32_t kPreviousPage = 0x92DF6FD7u;

    cPalettePageCounter() = default;
    ~cPalettePageCounter() override;

    void* AsInterface(uint32_t id) override;
    int32_t GetPriority() override { return 0; }
    uint32_t GetEventMask() override { return 0x81; }
    bool HandleMessage(Zo::AxlWin::WinMessage& message) override;

    // Nothing unless both are given: the counter window's child of id -1 becomes the counter
    // window and gets the counter as procedure.
    void Init(Zo::AxlWin::IWindow* counter, IPaletteView* palette);
    void SetVisible(bool visible);
    void UpdateText();
    void Shutdown();

    Zo::AxlWin::IWindow* GetCounterWindow() const { return mpCounter; }
    // The counter on the message bus: it answers every message true; counts go to the counter.
    Zo::Messaging::IHandler* GetBusHandler() { return &mBusHandler; }

private:
    void Detach();

    cPaletteBusHandler mBusHandler{*this};
    IPaletteView* mpPalette = nullptr;
    Zo::AxlWin::IWindow* mpText = nullptr;
    Zo::AxlWin::IWindow* mpCounter = nullptr;
    int32_t mShownPage = -1;
};

} // namespace OV::Editor
