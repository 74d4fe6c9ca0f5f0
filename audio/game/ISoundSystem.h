#pragma once
// The game's sound system as its neighbours reach it: the active listener, its position and
// the audio system's events with one integer and one float parameter.

#include <cstdint>

class ISoundSystem
{
public:
    // The FNV-1 id (lower-case) of the listener name.
    virtual void SelectListener(uint32_t listenerId) = 0;
    // Begins the event, sets both parameters and sends it.
    virtual void PostEvent(uint32_t eventId, uint32_t intParameter, uint32_t intValue, uint32_t floatParameter,
                           float floatValue) = 0;
    // Places the listener (the current camera's view point, every frame).
    virtual void SetListenerPosition(const float position[3]) = 0;

protected:
    ~ISoundSystem() = default;
};
