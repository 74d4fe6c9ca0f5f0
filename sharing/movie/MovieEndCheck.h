#pragma once
// MovieEndCheck: when the player's movie is over. The video is over once the last frame has been
// shown; a movie with sound also waits for its audio: the amount the audio consumer holds is
// smoothed frame by frame, and the sound is done once that no longer changes or nothing is held.

#include <cstdint>

namespace Movie {

class MovieEndCheck
{
public:
    // One rendered frame: the number of the last frame shown (-1 before the first) and the bytes
    // the audio consumer holds (0 without audio). True when the movie is over.
    bool Update(int64_t lastFrameShown, uint32_t frameCount, bool hasAudio, uint64_t audioBuffered);

    int64_t Smoothed() const { return mSmoothed; }

private:
    int64_t mPrevious = 0;
    int64_t mSmoothed = 0;
};

// Whether a movie path names an AVI file: it ends in ".avi", compared exactly.
bool IsAviMoviePath(const char* path);

} // namespace Movie
