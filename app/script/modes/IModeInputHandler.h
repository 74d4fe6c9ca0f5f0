#pragma once
// What takes the input that no UI window used: the application modes, and the handlers that
// other subsystems stack on the mode manager (AppModeManager's handler stack and default
// handler). Each operation answers whether it handled the event; the focus answer is ignored.
// Mouse positions are main-window pixels; buttons 1000 left, 1001 middle, 1002 right.

#include <cstdint>

class IModeInputHandler
{
public:
    // Focus gained (1) or lost (0) by the place the input comes from.
    virtual bool OnInputNotify(uint32_t value) = 0;
    virtual bool OnKeyDown(uint32_t key, uint32_t modifiers) = 0;
    virtual bool OnKeyUp(uint32_t key, uint32_t modifiers) = 0;
    virtual bool OnMouseDown(uint32_t button, int32_t x, int32_t y, uint32_t modifiers) = 0;
    virtual bool OnMouseUp(uint32_t button, int32_t x, int32_t y, uint32_t modifiers) = 0;
    virtual bool OnMouseMove(int32_t x, int32_t y, uint32_t modifiers) = 0;
    virtual bool OnMouseWheel(int32_t delta, int32_t x, int32_t y, uint32_t modifiers) = 0;

protected:
    ~IModeInputHandler() = default;
};
