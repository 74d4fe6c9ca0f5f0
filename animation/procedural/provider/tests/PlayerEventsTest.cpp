// The events of a player run on its body: keys crossed, binding records in the pass, the
// events' actions on the body, the audio system and the effects, and the running event
// instances of the body.
#include "animation/procedural/events/PlayerEvents.h"
#include "animation/procedural/locomotion/LocomotionController.h"
#include "animation/procedural/provider/ProceduralAnimProvider.h"
#include "animation/procedural/events/tests/support/RecordingEffects.h"

#include "animation/runtime/binding/AnimBinding.h"
#include "animation/runtime/bodies/AnimInstance.h"
#include "animation/runtime/bodies/CreatureInstance.h"
#include "animation/runtime/tests/support/AnimBuilder.h"

#include "audio/game/sound/tests/RecordingAudio.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/messaging/MessageServer.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace ProceduralAnim;
using AnimTesting::RecordingEffectsManager;

constexpr uint32_t kAllKinds = 0xFFFFu;

// An event record: kind (bits 0-2, bit 17 for kind bit 3), the place target word, the id,
// parameter 1 and the instance tag; the other words zero.
AnimEvent Event(uint32_t kind, uint32_t placeWord, uint32_t id, uint32_t parameter1 = 0, uint32_t tag = 0,
                uint32_t extraFlags = 0)
{
    AnimEvent event{};
    uint8_t* bytes = reinterpret_cast<uint8_t*>(&event);
    const uint32_t flags = (kind & 7) | ((kind >> 3) & 1) << 17 | extraFlags;
    auto put = [&](size_t offset, uint32_t value) { std::memcpy(bytes + offset, &value, 4); };
    put(0, flags);
    put(4, placeWord);
    // Turn and size targets equal to the place target.
    put(16, placeWord);
    put(28, placeWord);
    put(56, tag);
    put(60, id);
    put(68, parameter1);
    return event;
}

BindingRecord Record(uint64_t passes, uint8_t channel, uint8_t block, uint8_t secondary, uint8_t flags = 0)
{
    BindingRecord record;
    record.passMask = passes;
    record.channel = channel;
    record.block = block;
    record.secondaryBlock = secondary;
    record.recordFlags = flags;
    return record;
}

struct InstanceDeleter
{
    void operator()(cAnimInstance* instance) const { instance->Release(); }
};

class PlayerEventsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mBody = new cCreatureInstance();
        mBody->AddRef();
        mBody->eventTable = mOutput;
        mBody->eventRecordSize = 12;
        mBody->eventCount = &mOutputCount;
        mBody->eventCapacity = 4;
    }
    void TearDown() override
    {
        mPlayer.reset();
        mBody->Release();
        if (mBinding)
            mBinding->Release();
    }

    // One channel whose keys are given, the events and their names; a player playing it in
    // pass 0 with a binding of the records.
    void Play(std::vector<TestKey> keys, std::vector<AnimEvent> events, std::vector<BindingRecord> records,
              std::vector<std::string> names = {})
    {
        TestChannel channel;
        channel.primary = {1, 0, 0, 0};
        channel.flags |= kChannelHasEvents;
        channel.keys = std::move(keys);
        TestAnimation description;
        description.channels = {channel};
        description.events = std::move(events);
        description.eventNames = std::move(names);
        mPlayer.reset();
        if (mBinding)
            mBinding->Release();
        mAnimation = BuildTestAnimation(description);
        mBinding = new cAnimBinding;
        mBinding->AddRef();
        mBinding->records = std::move(records);
        mPlayer.reset(new cAnimInstance);
        mPlayer->AddRef();
        ASSERT_TRUE(mPlayer->Assign(mAnimation.get(), mBody, mBinding));
        ASSERT_TRUE(mPlayer->Start(0, false));
    }
    void Cross(std::vector<FiredEvent> keys) { mPlayer->firedEvents = std::move(keys); }
    void Run() { Events::RunPlayerEvents(nullptr, *mBody, *mPlayer, kAllKinds, 0.0f); }

    // The output records written so far, as (id, joint, parameter 1).
    std::vector<std::vector<int32_t>> Output() const
    {
        std::vector<std::vector<int32_t>> out;
        for (int32_t i = 0; i < mOutputCount; ++i)
            out.push_back({mOutput[3 * i], mOutput[3 * i + 1], mOutput[3 * i + 2]});
        return out;
    }

    cCreatureInstance* mBody = nullptr;
    AnimationPtr mAnimation;
    cAnimBinding* mBinding = nullptr;
    std::unique_ptr<cAnimInstance, InstanceDeleter> mPlayer;
    int32_t mOutput[12] = {};
    int32_t mOutputCount = 0;
};

