#pragma once
// The UI's sound player as its neighbours reach it: starts a UI sound by id on the current
// voice.

#include <cstdint>

namespace nAudio {

class IUISounds
{
public:
    virtual void StartSound(uint32_t soundId) = 0;

protected:
    ~IUISounds() = default;
};

} // namespace nAudio
