#pragma once
// A rectangle of four floats (left, top, right, bottom), the form of every window area.

namespace Zo::AxlWin {

struct WinRect
{
    float mLeft = 0.0f;
    float mTop = 0.0f;
    float mRight = 0.0f;
    float mBottom = 0.0f;

    float Width() const { return mRight - mLeft; }
    float Height() const { return mBottom - mTop; }
    bool operator==(const WinRect&) const = default;
};

} // namespace Zo::AxlWin
