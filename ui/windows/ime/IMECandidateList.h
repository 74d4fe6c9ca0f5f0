#pragma once
// The input method's candidate list: a two-column grid of the candidates numbered from 1,
// nine rows at most (the grid scrolls), with the current candidate selected, placed below or
// above the window that had the focus when it opened (the composition window). It never takes
// the keyboard focus.
//
// Main thread only.

#include "ui/controls/framework/Window.h"

#include "Core/AxlKernel/messaging/MessageServer.h"

#include <cstdint>

struct ImeCandidateList;
namespace Zo::AxlWin {
class WinGrid;
}

namespace OV::UI {

class IMECandidateList final : public Zo::AxlWin::Window, public Zo::Messaging::IHandler
{
public:
    static constexpr uint32_t kMaxVisibleRows = 9;

    explicit IMECandidateList(uint32_t styleId);

    void* AsInterface(uint32_t id) override;
    const char* GetDebugTypeName() const override { return "IMECandidateList"; }
    bool Dispose() override;
    int32_t AddRef() override { return Window::AddRef(); }
    int32_t Release() override { return Window::Release(); }
    bool HandleMessage(Zo::AxlWin::WinMessage& message) override { return Window::HandleMessage(message); }
    // Both of its messages refresh the list from their record.
    bool HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message) override;

    bool Attach();
    void Detach();
    void Refresh(const ImeCandidateList& record);

    void SetStyleId(uint32_t id) { mStyleId = id; }
    Zo::AxlWin::WinGrid* GetGrid() const { return mpGrid; }
    Zo::AxlWin::IWindow* GetAnchor() const { return mpAnchor; }

private:
    float LineHeight() const;

    bool mAttached = false;
    Zo::AxlWin::WinGrid* mpGrid = nullptr;
    Zo::AxlWin::IWindow* mpAnchor = nullptr;
    uint32_t mStyleId = 0;
};

} // namespace OV::UI
