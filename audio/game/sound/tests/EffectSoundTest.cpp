/*
 * Drives the sound and "mixevent" effect components by hand and compares the events they leave in
 * a recording audio system. A sound component is created from settings, started, given transforms
 * and then updated with chosen time steps; its start event appears only once it has a place. Mix
 * events are followed from a script line or a binary description to the global property they set
 * on start and stop. The last tests go through the effects' component table, where entry 5 is the
 * sound and entry 45 the mix event.
 */
#include "audio/game/sound/EffectSound.h"

#include "audio/game/sound/AudioEvents.h"
#include "audio/game/sound/tests/FakeEffectParser.h"
#include "audio/game/sound/tests/RecordingAudio.h"

#include "effects/ComponentRegistry.h"
#include "effects/components/EffectsRegistration.h"
#include "effects/SoundDescription.h"

#include "app/script/linescript/Line.h"

#include "Core/AxlKernel/io/MemoryStream.h"
#include "Core/AxlKernel/script/LineScriptError.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

using namespace Sound;
using SoundTesting::cFakeEffectParser;
using SoundTesting::cRecordingAudioSystem;

namespace
{

constexpr uint32_t kSoundId = 0x5050;

// Only the position is set, so composing two of these adds their positions.
Transform At(float x, float y, float z)
{
    Transform t;
    const float p[3] = {x, y, z};
    t.SetPosition(p);
    return t;
}

// Components are reference counted, so the pointer gives up a reference instead of deleting. The
// tests add none themselves: the pointer takes over the one that came with the new component.
struct ComponentDeleter
{
    void operator()(Plexa::IComponent* c) const { c->Release(); }
};
using ComponentPtr = std::unique_ptr<Plexa::IComponent, ComponentDeleter>;

class EffectSound : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mAudio.Start());
        RegisterEffectComponentTypes();
    }
    ComponentPtr Make(uint32_t flags, float interval = 0.0f, float lifetime = 0.0f)
    {
        SoundComponentSettings d;
        d.mFlags = flags;
        d.mSoundId = kSoundId;
        // Always filled in, but expected as the sound's handle only by the test that passes
        // kFlagFixedHandle.
        d.mFixedHandle = 77;
        d.mPositionInterval = interval;
        d.mMaxLifetime = lifetime;
        return ComponentPtr(CreateSoundComponent(d));
    }
    cRecordingAudioSystem mAudio;
};

} // namespace

// Being started is not enough: without transforms five updates send nothing. The component stays
// active meanwhile, so it can still start once a place arrives.
TEST_F(EffectSound, NoTransformNoStart)
{
    ComponentPtr c = Make(0);
    c->Start(0);
    for (int i = 0; i < 5; ++i)
        c->Update(0.1f, 0.0f, nullptr);
    EXPECT_TRUE(mAudio.mSent.empty());
    EXPECT_TRUE(c->IsActive());
}

TEST_F(EffectSound, StartsAtTheComposedPlaceWithItsFlags)
{
    ComponentPtr c = Make(SoundComponentSettings::kFlagStartB | SoundComponentSettings::kFlagFixedHandle);
    c->Start(0);
    // The parent's offset is added to the local position: x is 1 + 10 = 11, while y and z keep 2
    // and 3.
    c->SetTransforms(At(1, 2, 3), At(10, 0, 0));
    c->Update(0.1f, 0.0f, nullptr);
    ASSERT_EQ(mAudio.mSent.size(), 1u);
    const auto& start = mAudio.mSent[0];
    EXPECT_EQ(start.mId, Events::kStartSound);
    EXPECT_EQ(start.Int(Records::kSoundId), int32_t(kSoundId));
    EXPECT_EQ(start.Int(Records::kHandle), 77);
    EXPECT_EQ(start.Int(Records::kStartFlagA), 0);
    EXPECT_EQ(start.Int(Records::kStartFlagB), 1);
    EXPECT_EQ(start.Float(Records::kX), 11.0f);
    EXPECT_EQ(start.Float(Records::kY), 2.0f);
    EXPECT_EQ(start.Float(Records::kZ), 3.0f);
}

