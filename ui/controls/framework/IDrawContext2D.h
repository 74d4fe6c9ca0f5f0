#pragma once
// The 2D draw context windows and drawables paint through, as far as the window base and the
// manager use it: a current colour, an optional clip rectangle, filled rectangles, and the
// batch the recorded calls become. The paint context hands one out and closes its batch when
// the render state changes and after each window's paint.

#include <cstdint>

#include "ui/controls/framework/WinRect.h"

namespace Zo::COM {
class IRefCount;
}

namespace Zo::AxlWin {

class DrawContext2D;

class IDrawContext2D
{
public:
    virtual ~IDrawContext2D() = default;
    virtual void SetColor(uint32_t argb) = 0;
    virtual uint32_t GetColor() = 0;
    // The clip rectangle into out (copied even when off); whether clipping is on.
    virtual bool GetClipRect(WinRect& out) = 0;
    // The rectangle is taken only when on.
    virtual void SetClipRect(bool on, const WinRect& rect) = 0;
    virtual void FillRect(float left, float top, float right, float bottom) = 0;
    // The open batch as a counted renderable (the caller owns its reference), or null when
    // nothing was recorded since the last one.
    virtual Zo::COM::IRefCount* TakeBatch() = 0;
    // The full drawing interface of the framework's own draw context; null for other ones.
    virtual DrawContext2D* AsDrawContext2D() { return nullptr; }
};

} // namespace Zo::AxlWin
