#pragma once
// Inside DirectSound: the SDL audio device the sound-card back end plays through. Its
// callback runs on SDL's audio thread and calls the mix function for every block.

#include "compat/dsound/dsound.h"

#include <cstdint>
#include <string>

namespace compat::dsound {

class cSoundDevice
{
public:
    // Fills frames interleaved 16-bit frames of the device's format.
    using MixFunction = void (*)(int16_t* out, uint32_t frames, uint32_t channels, uint32_t rate);

    cSoundDevice() = default;
    ~cSoundDevice() { Close(); }
    cSoundDevice(const cSoundDevice&) = delete;
    cSoundDevice& operator=(const cSoundDevice&) = delete;

    // Opens the device at the rate and channel count (16-bit) and starts it; closes an open
    // one first. Never call it while the mix function's lock is held.
    bool Open(uint32_t channels, uint32_t rate, MixFunction mix, std::string* error);
    void Close();
    bool IsOpen() const { return mDevice != 0; }
    bool IsOpenAt(uint32_t channels, uint32_t rate) const
    {
        return mDevice != 0 && channels == mChannels && rate == mRate;
    }

private:
    static void Callback(void* userData, uint8_t* stream, int bytes);

    uint32_t mDevice = 0;
    uint32_t mChannels = 0;
    uint32_t mRate = 0;
    MixFunction mMix = nullptr;
};

} // namespace compat::dsound
