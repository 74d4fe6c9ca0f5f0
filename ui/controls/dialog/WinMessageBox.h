#pragma once
// WinMessageBox: a dialog showing a text above a row of buttons, reporting the chosen button's
// result (its control id: OK 0, Yes 1, No 2, Cancel 3; the dialog's close button gives 3) as
// the result of the modal run when the window manager holds it as a modal window, otherwise
// as the notification 0x8F4D1281 {id, result}. Without buttons of the application's it builds
// the standard set of its button set at the next layout. SizeToContent sizes it to the text
// and the buttons, narrowing a long text into several lines.

#include <cstdint>
#include <string>
#include <vector>

#include "ui/controls/dialog/WinDialog.h"

namespace Zo::AxlWin {

inline constexpr uint32_t kCID_WinMessageBox = 0x6F38282Bu;
inline constexpr uint32_t kIID_IWinMessageBox = 0x6F38045Fu;
inline constexpr uint32_t kMsgMessageBoxResult = 0x8F4D1281u;

enum : uint32_t
{
    kResultOk = 0,
    kResultYes = 1,
    kResultNo = 2,
    kResultCancel = 3,
};

// Button sets.
enum : uint32_t
{
    kButtonsOk = 1,
    kButtonsOkCancel = 2,
    kButtonsYesNo = 3,
    kButtonsYesNoCancel = 4,
};

struct WinMessageBoxFields
{
    uint32_t mButtonSet = kButtonsOk;
    WinString mText;
    uint32_t mTextStyleId = 0;
    Margins mTextMargins{5.0f, 5.0f, 5.0f, 5.0f};
    Margins mButtonMargins{5.0f, 5.0f, 5.0f, 5.0f};
    uint32_t mButtonTextStyleId = 0;
    float mMinButtonWidth = 70.0f;
    float mMinButtonHeight = 30.0f;
    float mButtonSpacing = 10.0f;
    uint32_t mButtonAlignment = 3;
    IClassObject* mpButtonDrawable = nullptr;
    float mMargin = 5.0f;
    class WinMessageBox* mpOwner = nullptr;
};

class WinMessageBox final : public WinDialog
{
public:
    static const TypeRecord& Record();

    WinMessageBox();
    ~WinMessageBox() override;

    void* AsInterface(uint32_t id) override;
    void GetClassDescriptor(ClassValueRef& out) override;
    uint32_t GetClassID() override { return kCID_WinMessageBox; }
    bool Dispose() override;
    bool HandleMessage(WinMessage& message) override;
    bool UpdateLayout() override;
    void FitToChildren() override { SizeToContent(); }
    const char* GetDebugTypeName() const override { return "WinMessageBox"; }

    // IWinMessageBox
    WinDialog* GetDialog() { return this; }
    void SizeToContent();
    uint32_t GetButtonSet() const { return mM.mButtonSet; }
    void SetButtonSet(uint32_t set);
    std::u16string_view GetText() const { return mM.mText.View(); }
    void SetText(std::u16string_view text);
    // The text's style (the IWinMessageBox text style id; 0 shows no text).
    uint32_t GetMessageStyleID() const { return mM.mTextStyleId; }
    void SetMessageStyleID(uint32_t id);
    uint32_t GetTextColor() const { return mTextColor; }
    void SetTextColor(uint32_t argb);
    const Margins& GetTextMargins() const { return mM.mTextMargins; }
    void SetTextMargins(const Margins& margins);
    const Margins& GetButtonMargins() const { return mM.mButtonMargins; }
    void SetButtonMargins(const Margins& margins);
    uint32_t GetButtonTextStyleID() const { return mM.mButtonTextStyleId; }
    void SetButtonTextStyleID(uint32_t id);
    void GetMinButtonSize(float& w, float& h) const;
    void SetMinButtonSize(float w, float h);
    float GetButtonSpacing() const { return mM.mButtonSpacing; }
    void SetButtonSpacing(float spacing);
    uint32_t GetButtonAlignment() const { return mM.mButtonAlignment; }
    void SetButtonAlignment(uint32_t alignment);
    IClassObject* GetSharedButtonDrawable() const { return mM.mpButtonDrawable; }
    void SetSharedButtonDrawable(IClassObject* drawable);
    float GetMargin() const { return mM.mMargin; }
    void SetMargin(float margin);
    // A push button with the caption whose control id is the result; false (nothing kept)
    // when it cannot be made or added.
    bool AddButton(std::u16string_view caption, uint32_t result);
    void RemoveAllButtons();

    void OnLoaded();
    const std::vector<WinButton*>& GetButtons() const { return mButtons; }
    WinText* GetTextWindow() const { return mpText; }
    float GetButtonRowWidth() const { return mRowWidth; }
    float GetButtonHeight() const { return mButtonHeight; }

private:
    void Choose(uint32_t result);
    bool TextShown() const;

    WinMessageBoxFields mM;
    uint32_t mTextColor = 0;
    float mRowWidth = 0.0f;
    float mButtonHeight = 0.0f;
    std::vector<WinButton*> mButtons;
    WinText* mpText = nullptr;
};

bool RegisterWinMessageBox();

} // namespace Zo::AxlWin