TEST_F(EffectSound, HalfSecondIntervalSendsAtMostTwoPositionsASecond)
{
    ComponentPtr c = Make(0, 0.5f);
    c->Start(0);
    c->SetTransforms(At(0, 0, 0), Transform());
    c->Update(0.0f, 0.0f, nullptr); // starts the sound
    Plexa::FrameStatistics statistics;
    // 100 frames of 0.02 are two seconds, and at one position per 0.5 seconds that makes four.
    // Summing 0.02 in floats can push the last one past the final frame, so three is accepted too.
    for (int frame = 1; frame <= 100; ++frame) // two seconds of frames, always moving
    {
        c->SetTransforms(At(float(frame), 0, 0), Transform());
        c->Update(0.02f, 0.0f, &statistics);
    }
    const size_t moves = mAudio.Sent(Events::kSoundPosition).size();
    EXPECT_GE(moves, 3u);
    EXPECT_LE(moves, 4u);
    // The starting update was given no statistics, so only the 100 frames of the loop are counted.
    EXPECT_EQ(statistics[Plexa::FrameStatistics::kActiveSounds], 100u);
    EXPECT_TRUE(c->IsActive());
}

// An interval of 0 turns position updates off; it does not mean one in each frame. The sound moves
// by 5 and a whole second passes without an event.
TEST_F(EffectSound, ZeroIntervalNeverSendsPositions)
{
    ComponentPtr c = Make(0, 0.0f);
    c->Start(0);
    c->SetTransforms(At(0, 0, 0), Transform());
    c->Update(0.1f, 0.0f, nullptr);
    c->SetTransforms(At(5, 0, 0), Transform());
    c->Update(1.0f, 0.0f, nullptr);
    EXPECT_TRUE(mAudio.Sent(Events::kSoundPosition).empty());
}

TEST_F(EffectSound, FinishedSoundStopsItsComponentAndReturnsTheHandle)
{
    ComponentPtr c = Make(SoundComponentSettings::kFlagStopWithComponent);
    c->Start(0);
    c->SetTransforms(At(0, 0, 0), Transform());
    c->Update(0.1f, 0.0f, nullptr);
    // No fixed handle was asked for, so the component reserved one, and the start event is where
    // the test learns it.
    const uint32_t handle = uint32_t(mAudio.mSent[0].Int(Records::kHandle));
    ASSERT_TRUE(mAudio.Handles().IsReserved(handle));
    c->Update(0.1f, 0.0f, nullptr);
    EXPECT_TRUE(c->IsActive());
    // Marks the sound as ended in the handle table, as no audio thread runs here. The component
    // notices at its next update: it becomes inactive, sends a stop with flag 1 and gives the
    // handle back.
    mAudio.Handles().SoundEnded(handle); // the sound played out
    c->Update(0.1f, 0.0f, nullptr);
    EXPECT_FALSE(c->IsActive());
    EXPECT_FALSE(mAudio.Handles().IsReserved(handle));
    ASSERT_EQ(mAudio.Sent(Events::kStopSound).size(), 1u);
    EXPECT_EQ(mAudio.Sent(Events::kStopSound)[0].Int(Records::kStopFlag), 1);
}

TEST_F(EffectSound, StopFlagAndLifetime)
{
    using D = SoundComponentSettings;
    struct Case
    {
        uint32_t mFlags;
        int32_t mMode;
        int mStops;
        int32_t mStopFlag;
    };
    // Without kFlagStopWithComponent the sound is left playing and no stop is sent. With it the
    // stop flag follows the mode, 1 or 0, unless kFlagNeverImmediate forces it to 0 even for mode
    // 1.
    const Case cases[] = {
        {0, 1, 0, 0},
        {D::kFlagStopWithComponent, 1, 1, 1},
        {D::kFlagStopWithComponent, 0, 1, 0},
        {D::kFlagStopWithComponent | D::kFlagNeverImmediate, 1, 1, 0},
    };
    for (const Case& k : cases)
    {
        mAudio.mSent.clear();
        ComponentPtr c = Make(k.mFlags, 0.0f, 0.25f);
        c->Start(0);
        c->SetTransforms(At(0, 0, 0), Transform());
        c->Update(0.1f, 0.0f, nullptr);
        c->Stop(k.mMode);
        const auto stops = mAudio.Sent(Events::kStopSound);
        ASSERT_EQ(int(stops.size()), k.mStops) << k.mFlags;
        // The case without a stop has no first element to look at.
        if (k.mStops)
        {
            EXPECT_EQ(stops[0].Int(Records::kStopFlag), k.mStopFlag);
        }
    }
    // The updates add up to 0.1, 0.2 and 0.3, so the limit of 0.25 is passed only at the third.
    // The update that starts the sound already counts towards it.
    ComponentPtr c = Make(0, 0.0f, 0.25f); // the lifetime ends it
    c->Start(0);
    c->SetTransforms(At(0, 0, 0), Transform());
    c->Update(0.1f, 0.0f, nullptr);
    c->Update(0.1f, 0.0f, nullptr);
    EXPECT_TRUE(c->IsActive());
    c->Update(0.1f, 0.0f, nullptr);
    EXPECT_FALSE(c->IsActive());
}

