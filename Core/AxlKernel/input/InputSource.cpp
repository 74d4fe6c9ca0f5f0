/*
 * Holds a key and cursor state set by hand, and decides which source the input system reads. The
 * setters and getters of cManualInputSource share mKeys, one byte per virtual key with a down bit
 * and a toggle bit. GetInputSource follows gSource and falls back to one program-wide manual
 * source while that pointer is null.
 */
#include "Core/AxlKernel/input/InputSource.h"
#include "Core/AxlKernel/input/VirtualKeys.h"

#include <atomic>
#include <cstring>

namespace Zo::Input {

namespace {

bool IsValidKey(int32_t virtualKey) { return virtualKey >= 0 && virtualKey < 256; }

cManualInputSource& ProgramSource()
{
    static cManualInputSource source;
    return source;
}

std::atomic<IInputSource*> gSource{nullptr};

} // namespace

void cManualInputSource::SetKeyDown(int32_t virtualKey, bool down)
{
    if (!IsValidKey(virtualKey))
        return;
    uint8_t& key = mKeys[virtualKey];
    // Only the down bit changes; the toggle bit in the same byte survives, so a lock key can be
    // released and stay on.
    key = uint8_t(down ? (key | kKeyTableDown) : (key & ~kKeyTableDown));
}

void cManualInputSource::SetToggled(int32_t virtualKey, bool on)
{
    if (!IsValidKey(virtualKey))
        return;
    uint8_t& key = mKeys[virtualKey];
    key = uint8_t(on ? (key | kKeyToggled) : (key & ~kKeyToggled));
}

void cManualInputSource::ReleaseAll()
{
    // Clears the toggle bits along with the down bits; the cursor and the button swap stay.
    std::memset(mKeys, 0, sizeof mKeys);
}

uint16_t cManualInputSource::GetAsyncKeyState(int32_t virtualKey)
{
    return IsValidKey(virtualKey) && (mKeys[virtualKey] & kKeyTableDown) ? kAsyncKeyDown : 0;
}

uint16_t cManualInputSource::GetKeyState(int32_t virtualKey)
{
    if (!IsValidKey(virtualKey))
        return 0;
    // Moves the table's 0x80 to 0x8000 and keeps bit 0: a held, switched-on Caps Lock stored as
    // 0x81 gives 0x8001.
    return uint16_t(((mKeys[virtualKey] & kKeyTableDown) ? kAsyncKeyDown : 0) | (mKeys[virtualKey] & kKeyToggled));
}

bool cManualInputSource::GetKeyboardState(uint8_t table[256])
{
    std::memcpy(table, mKeys, sizeof mKeys);
    return true;
}

bool cManualInputSource::GetCursorPos(int32_t& x, int32_t& y)
{
    x = mCursorX;
    y = mCursorY;
    return true;
}

bool cManualInputSource::SetCursorPos(int32_t x, int32_t y)
{
    mCursorX = x;
    mCursorY = y;
    return true;
}

IInputSource& GetInputSource()
{
    IInputSource* source = gSource.load(std::memory_order_acquire);
    return source ? *source : ProgramSource();
}

IInputSource* SetInputSource(IInputSource* source)
{
    // Gives null when the program's own source was in force; passing that null back restores it,
    // as cScopedInputSource does. Only the pointer is kept, so source must outlive its
    // installation.
    return gSource.exchange(source, std::memory_order_acq_rel);
}

} // namespace Zo::Input
