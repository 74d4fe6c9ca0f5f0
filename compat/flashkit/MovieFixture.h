#pragma once
// The movies the headless Flash kit's container can load: a file, the root clip's child clips
// and members, the results its functions return and when its load completes.

#include "compat/flashkit/DisplayWalk.h"
#include "compat/flashkit/KitLog.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace FlashKit {

enum class eLoadCompletion
{
    kAtOnce,
    kNextAdvance,
    kNever,
};

// A child clip or object of a movie's root clip, at a member path ("chatMC", "txtRoundNum").
struct cClipFixture
{
    std::string mName;
    uint32_t mKind = kValueDisplayObject;
    double mX = 0.0;
    double mY = 0.0;
};

// A movie the container can load: its file, its root clip's child clips and plain members,
// and the results its functions return (by function name, used in order; the last repeats).
struct cMovieFixture
{
    std::string mFile;
    std::vector<cClipFixture> mClips;
    std::vector<std::pair<std::string, cLoggedValue>> mMembers;
    std::map<std::string, std::vector<cLoggedValue>> mResults;
    eLoadCompletion mCompletion = eLoadCompletion::kAtOnce;
    // What the movie draws each frame while it is loaded.
    cDisplayList mDisplay;
    double mX = 0.0;
    double mY = 0.0;
};

} // namespace FlashKit
