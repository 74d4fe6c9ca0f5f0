#pragma once
// The movie object's link to the audio system: the three capture events of the submix whose
// signal tap records the mix (0x52DE7B41), the mixer's output rate and the wait for the audio
// thread. MovieAudioEvents sends them to the running Audio::AudioSystem.

#include <cstdint>

namespace Movie {

// Called on the audio thread with each filled capture buffer.
using CaptureCallback = void (*)(void* buffer, void* user);

class IMovieAudio
{
public:
    static constexpr uint32_t kCaptureSubmix = 0x52DE7B41;
    static constexpr uint32_t kHandBuffersEvent = 0x04640907;
    static constexpr uint32_t kStartCaptureEvent = 0x045010E7;
    static constexpr uint32_t kStopCaptureEvent = 0x04503EFA;
    static constexpr uint32_t kSubmixRecord = 0x04501144;
    static constexpr uint32_t kBuffersRecord = 0x04501150;
    static constexpr uint32_t kBufferSizeRecord = 0x04502374;
    static constexpr uint32_t kRateRecord = 0x04597E49;
    static constexpr uint32_t kCallbackRecord = 0x045705B8;
    static constexpr uint32_t kUserRecord = 0x045706C7;

    virtual ~IMovieAudio() = default;
    // An audio system runs.
    virtual bool Exists() = 0;
    // The mixer's output rate in Hz (0 without one).
    virtual float OutputRate() = 0;
    virtual void HandBuffers(void* const* buffers, uint32_t count, CaptureCallback callback, void* user) = 0;
    virtual void StartCapture(uint32_t bufferBytes, uint32_t rate, CaptureCallback callback, void* user) = 0;
    virtual void StopCapture() = 0;
    // Returns once the audio thread has processed every event sent so far.
    virtual void Drain() = 0;
    // An audio system runs that movies can play their sound through (the capture's submix
    // is not needed for that).
    virtual bool PlaysSound() { return Exists(); }
};

class MovieAudioEvents final : public IMovieAudio
{
public:
    bool Exists() override;
    float OutputRate() override;
    void HandBuffers(void* const* buffers, uint32_t count, CaptureCallback callback, void* user) override;
    void StartCapture(uint32_t bufferBytes, uint32_t rate, CaptureCallback callback, void* user) override;
    void StopCapture() override;
    void Drain() override;
    bool PlaysSound() override;
};

} // namespace Movie
