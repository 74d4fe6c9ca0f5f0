#pragma once
// cOVUIMessageBox: a data-driven message box. A description (a property list of the property
// manager, or given directly) names the layout, the title, the body text, up to four buttons
// with their texts, which buttons Enter and Esc press, a time-out and whether it shows at all.
// The box is laid out around its text, centred on the screen and made modal; a button, a key,
// a command of another window of the box or the time-out closes it with a result code, which
// the caller's callback object hears as the end of the modal state.
//
// Life: constructed -> set up (layout loaded, listed as open) -> shown (modal) -> closed
// (result delivered, unlisted, layout unloaded). The list of open boxes holds a reference to
// each; the UI shutdown closes every box still open. Main thread only.

#include "ui/controls/framework/WinProcBase.h"
#include "ui/controls/framework/WindowManager.h"
#include "ui/windows/layouts/UILayout.h"

#include "Core/AxlKernel/resources/ResourceKey.h"
#include "Core/AxlKernel/time/Stopwatch.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class cPropertyList;
class IMessageBoxHandler;

namespace OV::UI {

// Result codes.
inline constexpr int32_t kMessageBoxButton1 = 0x05107B17;
inline constexpr int32_t kMessageBoxClose = -15;
inline constexpr int32_t kMessageBoxTimedOut = 0x01511161;
inline constexpr int32_t kMessageBoxOtherCommand = 0x01510D08;
inline constexpr int32_t kMessageBoxNoResult = 0x01510D07;
// Control ids of the box layout.
inline constexpr uint32_t kMessageBoxWindow = 0x06318E78;
inline constexpr uint32_t kMessageBoxBody = 0x01510D08;
inline constexpr uint32_t kMessageBoxTitle = 0x01510D07;
inline constexpr uint32_t kMessageBoxTitleBar = 0x0511F230;
inline constexpr uint32_t kMessageBoxCloseWindow = 0xFFFFFFF1u;
inline constexpr uint32_t kMessageBoxDefaultLayout = 0x798ED839;
inline constexpr uint32_t kMessageBoxLayoutType = 0x0510A95B;
inline constexpr uint32_t kMessageBoxLayoutGroup = 0x40464100;
// The configuration option gated descriptions need.
inline constexpr uint32_t kMessageBoxGateOption = 0x04EA96CB;

// Description properties.
enum : uint32_t
{
    kPropertyMessageBoxGated = 0x0615A51A,
    kPropertyMessageBoxCloseOnly = 0x05108509,
    kPropertyMessageBoxTimeout = 0xDB8B6BF2,
    kPropertyMessageBoxTitle = 0x6B8241C9,
    kPropertyMessageBoxBody = 0x4629EDB4,
    kPropertyMessageBoxLayout = 0x061594AB,
    kPropertyMessageBoxDefaultButton = 0x0510A385,
    kPropertyMessageBoxEnterButton = 0x055A7C85,
    kPropertyMessageBoxEscButton = 0x055A7C84,
    kPropertyMessageBoxExtra = 0x0615A45E,
};

// A description as the box reads it; a button without text stays hidden.
struct MessageBoxDescription
{
    bool mGated = false;
    bool mCloseOnly = false;
    int32_t mTimeoutMs = 0;
    bool mHasTitle = false;
    std::u16string mTitle;
    std::u16string mBody;
    uint32_t mLayoutInstance = kMessageBoxDefaultLayout;
    uint32_t mExtra = 0;
    bool mHasButtonText[4] = {};
    std::u16string mButtonText[4];
    int32_t mDefaultButton = -1;
    int32_t mEnterButton = -1;
    int32_t mEscButton = -1;

    // The description's properties (absent ones keep the defaults above).
    static MessageBoxDescription FromPropertyList(const cPropertyList* list);
};

class cOVUIMessageBox final : public Zo::AxlWin::WinProcBase
{
public:
    static constexpr uint32_t kEventMask = 0x83;

    // The callback (null: none) is the caller's; with owned the box deletes it at its end.
    explicit cOVUIMessageBox(Zo::AxlWin::IModalCallback* callback, bool owned = false);
    ~cOVUIMessageBox() override;

    // The description of the key (instance and group) from the property manager.
    bool Setup(const Zo::ResourceKey& description, bool modal);
    bool Setup(const MessageBoxDescription& description, bool modal);
    void Show();
    void Close();
    Zo::AxlWin::IWindow* GetBoxWindow() const;
    // The callback the box tells at its end (null: none).
    Zo::AxlWin::IModalCallback* GetCallback() const { return mpCallback; }

    int32_t GetResult() const { return mResult; }
    void SetResult(int32_t result) { mResult = result; }
    int32_t GetEnterButton() const { return mEnterButton; }
    int32_t GetEscButton() const { return mEscButton; }
    Zo::AxlWin::UILayout& GetLayout() { return mLayout; }

    int32_t GetPriority() override { return 0; }
    uint32_t GetEventMask() override { return kEventMask; }
    bool HandleMessage(Zo::AxlWin::WinMessage& message) override;

private:
    bool HandleKey(uint32_t key, uint32_t modifiers);
    float LayOutButtons(Zo::AxlWin::IWindow* box, const Zo::AxlWin::WinRect (&before)[4]);
    void Unlist();

    Zo::AxlWin::UILayout mLayout;
    int32_t mEnterButton = -1;
    int32_t mEscButton = -1;
    bool mCloseOnly = false;
    int32_t mResult = kMessageBoxNoResult;
    int32_t mTimeoutMs = 0;
    Zo::StdC::Stopwatch mCountdown{Zo::StdC::Stopwatch::kUnitsMilliseconds};
    Zo::AxlWin::IModalCallback* mpCallback;
    std::unique_ptr<Zo::AxlWin::IModalCallback> mOwnedCallback;
    bool mModal = true;
    uint32_t mLayoutInstance = kMessageBoxDefaultLayout;
    uint32_t mExtra = 0;
    bool mGated = false;
};

// A box with the callback, set up (modal) from the description and shown; the list of open
// boxes keeps it alive. With ownedCallback the box deletes the callback at its end (at once when
// no box could be made). The set-up result.
bool ShowMessageBox(Zo::AxlWin::IModalCallback* callback, const Zo::ResourceKey& description,
                    bool ownedCallback = false);
bool ShowMessageBox(Zo::AxlWin::IModalCallback* callback, const MessageBoxDescription& description,
                    bool ownedCallback = false);

// The front end's box: the default layout, the localized text of the string id in the table
// as its body and one button that Enter and Esc press; the handler (none when null) hears the
// context when it opens and when it closes. False when no box could be shown.
bool ShowTextMessageBox(IMessageBoxHandler* handler, void* context, uint32_t stringId, uint32_t stringTable);

// The boxes currently open, in the order they were set up.
const std::vector<cOVUIMessageBox*>& GetOpenMessageBoxes();
// Closes every open box in list order, then empties the list.
void CloseAllMessageBoxes();

} // namespace OV::UI
