#pragma once
// An object's shown graphics state: which of its noun's named states it shows, and the play
// time of that state's animation.

#include <cstdint>

namespace OV {
struct Noun;
struct cTarnMarker;
struct cGameObjectGfxStateData;
struct GameObjectGfxStateTuning;
} // namespace OV

namespace ObjectGraphics {

struct cShownGfxState
{
    uint32_t mId = 0;                                   // 0: no state at all
    const OV::cGameObjectGfxStateData* mEntry = nullptr; // null: the noun's own look
    const OV::GameObjectGfxStateTuning* mDefault = nullptr; // set when the id is a default's
};

// The object's own state id, or while that is 0 the default named by the placing marker (when
// it names one), else by the noun; the entry is the noun's first state of that name id.
cShownGfxState FindShownGfxState(const OV::Noun* noun, const OV::cTarnMarker* marker, uint32_t state);

// The rate the shown state's animation plays at: the default's, 1 for the object's own id.
float ShownGfxStateRate(const cShownGfxState& shown);

// What playing the shown state's animation takes, as values: kept on the object's graphics
// record from one state change to the next (the noun's data is read under its lock).
struct cShownGfxAnimation
{
    uint32_t mClip = 0; // the entry's animation id, 0 with no entry
    bool mLoops = false;
    float mRate = 1.0f;
};
cShownGfxAnimation ShownGfxAnimationOf(const cShownGfxState& shown);

// The play time in seconds of the shown state's animation of length seconds at nowMs, from
// the state's start startMs. A looping entry wraps the time and moves startMs up to match.
// False (nothing changes) for a rate below 1/65536.
bool ShownGfxStateAnimationTime(const cShownGfxAnimation& animation, float length, uint64_t nowMs,
                                uint64_t& startMs, float& seconds);

// The start time an object gets when its graphics first show the default state: nowMs less the
// default's start time in the animation at its rate, to the nearest millisecond.
uint64_t DefaultGfxStateStartMs(const OV::GameObjectGfxStateTuning& tuning, uint64_t nowMs);

} // namespace ObjectGraphics