// Place target type 2 is the record's block, type 3 its secondary block (none: no target).
constexpr uint32_t kAtBlock = 2;
constexpr uint32_t kAtSecondary = 3;

TEST_F(PlayerEventsTest, EachRecordOfTheChannelInThePassRunsTheKeysSliceWithItsArguments)
{
    Play({{0, 2, {}, 1}, {10, 0}},
         {Event(2, kAtBlock, 99), Event(2, kAtBlock, 10, 7), Event(2, kAtSecondary, 11, 8)},
         {Record(1, 0, 3, 255), Record(2, 0, 4, 255), Record(1, 0, 255, 5), Record(1, 0, 6, 6, 1u << 2),
          Record(1, 1, 8, 8)});
    Cross({{0, 0}});
    Run();
    // Records 1 and 3 (pass 0, channel 0, not disabled): block 3 then block 255 (joint 0);
    // the secondary 255 gives no target, the secondary 5 does.
    EXPECT_EQ(Output(), (std::vector<std::vector<int32_t>>{{10, 3, 7}, {10, 0, 7}, {11, 5, 8}}));
    EXPECT_EQ(mPlayer->channelStates[0].firedCycle[0], mPlayer->cycle);
}

TEST_F(PlayerEventsTest, KeysAndSlicesOutsideTheAnimationRunNothing)
{
    Play({{0, 1, {}, 0}, {5, 3, {}, 1}, {10, 1, {}, 9}},
         {Event(2, kAtBlock, 1), Event(2, kAtBlock, 2)}, {Record(1, 0, 1, 255)});
    // Channel 3 and key 7 do not exist; key 2's slice starts past the events; key 1's slice
    // of three has two events inside.
    Cross({{3, 0}, {0, 7}, {0, 2}, {0, 1}});
    Run();
    EXPECT_EQ(Output(), (std::vector<std::vector<int32_t>>{{2, 1, 0}}));
    // A full output buffer drops what comes after.
    mOutputCount = 4;
    Cross({{0, 0}});
    Run();
    EXPECT_EQ(mOutputCount, 4);
}

TEST_F(PlayerEventsTest, SoundsPlayAndAreStoppedWithTheirPlayerUnlessTheyOutliveIt)
{
    SoundTesting::cRecordingAudioSystem audio;
    ASSERT_TRUE(audio.Start());
    // Type 1: the whole body at its position; the second sound outlives its player (bit 23),
    // the third has no name.
    Play({{0, 3, {}, 0}}, {Event(0, 1, 0, 0, 0x51), Event(0, 1, 0, 0, 0x52, 1u << 23), Event(0, 1, 0)},
         {Record(1, 0, 0, 255)}, {"swish", "roar_loop", ""});
    const float at[3] = {1, 2, 3};
    std::memcpy(mBody->position, at, sizeof(at));
    Cross({{0, 0}});
    Run();
    const auto starts = audio.Sent(0x3475365u);
    ASSERT_EQ(starts.size(), 2u);
    const SoundTesting::RecordedRecord* name = starts[0].Find(0x347537Eu);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(std::string(name->mBytes.begin(), name->mBytes.end()), "swish");
    EXPECT_EQ(starts[0].Float(0x3475391u), 1.0f);
    EXPECT_EQ(starts[0].Float(0x3475398u), 3.0f);
    EXPECT_EQ(starts[0].Int(0x3475381u), 0);
    ASSERT_EQ(mBody->runningEvents.size(), 2u);
    const uint32_t voice = mBody->runningEvents[0]->voice;
    EXPECT_EQ(uint32_t(starts[0].Int(0x3475385u)), voice);
    EXPECT_EQ(mBody->runningEvents[0]->playerId, mPlayer->instanceSerial);
    EXPECT_EQ(mBody->runningEvents[0]->tag, 0x51u);

    Events::StopPlayerEventInstances(*mBody, mPlayer->instanceSerial);
    const auto stops = audio.Sent(0x347536Bu);
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(uint32_t(stops[0].Int(0x3475385u)), voice);
    EXPECT_EQ(stops[0].Int(0x34753A0u), 1);
    EXPECT_FALSE(audio.Handles().IsReserved(voice));
    ASSERT_EQ(mBody->runningEvents.size(), 1u);
    EXPECT_EQ(mBody->runningEvents[0]->tag, 0x52u);
    Events::StopBodyEventInstances(*mBody);
    EXPECT_TRUE(mBody->runningEvents.empty());
    EXPECT_EQ(audio.Sent(0x347536Bu).size(), 2u);
}

