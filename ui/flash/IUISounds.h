#pragma once
// The UI's sound player as its neighbours reach it: starts a UI sound by id with a value (the
// voice), and the audio system's current value.

#include <cstdint>

namespace nAudio {

class IUISounds
{
public:
    virtual void StartSound(uint32_t soundId, uint32_t value) = 0;
    virtual uint32_t GetCurrentValue() = 0;

protected:
    ~IUISounds() = default;
};

} // namespace nAudio
