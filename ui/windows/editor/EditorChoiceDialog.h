#pragma once
// The small modal dialog the editor shows before some of its commands: two groups of three
// radio buttons, OK and Cancel, an optional extra window and an optional icon. Enter accepts,
// Esc cancels, and any key with a modifier held is swallowed. After it closes the editor reads
// whether it was cancelled and, if not, the index chosen in each group (-1: none).
//
// Main thread only; the editor keeps one dialog at a time.

#include "ui/controls/framework/WinProcBase.h"

#include <cstdint>

namespace Zo::AxlWin {
class IModalCallback;
class UILayout;
} // namespace Zo::AxlWin

namespace OV::Editor {

class cEditorChoiceDialog final : public Zo::AxlWin::WinProcBase
{
public:
    static constexpr uint32_t kLayoutInstance = 0x90A57BFAu;
    static constexpr uint32_t kLayoutType = 0x0510A95Bu;
    static constexpr uint32_t kLayoutGroup = 0x40464100u;
    static constexpr uint32_t kLayerGeneric = 0x05B598FAu;
    static constexpr uint32_t kLayerMessageBoxes = 0x05B598F7u;

    static constexpr uint32_t kDialogWindow = 0x061B2DAAu;
    static constexpr uint32_t kFirstGroup[3] = {0x061B5E4Du, 0x061B5E4Eu, 0x061B5E4Fu};
    // The second group's buttons stand for the indices 0, 2 and 1, in this order.
    static constexpr uint32_t kSecondGroup[3] = {0x061F3CE5u, 0x061F3CE6u, 0x061F3CE7u};
    static constexpr int32_t kSecondGroupIndex[3] = {0, 2, 1};
    static constexpr uint32_t kOptionalWindow = 0x061F3C8Bu;
    static constexpr uint32_t kIconWindow = 0x062E9622u;
    static constexpr uint32_t kOkCommand = 0x061C282Eu;
    static constexpr uint32_t kCancelCommand = 0x061C282Fu;
    static constexpr uint32_t kIgnoredModifiers = 0x47u;
    static constexpr uint32_t kKeyEnter = 13;
    static constexpr uint32_t kKeyEscape = 27;

    // The callback object the dialog is run modally with.
    explicit cEditorChoiceDialog(Zo::AxlWin::IModalCallback* callback);
    ~cEditorChoiceDialog() override;

    void* AsInterface(uint32_t id) override;
    int32_t GetPriority() override { return 0; }
    uint32_t GetEventMask() override { return 0x81; }
    bool HandleMessage(Zo::AxlWin::WinMessage& message) override;

    // Loads and attaches the layout, centred on the message-box layer; the optional window is
    // shown by the flag; a non-zero icon source gives the icon window that layout window's image.
    // False when the layout or its dialog window is missing.
    bool Show(uint32_t iconSourceId, bool showOptional);
    // Resets the answers, checks the default buttons and runs the dialog modally.
    bool Run();
    void Close();

    bool IsOpen() const { return mOpen; }
    bool IsCancelled() const { return mCancelled; }
    int32_t GetFirstChoice() const { return mFirstChoice; }
    int32_t GetSecondChoice() const { return mSecondChoice; }
    Zo::AxlWin::IWindow* GetDialogWindow() const;

private:
    static void OnLayout(void* userData, Zo::AxlWin::UILayout* holder, int32_t loaded);
    void AttachDialog();
    void Accept();
    void Cancel();
    bool IsChecked(uint32_t controlId) const;

    Zo::AxlWin::UILayout* mpLayout = nullptr;
    bool mOpen = false;
    bool mCancelled = false;
    int32_t mFirstChoice = -1;
    int32_t mSecondChoice = -1;
    Zo::AxlWin::IModalCallback* mpCallback;
};

} // namespace OV::Editor
