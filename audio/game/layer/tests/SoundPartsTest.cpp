// The parts of a sound's update and links that stand on their own: envelope, pause counters and
// ramp, gain slew, notes, group texts and parameter links.
#include "audio/game/layer/AudioSystem.h"
#include "audio/game/layer/FloatParameter.h"
#include "audio/game/layer/ParameterLinks.h"
#include "audio/game/layer/SoundEnvelope.h"
#include "audio/game/layer/SoundNotes.h"
#include "audio/game/layer/ValueCombiner.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

using namespace Audio;

TEST(SoundEnvelope, StagesFollowTheirDurations)
{
    SoundEnvelope envelope;
    EXPECT_EQ(envelope.Evaluate(), 1.0f) << "no envelope";
    envelope.SetDuration(1, 0.2f);
    envelope.SetDuration(2, 0.1f);
    envelope.SetDuration(3, 0.4f);
    envelope.SetSustainLevel(0.5f);
    // Stage 1 rises linearly from 0 to 1, so 0.05 s of 0.2 s gives 0.25.
    envelope.Start(1);
    envelope.Advance(0.05f);
    EXPECT_FLOAT_EQ(envelope.Evaluate(), 0.25f);
    envelope.Advance(0.2f); // 0.25 > 0.2: hold begins, the excess is dropped
    EXPECT_EQ(envelope.Stage(), 2u);
    EXPECT_EQ(envelope.Evaluate(), 1.0f);
    // 0.15 s exceeds the 0.1 s hold, and the extra 0.05 s is dropped again. Carried over, it would
    // make the next value 0.8125 instead of 0.875.
    envelope.Advance(0.15f);
    EXPECT_EQ(envelope.Stage(), 3u);
    envelope.Advance(0.1f);
    EXPECT_FLOAT_EQ(envelope.Evaluate(), 0.875f); // 1 -> 0.5 over 0.4 s, a quarter of the way
    envelope.Advance(1.0f);
    EXPECT_EQ(envelope.Stage(), 4u);
    EXPECT_EQ(envelope.Evaluate(), 0.5f);
    // No duration was set for stage 4, and time alone must not end it.
    envelope.Advance(10.0f);
    EXPECT_EQ(envelope.Stage(), 4u) << "sustain waits for a release";
}

TEST(SoundEnvelope, FadeOutDuringTheFadeInStartsFromTheValueReached)
{
    SoundEnvelope envelope;
    envelope.SetDuration(1, 2.0f);
    envelope.SetDuration(5, 1.0f);
    envelope.Start(1);
    envelope.Advance(0.5f);
    EXPECT_FLOAT_EQ(envelope.Evaluate(), 0.25f);
    // The fade-out scales from the 0.25 reached, not from full level, so there is no jump. Halfway
    // through its 1 s it gives 0.125; starting from 1 would give 0.5. Once 1.1 s have passed,
    // stage 6 holds 0.
    envelope.Start(5);
    EXPECT_FLOAT_EQ(envelope.Evaluate(), 0.25f);
    envelope.Advance(0.5f);
    EXPECT_FLOAT_EQ(envelope.Evaluate(), 0.125f);
    envelope.Advance(0.6f);
    EXPECT_EQ(envelope.Stage(), 6u);
    EXPECT_EQ(envelope.Evaluate(), 0.0f);
}

// An unforced pause of an already paused context is refused and not counted, so one resume clears
// it. Forced pauses add up and need as many resumes.
TEST(PauseCounters, UnforcedPausesCountOnceForcedOnesEachTime)
{
    PauseCounters plain;
    EXPECT_TRUE(plain.Pause(1, false));
    EXPECT_FALSE(plain.Pause(1, false));
    EXPECT_EQ(plain.Total(), 1u);
    EXPECT_TRUE(plain.Resume(1));
    EXPECT_FALSE(plain.IsPaused(-1));

    PauseCounters forced;
    forced.Pause(1, true);
    forced.Pause(1, true);
    forced.Pause(3, false);
    EXPECT_EQ(forced.Total(), 3u);
    EXPECT_TRUE(forced.IsPausedElsewhere(3));
    forced.Resume(1);
    EXPECT_TRUE(forced.IsPaused(1)) << "two resumes for two forced pauses";
    forced.Resume(1);
    EXPECT_FALSE(forced.IsPaused(1));
    // Context 3 is still paused, but its own pause doesn't count as elsewhere.
    EXPECT_FALSE(forced.IsPausedElsewhere(3));
    EXPECT_FALSE(forced.Pause(5, true));
    EXPECT_FALSE(forced.Resume(2));
    // Context 7 was never paused itself; the true answer comes from a pause held in another
    // context, such as 3.
    EXPECT_TRUE(forced.IsPaused(7)) << "any context";
}

TEST(PauseRamp, MovesAtTheRateOfItsFade)
{
    PauseRamp ramp;
    ramp.SetTarget(0.0f, 2.0f);
    // A 2 s fade moves 0.5 per second, so half a second takes the ramp from 1 to 0.75. The 5 s
    // step that follows would overshoot and has to stop exactly at the target.
    ramp.Advance(0.5f);
    EXPECT_FLOAT_EQ(ramp.mCurrent, 0.75f);
    ramp.Advance(5.0f);
    EXPECT_EQ(ramp.mCurrent, 0.0f);
    ramp.SetTarget(1.0f, 0.0f);
    EXPECT_EQ(ramp.mCurrent, 1.0f) << "no fade: at once";
}

