#pragma once
// The frames and sample blocks the movie encoders take, and the interface they share: configure,
// then hand frames or blocks; every result goes to the output callback, every failure to the
// error callback as one text (its return value becomes the failed call's result; without one
// the call returns 0).

#include <cstdint>

namespace Zo {
class ICoreAllocator;
}

namespace Movie {

// Pixel formats of a VideoFrame.
enum : uint32_t
{
    kPixelXRGB = 0, // 4 bytes: x, R, G, B
    kPixelRGB = 1,  // 3 bytes
    kPixelGray = 2, // 1 byte, not converted
    kPixelBGRA = 3, // 4 bytes: B, G, R, A (what capture grabs)
    kPixelRGBA = 4, // 4 bytes
};

struct VideoFrame
{
    uint32_t mFormat = kPixelBGRA;
    uint32_t mWidth = 0;
    uint32_t mHeight = 0;
    const uint8_t* mpPixels = nullptr; // rows top to bottom, width x bytes-per-pixel each
};

constexpr uint32_t kSampleSigned16 = 1;

struct AudioSamples
{
    uint32_t mFormat = kSampleSigned16;
    uint32_t mSampleRate = 0;
    uint32_t mChannels = 0;
    uint32_t mFrames = 0;
    const void* mpSamples = nullptr; // interleaved
};

using EncoderErrorCallback = int32_t (*)(const char* message, void* user);

class IEncoder
{
public:
    virtual ~IEncoder() = default;
    virtual bool Init(Zo::ICoreAllocator* allocator) = 0;
    virtual void Shutdown() = 0;
    virtual void Reset() = 0;

    void SetErrorCallback(EncoderErrorCallback callback, void* user)
    {
        mErrorCallback = callback;
        mpErrorUser = user;
    }
    EncoderErrorCallback GetErrorCallback() const { return mErrorCallback; }

protected:
    int32_t ReportError(const char* message)
    {
        return mErrorCallback ? mErrorCallback(message, mpErrorUser) : 0;
    }

    EncoderErrorCallback mErrorCallback = nullptr;
    void* mpErrorUser = nullptr;
};

// Output of a video encoder: (encoded data, size, frame counter, user) -> the call's result.
using VideoOutputCallback = int32_t (*)(const uint8_t* data, uint32_t size, uint32_t frame, void* user);
// Output of an audio encoder: (data, size, user) -> the call's result.
using AudioOutputCallback = int32_t (*)(const uint8_t* data, uint32_t size, void* user);

class IVideoEncoder : public IEncoder
{
public:
    void SetOutputCallback(VideoOutputCallback callback, void* user)
    {
        mOutput = callback;
        mpOutputUser = user;
    }
    VideoOutputCallback GetOutputCallback() const { return mOutput; }

    virtual void SetWidth(uint32_t width) = 0;
    virtual uint32_t GetWidth() const = 0;
    virtual void SetHeight(uint32_t height) = 0;
    virtual uint32_t GetHeight() const = 0;
    virtual void SetFrameRate(float fps) = 0;
    virtual float GetFrameRate() const = 0;
    virtual uint32_t SetQuality(uint32_t quality) = 0;
    virtual uint32_t GetQuality() const = 0;
    virtual uint32_t GetPlanes() const { return 1; }
    virtual uint32_t GetBitsPerPixel() const { return 24; }
    virtual uint32_t GetMaxFrameSize() const = 0;
    virtual int32_t EncodeFrame(const VideoFrame& frame) = 0;

protected:
    VideoOutputCallback mOutput = nullptr;
    void* mpOutputUser = nullptr;
};

class IAudioEncoder : public IEncoder
{
public:
    void SetOutputCallback(AudioOutputCallback callback, void* user)
    {
        mOutput = callback;
        mpOutputUser = user;
    }
    AudioOutputCallback GetOutputCallback() const { return mOutput; }

    virtual void SetSampleRate(uint32_t rate) = 0;
    virtual uint32_t GetSampleRate() const = 0;
    virtual void SetChannels(uint32_t channels) = 0;
    virtual uint32_t GetChannels() const = 0;
    virtual uint32_t GetBitRate() const = 0;
    virtual uint32_t GetQuality() const { return 10000; }
    virtual uint32_t GetBitsPerSample() const { return 16; }
    virtual uint32_t GetBlockAlign() const = 0;
    // Two seconds of sound, in bytes.
    virtual uint32_t GetBufferHint() const = 0;
    virtual int32_t Encode(const AudioSamples& samples) = 0;

protected:
    AudioOutputCallback mOutput = nullptr;
    void* mpOutputUser = nullptr;
};

} // namespace Movie