TEST_F(PlayerEventsTest, EffectsAreMadeScaledAndStoppedByTagOrWithTheBody)
{
    RecordingEffectsManager effects;
    // Kind 1 with the transform scale (bit 21); kind 4 stops tag 0x61 among the player's.
    Play({{0, 2, {}, 0}, {5, 1, {}, 2}, {10, 1, {}, 3}},
         {Event(1, 1, 0xE1, 0, 0x61, 1u << 21), Event(1, 1, 0xE2, 0, 0x62), Event(4, 1, 0, 0, 0x61),
          Event(4, 1, 0, 0, 0x99)},
         {Record(1, 0, 0, 255)});
    Cross({{0, 0}});
    Run();
    ASSERT_EQ(effects.mMade.size(), 2u);
    AnimTesting::RecordingEffect& first = *effects.mMade[0];
    EXPECT_EQ(first.mId, 0xE1u);
    EXPECT_EQ(first.mCalls, (std::vector<std::string>{"transform", "start 0", "float 1 1", "transform"}));
    EXPECT_EQ(first.mFloats, std::vector<float>{1.0f});
    EXPECT_EQ(first.mTransform.mScale, 1.0f);
    EXPECT_EQ(first.mRefs, 1) << "the running event instance holds it";
    ASSERT_EQ(mBody->runningEvents.size(), 2u);

    Cross({{0, 1}, {0, 2}});
    Run();
    EXPECT_EQ(first.mCalls.back(), "stop 0");
    EXPECT_EQ(first.mRefs, 0);
    ASSERT_EQ(mBody->runningEvents.size(), 1u);
    EXPECT_EQ(mBody->runningEvents[0]->effect, effects.mMade[1].get());

    Events::StopBodyEventInstances(*mBody);
    EXPECT_EQ(effects.mMade[1]->mCalls.back(), "stop 0");
    EXPECT_EQ(effects.mMade[1]->mRefs, 0);
}

TEST_F(PlayerEventsTest, RunningEventsFollowTheBodyAndEndedSoundsAreLetGo)
{
    SoundTesting::cRecordingAudioSystem audio;
    ASSERT_TRUE(audio.Start());
    RecordingEffectsManager effects;
    Play({{0, 2, {}, 0}}, {Event(1, 1, 0xE1), Event(0, 1, 0)}, {Record(1, 0, 0, 255)}, {"", "hum"});
    Cross({{0, 0}});
    Run();
    ASSERT_EQ(mBody->runningEvents.size(), 2u);
    const uint32_t voice = mBody->runningEvents[1]->voice;

    // The body moves; the next frame crosses no key.
    const float moved[3] = {4, -1, 2};
    std::memcpy(mBody->position, moved, sizeof(moved));
    mPlayer->firedEvents.clear();
    audio.mSent.clear();
    Run();
    const Transform& placed = effects.mMade[0]->mTransform;
    EXPECT_EQ(std::vector<float>(placed.mPosition, placed.mPosition + 3), (std::vector<float>{4, -1, 2}));
    const auto moves = audio.Sent(0x3475373u);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(uint32_t(moves[0].Int(0x3475385u)), voice);
    EXPECT_EQ(moves[0].Float(0x3475391u), 4.0f);
    EXPECT_EQ(moves[0].Float(0x3475395u), -1.0f);

    // Its sound ends: the entry goes, the effect's stays.
    audio.Handles().SoundEnded(voice);
    Run();
    ASSERT_EQ(mBody->runningEvents.size(), 1u);
    EXPECT_EQ(mBody->runningEvents[0]->effect, effects.mMade[0].get());
    Events::StopBodyEventInstances(*mBody);
}

