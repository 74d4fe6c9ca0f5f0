#pragma once
// The movie player as the front end uses it: play a movie resource, ask whether one plays,
// and skip it once the request's skip delay has passed; and the movie capture: configure a
// recording (the App properties 0x0456F974-0x0456F97A override the settings), start it under
// a name, ask whether one runs, stop it. A player without capture never records.

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>

struct cMoviePlayRequest
{
    uint32_t mFlags = 0;
    float mValue1 = 0.0f;
    float mValue2 = 0.0f;
    float mValue3 = 0.0f;     // the movie list's float
    float mSkipDelay = 0.0f;  // seconds before a skip is allowed
    uint8_t mByte0 = 0;
    uint8_t mByte1 = 1;
};

class cPropertyList;

// The settings of a movie capture: frame size, three rates (frame rate, length limit in
// seconds, quality), and four flag bytes (the last turns the date suffix of the name on).
struct cMovieCaptureSettings
{
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    float mFrameRate = 0.0f;
    float mMaxSeconds = 0.0f;
    float mQuality = 0.0f;
    uint8_t mFlags[4] = {};
};

class IMovieManager
{
public:
    virtual bool Play(const Zo::ResourceKey& key, const cMoviePlayRequest& request) = 0;
    virtual bool IsPlaying() = 0;
    // Skips the playing movie when its skip delay has passed.
    virtual void Skip() = 0;

    // Stops the playing movie.
    virtual void Stop() = 0;

    virtual bool IsRecording() { return false; }
    virtual void StopRecording() {}
    // Applies the App properties of the list (null: none) over the settings.
    virtual void ConfigureRecording(const cPropertyList* appProperties, cMovieCaptureSettings& settings)
    {
        (void)appProperties, (void)settings;
    }
    // False when no recording started.
    virtual bool StartRecording(const char16_t* name, const cMovieCaptureSettings& settings)
    {
        return (void)name, (void)settings, false;
    }

protected:
    ~IMovieManager() = default;
};
