// A control: a game-side value (a timer, a level) whose changes the audio system sends to the
// audio thread once per frame that has events to send.
#pragma once

#include <cstdint>

namespace Audio
{

class IControl
{
public:
    virtual ~IControl() = default;
    virtual void AddRef() = 0;
    virtual void Release() = 0;
    virtual bool IsValid() const = 0;
    // Called once for every control when the audio system lets go of all of them.
    virtual void Detach() = 0;
    virtual uint32_t GetId() const = 0;
    virtual float GetValue() const = 0;
    virtual bool HasChanged() const = 0;
    // The value was sent in this frame.
    virtual void MarkSent(uint32_t frame) = 0;
    virtual void Advance(float step, uint32_t frame) = 0;
};

} // namespace Audio