TEST(SlewGain, TenUpdatesFromZeroToOneAtASlewOfATenth)
{
    float gain = 0.0f;
    int updates = 0;
    // Float steps of 0.1 need not add up to exactly 1, so the loop ends only if SlewGain lands on
    // the target itself. The limit of 100 turns a miss into a failure rather than a hang.
    while (gain != 1.0f && updates < 100)
    {
        gain = SlewGain(gain, 1.0f, 0.1f);
        ++updates;
    }
    EXPECT_EQ(updates, 10);
    // A negative current gain means there is nothing to slew from, so the target is taken whole
    // despite the 0.1 limit.
    EXPECT_EQ(SlewGain(-1.0f, 0.3f, 0.1f), 0.3f) << "nothing sent yet";
    EXPECT_EQ(SlewGain(0.9f, 0.1f, 0.0f), 0.1f) << "no slew";
}

TEST(SoundNotes, ZonePitchAndGain)
{
    SampleMap map;
    SampleZone low{};
    low.mRootNote = 48.0f;
    low.mLowNote = 40;
    low.mHighNote = 64;
    low.mLowVelocity = 0;
    low.mHighVelocity = 127;
    low.mSample = 0x111;
    // Copies the root and the full velocity range, so the note alone selects between the zones.
    // They meet at 64 and 65, and the limits are inclusive: 65 finds the second zone, while 39 and
    // 91 find none.
    SampleZone high = low;
    high.mLowNote = 65;
    high.mHighNote = 90;
    high.mSample = 0x222;
    map.mZones = {low, high};
    ASSERT_NE(FindNoteZone(map, 60, 127), nullptr);
    EXPECT_EQ(FindNoteZone(map, 60, 127)->mSample, 0x111u);
    EXPECT_EQ(FindNoteZone(map, 65, 1)->mSample, 0x222u);
    EXPECT_EQ(FindNoteZone(map, 39, 64), nullptr);
    EXPECT_EQ(FindNoteZone(map, 91, 64), nullptr);
    // Twelve semitones above the root is one octave: 2^(12/12) = 2.
    EXPECT_FLOAT_EQ(NotePitch(60, 48.0f), 2.0f);
    EXPECT_FLOAT_EQ(NotePitch(41, 48.0f), 0.66741993f); // 2^(-7/12)
    EXPECT_FLOAT_EQ(NoteGain(127), 1.0f);
}

TEST(SoundNotes, GroupTextNamesOneGroupPerWord)
{
    const char text[] = "alpha, beta-gamma";
    // Takes off the terminating zero, which isn't part of the text. Commas, spaces and hyphens all
    // separate words, and the ids keep the order of the text.
    EXPECT_EQ(GroupIdsOfText(text, sizeof text - 1), (std::vector<uint32_t>{0x4320045B, 0x51F0C317, 0xC919646C}));
    EXPECT_EQ(GroupIdsOfText("ALPHA", 5), (std::vector<uint32_t>{0x4320045B}));
    // Separators alone must not yield an id for an empty word.
    EXPECT_TRUE(GroupIdsOfText(" ,-", 3).empty());
}

// With an aggregation mode two sources of one id share a combiner; without one the second link
// is refused.
TEST(ParameterLinks, SecondSourceMakesACombiner)
{
    AudioSystem system;
    constexpr uint32_t kCombined = 0x25DF0108, kPlain = 0x71BC3009;
    system.Registries().SetAggregation(kCombined, ValueCombiner::kMax);
    int owner = 0;
    // Compared with the count at the end, so combiners alive elsewhere don't disturb the check.
    const uint32_t combinersBefore = ValueCombiner::LiveCount();
    {
        ParameterLinks links(system, &owner);
        FloatParameter* a = FloatParameter::Create(nullptr);
        FloatParameter* b = FloatParameter::Create(nullptr);
        // The test holds its own reference to each parameter. It keeps them alive through Unlink
        // and Clear, and leaves a count of 1 to check afterwards.
        a->AddRef();
        b->AddRef();
        FloatParameter::SetValue(a, 0.25f);
        FloatParameter::SetValue(b, 0.75f);

        ASSERT_TRUE(links.Link(kCombined, a));
        ASSERT_TRUE(links.Link(kCombined, b));
        auto* combiner = static_cast<ValueCombiner*>(links.Find(kCombined)->QueryInterface(ValueCombiner::kObjectInterface));
        ASSERT_NE(combiner, nullptr);
        EXPECT_EQ(combiner->SourceCount(), 2u);
        std::map<uint32_t, float> applied;
        // Captures nothing, so it can be passed as a plain function pointer; the map travels
        // through the context argument instead.
        const auto apply = [](void* context, uint32_t id, float value) {
            (*static_cast<std::map<uint32_t, float>*>(context))[id] = value;
        };
        links.Refresh(true, apply, &applied);
        EXPECT_EQ(applied[kCombined], 0.75f);

        // The combiner stays linked with its one remaining source, so the maximum falls from 0.75
        // to 0.25.
        links.Unlink(kCombined, b);
        EXPECT_EQ(combiner->SourceCount(), 1u);
        EXPECT_EQ(combiner->SourceAt(0), a);
        links.Refresh(true, apply, &applied);
        EXPECT_EQ(applied[kCombined], 0.25f);

        EXPECT_TRUE(links.Link(kPlain, b));
        EXPECT_FALSE(links.Link(kPlain, a));
        // One reference is the test's and one the plain link's. The combiner gave up its own when
        // b was unlinked, and the refused link left b in place.
        EXPECT_EQ(b->GetRefCount(), 2);
        links.Clear();
        EXPECT_EQ(a->GetRefCount(), 1);
        EXPECT_EQ(b->GetRefCount(), 1);
        a->Release();
        b->Release();
    }
    // Read after the inner scope, when links is gone too; an equal count shows that the combiner
    // was destroyed with its link.
    EXPECT_EQ(ValueCombiner::LiveCount(), combinersBefore);
}
