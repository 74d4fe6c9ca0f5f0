#pragma once
// cBootState (state 0): plays one of the opening movies when the App property
// "playOpeningMovie" asks for it, lets Escape skip it (on the first run for the user only
// after 4 seconds, which the movie player enforces) and then asks for sign-in. Without a movie
// it waits 30 frames. The first run is marked by writing the setting "RunOnce" = 1.
//
// The movie is picked uniformly from the key array of the movie property list with a linear
// congruential generator seeded from the time-stamp counter (or the seed a test sets). An
// empty or missing list plays nothing and goes on to sign-in.

#include "app/shell/states/State.h"

#include <cstdint>
#include <optional>

class cBootState : public cState
{
public:
    enum Phase : int32_t
    {
        kPhaseStart = 0,
        kPhaseMovie = 1,
        kPhaseNoMovie = 2,
        kPhaseGoToLogin = 3,
        kPhaseDone = 4,
    };
    static constexpr uint32_t kMovieListInstance = 0xEADC458C;
    static constexpr uint32_t kMovieKeysProperty = 0x0424E4DF;
    static constexpr uint32_t kMovieValueProperty = 0x0435BA69;
    static constexpr uint32_t kMovieMixMode = 0x8BB23445;
    static constexpr uint32_t kEscapeKey = 27;
    static constexpr int32_t kFramesWithoutMovie = 30;
    static constexpr float kFirstRunSkipDelay = 4.0f;

    void PostUpdate() override;
    int32_t GetPhase() const { return mPhase; }

    // The seed of the movie pick; empty: the time-stamp counter.
    static void SetMovieSeed(std::optional<uint32_t> seed);
    // A uniform number in [0, n) from the generator state, as the movie pick draws it.
    static uint32_t RandomLimit(uint32_t& state, uint32_t n);

private:
    void PlayOpeningMovie(float skipDelay);

    int32_t mPhase = kPhaseStart;
    int32_t mFramesWaited = 0;
};
