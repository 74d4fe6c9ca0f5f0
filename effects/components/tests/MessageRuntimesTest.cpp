// The game and sound components as the message server's handlers see them.
#include "effects/components/EffectSlotsMessage.h"
#include "effects/components/GameRuntime.h"
#include "effects/components/SoundRuntime.h"
#include "effects/ComponentRegistry.h"
#include "effects/core/EffectCollection.h"
#include "effects/core/EffectParams.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/messaging/MessageServer.h"

#include <gtest/gtest.h>

#include <bit>
#include <vector>

using namespace Plexa;

namespace
{

// One received message, with its values copied out so that a test can read them after the handler
// has returned. mGiven is filled for a MessageBasicRC alone and stays empty for a
// cEffectSlotsMessage, so it must not be indexed for the latter.
struct Sent
{
    uint32_t mId;
    uint64_t mSlots[7];
    std::vector<bool> mGiven;
};

// Records every message of the ids it listens to, in order.
class MessagesFixture : public ::testing::Test
{
protected:
    // Registers the recorder for each id and remembers the id, because TearDown has to remove the
    // handlers one by one. A message of an id not listed here does not show up in mSent.
    void Listen(std::initializer_list<uint32_t> ids)
    {
        for (uint32_t id : ids) {
            mServer.AddHandlerFunction(&Receive, this, id, false, 0);
            mIds.push_back(id);
        }
    }
    void SetUp() override
    {
        mServer.Init();
        // The components find the server through this global setting, so the former one is kept
        // and put back for the tests that follow.
        mBefore = Zo::Messaging::SetMessageServer(&mServer);
    }
    void TearDown() override
    {
        // The reverse of the setup: handlers leave while the server still runs, and the former
        // server is current again before this one shuts down.
        for (uint32_t id : mIds)
            mServer.RemoveHandler(&Receive, id, 0);
        Zo::Messaging::SetMessageServer(mBefore);
        mServer.Shutdown();
    }
    // A static function, as the server takes a plain function pointer; the fixture comes back
    // through the context. The two casts tell the message classes apart, and slots that neither of
    // them fills stay 0.
    static bool Receive(uint32_t id, Zo::Messaging::IMessageRC* message, void* context)
    {
        Sent sent{id, {}, {}};
        if (const auto* slots = dynamic_cast<cEffectSlotsMessage*>(message))
            std::copy(slots->mSlots, slots->mSlots + 7, sent.mSlots);
        if (const auto* basic = dynamic_cast<OV::MessageBasicRC*>(message))
            for (uint32_t i = 0; i < basic->GetParamCount() && i < 7; ++i) {
                // The parameter count is cut at 7, the size of mSlots; values are read as raw
                // 64-bit words whatever their type, so a float must be taken from the low 32 bits.
                sent.mSlots[i] = basic->GetUInt64(i);
                sent.mGiven.push_back(basic->IsParamGiven(i));
            }
        static_cast<MessagesFixture*>(context)->mSent.push_back(sent);
        return true;
    }

