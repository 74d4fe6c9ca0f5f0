#pragma once
// The one seam through which the input system reads the keyboard and the mouse: the
// asynchronous key state, the key state with its toggle bits, the keyboard state table,
// whether the mouse buttons are swapped, and the cursor. The window layer feeds the
// program's manual source; tests install their own.

#include <cstdint>

namespace Zo::Input {

class IInputSource
{
public:
    virtual ~IInputSource() = default;
    // High bit (0x8000) while the key is down.
    virtual uint16_t GetAsyncKeyState(int32_t virtualKey) = 0;
    // High bit while down, low bit (0x0001) while a lock key is switched on.
    virtual uint16_t GetKeyState(int32_t virtualKey) = 0;
    // One byte per virtual key: 0x80 while down, 0x01 while switched on.
    virtual bool GetKeyboardState(uint8_t table[256]) = 0;
    virtual bool AreMouseButtonsSwapped() = 0;
    // Screen position of the cursor.
    virtual bool GetCursorPos(int32_t& x, int32_t& y) = 0;
    virtual bool SetCursorPos(int32_t x, int32_t y) = 0;
};

// Key and button states set by hand (the window layer, or a test).
class cManualInputSource final : public IInputSource
{
public:
    void SetKeyDown(int32_t virtualKey, bool down);
    void SetToggled(int32_t virtualKey, bool on);
    void SetMouseButtonsSwapped(bool swapped) { mSwapped = swapped; }
    void ReleaseAll();

    uint16_t GetAsyncKeyState(int32_t virtualKey) override;
    uint16_t GetKeyState(int32_t virtualKey) override;
    bool GetKeyboardState(uint8_t table[256]) override;
    bool AreMouseButtonsSwapped() override { return mSwapped; }
    bool GetCursorPos(int32_t& x, int32_t& y) override;
    bool SetCursorPos(int32_t x, int32_t y) override;

private:
    uint8_t mKeys[256] = {};
    bool mSwapped = false;
    int32_t mCursorX = 0;
    int32_t mCursorY = 0;
};

// The source in force: the program's manual source unless a test installed another.
IInputSource& GetInputSource();
// Installs source (null restores the program's own); returns the previous one.
IInputSource* SetInputSource(IInputSource* source);

class cScopedInputSource
{
public:
    explicit cScopedInputSource(IInputSource& source) : mPrevious(SetInputSource(&source)) {}
    ~cScopedInputSource() { SetInputSource(mPrevious); }
    cScopedInputSource(const cScopedInputSource&) = delete;
    cScopedInputSource& operator=(const cScopedInputSource&) = delete;

private:
    IInputSource* mPrevious;
};

} // namespace Zo::Input