TEST_F(PlayerEventsTest, TheProviderStopsAPlayersInstancesWhenItIsResetAndTheBodysWhenItGoes)
{
    cProceduralAnimProvider provider;
    SetProceduralAnimServices(&provider);
    RecordingEffectsManager effects;
    Play({{0, 1, {}, 0}}, {Event(1, 1, 0xE1)}, {Record(1, 0, 0, 255)});
    Cross({{0, 0}});
    provider.RunPlayerEvents(nullptr, *mBody, *mPlayer, kAllKinds, 0.0f);
    ASSERT_EQ(mBody->runningEvents.size(), 1u);
    mPlayer->Reset(false);
    EXPECT_TRUE(mBody->runningEvents.empty());
    EXPECT_EQ(effects.mMade[0]->mRefs, 0);

    // A body that goes stops what its players left running (an effect outliving its player).
    Play({{0, 1, {}, 0}}, {Event(1, 1, 0xE3, 0, 0, 1u << 23)}, {Record(1, 0, 0, 255)});
    Cross({{0, 0}});
    provider.RunPlayerEvents(nullptr, *mBody, *mPlayer, kAllKinds, 0.0f);
    ASSERT_EQ(effects.mMade.size(), 2u);
    mPlayer.reset();
    ASSERT_EQ(mBody->runningEvents.size(), 1u);
    effects.mMade[1]->mCalls.clear();
    mBody->Release();
    mBody = new cCreatureInstance();
    mBody->AddRef();
    SetProceduralAnimServices(nullptr);
    // It lets go of the points it followed on the body before it stops.
    EXPECT_EQ(effects.mMade[1]->mCalls, (std::vector<std::string>{"pointer 5 1", "pointer 9 1", "stop 0"}));
    const std::vector<const void*>& pointers = effects.mMade[1]->mPointers;
    ASSERT_GE(pointers.size(), 2u);
    EXPECT_EQ(pointers[pointers.size() - 2], nullptr);
    EXPECT_EQ(pointers.back(), nullptr);
    EXPECT_EQ(effects.mMade[1]->mRefs, 0);
}

TEST_F(PlayerEventsTest, AFootThatJustPlantedRaisesDustAndOneFootStepSound)
{
    SoundTesting::cRecordingAudioSystem audio;
    ASSERT_TRUE(audio.Start());
    RecordingEffectsManager effects;
    // Two joints on the body's right (x below 0), both feet just planted, the body moving.
    mBody->joints.resize(2);
    for (CreatureJoint& joint : mBody->joints)
    {
        joint.position[0] = -0.2f;
        joint.groundWeight = 1.0f;
    }
    mBody->motionMeasure = 0.5f;
    mBody->planarVelocity[0] = 1.0f;
    cLocomotionController controller;
    controller.feet.resize(2);
    for (int32_t i = 0; i < 2; ++i)
    {
        controller.feet[size_t(i)].jointIndex = i;
        controller.feet[size_t(i)].inStance = 1;
        controller.feet[size_t(i)].segmentEnded = 1;
    }
    Events::DetectBodyFootSteps(nullptr, *mBody, controller);
    // Each foot raises dust sized twice the length of its half-extents (0.5 each): 2 sqrt(0.75).
    ASSERT_EQ(effects.mMade.size(), 2u);
    for (const auto& dust : effects.mMade)
    {
        EXPECT_EQ(dust->mId, 0x2D4ADB36u);
        ASSERT_EQ(dust->mFloats.size(), 1u);
        EXPECT_NEAR(dust->mFloats[0], 1.7320508f, 1e-6f);
        EXPECT_EQ(dust->mRefs, 0);
    }
    const auto steps = audio.Sent(0x3475365u);
    ASSERT_EQ(steps.size(), 1u);
    const SoundTesting::RecordedRecord* name = steps[0].Find(0x347537Eu);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(std::string(name->mBytes.begin(), name->mBytes.end()), "foot_step");
    EXPECT_EQ(steps[0].Int(0x039FA0B8u), 2); // feet of the controller
    EXPECT_EQ(steps[0].Int(0x039FA0B1u), 1); // on the right
}

