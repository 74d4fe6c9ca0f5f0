#pragma once
// WinSlider: an integer value inside [minimum, maximum] shown as a thumb's position along a
// track (horizontal: the minimum at the left; vertical: the maximum at the top). Dragging the
// thumb or clicking the track sets the value from the pointer, measured from the thumb's
// centre. The parents hear 0xEF00A884 {id, old, new} for changes made with notify set,
// 0x07A4489C {id, value, value} when a press begins and 0x07A44749 {id, value at the press,
// value at the release} when it ends.
//
// An empty range (minimum equal to maximum) or a track no longer than the thumb leaves no
// room to move: the thumb sits at the minimum's end of the track and every point picks the
// minimum.

#include <cstdint>

#include "ui/controls/framework/WinHandlerBase.h"
#include "ui/controls/spinner/WinSpinner.h"

namespace Zo::AxlWin {

class SliderDrawable;

inline constexpr uint32_t kCID_WinSlider = 0x2F00BDB3u;
inline constexpr uint32_t kIID_IWinSlider = 0x0F00A8A0u;
inline constexpr uint32_t kMsgSliderValue = 0xEF00A884u;
inline constexpr uint32_t kMsgSliderPressBegan = 0x07A4489Cu;
inline constexpr uint32_t kMsgSliderPressEnded = 0x07A44749u;

struct WinSliderFields
{
    int32_t mValue = 0;
    int32_t mMinimum = 0;
    int32_t mMaximum = 256;
    uint32_t mOrientation = kValueVertical;
    class WinSlider* mpOwner = nullptr;
};

class WinSlider final : public WinHandlerBase
{
public:
    static const TypeRecord& Record();

    WinSlider();
    ~WinSlider() override;

    void* AsInterface(uint32_t id) override;
    void GetClassDescriptor(ClassValueRef& out) override;
    uint32_t GetClassID() override { return kCID_WinSlider; }
    bool Paint(PaintContext* context) override;
    void RecalcArea() override;
    const char* GetDebugTypeName() const override { return "WinSlider"; }

    bool OnMouseDown(float x, float y, uint32_t button, uint32_t held) override;
    bool OnMouseUp(float x, float y, uint32_t button, uint32_t held) override;
    bool OnMouseMove(float x, float y, uint32_t held) override;
    bool OnFocusChanged(uint32_t index, IWindow* owner) override;
    bool GetPreferredSize(uint32_t what, float* size) override;
    bool OnUpdate() override;

    // IWinSlider
    IWindow* GetWindow() { return this; }
    void SetOrientation(uint32_t orientation);
    uint32_t GetOrientation() const { return mS.mOrientation; }
    void SetValue(int32_t value, bool notify);
    int32_t GetValue() const { return mS.mValue; }
    void SetMinimum(int32_t value, bool notify);
    int32_t GetMinimum() const { return mS.mMinimum; }
    void SetMaximum(int32_t value, bool notify);
    int32_t GetMaximum() const { return mS.mMaximum; }
    void SetSliderDrawable(SliderDrawable* drawable);
    SliderDrawable* GetSliderDrawable() const;

    // The class's own operations.
    void OnLoaded();
    void UpdateLayout();
    void PaintPart(PaintContext* context, uint32_t part);
    int32_t HitTestPart(float x, float y) const;
    // The value under the point (not clamped: SetValue clamps).
    int32_t ValueFromPoint(float x, float y);

    const WinRect& GetPartRect(uint32_t part) const { return mParts[part < 3 ? part : 0]; }
    uint8_t GetHoverPart() const { return mHover; }
    uint8_t GetPressedPart() const { return mPressed; }
    uint32_t PartState(uint32_t part) const;

private:
    void Notify(uint32_t type, int32_t p1, int32_t p2);

    WinSliderFields mS;
    int32_t mPressStart = 0;
    uint8_t mHover = kNoValuePart;
    uint8_t mPressed = kNoValuePart;
    bool mbNeedsLayout = true;
    WinRect mParts[3] = {};
};

bool RegisterWinSlider();

} // namespace Zo::AxlWin
