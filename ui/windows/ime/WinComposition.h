#pragma once
// The game's composition window: a text-edit control laid over the caret of the text control
// that had the focus when a composition started (its target). It shows the composition text
// in the input-method style with one attribute byte per character, holds the keyboard focus
// while it exists and passes the characters the input method commits on to its target.
//
// Main thread only.

#include "ui/controls/textedit/WinTextEdit.h"

#include "Core/AxlKernel/messaging/MessageServer.h"

#include <cstdint>
#include <vector>

struct ImeComposition;

namespace OV::UI {

class WinComposition final : public Zo::AxlWin::WinTextEdit, public Zo::Messaging::IHandler
{
public:
    static constexpr uint32_t kAttributeColors[4] = {0xFFFFFFFFu, 0xFF000000u, 0xFF000000u, 0xFF0000F0u};
    static constexpr float kTextMargin = 2.0f;

    explicit WinComposition(uint32_t styleId);

    void* AsInterface(uint32_t id) override;
    const char* GetDebugTypeName() const override { return "WinComposition"; }
    bool Dispose() override;
    bool OnChar(uint32_t source, char16_t character) override;
    int32_t AddRef() override { return WinTextEdit::AddRef(); }
    int32_t Release() override { return WinTextEdit::Release(); }
    bool HandleMessage(Zo::AxlWin::WinMessage& message) override { return WinTextEdit::HandleMessage(message); }
    bool HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message) override;

    // Once: the focused window becomes the target. False (nothing else done) when the focused
    // window is no text control; with no focused window the window runs without a target.
    bool Attach();
    // Gives the focus back to the target when it is here or on a modal window, and stops
    // listening (also run by Dispose).
    void Detach();
    void SetComposition(const ImeComposition& record);
    void Layout();

    void SetStyleId(uint32_t id) { mStyleId = id; }
    bool IsAttached() const { return mAttached; }
    Zo::AxlWin::IWindow* GetTargetWindow() const { return mpTargetWindow; }
    Zo::AxlWin::WinTextEdit* GetTarget() const { return mpTarget; }
    const std::vector<uint8_t>& GetAttributes() const { return mAttributes; }
    // The colour a character of the attribute (0 to 3) is drawn in.
    uint32_t GetAttributeColor(uint8_t attribute) const { return attribute < 4 ? mColors[attribute] : mColors[0]; }

private:
    bool mAttached = false;
    Zo::AxlWin::WinTextEdit* mpTarget = nullptr;
    Zo::AxlWin::IWindow* mpTargetWindow = nullptr;
    std::vector<uint8_t> mAttributes;
    uint32_t mStyleId = 0;
    uint32_t mColors[4] = {kAttributeColors[0], kAttributeColors[1], kAttributeColors[2], kAttributeColors[3]};
};

// Keeps a window 1 unit inside its parent: an edge at or past the parent's moves it back.
// True when it moved.
bool KeepInsideParent(Zo::AxlWin::IWindow* window, bool applyOnlyWhenMoved);

} // namespace OV::UI