TEST_F(EffectSound, GainScaleAndPauseGoToTheSound)
{
    ComponentPtr c = Make(0);
    const float half = 0.5f;
    EXPECT_TRUE(c->SetFloatParam(Plexa::kFloatParamScale, &half, 1)); // no handle yet: nothing sent
    // Parameter 7 is not one the component takes, and false tells the caller so; a known parameter
    // returns true even when there is no sound yet to send it to.
    EXPECT_FALSE(c->SetFloatParam(7, &half, 1));
    c->Start(0);
    c->SetTransforms(At(0, 0, 0), Transform());
    c->Update(0.1f, 0.0f, nullptr);
    const int32_t handle = mAudio.mSent[0].Int(Records::kHandle);
    // The gain waits for an update and goes out once, although two updates follow. The attenuation
    // scale set after them is sent without a further update.
    EXPECT_TRUE(c->SetFloatParam(Plexa::kFloatParamGain, &half, 1));
    c->Update(0.1f, 0.0f, nullptr);
    c->Update(0.1f, 0.0f, nullptr); // unchanged: sent once
    EXPECT_TRUE(c->SetFloatParam(Plexa::kFloatParamAttenuationScale, &half, 1));
    c->SetPaused(false);
    std::vector<uint32_t> ids;
    for (const auto& e : mAudio.mSent)
        ids.push_back(e.mId);
    EXPECT_EQ(ids, (std::vector<uint32_t>{Events::kStartSound, Events::kSoundGain, Events::kSoundProperty,
                                          Events::kVoicePause}));
    EXPECT_EQ(mAudio.mSent[1].Float(Records::kGain), 0.5f);
    EXPECT_EQ(mAudio.mSent[1].Int(Records::kHandle), handle);
    EXPECT_EQ(uint32_t(mAudio.mSent[2].Int(Records::kPropertyId)), 0xC57F4567u);
    EXPECT_EQ(mAudio.mSent[3].Int(Records::kPause), 1);
}

TEST_F(EffectSound, MixEventLineSetsItsPropertyOnStartAndStop)
{
    struct Case
    {
        const char* mLine;
        float mStart, mStop;
    };
    // The start value defaults to 1 and the stop value to 0, and each further argument replaces
    // one of them. "Combat" and "combat" must give the same property id, so the name's case does
    // not count.
    const Case cases[] = {
        {"mixevent Combat", 1.0f, 0.0f},
        {"mixevent combat 0.25", 0.25f, 0.0f},
        {"mixevent combat 0.25 0.75", 0.25f, 0.75f},
    };
    for (const Case& k : cases)
    {
        mAudio.mSent.clear();
        cFakeEffectParser parser;
        const Plexa::ComponentTypeRegistration& mix = Plexa::ComponentTypes()[45];
        ASSERT_NE(mix.registerCommands, nullptr);
        mix.registerCommands(*parser.mEffectBlock, *parser.mLineParser);
        ASSERT_NE(parser.mLineParser->FindCommand("mixevent"), nullptr);
        LineScript::Line line(k.mLine);
        // ParseLine expects the line to stand at its first argument, after the keyword.
        line.SkipArgument(); // the keyword, as the parser does
        parser.mEffectBlock->FindCommand("mixevent")->ParseLine(line);
        ASSERT_EQ(parser.mInlines.size(), 1u);
        EXPECT_EQ(parser.mInlines[0].mType, 45u);
        EXPECT_FALSE(parser.mInlines[0].mIgnoreLength);
        ComponentPtr c(mix.createInstance(parser.mInlines[0].mDescription));
        ASSERT_TRUE(c);
        // A stop before any start must send nothing; otherwise the count below would be three
        // instead of two.
        c->Stop(0); // not started: nothing
        c->Start(0);
        c->Stop(0);
        const auto sent = mAudio.Sent(Events::kGlobalProperty);
        ASSERT_EQ(sent.size(), 2u) << k.mLine;
        EXPECT_EQ(uint32_t(sent[0].Int(Records::kPropertyId)), 0xA4C2F6BDu); // "combat"
        EXPECT_EQ(sent[0].Float(Records::kValue), k.mStart);
        EXPECT_EQ(sent[1].Float(Records::kValue), k.mStop);
    }
}

