#pragma once
// WinSpinner: the up/down control. It holds an integer value inside [minimum, maximum] and
// steps it by a fixed step when its increment (part 1) or decrement (part 2) button is
// pressed, again every repeat interval while the button stays held over the part. Changes made
// with notify set tell the parents with 0xAF0B6441 {id, old, new}. The value is shown as text
// in a window the application hands over (the value window, counted); its caption is set at
// each layout. Parts are laid out from the drawable's sizes whenever the layout is stale; a
// spinner without a drawable paints as a plain window and lays out nothing.

#include <cstdint>

#include "Core/AxlKernel/time/Stopwatch.h"
#include "ui/controls/framework/WinHandlerBase.h"

namespace Zo::AxlWin {

class SpinnerDrawable;

inline constexpr uint32_t kCID_WinSpinner = 0x4F063BB3u;
inline constexpr uint32_t kIID_IWinSpinner = 0xAF062E1Du;
inline constexpr uint32_t kMsgSpinnerValue = 0xAF0B6441u;

// Orientations of spinners and sliders.
enum : uint32_t
{
    kValueHorizontal = 1,
    kValueVertical = 2,
};
inline constexpr uint8_t kNoValuePart = 255;

// The size of a part the drawable gives no size for, in a window of W x H: horizontal
// min(W / 2, H) wide and H high, vertical W wide and min(H / 2, W) high.
void DefaultValuePartSize(uint32_t orientation, float w, float h, float out[2]);
// left <= x < right and top <= y < bottom.
bool PartContains(const WinRect& rect, float x, float y);

struct WinSpinnerFields
{
    int32_t mValue = 0;
    int32_t mStep = 1;
    uint32_t mRepeatInterval = 100;
    int32_t mMinimum = 0;
    int32_t mMaximum = 256;
    uint32_t mOrientation = kValueVertical;
    class WinSpinner* mpOwner = nullptr;
};

class WinSpinner final : public WinHandlerBase
{
public:
    static const TypeRecord& Record();

    WinSpinner();
    ~WinSpinner() override;

    void* AsInterface(uint32_t id) override;
    void GetClassDescriptor(ClassValueRef& out) override;
    uint32_t GetClassID() override { return kCID_WinSpinner; }
    bool Paint(PaintContext* context) override;
    void RecalcArea() override;
    const char* GetDebugTypeName() const override { return "WinSpinner"; }

    bool OnMouseDown(float x, float y, uint32_t button, uint32_t held) override;
    bool OnMouseUp(float x, float y, uint32_t button, uint32_t held) override;
    bool OnMouseMove(float x, float y, uint32_t held) override;
    bool OnFocusChanged(uint32_t index, IWindow* owner) override;
    bool GetPreferredSize(uint32_t what, float* size) override;
    bool OnUpdate() override;

    // IWinSpinner
    IWindow* GetWindow() { return this; }
    void SetValue(int32_t value, bool notify);
    int32_t GetValue() const { return mS.mValue; }
    void SetStep(int32_t step) { mS.mStep = step; }
    int32_t GetStep() const { return mS.mStep; }
    void SetRepeatInterval(uint32_t ms) { mS.mRepeatInterval = ms; }
    uint32_t GetRepeatInterval() const { return mS.mRepeatInterval; }
    void SetMinimum(int32_t value, bool notify);
    int32_t GetMinimum() const { return mS.mMinimum; }
    void SetMaximum(int32_t value, bool notify);
    int32_t GetMaximum() const { return mS.mMaximum; }
    void SetOrientation(uint32_t orientation);
    uint32_t GetOrientation() const { return mS.mOrientation; }
    // Counted: the new one is referenced before the old one is released.
    void SetValueWindow(IWindow* window);
    IWindow* GetValueWindow() const { return mpValueWindow; }
    void SetSpinnerDrawable(SpinnerDrawable* drawable);
    SpinnerDrawable* GetSpinnerDrawable() const;

    // The class's own operations.
    void OnLoaded();
    void UpdateLayout();
    void PaintPart(PaintContext* context, uint32_t part);
    // The part under (x, y) in the window's coordinates, or -1.
    int32_t HitTestPart(float x, float y) const;

    bool NeedsLayout() const { return mbNeedsLayout; }
    const WinRect& GetPartRect(uint32_t part) const { return mParts[part < 3 ? part : 0]; }
    uint8_t GetHoverPart() const { return mHover; }
    uint8_t GetPressedPart() const { return mPressed; }
    bool IsRepeating() const { return mRepeat.IsRunning(); }
    // The visual state PaintPart hands the drawable.
    uint32_t PartState(uint32_t part) const;

private:
    void Step(uint8_t part);

    WinSpinnerFields mS;
    uint8_t mHover = kNoValuePart;
    uint8_t mPressed = kNoValuePart;
    bool mbNeedsLayout = true;
    Zo::StdC::Stopwatch mRepeat{Zo::StdC::Stopwatch::kUnitsMilliseconds, false};
    IWindow* mpValueWindow = nullptr;
    WinRect mParts[3] = {};
};

bool RegisterWinSpinner();

} // namespace Zo::AxlWin
