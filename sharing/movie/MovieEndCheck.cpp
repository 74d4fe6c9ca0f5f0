/*
 * Decides when playback has finished and recognises AVI paths by their ending.
 */
#include "sharing/movie/MovieEndCheck.h"

#include <cstring>

namespace Movie {

bool MovieEndCheck::Update(int64_t lastFrameShown, uint32_t frameCount, bool hasAudio, uint64_t audioBuffered)
{
    const auto level = hasAudio ? static_cast<int64_t>(audioBuffered) : 0;
    // Smooths the change in level, not the level itself: a steady 1000 gives 100, 90, 81 and sinks
    // to 0 through integer division.
    mSmoothed = (level + 9 * mSmoothed - mPrevious) / 10;
    mPrevious = level;
    if (lastFrameShown + 1 != static_cast<int64_t>(frameCount))
        return false;
    return !hasAudio || mSmoothed == 0 || level == 0;
}

bool IsAviMoviePath(const char* path)
{
    if (path == nullptr)
        return false;
    const size_t length = std::strlen(path);
    return length >= 4 && std::strcmp(path + length - 4, ".avi") == 0;
}

} // namespace Movie