TEST_F(EffectSound, MixEventLineOutsideOneToThreeArgumentsThrows)
{
    // The two lines have no argument and four arguments after the keyword, just outside the
    // accepted range on either side. Neither may leave a component in the effect.
    for (const char* text : {"mixevent", "mixevent a 1 2 3"})
    {
        cFakeEffectParser parser;
        Plexa::ComponentTypes()[45].registerCommands(*parser.mEffectBlock, *parser.mLineParser);
        LineScript::Line line(text);
        line.SkipArgument();
        EXPECT_THROW(parser.mEffectBlock->FindCommand("mixevent")->ParseLine(line), Zo::LineScript::cError) << text;
        EXPECT_TRUE(parser.mInlines.empty());
    }
}

TEST(MixEventBinary, VersionsReadTheirWords)
{
    // id 0x01020304, start 0.5 (0x3F000000), stop 2.0 (0x40000000), big-endian
    const uint8_t bytes[] = {1, 2, 3, 4, 0x3F, 0, 0, 0, 0x40, 0, 0, 0};
    struct Case
    {
        uint32_t mVersion, mSize;
        bool mRead;
        float mStop;
    };
    // Version 1 is 8 bytes, the id and the start value, and leaves the stop value at 0. Version 2
    // adds the stop value for 12 bytes. A stream that ends early, 8 bytes for version 2 or 7 for
    // version 1, gives null and no half-read description.
    const Case cases[] = {{1, 8, true, 0.0f}, {2, 12, true, 2.0f}, {2, 8, false, 0.0f}, {1, 7, false, 0.0f}};
    for (const Case& k : cases)
    {
        Zo::IO::MemoryStream stream(const_cast<uint8_t*>(bytes), k.mSize, true, false);
        cMixEventDescription* d = ReadMixEventDescription(stream, k.mVersion);
        ASSERT_EQ(d != nullptr, k.mRead) << k.mVersion << " " << k.mSize;
        if (!d)
            continue;
        EXPECT_EQ(d->mPropertyId, 0x01020304u);
        EXPECT_EQ(d->mStartValue, 0.5f);
        EXPECT_EQ(d->mStopValue, k.mStop);
        d->Release();
    }
    // Writing produces the 12-byte form of version 2, so the result must match the whole input
    // array byte for byte.
    cMixEventDescription d;
    d.mPropertyId = 0x01020304;
    d.mStartValue = 0.5f;
    d.mStopValue = 2.0f;
    uint8_t written[12] = {};
    Zo::IO::MemoryStream out(written, 12, true, false);
    ASSERT_TRUE(WriteMixEventDescription(d, out));
    EXPECT_EQ(std::memcmp(written, bytes, 12), 0);
}

