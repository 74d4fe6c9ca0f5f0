#pragma once
// The movie player as the front end uses it: play a movie resource, ask whether one plays,
// and skip it once the request's skip delay has passed.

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

class IMovieManager
{
public:
    virtual bool Play(const Zo::ResourceKey& key, const cMoviePlayRequest& request) = 0;
    virtual bool IsPlaying() = 0;
    // Skips the playing movie when its skip delay has passed.
    virtual void Skip() = 0;

    // Stops the playing movie.
    virtual void Stop() = 0;

protected:
    ~IMovieManager() = default;
};
