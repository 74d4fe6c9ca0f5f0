#pragma once
// cEditorNameBox: the creation's name in a panel of the editor's layout. It shows the name as
// a label; a click on its frame, a focus change or the editor starts editing, where a text edit
// takes the label's place; Enter (in the edit or to the frame), Escape, a click outside the
// box's frame or the editor ends it and the
// trimmed text goes to the name source (all blanks: the source's name comes back). A button
// fills in a generated name, and Tab moves the focus round the name and the two other text
// fields of the panel. Characters the name may not hold never reach the edit.
//
// Main thread only. Reference counted (created with no reference); the last Release deletes.

#include "Core/AxlKernel/messaging/MessageServer.h"
#include "ui/windows/IUIWindow.h"

#include <cstdint>
#include <string>

class IEditorNameSource;
class IUIWindowManager;
namespace nAudio {
class IUISounds;
}

class cEditorNameBox : public IUIWinProc, public Zo::Messaging::IHandler
{
public:
    static constexpr uint32_t kCastNameBox = 0xB037A53E;
    static constexpr uint32_t kCastBase = 0xEE3F516E;
    static constexpr uint32_t kCastWinProc = 0x2F009DD0;
    static constexpr uint32_t kCastCharFilter = 0x05923137;
    // Controls of the panel.
    static constexpr uint32_t kFrame = 0x272EB68E;
    static constexpr uint32_t kSecondFrame = 0x453EF531;
    static constexpr uint32_t kStaticLook = 0x056C1E03;
    static constexpr uint32_t kTextEdit = 0xC7CEB1BD;
    static constexpr uint32_t kLabel = 0xD0E6D04B;
    static constexpr uint32_t kSecondText = 0xADDC11EF;
    static constexpr uint32_t kThirdText = 0x05415E48;
    static constexpr uint32_t kGeneratorFrame = 0x0552C901;
    static constexpr uint32_t kGeneratorButton = 2;
    static constexpr uint32_t kMsgRawInput = 0x01EE1001;
    static constexpr uint32_t kEditingFlag = 4;
    static constexpr uint32_t kWindowFlagVisible = 1;
    // UI messages.
    static constexpr uint32_t kMsgKey = 1;
    static constexpr uint32_t kMsgCharacter = 5;
    static constexpr uint32_t kMsgFocus = 23;
    static constexpr uint32_t kMsgCommand = 0x287259F6;
    // A pointer button pressed over a window, and a text edit's command (its Enter).
    static constexpr uint32_t kMsgPointerDown = 6;
    static constexpr uint32_t kMsgEditCommand = 22;
    static constexpr uint32_t kLeftButton = 1000;
    static constexpr uint32_t kKeyTab = 9;
    static constexpr uint32_t kKeyEnter = 13;
    static constexpr uint32_t kKeyEscape = 27;
    static constexpr uint32_t kBlockingModifiers = 0x47;
    // Sounds.
    static constexpr uint32_t kSoundEditing = 0x6871E3B9;
    static constexpr uint32_t kSoundEditingValue = 0x046ADFEE;
    static constexpr uint32_t kSoundGenerate = 0xA03E74B2;

    cEditorNameBox();
    cEditorNameBox(const cEditorNameBox&) = delete;
    cEditorNameBox& operator=(const cEditorNameBox&) = delete;

    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override;

    // The window layer and the sounds the box uses (either may be null).
    void SetServices(IUIWindowManager* windows, nAudio::IUISounds* sounds);
    void Init(IEditorNameSource* source, IUIWindow* panel, bool editable, uint32_t nameKind);
    void Shutdown();
    void SetSource(IEditorNameSource* source);
    void SetText(const std::u16string& text);
    void SetDefaultText(const std::u16string& text);
    void SetThirdText(const std::u16string& text);
    std::u16string GetThirdText();
    void SetEditing(bool on);
    bool IsEditing() const { return mEditing; }

    bool HandleUIMessage(IUIWindow* window, const sUIMessage& message) override;
    bool HandleMessage(uint32_t id, Zo::Messaging::IMessageRC* message) override;
    void* Cast(uint32_t id);
    IUIWinProc* GetCharFilter() { return &mCharFilter; }

private:
    // Swallows a typed character the name may not hold.
    class CharFilter final : public IUIWinProc
    {
    public:
        bool HandleUIMessage(IUIWindow* window, const sUIMessage& message) override;
        void* Cast(uint32_t id);
    };

    ~cEditorNameBox() override = default;
    IUIWindow* Find(uint32_t id) const;
    void Show(uint32_t id, bool show) const;
    void SetEditingFlag(uint32_t id, bool on) const;
    bool Focus(uint32_t id);
    void PlaySound(uint32_t id, uint32_t value);

    int32_t mRefCount = 0;
    bool mEditing = false;
    bool mEditable = true;
    bool mFilterAttached = false;
    bool mHandlerAdded = false;
    CharFilter mCharFilter;
    IUIWindow* mpPanel = nullptr;
    IEditorNameSource* mpSource = nullptr;
    uint32_t mNameKind = 0;
    std::u16string mDefaultText;
    IUIWindowManager* mpWindows = nullptr;
    nAudio::IUISounds* mpSounds = nullptr;
};