    Zo::Messaging::MessageServer mServer;
    Zo::Messaging::MessageServer* mBefore = nullptr;
    std::vector<uint32_t> mIds;
    std::vector<Sent> mSent;
};

// Returns the component with one reference held by the test, which has to end with Release. The
// component is built from the address of the description, so the description is declared first and
// outlives it.
template <class T, class D>
T* Make(D& description)
{
    auto* component = new T(&description);
    component->AddRef();
    return component;
}

using GameRuntime = MessagesFixture;
using SoundRuntime = MessagesFixture;

TEST_F(GameRuntime, MessagesAtStartAndOnceTheDurationIsExceeded)
{
    Listen({0x4242});
    GameDescription d;
    // Bits 0x20 and 0x80 let parameters 0 and 2 through. Bit 0x40 is left out, so the 22 set below
    // must arrive as 0.
    d.mFlags = cGameRuntime::kMessageAtStart | cGameRuntime::kMessageAtStop | 0x20 | 0x80 | cGameRuntime::kText;
    d.mMessageId = 0x4242;
    d.mParameters[0] = 11;
    d.mParameters[1] = 22;
    d.mParameters[2] = 33;
    d.mText = "spark";
    d.mLife = 2.0f;
    cGameRuntime* c = Make<cGameRuntime>(d);
    int target = 0;
    EffectParams params;
    c->Attach(nullptr, nullptr, &params);
    EXPECT_TRUE(c->SetObjectParam(1, &target));
    EXPECT_FALSE(c->SetObjectParam(2, &target));
    c->Start(0);
    c->Start(0); // already running: silent
    ASSERT_EQ(mSent.size(), 1u);
    const Sent& m = mSent[0];
    EXPECT_EQ(m.mSlots[0], 11u);
    EXPECT_EQ(m.mSlots[1], 0u); // bit 0x40 clear
    EXPECT_EQ(m.mSlots[2], 33u);
    // Slot 4 holds an address, not the characters, so the text is compared by content and read
    // before the component is released.
    EXPECT_STREQ(static_cast<const char*>(reinterpret_cast<const void*>(m.mSlots[4])), "spark");
    EXPECT_EQ(m.mSlots[5], uint64_t(uintptr_t(&c->mTransform)));
    EXPECT_EQ(m.mSlots[6], uint64_t(uintptr_t(&target)));
    c->Update(1.0f, 0.0f, nullptr);
    c->Update(1.0f, 0.0f, nullptr); // elapsed = duration: still running
    EXPECT_TRUE(c->IsActive());
    EXPECT_EQ(mSent.size(), 1u);
    // The duration has to be exceeded, not reached: 1 + 1 = 2 keeps it running, 2.01 ends it and
    // sends the stop message.
    c->Update(0.01f, 0.0f, nullptr);
    EXPECT_FALSE(c->IsActive());
    EXPECT_EQ(mSent.size(), 2u);
    // Once ended, neither more time nor a hard stop may send a second stop message.
    c->Update(5.0f, 0.0f, nullptr);
    c->Stop(1);
    EXPECT_EQ(mSent.size(), 2u);
    c->Release();
}

TEST_F(GameRuntime, FixedNotificationsInOrder)
{
    Listen({cGameRuntime::kStartNotice, cGameRuntime::kStopNotice, cGameRuntime::kSecondStartNotice,
            cGameRuntime::kSecondStopNotice});
    GameDescription d;
    d.mFlags = 0x1 | 0x2 | 0x4;
    cGameRuntime* c = Make<cGameRuntime>(d);
    c->Start(0);
    c->Stop(0);
    // One Start and one Stop give six messages, and their order is part of what receivers see. The
    // same id comes twice in a row and differs by the value in slot 0.
    const struct
    {
        uint32_t mId;
        uint64_t mSlot0;
    } expected[] = {{0x0E7A8471, 0}, {0x0E7A8471, 1}, {0x0E7A8473, 2},
                    {0x0E7A8472, 0}, {0x0E7A8472, 1}, {0x0E7A8474, 0}};
    // Must be an ASSERT: a surplus message would otherwise index past the expected rows.
    ASSERT_EQ(mSent.size(), std::size(expected));
    for (size_t i = 0; i < mSent.size(); ++i) {
        EXPECT_EQ(mSent[i].mId, expected[i].mId) << i;
        EXPECT_EQ(mSent[i].mSlots[0], expected[i].mSlot0) << i;
        EXPECT_EQ(mSent[i].mSlots[1], 0u) << i;
    }
    c->Release();
}

TEST_F(SoundRuntime, PlayPositionParameterAndStop)
{
    Listen({cSoundRuntime::kPlayMessage, cSoundRuntime::kStopMessage, cSoundRuntime::kPositionMessage,
            cSoundRuntime::kParameterMessage});
    SoundDescription d;
    d.mFlags = SoundDescription::kFlagStartB | SoundDescription::kFlagStopMessage;
    // The upper part 0x1234 must not reach the play message, whose slot 1 is expected to be
    // 0xABCD.
    d.mSoundId = 0x1234'0000'ABCDull;
    d.mUpdateInterval = 0.5f;
    // The field is an integer that carries the bits of a float.
    d.mValue3 = std::bit_cast<uint32_t>(3.0f); // duration
    cSoundRuntime* c = Make<cSoundRuntime>(d);
    Transform local, parent;
    const float p[3] = {1.0f, 2.0f, 3.0f};
    local.SetPosition(p);
    c->SetTransforms(local, parent);
    const float volume = 1.0f;
    // The volume is set before Start, and kind 15 is accepted where kind 4 is refused. The value
    // counts as known from then on, so the first update sends no parameter message for it.
    EXPECT_TRUE(c->SetFloatParam(15, &volume, 1));
    EXPECT_FALSE(c->SetFloatParam(4, &volume, 1));
    c->Start(0);
    ASSERT_EQ(mSent.size(), 1u);
    EXPECT_EQ(mSent[0].mId, 0x00FF0EC1u);
    EXPECT_FALSE(mSent[0].mGiven[0]); // slot 0 stays 0
    EXPECT_EQ(mSent[0].mSlots[1], 0xABCDu);
    EXPECT_NE(mSent[0].mSlots[2], 0u);
    EXPECT_EQ(mSent[0].mSlots[3], 0u);
    EXPECT_EQ(mSent[0].mSlots[4], 1u);
    const uint64_t id = mSent[0].mSlots[2];

    FrameStatistics counters;
    c->Update(0.1f, 0.0f, &counters); // the first update sends a position at once, no parameter
    ASSERT_EQ(mSent.size(), 2u);
    EXPECT_EQ(mSent[1].mId, 0x00FF0F31u);
    EXPECT_EQ(mSent[1].mSlots[0], id);
    // Slot 3 is the z of the position, 3.0, as float bits in the low half of the slot.
    EXPECT_EQ(std::bit_cast<float>(uint32_t(mSent[1].mSlots[3])), 3.0f);
    EXPECT_EQ(counters[FrameStatistics::kActiveSounds], 1u);
    // The position went out at 0.1 s, so with the interval of 0.5 the next is due at 0.6.
    c->Update(0.1f, 0.0f, &counters); // 0.2 < 0.6: no position
    EXPECT_EQ(mSent.size(), 2u);
    // A changed value is not sent by the setter but by the next update, here at 0.3 s and so still
    // ahead of the next position.
    const float quieter = 0.25f;
    c->SetFloatParam(15, &quieter, 1);
    c->Update(0.1f, 0.0f, &counters);
    ASSERT_EQ(mSent.size(), 3u);
    EXPECT_EQ(mSent[2].mId, 0x00FF0F2Cu);
    EXPECT_EQ(std::bit_cast<float>(uint32_t(mSent[2].mSlots[1])), 0.25f);
    // The elapsed time is now 0.3 + 3.0 = 3.3, above the duration of 3. The position is message 3
    // and the stop message 4, with 1 in slot 1 for a hard stop.
    c->Update(3.0f, 0.0f, &counters); // past the duration: a position, then a hard stop
    ASSERT_EQ(mSent.size(), 5u);
    EXPECT_EQ(mSent[4].mId, 0x00FF0ED1u);
    EXPECT_EQ(mSent[4].mSlots[0], id);
    EXPECT_EQ(mSent[4].mSlots[1], 1u);
    EXPECT_FALSE(c->IsActive());
    c->Release();
}

TEST_F(SoundRuntime, IntervalZeroSilentStopAndInstanceIds)
{
    Listen({cSoundRuntime::kPlayMessage, cSoundRuntime::kStopMessage, cSoundRuntime::kPositionMessage});
    SoundDescription d;
    // An interval of 0 means no position messages at all, not one per update: the two messages
    // counted below are the two plays.
    d.mUpdateInterval = 0.0f;
    cSoundRuntime* a = Make<cSoundRuntime>(d);
    cSoundRuntime* b = Make<cSoundRuntime>(d);
    a->Start(0);
    b->Start(0);
    a->Update(1.0f, 0.0f, nullptr);
    a->Stop(0); // without 0x8 the receiver is not told
    ASSERT_EQ(mSent.size(), 2u);
    // Ids of two live components differ and are never 0.
    EXPECT_NE(mSent[0].mSlots[2], mSent[1].mSlots[2]);
    EXPECT_NE(mSent[0].mSlots[2], 0u);
    // The fixed id of flag 0x10 stays as given, for two components alike.
    SoundDescription fixed;
    fixed.mFlags = SoundDescription::kFlagUseOwnerId;
    fixed.mOwnerId = 77;
    cSoundRuntime* c = Make<cSoundRuntime>(fixed);
    c->Start(0);
    EXPECT_EQ(mSent.back().mSlots[2], 77u);
    a->Release();
    b->Release();
    c->Release();
}

TEST(SoundRuntimeIds, TheCounterNeverGivesZero)
{
    for (int i = 0; i < 1000; ++i)
        ASSERT_NE(cSoundRuntime::NextInstanceId(), 0u);
}

TEST(SoundRuntimeIds, NoServerNoStart)
{
    // With no server set, Start must leave the component inactive, and Update and Release must
    // still work on it. The former server is restored at the end.
    Zo::Messaging::MessageServer* before = Zo::Messaging::SetMessageServer(nullptr);
    SoundDescription d;
    cSoundRuntime* c = Make<cSoundRuntime>(d);
    c->Start(0);
    EXPECT_FALSE(c->IsActive());
    c->Update(1.0f, 0.0f, nullptr);
    c->Release();
    Zo::Messaging::SetMessageServer(before);
}

TEST(SoundRuntimeIds, RowFiveListsTheSoundKey)
{
    cSoundRuntime::NextInstanceId();
    RegisterSoundRuntimeType();
    // The row has to be filled by the registration call first. The function returns how many
    // elements it wrote, 1 for a real sound key and 0 for kNoResource, and is given room for two.
    const ComponentTypeRegistration& row = ComponentTypes()[5];
    ASSERT_NE(row.createInstance, nullptr);
    SoundDescription d;
    d.mSoundId = 0x55;
    ResourceListElement out[2];
    auto* collection = new cEffectCollection;
    collection->AddRef();
    EXPECT_EQ(row.listResources(*collection, &d, out, 2), 1u);
    EXPECT_EQ(out[0].mId, 0x55u);
    EXPECT_EQ(out[0].mKind, uint32_t(kResourceSound));
    d.mSoundId = kNoResource;
    EXPECT_EQ(row.listResources(*collection, &d, out, 2), 0u);
    collection->Release();
}

} // namespace
