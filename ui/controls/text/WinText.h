#pragma once
// The static text control: a window that draws its caption with a text style of the text
// engine, inside margins, in a text colour, with an optional soft shadow, and that can size
// itself to its text.

#include <cstdint>
#include <memory>

#include "text/layout/LineLayout.h"
#include "ui/controls/framework/ShadowParams.h"
#include "ui/controls/framework/Window.h"

namespace ZoText {
class Typesetter;
struct TextStyle;
} // namespace ZoText

namespace Zo::AxlWin {

inline constexpr uint32_t kPropWinTextColor = 0x6F43FCCDu;
inline constexpr uint32_t kPropWinTextMargins = 0x6F43FCCEu;

struct WinTextFields
{
    uint32_t mTextColor = 0xFFFFFFFFu;
    Margins mMargins;
    ShadowParams mShadow;
    class WinText* mpOwner = nullptr;
};

class WinText : public Window
{
public:
    static const TypeRecord& Record();
    // Allocated with the framework allocator (tag "AxlWin/WinText"), with the text colour and
    // the text style id; null when memory is short.
    static WinText* CreateWinText(uint32_t textColor, uint32_t textStyleId);

    WinText();
    ~WinText() override;

    void* AsInterface(uint32_t id) override;
    void GetClassDescriptor(ClassValueRef& out) override;
    uint32_t GetClassID() override { return kCID_WinText; }
    bool HandleMessage(WinMessage& message) override;
    bool Paint(PaintContext* context) override;

    // IWinText
    IWindow* GetWindow() { return this; }
    void SizeToText(bool fitHeight);
    void SizeToTextAnchored(bool fitHeight);
    void SizeToTextNoRedraw(bool fitHeight);
    bool ComputeTextFit(WinRect& out, bool fitHeight, bool anchorRight);
    // The fit-to-text switch: while on, the window keeps its width and takes the height of its
    // text (as SizeToText with fit height), at once and whenever its caption or text style
    // changes. A window outside a window manager's tree fits when it joins one, so the text
    // is measured with the manager's text layout. Off by default.
    void SetFitToText(bool on);
    bool GetFitToText() const { return mFitToText; }
    void SetCaption(std::u16string_view caption) override;
    void SetTextStyleID(uint32_t id) override;
    bool OnAttach() override;
    uint32_t GetTextColor() const { return mT.mTextColor; }
    void SetTextColor(uint32_t argb);
    float GetFontSize() const { return mFontSize; }
    void SetFontSize(float size);
    void GetMargins(float& left, float& top, float& right, float& bottom) const;
    void SetMargins(float left, float top, float right, float bottom);
    ShadowParams& Shadow() { return mT.mShadow; }

    // The type record's post-load hook: the window's refresh, then the shadow levels again.
    void OnLoaded();
    void PaintText(PaintContext* context);
    // The layout result of the last layout (tests and tools).
    const ZoText::LineLayout& LayoutResult() const { return mLayoutResult; }

private:
    // The style of the window's text style id, or false.
    bool GetStyle(ZoText::TextStyle& out) const;
    // SizeToText with fit height while the switch is on and the window is in a manager's tree.
    void Refit();
    ZoText::Typesetter& Layout();
    void LayOut(const ZoText::TextStyle& style, float left, float top, float right, float bottom);

    WinTextFields mT;
    float mFontSize = 0.0f;
    bool mFitToText = false;
    std::unique_ptr<ZoText::Typesetter> mpOwnLayout;
    ZoText::LineLayout mLayoutResult;
};

// The factory (RegisterControlClasses registers it).
bool RegisterWinText();

} // namespace Zo::AxlWin
