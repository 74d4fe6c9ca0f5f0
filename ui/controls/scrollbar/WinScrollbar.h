#pragma once
// The scroll bar: an integer value in [minimum, maximum - page size] shown as a thumb in a
// track between two arrows. Clicks on the arrows and page areas step the value (again every
// 150 ms while held over the part; smooth mode moves the arrows at line-step units a second),
// the thumb drags, and each change made with notify set tells the parents with 0x8EF0C8DD
// {id, old, new}. The parts are laid out from the drawable's part sizes whenever the layout
// is stale; the window gets Update while it is stale or a button is held.

#include <cstdint>

#include "Core/AxlKernel/time/Stopwatch.h"
#include "ui/controls/framework/WinHandlerBase.h"
#include "ui/controls/scrollbar/ScrollbarDrawable.h"

namespace Zo::AxlWin {

inline constexpr uint32_t kCID_WinScrollbar = 0x8EF37D6Du;
inline constexpr uint32_t kIID_IWinScrollbar = 0x2EF0C885u;
inline constexpr uint32_t kMsgScrollbarValue = 0x8EF0C8DDu;

enum : uint32_t
{
    kScrollHorizontal = 1,
    kScrollVertical = 2,
};
inline constexpr uint32_t kScrollSmooth = 0x1;
inline constexpr uint8_t kNoPart = 255;
// Milliseconds between the steps of a held button.
inline constexpr uint64_t kScrollRepeatMs = 150;

struct WinScrollbarFields
{
    int32_t mValue = 0;
    int32_t mMinimum = 0;
    int32_t mMaximum = 256;
    int32_t mPageSize = 16;
    int32_t mPageOverlap = 1;
    int32_t mLineStep = 1;
    uint32_t mOrientation = kScrollVertical;
    int32_t mMinThumbLength = 8;
    class WinScrollbar* mpOwner = nullptr;
};

class WinScrollbar : public WinHandlerBase
{
public:
    static const TypeRecord& Record();
    // Orientation, then minimum, maximum and page size with notification, the value at the
    // minimum without, and a new ScrollbarDrawable; null when memory is short.
    static WinScrollbar* CreateScrollbar(uint32_t orientation, int32_t minimum, int32_t maximum, int32_t pageSize);

    WinScrollbar();
    ~WinScrollbar() override;

    void* AsInterface(uint32_t id) override;
    void GetClassDescriptor(ClassValueRef& out) override;
    uint32_t GetClassID() override { return kCID_WinScrollbar; }
    bool Paint(PaintContext* context) override;
    void RecalcArea() override;
    const char* GetDebugTypeName() const override { return "WinScrollbar"; }

    bool OnMouseDown(float x, float y, uint32_t button, uint32_t held) override;
    bool OnMouseUp(float x, float y, uint32_t button, uint32_t held) override;
    bool OnMouseMove(float x, float y, uint32_t held) override;
    bool OnFocusChanged(uint32_t index, IWindow* owner) override;
    bool GetPreferredSize(uint32_t what, float* size) override;
    bool OnUpdate() override;

    // IWinScrollbar
    IWindow* GetWindow() { return this; }
    void SetOrientation(uint32_t orientation);
    uint32_t GetOrientation() const { return mS.mOrientation; }
    void SetStyleFlag(uint32_t mask, bool on) { mStyle = on ? mStyle | mask : mStyle & ~mask; }
    bool GetStyleFlag(uint32_t mask) const { return (mStyle & mask) != 0; }
    void SetValue(int32_t value, bool notify);
    int32_t GetValue() const { return mS.mValue; }
    void SetMinimum(int32_t value, bool notify);
    int32_t GetMinimum() const { return mS.mMinimum; }
    void SetMaximum(int32_t value, bool notify);
    int32_t GetMaximum() const { return mS.mMaximum; }
    void SetPageSize(int32_t value, bool notify);
    int32_t GetPageSize() const { return mS.mPageSize; }
    void SetPageOverlap(int32_t value);
    int32_t GetPageOverlap() const { return mS.mPageOverlap; }
    void SetLineStep(int32_t value) { mS.mLineStep = value; }
    int32_t GetLineStep() const { return mS.mLineStep; }
    void SetMinThumbLength(int32_t pixels) { mS.mMinThumbLength = pixels; }
    int32_t GetMinThumbLength() const { return mS.mMinThumbLength; }
    void SetScrollbarDrawable(IDrawable* drawable);
    int32_t GetPageStep() const { return mPageStep; }

    // The class's own operations.
    bool NeedsTicks() const { return mbNeedsLayout || mRepeat.IsRunning(); }
    void SetRepeating(bool on);
    void SetNeedsLayout(bool on);
    void UpdateLayout();
    void PaintPart(PaintContext* context, uint32_t part);
    // The part under (x, y) in the window's coordinates, or -1.
    int32_t HitTestPart(float x, float y) const;
    void OnLoaded();

    const WinRect& GetPartRect(uint32_t part) const { return mParts[part < kPartCount ? part : 0]; }
    uint8_t GetHoverPart() const { return mHover; }
    uint8_t GetPressedPart() const { return mPressed; }
    bool IsRepeating() const { return mRepeat.IsRunning(); }

private:
    bool Vertical() const { return mS.mOrientation == kScrollVertical; }
    int32_t ClampValue(int32_t value) const;
    void StepFor(uint8_t part);
    void RefreshTicks();

    WinScrollbarFields mS;
    int32_t mPageStep = 15;
    uint32_t mStyle = 0;
    uint8_t mHover = kNoPart;
    uint8_t mPressed = kNoPart;
    float mDragOffset = 0.0f;
    bool mbNeedsLayout = true;
    Zo::StdC::Stopwatch mRepeat{Zo::StdC::Stopwatch::kUnitsMilliseconds, false};
    WinRect mParts[kPartCount] = {};
};

// The factories of WinScrollbar and ScrollbarDrawable (RegisterControlClasses registers them).
bool RegisterWinScrollbar();
bool RegisterScrollbarDrawable();

} // namespace Zo::AxlWin
