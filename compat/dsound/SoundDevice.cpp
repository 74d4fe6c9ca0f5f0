/*
 * Plays the output of a mix function on SDL's default device: Open stores the function and the
 * format, SDL's audio thread then runs Callback for each block, and Close stops that before it
 * clears the fields.
 */
#include "compat/dsound/SoundDevice.h"

#include <SDL2/SDL.h>

namespace compat::dsound {

bool cSoundDevice::Open(uint32_t channels, uint32_t rate, MixFunction mix, std::string* error)
{
    Close();
    SDL_AudioSpec want{};
    want.freq = int(rate);
    want.format = AUDIO_S16SYS;
    want.channels = uint8_t(channels);
    // About 10 ms a block: short enough for the engine's small rings.
    uint16_t samples = 64;
    // At 48000 Hz the size doubles from 64 to 512, the first with size * 100 not below the rate:
    // about 10.7 ms.
    while (samples < 4096 && samples * 100u < rate)
        samples = uint16_t(samples * 2);
    want.samples = samples;
    want.callback = &cSoundDevice::Callback;
    want.userdata = this;
    mMix = mix;
    mChannels = channels;
    mRate = rate;
    // The engine's format as it is; SDL converts to the card's own.
    SDL_AudioSpec have{};
    mDevice = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (mDevice == 0) {
        if (error)
            *error = SDL_GetError();
        mMix = nullptr;
        mChannels = mRate = 0;
        return false;
    }
    // SDL opens a device paused; blocks are asked for only from here on.
    SDL_PauseAudioDevice(mDevice, 0);
    return true;
}

void cSoundDevice::Close()
{
    if (mDevice == 0)
        return;
    // SDL waits for a running callback here, so the fields it reads may be cleared only
    // afterwards.
    SDL_CloseAudioDevice(mDevice);
    mDevice = 0;
    mChannels = mRate = 0;
    mMix = nullptr;
}

void cSoundDevice::Callback(void* userData, uint8_t* stream, int bytes)
{
    auto* device = static_cast<cSoundDevice*>(userData);
    const uint32_t frameBytes = device->mChannels * 2;
    if (!device->mMix || frameBytes == 0) {
        SDL_memset(stream, 0, size_t(bytes));
        return;
    }
    device->mMix(reinterpret_cast<int16_t*>(stream), uint32_t(bytes) / frameBytes, device->mChannels, device->mRate);
}

} // namespace compat::dsound