// What the body's callbacks were handed.
struct cCallbackLog
{
    std::vector<std::vector<float>> mCalls;
    uint32_t mEffect = 0;
    int32_t mFootValue = -1;
};
cCallbackLog* gCallbackLog = nullptr;

void LogGameplay(cCreatureInstance*, uint32_t id, float parameter1, float parameter2)
{
    gCallbackLog->mCalls.push_back({float(id), parameter1, parameter2});
}

bool ChooseStep(cCreatureInstance*, int32_t joint, float value, int32_t one, int32_t crossing, uint32_t* effect,
                int32_t* footValue)
{
    gCallbackLog->mCalls.push_back({float(joint), value, float(one), float(crossing), float(*effect),
                                    float(*footValue)});
    *effect = gCallbackLog->mEffect;
    *footValue = gCallbackLog->mFootValue;
    return true;
}

TEST_F(PlayerEventsTest, ACallbackEventReachesTheBodysGameplayCallbackWithItsParameters)
{
    cCallbackLog log;
    gCallbackLog = &log;
    const uint32_t quarter = std::bit_cast<uint32_t>(0.25f);
    AnimEvent callback = Event(11, kAtBlock, 9, quarter, 0, 2u << 8);
    const uint32_t three = std::bit_cast<uint32_t>(3.0f);
    std::memcpy(reinterpret_cast<uint8_t*>(&callback) + 76, &three, 4);
    Play({{0, 1, {}, 0}, {10, 0}}, {callback}, {Record(1, 0, 3, 255)});
    // Without a callback the event does nothing.
    Cross({{0, 0}});
    Run();
    EXPECT_TRUE(log.mCalls.empty());
    mBody->gameplayCallback = &LogGameplay;
    Cross({{0, 0}});
    Run();
    EXPECT_EQ(log.mCalls, (std::vector<std::vector<float>>{{9.0f, 0.25f, 3.0f}}));
    gCallbackLog = nullptr;
}

TEST_F(PlayerEventsTest, ChannelKeyParametersReadTheTargetJointsWeightedChannel)
{
    cCallbackLog log;
    gCallbackLog = &log;
    mBody->gameplayCallback = &LogGameplay;
    constexpr uint32_t kLean = 0x4C45414Eu, kOpen = 0x4F50454Eu;
    mBody->joints.resize(4);
    // Joint 3: lean 0.6 over a weight of 2; the root: lean 1 over 4, open 0.9 over 3.
    mBody->joints[3].sums.contacts.Add4(kLean, 0, 0.6f, 2.0f);
    mBody->joints[0].sums.contacts.Add4(kLean, 0, 1.0f, 4.0f);
    mBody->joints[0].sums.contacts.Add4(kOpen, 0, 0.9f, 3.0f);
    // Parameter 1 names lean, parameter 2 open; both type 3 (a callback reads parameter 2 with
    // parameter 1's type bits).
    AnimEvent callback = Event(11, kAtBlock, 9, kLean, 0, 3u << 8);
    std::memcpy(reinterpret_cast<uint8_t*>(&callback) + 76, &kOpen, 4);
    struct Case
    {
        uint8_t joint;
        float parameter1, parameter2;
    };
    // On joint 3 open is absent (the default 0); a joint the body lacks reads the root.
    for (const Case& c : {Case{3, 0.3f, 0.0f}, Case{9, 0.25f, 0.3f}})
    {
        log.mCalls.clear();
        Play({{0, 1, {}, 0}, {10, 0}}, {callback}, {Record(1, 0, c.joint, 255)});
        Cross({{0, 0}});
        Run();
        ASSERT_EQ(log.mCalls.size(), 1u) << int(c.joint);
        EXPECT_NEAR(log.mCalls[0][1], c.parameter1, 1e-6f) << int(c.joint);
        EXPECT_NEAR(log.mCalls[0][2], c.parameter2, 1e-6f) << int(c.joint);
    }
    gCallbackLog = nullptr;
}