TEST_F(EffectSound, RegistrationFillsTheSoundAndMixEventEntries)
{
    const Plexa::ComponentTypeRegistration& sound = Plexa::ComponentTypes()[5];
    ASSERT_NE(sound.createInstance, nullptr);
    Plexa::SoundDescription description;
    // The description lives on the stack, so the test holds a reference of its own: one that the
    // component takes and drops is then never the last. The component is also declared later and
    // therefore goes first.
    description.AddRef();
    description.mFlags = Plexa::SoundDescription::kFlagUseOwnerId | Plexa::SoundDescription::kFlagStartA;
    description.mSoundId = kSoundId;
    description.mOwnerId = 91;
    ComponentPtr c(sound.createInstance(&description));
    ASSERT_TRUE(c);
    c->Start(0);
    c->SetTransforms(At(1, 2, 3), Transform());
    c->Update(0.1f, 0.0f, nullptr);
    ASSERT_EQ(mAudio.mSent.size(), 1u);
    EXPECT_EQ(mAudio.mSent[0].Int(Records::kSoundId), int32_t(kSoundId));
    EXPECT_EQ(mAudio.mSent[0].Int(Records::kHandle), 91); // the owner id as the sound's handle
    EXPECT_EQ(mAudio.mSent[0].Int(Records::kStartFlagA), 1);
    // A missing description gives no component instead of one with default settings.
    EXPECT_EQ(sound.createInstance(nullptr), nullptr);

    const Plexa::ComponentTypeRegistration& mix = Plexa::ComponentTypes()[45];
    EXPECT_EQ(mix.minVersion, 1u);
    EXPECT_EQ(mix.maxVersion, 2u);
    EXPECT_STREQ(mix.keyword, "mixevent");
    const uint8_t bytes[] = {1, 2, 3, 4, 0x3F, 0, 0, 0, 0x40, 0, 0, 0};
    Zo::IO::MemoryStream stream(const_cast<uint8_t*>(bytes), 12, true, false);
    Plexa::cStreamReader in(stream);
    // Reads through the table's own functions and writes the result back. Equal bytes show that
    // the reader and the writer of entry 45 agree on the layout.
    Plexa::cDescription* read = mix.readDescription(in, 2);
    ASSERT_NE(read, nullptr);
    uint8_t written[12] = {};
    Zo::IO::MemoryStream outStream(written, 12, true, false);
    Plexa::cStreamWriter out(&outStream);
    EXPECT_TRUE(mix.writeDescription(*read, out));
    EXPECT_EQ(std::memcmp(written, bytes, 12), 0);
    read->Release();
}

TEST_F(EffectSound, ASoundDescriptionReadByTheEffectsPlaysThroughEntryFive)
{
    Plexa::RegisterEffectsTypes();
    // Called again after the effects' own registration, so that entry 5 creates this layer's sound
    // component together with the effects' description reader.
    RegisterEffectComponentTypes();
    // flags 0x11 (start flag A, the owner id as handle), sound 0x5050, owner 33, interval 0.25
    const uint8_t bytes[] = {0, 0, 0, 0x11, 0, 0, 0, 0, 0, 0, 0x50, 0x50, 0, 0, 0, 33,
                             0x3E, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    Zo::IO::MemoryStream stream(const_cast<uint8_t*>(bytes), sizeof bytes, true, false);
    Plexa::cStreamReader in(stream);
    const Plexa::ComponentTypeRegistration& sound = Plexa::ComponentTypes()[5];
    // The values are big-endian: 0x3E800000 is the interval of 0.25, and the handle expected below
    // is the owner id 33, because the flags ask for it.
    Plexa::cDescription* description = sound.readDescription(in, 1);
    ASSERT_NE(description, nullptr);
    ComponentPtr c(sound.createInstance(description));
    // The test gives up its reference before the component is used, so the component has to keep
    // whatever it needs from the description by itself.
    description->Release();
    ASSERT_TRUE(c);
    c->Start(0);
    c->SetTransforms(At(0, 0, 0), Transform());
    c->Update(0.1f, 0.0f, nullptr);
    ASSERT_EQ(mAudio.mSent.size(), 1u);
    EXPECT_EQ(mAudio.mSent[0].Int(Records::kSoundId), 0x5050);
    EXPECT_EQ(mAudio.mSent[0].Int(Records::kHandle), 33);
    EXPECT_EQ(mAudio.mSent[0].Int(Records::kStartFlagA), 1);
    c->SetTransforms(At(1, 0, 0), Transform());
    c->Update(0.3f, 0.0f, nullptr); // past the quarter-second interval: one position
    EXPECT_EQ(mAudio.Sent(Events::kSoundPosition).size(), 1u);
}
