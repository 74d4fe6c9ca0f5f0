#pragma once
// ICameraInput: window input for the current camera controller of a mode's camera manager.
// The application's camera manager offers it beside ICameraManager (a cross-cast finds it);
// the game mode hands it the events its UI declined. Keys come with the modifier mask; mouse
// events with a state word: the modifier bits 1 shift, 2 control, 4 alt and the held buttons,
// bit 8 the left (1000), 16 the middle (1001), 32 the right (1002). Each answers whether the
// controller took the event.

#include <cstdint>

class ICameraInput
{
public:
    static constexpr uint32_t kStateModifiers = 1 | 2 | 4;

    // The state bit of a mouse button (0 for other buttons).
    static constexpr uint32_t ButtonBit(uint32_t button)
    {
        return button == 1000 ? 8u : button == 1001 ? 16u : button == 1002 ? 32u : 0u;
    }

    virtual bool OnCameraKeyDown(uint32_t key, uint32_t modifiers) = 0;
    virtual bool OnCameraKeyUp(uint32_t key, uint32_t modifiers) = 0;
    virtual bool OnCameraMouseDown(uint32_t button, float x, float y, uint32_t state) = 0;
    virtual bool OnCameraMouseUp(uint32_t button, float x, float y, uint32_t state) = 0;
    virtual bool OnCameraMouseMove(float x, float y, uint32_t state) = 0;
    virtual bool OnCameraMouseWheel(int32_t delta, float x, float y, uint32_t state) = 0;

protected:
    ~ICameraInput() = default;
};
