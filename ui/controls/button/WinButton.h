#pragma once
// The push, toggle and radio button: a window with a face drawable, a caption in a colour
// per state with a soft shadow, an optional image beside the caption, and radio groups among
// siblings. Pressing it by mouse or key sends the click notification and a command (push) or
// toggle-command (toggle, radio) message up the window tree.
//
// Setters only mark the button pending (window flag 0x8 then brings the next Update), where
// the caption is laid out and recoloured, the radio group updated and the button redrawn.

#include <cstdint>
#include <memory>

#include "text/layout/LineLayout.h"
#include "ui/controls/framework/ShadowParams.h"
#include "ui/controls/framework/WinHandlerBase.h"

namespace ZoText {
class Typesetter;
struct TextStyle;
} // namespace ZoText

namespace Zo::AxlWin {

class ButtonDrawable;

inline constexpr uint32_t kCID_WinButton = 0xEEEFE2C3u;
inline constexpr uint32_t kIID_IWinButton = 0x8ED27E7Au;
inline constexpr uint32_t kMsgButtonClick = 0x287259F6u;

enum : uint32_t
{
    kButtonPush = 1,
    kButtonToggle = 2,
    kButtonRadio = 3,
};

// Button flags.
enum : uint32_t
{
    kButtonActOnPress = 0x1,
    kButtonImageBeside = 0x2,
    kButtonImageCentredV = 0x4,
};

// Button state bits (the window's visual state).
enum : uint32_t
{
    kButtonEnabled = 0x1,
    kButtonPressed = 0x2,
    kButtonChecked = 0x4,
    kButtonHighlighted = 0x8,
    kButtonFocused = 0x10,
    kButtonJustChecked = 0x20,
};

struct WinButtonFields
{
    uint32_t mButtonFlags = 0;
    uint32_t mButtonType = kButtonPush;
    uint32_t mImagePlacement = 1;
    uint32_t mGroup = 0;
    Margins mCaptionMargins{1.0f, 1.0f, 1.0f, 1.0f};
    float mCaptionOffset[2] = {1.0f, 1.0f};
    uint32_t mCaptionColors[8] = {};
    ShadowParams mShadow;
    class WinButton* mpOwner = nullptr;
};

class WinButton : public WinHandlerBase
{
public:
    static const TypeRecord& Record();
    // Type, flags and group set, a new standard drawable, caption colours 0 = 0xFF00044A and
    // 3 = 0xFF0055E6; null when memory is short.
    static WinButton* CreateButton(uint32_t type, uint32_t flags, uint32_t group);

    WinButton();
    ~WinButton() override;

    void* AsInterface(uint32_t id) override;
    void GetClassDescriptor(ClassValueRef& out) override;
    uint32_t GetClassID() override { return kCID_WinButton; }
    bool Paint(PaintContext* context) override;
    const char* GetDebugTypeName() const override { return "WinButton"; }

    bool OnKeyDown(uint32_t source, uint32_t code, uint32_t modifiers) override;
    bool OnKeyUp(uint32_t source, uint32_t code, uint32_t modifiers) override;
    bool OnMouseDown(float x, float y, uint32_t button, uint32_t held) override;
    bool OnMouseUp(float x, float y, uint32_t button, uint32_t held) override;
    bool OnFocusChanged(uint32_t index, IWindow* owner) override;
    bool GetPreferredSize(uint32_t what, float* size) override;
    bool OnUpdate() override;

    // IWindow replacements.
    void SetFlags(uint32_t mask, bool on) override;
    void RecalcArea() override;
    bool HitTest(float x, float y) override;

    // The button's own operations.
    void SizeToCaption(bool wrap);
    uint32_t GetCurrentCaptionColor();
    void OnLoaded();
    bool Activate(uint32_t modifiers);
    void ApplyPendingChanges();
    void LayoutCaption();
    void UpdateCaptionColor();

    // IWinButton
    IWindow* GetWindow() { return this; }
    void AutoSize(bool wrap);
    uint32_t GetButtonType() const { return mB.mButtonType; }
    void SetButtonType(uint32_t type);
    uint32_t GetButtonState() const { return GetState(); }
    void SetButtonState(uint32_t state);
    void SetButtonStateFlag(uint32_t mask, bool on);
    uint32_t GetButtonFlags() const { return mB.mButtonFlags; }
    void SetButtonFlags(uint32_t flags);
    void SetButtonFlag(uint32_t mask, bool on);
    uint32_t GetImagePlacement() const { return mB.mImagePlacement; }
    void SetImagePlacement(uint32_t placement);
    uint32_t GetGroup() const { return mB.mGroup; }
    void SetGroup(uint32_t group);
    uint32_t GetCaptionColor(uint32_t index) const { return index < 8 ? mB.mCaptionColors[index] : 0u; }
    void SetCaptionColor(uint32_t index, uint32_t argb);
    void GetCaptionMargins(float& left, float& top, float& right, float& bottom) const;
    void SetCaptionMargins(float left, float top, float right, float bottom);
    void GetCaptionOffset(float& x, float& y) const;
    void SetCaptionOffset(float x, float y);
    void SetButtonDrawable(ButtonDrawable* drawable);
    ButtonDrawable* GetButtonDrawable() const;
    const ShadowParams& GetCaptionShadow() const { return mB.mShadow; }
    void SetCaptionShadow(const ShadowParams& shadow);

    bool IsPending() const { return mbPending; }
    const WinRect& GetFaceRect() const { return mFace; }
    const WinRect& GetCaptionRect() const { return mCaption; }
    const ZoText::LineLayout& CaptionLayout() const { return mLayout; }

private:
    void MarkPending();
    void SetStateBit(uint32_t mask, bool on);
    bool HasBit(uint32_t mask) const { return (GetState() & mask) != 0; }
    bool GetStyle(ZoText::TextStyle& out) const;
    ZoText::Typesetter& Layout();
    void LayOut(const ZoText::TextStyle& style, float left, float top, float right, float bottom);
    // Runs the focus handler for the mouse with its current owner.
    void RefreshMouseFocus();

    WinButtonFields mB;
    bool mbPending = true;
    uint32_t mCurrentColor = 0;
    WinRect mFace{0.0f, 0.0f, 1.0f, 1.0f};
    WinRect mCaption{0.0f, 0.0f, 1.0f, 1.0f};
    std::unique_ptr<ZoText::Typesetter> mpOwnLayout;
    ZoText::LineLayout mLayout;
};

// The factory (RegisterControlClasses registers it).
bool RegisterWinButton();

} // namespace Zo::AxlWin
