/*
 * Reads and moves the cursor and reads five buttons through whichever input source is in force at
 * each call. Mouse caches neither cursor nor buttons, and its button queries all end in
 * IsMouseButtonDown, which applies the swap and maps the id to a virtual key.
 */
#include "Core/AxlKernel/input/Mouse.h"
#include "Core/AxlKernel/input/InputSource.h"
#include "Core/AxlKernel/input/VirtualKeys.h"

namespace Zo::Input {

void Mouse::GetDeviceInfo(DeviceInfo& info) const
{
    info.mKind = kDeviceKindMouse;
    info.mSubtype = 0;
    info.mIndex = mIndex;
    SetName(info, "Mouse");
}

void Mouse::GetBounds(int32_t bounds[4]) const
{
    for (int i = 0; i < 4; ++i)
        bounds[i] = mBounds[i];
}

void Mouse::SetBounds(const int32_t bounds[4])
{
    for (int i = 0; i < 4; ++i)
        mBounds[i] = bounds[i];
}

bool Mouse::GetCursorPosition(int32_t& x, int32_t& y) const
{
    return GetInputSource().GetCursorPos(x, y);
}

bool Mouse::SetCursorPosition(int32_t x, int32_t y, bool relative)
{
    IInputSource& source = GetInputSource();
    if (relative)
    {
        int32_t cx = 0, cy = 0;
        // Offsets need a starting point, so a failed read leaves the cursor where it is.
        if (!source.GetCursorPos(cx, cy))
            return false;
        // Unsigned addition wraps where signed overflow would be undefined; 100 plus -30 still
        // gives 70.
        x = int32_t(uint32_t(cx) + uint32_t(x));
        y = int32_t(uint32_t(cy) + uint32_t(y));
    }
    return source.SetCursorPos(x, y);
}

bool Mouse::IsButtonDown(uint32_t id) const
{
    return IsMouseButtonDown(id);
}

void Mouse::GetButtons(uint8_t buttons[5]) const
{
    for (uint32_t i = 0; i < 5; ++i)
        buttons[i] = IsMouseButtonDown(kInputIdMouseLeft + i) ? 1 : 0;
}

bool IsMouseButtonDown(uint32_t id)
{
    // Also keeps the index into both tables below within 0..4.
    if (id < kInputIdMouseLeft || id > kInputIdMouseX2)
        return false;
    IInputSource& source = GetInputSource();
    if (source.AreMouseButtonsSwapped())
    {
        // With the swap on, id 1000 becomes 1002 and so reads VK_RBUTTON; middle stays, and X1 and
        // X2 trade places.
        static const uint32_t kSwapped[5] = {kInputIdMouseRight, kInputIdMouseMiddle, kInputIdMouseLeft,
                                             kInputIdMouseX2, kInputIdMouseX1};
        id = kSwapped[id - kInputIdMouseLeft];
    }
    // Ordered by input id (left, middle, right), unlike the virtual-key codes, where right comes
    // before middle.
    static const int32_t kKeys[5] = {VK_LBUTTON, VK_MBUTTON, VK_RBUTTON, VK_XBUTTON1, VK_XBUTTON2};
    return (source.GetAsyncKeyState(kKeys[id - kInputIdMouseLeft]) & kAsyncKeyDown) != 0;
}

} // namespace Zo::Input