// What a message handler was sent: the six slots of each message.
struct cMessageLog final : public Zo::Messaging::IHandler
{
    bool HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message) override
    {
        auto* basic = static_cast<OV::MessageBasicRC*>(message);
        ids.push_back(messageId);
        words.push_back({basic->GetUInt32(0), basic->GetUInt32(3), basic->GetUInt32(4), basic->GetUInt32(5)});
        names.push_back(static_cast<const char*>(basic->GetPointer(1)));
        owners.push_back(basic->GetPointer(2));
        return true;
    }
    std::vector<uint32_t> ids;
    std::vector<std::vector<uint32_t>> words;
    std::vector<std::string> names;
    std::vector<void*> owners;
};

TEST_F(PlayerEventsTest, AMessageEventPostsItsIdNameOwnerJointAndParameters)
{
    Zo::Messaging::MessageServer server;
    ASSERT_TRUE(server.Init());
    Zo::Messaging::MessageServer* previous = Zo::Messaging::SetMessageServer(&server);
    cMessageLog log;
    constexpr uint32_t kId = 0x0BADCAFEu;
    ASSERT_TRUE(server.AddHandler(&log, kId));
    int owner = 0;
    mBody->ground.userData = &owner;
    AnimEvent message = Event(9, kAtBlock, kId, 41);
    const uint32_t second = 42;
    std::memcpy(reinterpret_cast<uint8_t*>(&message) + 76, &second, 4);
    Play({{0, 1, {}, 0}, {10, 0}}, {message}, {Record(1, 0, 3, 255)}, {"wing_flap"});
    Cross({{0, 0}});
    Run();
    ASSERT_EQ(log.ids, std::vector<uint32_t>{kId});
    EXPECT_EQ(log.words[0], (std::vector<uint32_t>{kId, 3, 41, 42}));
    EXPECT_EQ(log.names[0], "wing_flap");
    EXPECT_EQ(log.owners[0], &owner);
    server.RemoveHandler(&log, kId, 0);
    Zo::Messaging::SetMessageServer(previous);
    server.Shutdown();
}

TEST_F(PlayerEventsTest, APlantedFootTheBodysCallbackTakesOverMakesItsChoiceInsteadOfDust)
{
    SoundTesting::cRecordingAudioSystem audio;
    ASSERT_TRUE(audio.Start());
    RecordingEffectsManager effects;
    cCallbackLog log;
    gCallbackLog = &log;
    mBody->joints.resize(1);
    mBody->joints[0].groundWeight = 1.0f;
    mBody->motionMeasure = 0.5f;
    mBody->planarVelocity[0] = 1.0f;
    mBody->eventCallback = &ChooseStep;
    cLocomotionController controller;
    controller.feet.resize(1);
    controller.feet[0].jointIndex = 0;
    controller.feet[0].inStance = 1;
    controller.feet[0].segmentEnded = 1;
    struct Case
    {
        uint32_t effect;
        int32_t footValue;
        size_t effects;
        size_t sounds;
    };
    // The choice: an effect and a sound value, only a sound, or nothing at all.
    for (const Case& c : {Case{0x77u, 7, 1, 1}, Case{0, 4, 0, 1}, Case{0, -1, 0, 0}})
    {
        log.mEffect = c.effect;
        log.mFootValue = c.footValue;
        effects.mMade.clear();
        audio.mSent.clear();
        Events::DetectBodyFootSteps(nullptr, *mBody, controller);
        ASSERT_EQ(effects.mMade.size(), c.effects);
        if (c.effects) {
            EXPECT_EQ(effects.mMade[0]->mId, c.effect);
        }
        const auto steps = audio.Sent(0x3475365u);
        ASSERT_EQ(steps.size(), c.sounds);
        if (c.sounds) {
            EXPECT_EQ(steps[0].Int(0x039FA376u), c.footValue);
        }
    }
    // Each time: joint 0, value -1, the constant 1, a planted foot (crossing 0), effect 0 and
    // foot value -1 handed in.
    ASSERT_EQ(log.mCalls.size(), 3u);
    EXPECT_EQ(log.mCalls[2], (std::vector<float>{0.0f, -1.0f, 1.0f, 0.0f, 0.0f, -1.0f}));
    gCallbackLog = nullptr;
}

} // namespace
