// The play time of a shown graphics state's animation and the default state's start.

#include "graphics/objects/hub/GraphicsStateAnimation.h"

#include "data/descriptors/tables/InteractableRecords.h"

#include <gtest/gtest.h>

using namespace ObjectGraphics;

namespace {

TEST(GraphicsStateAnimation, ThePlayTimeRunsFromTheStatesStartAtItsRateAndLoopsWrapTheStart)
{
    OV::cGameObjectGfxStateData once{};
    OV::cGameObjectGfxStateData looping{};
    looping.mAnimationLoops = true;
    OV::GameObjectGfxStateTuning half{};
    half.mAnimationRate = 0.5f;
    OV::GameObjectGfxStateTuning twice{};
    twice.mAnimationRate = 2.0f;
    OV::GameObjectGfxStateTuning still{};
    still.mAnimationRate = 1.0f / 131072.0f;
    struct cCase
    {
        const char* mWhat;
        const OV::cGameObjectGfxStateData* mEntry;
        const OV::GameObjectGfxStateTuning* mDefault;
        float mLength;
        uint64_t mNow, mStart;
        bool mPlays;
        float mSeconds;
        uint64_t mStartAfter;
    };
    // (now - start) x rate / 1000; a loop keeps the time modulo the length and its start moves
    // to now less the wrapped time at the rate.
    const cCase cases[] = {
        {"the object's own state plays at 1", &once, nullptr, 1.0f, 3500, 1000, true, 2.5f, 1000},
        {"a default plays at its rate", &once, &half, 1.0f, 3500, 1000, true, 1.25f, 1000},
        {"a loop wraps and moves its start", &looping, nullptr, 1.0f, 3500, 1000, true, 0.5f, 3000},
        {"a loop at twice the rate", &looping, &twice, 1.5f, 2000, 0, true, 1.0f, 1500},
        {"a rate below 1/65536 leaves it", &looping, &still, 1.0f, 3500, 1000, false, -1.0f, 1000},
        {"a start ahead of now plays from 0", &once, nullptr, 1.0f, 1000, 1200, true, 0.0f, 1200},
    };
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        cShownGfxState shown;
        shown.mId = 1;
        shown.mEntry = c.mEntry;
        shown.mDefault = c.mDefault;
        uint64_t start = c.mStart;
        float seconds = -1.0f;
        EXPECT_EQ(ShownGfxStateAnimationTime(ShownGfxAnimationOf(shown), c.mLength, c.mNow, start, seconds), c.mPlays);
        EXPECT_NEAR(seconds, c.mSeconds, 1e-6f);
        EXPECT_EQ(start, c.mStartAfter);
    }
}

TEST(GraphicsStateAnimation, TheDefaultStateStartsItsStartTimeIntoTheAnimationAtItsRate)
{
    struct cCase
    {
        float mStartTime, mRate;
        uint64_t mNow, mExpected;
    };
    // now - start time / rate seconds, to the nearest millisecond; no lead at a rate not
    // above 1/65536.
    const cCase cases[] = {
        {2.5f, 0.5f, 10000, 5000}, {2.5f, 0.0f, 10000, 10000}, {0.0004f, 1.0f, 10000, 10000},
        {0.0006f, 1.0f, 10000, 9999}, {2.5f, 0.5f, 1000, 0},
    };
    for (const cCase& c : cases)
    {
        OV::GameObjectGfxStateTuning tuning{};
        tuning.mAnimationStartTime = c.mStartTime;
        tuning.mAnimationRate = c.mRate;
        EXPECT_EQ(DefaultGfxStateStartMs(tuning, c.mNow), c.mExpected) << c.mStartTime << " at " << c.mRate;
    }
}

} // namespace
