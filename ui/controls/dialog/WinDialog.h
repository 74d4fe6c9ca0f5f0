#pragma once
// WinDialog: a movable, resizable frame window. It has a body, an optional title bar with a
// caption (a WinText child) and a close button (a WinButton child), and an optional frame of
// four borders and four corners. It lays its decorations out from the part sizes its drawable
// reports, keeps its size between a minimum and a maximum, computes the client rectangle the
// content uses, drags by the title bar (anywhere on the body without one), resizes by its
// frame with resize cursors, and tells its parent when the close button is pressed (it does
// not close itself).
//
// The close button's horizontal extent is its measured width and its vertical extent its
// measured height (the preferred size when it answers the size request, else its size).

#include <cstdint>

#include "ui/controls/framework/ShadowParams.h"
#include "ui/controls/framework/WinHandlerBase.h"

namespace Zo::AxlWin {

class WinButton;
class WinText;

inline constexpr uint32_t kCID_WinDialog = 0x0F0B8B73u;
inline constexpr uint32_t kIID_IWinDialog = 0x6F0B8AC9u;
inline constexpr uint32_t kMsgDialogClose = 0x8F4D1282u;
inline constexpr uint32_t kDialogCloseButtonId = 0x4F0DD487u;
inline constexpr uint32_t kDialogCaptionId = 0xEF3D61C5u;

// Style flags.
enum : uint32_t
{
    kDialogMovable = 0x1,
    kDialogResizable = 0x2,
    kDialogCaption = 0x4,
    kDialogTitleBar = 0x8,
    kDialogCloseButton = 0x10,
    kDialogResizeFrame = 0x20,
};

// Parts (also the hit-test codes).
enum : int32_t
{
    kDialogNone = -1,
    kDialogBody = 0,
    kDialogTitle = 1,
    kDialogLeft = 2,
    kDialogRight = 3,
    kDialogTop = 4,
    kDialogBottom = 5,
    kDialogTopLeft = 6,
    kDialogTopRight = 7,
    kDialogBottomLeft = 8,
    kDialogBottomRight = 9,
};

// Cursor ids of the resize zones.
enum : uint32_t
{
    kCursorArrow = 0x1002,
    kCursorSizeNS = 0x1008,
    kCursorSizeWE = 0x1009,
    kCursorSizeNWSE = 0x100A,
    kCursorSizeNESW = 0x100B,
};

struct WinDialogFields
{
    uint32_t mStyle = 0x3F;
    Margins mCaptionMargins{3.0f, 0.0f, 0.0f, 0.0f};
    Margins mClientMargins{3.0f, 3.0f, 3.0f, 3.0f};
    WinString mTitle;
    uint32_t mCaptionStyle = 0;
    uint32_t mCaptionColor = 0xFFFFFFFFu;
    Margins mCloseMargins{3.0f, 3.0f, 3.0f, 3.0f};
    float mMaxWidth = 10000.0f;
    float mMaxHeight = 10000.0f;
    float mMinWidth = 0.0f;
    float mMinHeight = 0.0f;
    IDrawable* mpCloseDrawable = nullptr;
    class WinDialog* mpOwner = nullptr;
};

class WinDialog : public WinHandlerBase
{
public:
    static const TypeRecord& Record();

    WinDialog();
    ~WinDialog() override;

    void* AsInterface(uint32_t id) override;
    void GetClassDescriptor(ClassValueRef& out) override;
    uint32_t GetClassID() override { return kCID_WinDialog; }
    bool OnAttach() override;
    bool Dispose() override;
    bool HandleMessage(WinMessage& message) override;
    bool Paint(PaintContext* context) override;
    void RecalcArea() override;
    const char* GetDebugTypeName() const override { return "WinDialog"; }

    bool OnMouseDown(float x, float y, uint32_t button, uint32_t held) override;
    bool OnMouseUp(float x, float y, uint32_t button, uint32_t held) override;
    bool OnMouseMove(float x, float y, uint32_t held) override;
    bool OnUpdate() override;

    // IWinDialog
    IWindow* GetWindow() { return this; }
    uint32_t GetStyle() const { return mD.mStyle; }
    void SetStyle(uint32_t flags);
    void SetStyleFlag(uint32_t mask, bool on);
    virtual void FitToChildren();
    void GetMinSize(float& w, float& h) const;
    void SetMinSize(float w, float h);
    void GetMaxSize(float& w, float& h) const;
    void SetMaxSize(float w, float h);
    const WinRect& GetClientArea() const { return mClient; }
    const Margins& GetClientMargins() const { return mD.mClientMargins; }
    void SetClientMargins(const Margins& margins);
    std::u16string_view GetTitle() const { return mD.mTitle.View(); }
    void SetTitle(std::u16string_view title);
    uint32_t GetCaptionStyle() const { return mD.mCaptionStyle; }
    void SetCaptionStyle(uint32_t styleId);
    uint32_t GetCaptionColor() const { return mD.mCaptionColor; }
    void SetCaptionColor(uint32_t argb);
    const Margins& GetCaptionMargins() const { return mD.mCaptionMargins; }
    void SetCaptionMargins(const Margins& margins);
    const Margins& GetCloseButtonMargins() const { return mD.mCloseMargins; }
    void SetCloseButtonMargins(const Margins& margins);
    // The close button's drawable when the button exists, else the stored one.
    IDrawable* GetCloseButtonDrawable() const;
    // Stored counted and handed to an existing close button (an object without the button
    // drawable view is stored but never handed on).
    void SetCloseButtonDrawable(IDrawable* drawable);

    // The class's own operations. UpdateLayout answers whether it laid out.
    virtual bool UpdateLayout();
    int32_t HitTestPart(float x, float y) const;
    void SetClientSize(float w, float h);
    void GetMinClientSize(float& w, float& h) const;
    void GetMaxClientSize(float& w, float& h) const;
    void SetNeedsLayout(bool on);
    bool NeedsLayout() const { return mbNeedsLayout; }
    void OnLoaded();

    const WinRect& GetPartRect(int32_t part) const { return mParts[part >= 0 && part < 10 ? part : 0]; }
    int32_t GetDragPart() const { return mDragPart; }
    WinButton* GetCloseButton() const { return mpCloseButton; }
    WinText* GetCaptionWindow() const { return mpCaption; }

protected:
    WinDialogFields mD;

private:
    // Decoration widths and heights around the client rect, margins included.
    void Decorations(float& w, float& h) const;
    void PointerInParent(float out[2]);
    void DropChildren();

    bool mbNeedsLayout = true;
    int32_t mDragPart = kDialogNone;
    float mGrab[2] = {0.0f, 0.0f};
    WinButton* mpCloseButton = nullptr;
    WinText* mpCaption = nullptr;
    WinRect mParts[10] = {};
    WinRect mClient;
    // From the last layout: left, right, top, bottom border sizes, the title height, and
    // whether the drawable was the standard one.
    float mBorder[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float mTitleHeight = 20.0f;
    bool mbStandardLook = false;
};

bool RegisterWinDialog();

} // namespace Zo::AxlWin
