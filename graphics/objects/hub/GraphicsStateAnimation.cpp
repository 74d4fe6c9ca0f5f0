// An object's shown graphics state and the play time of its animation.

#include "graphics/objects/hub/GraphicsStateAnimation.h"

#include "data/descriptors/tables/ComponentDefRecords.h"
#include "data/descriptors/tables/DifficultyTuning.h"
#include "data/descriptors/tables/InteractableRecords.h"
#include "data/descriptors/tables/LevelMarkers.h"
#include "simulator/components/GameObjectHelpers.h"

#include <cmath>

namespace ObjectGraphics {

namespace {

// Both functions below divide by a rate, so this floor keeps zero, negative and tiny rates out of
// the divisions.
constexpr float kSmallestRate = 1.0f / 65536.0f;

// A default whose name id is 0 counts as none, which lets the caller fall through from the marker
// to the noun.
const OV::GameObjectGfxStateTuning* NamedDefault(const OV::SharedComponentData& data)
{
    const OV::GameObjectGfxStateTuning* tuning = data.mDefaultGfxState.Get();
    return tuning && tuning->mNameKey.mInstance != 0 ? tuning : nullptr;
}

} // namespace

cShownGfxState FindShownGfxState(const OV::Noun* noun, const OV::cTarnMarker* marker, uint32_t state)
{
    cShownGfxState shown;
    shown.mId = state;
    // Only id 0 looks for a default. For the object's own id mDefault stays null, and that is what
    // makes ShownGfxStateRate answer 1.
    if (state == 0)
    {
        shown.mDefault = marker ? NamedDefault(marker->mComponentData) : nullptr;
        if (!shown.mDefault && noun)
            shown.mDefault = NamedDefault(noun->mComponentData);
        shown.mId = shown.mDefault ? shown.mDefault->mNameKey.mInstance : 0;
    }
    shown.mEntry = FindGfxStateData(noun, shown.mId);
    return shown;
}

float ShownGfxStateRate(const cShownGfxState& shown)
{
    return shown.mDefault ? shown.mDefault->mAnimationRate : 1.0f;
}

cShownGfxAnimation ShownGfxAnimationOf(const cShownGfxState& shown)
{
    cShownGfxAnimation animation;
    animation.mClip = shown.mEntry ? shown.mEntry->mAnimationKey.mInstance : 0;
    animation.mLoops = shown.mEntry && shown.mEntry->mAnimationLoops;
    animation.mRate = ShownGfxStateRate(shown);
    return animation;
}

bool ShownGfxStateAnimationTime(const cShownGfxAnimation& animation, float length, uint64_t nowMs,
                                uint64_t& startMs, float& seconds)
{
    const float rate = animation.mRate;
    // The negated comparison also refuses a NaN rate. Both outputs are still untouched here.
    if (!(rate >= kSmallestRate))
        return false;
    // A start in the future (a clock behind the server's stamp) plays from the start.
    const double elapsedMs = nowMs > startMs ? double(nowMs - startMs) : 0.0;
    double time = elapsedMs * rate / 1000.0;
    // A length of 0 skips the wrap, as fmod has no result for it. Example: 5000 ms at rate 2 is 10
    // s; with a length of 4 s it wraps to 2 s, which is 1000 ms back, so startMs becomes nowMs -
    // 1000. Without looping the time runs on past the length.
    if (animation.mLoops && length > 0.0f)
    {
        time = std::fmod(time, double(length));
        // The start moves up by whole cycles: the wrapped time at this rate, in milliseconds.
        const uint64_t back = uint64_t(std::llround(time * 1000.0 / rate));
        startMs = nowMs > back ? nowMs - back : 0;
    }
    seconds = float(time);
    return true;
}

// A start time of 3 s at rate 2 puts the start 1500 ms before nowMs, so the first play time reads
// 3 s. A rate at or below the floor gives nowMs itself.
uint64_t DefaultGfxStateStartMs(const OV::GameObjectGfxStateTuning& tuning, uint64_t nowMs)
{
    const float rate = tuning.mAnimationRate;
    const double lead = rate > kSmallestRate ? double(tuning.mAnimationStartTime) / rate : 0.0;
    const int64_t back = std::llround(lead * 1000.0);
    // The times are unsigned, so the sign is split: going back stops at 0, and a negative start
    // time lands in the future.
    if (back >= 0)
        return nowMs > uint64_t(back) ? nowMs - uint64_t(back) : 0;
    return nowMs + uint64_t(-back);
}

} // namespace ObjectGraphics
