// The event messages as the queue holds them: payload bytes worked out by hand, targets, the
// modes a sender keeps out of, and a client queue that never outlives its tick.

#include "ai/messages/SimulatorMessages.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "data/descriptors/TypeRegistry.h"
#include "data/descriptors/level/LocomotionData.h"
#include "data/descriptors/tables/ServerEvents.h"
#include "simulator/assets/AssetCatalog.h"
#include "simulator/components/IGameMessageSender.h"
#include "simulator/components/NamedHandlers.h"
#include "simulator/core/tests/SimFixture.h"
#include "src/Message.h"

#include <cmath>

namespace {

using namespace nSimMessages;
using Bytes = std::vector<uint8_t>;

// Reads messages straight from the simulator's outgoing queue, so a test sees the exact bytes and
// the target a sender chose. The simulator is in client mode here; ServerMessagesTest switches
// that off.
class MessagesTest : public SimFixture
{
protected:
    // The event records are written from type descriptors found by name, so these must be
    // registered before a server or combat event is sent.
    static void SetUpTestSuite() { OV::InitTypeDescriptors(); }
    void SetUp() override
    {
        SimFixture::SetUp();
        // Needs the simulator fixture set up first; TearDown undoes the two in reverse order.
        OV::AssetCatalog::Init({});
    }
    void TearDown() override
    {
        OV::AssetCatalog::Shutdown();
        SimFixture::TearDown();
    }
    size_t Count() const { return mSim->GetOutgoingEvents().size(); }
    // at() throws for a missing event, so a wrong index fails the test instead of reading past the
    // queue.
    const cGameSimulator::cOutgoingEvent& Event(size_t i) const { return mSim->GetOutgoingEvents().at(i); }
    // Copies the bytes, so they stay usable on their own after the queue changes.
    Bytes Payload(size_t i) const
    {
        const nOrvelNet::cMessage* m = Event(i).mMessage;
        return Bytes(m->GetStart(), m->GetStart() + m->GetLength());
    }
    // Reads little-endian like the client and checks no bounds: the payload must reach at least to
    // at + 3.
    static uint32_t U32(const Bytes& b, size_t at)
    {
        return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
    }
};

class ServerMessagesTest : public MessagesTest
{
protected:
    // Set in the constructor because GoogleTest runs it before SetUp, so the flag is in place when
    // the fixture is built.
    ServerMessagesTest() { mClientMode = false; }
};

TEST_F(MessagesTest, AServerEventNeedsSomethingToPlayAndWritesItsNonZeroFieldsByIndex)
{
    OV::ServerEvent event{};
    // A position and an object say where an event plays but not what, so the sender drops it.
    event.mPosition = {1.0f, 2.0f, 3.0f};
    event.mObjectId = 0x00020005u;
    SendServerEvent(event);
    EXPECT_EQ(Count(), 0u) << "no asset, effect, removal or client event";

    OV::cAsset* bounce = OV::AssetCatalog::CreateAsset("bounce_effect.ServerEventDef");
    ASSERT_NE(bounce, nullptr);
    // Three non-zero fields give three pairs of index and value: 5 is the critical flag with one
    // byte, 6 the asset's name hash and 7 the object id with four each. With the closing 0xFF that
    // makes 2 + 5 + 5 + 1 = 13 bytes.
    OV::ServerEvent named{};
    named.mAsset.SetOffset(OV::AssetCatalog::SlotOf(bounce));
    named.mObjectId = 0x00020005u;
    named.mBCritical = true;
    SendServerEvent(named);
    ASSERT_EQ(Count(), 1u);
    EXPECT_EQ(Event(0).mMessage->GetMessageId(), uint32_t(kGmsServerEvent));
    EXPECT_EQ(Event(0).mByte, 255);
    // FNV-1 of "bounce_effect.serverEventDef", lower case: 0xb0112ee7.
    EXPECT_EQ(Payload(0), (Bytes{0x05, 0x01, 0x06, 0xE7, 0x2E, 0x11, 0xB0, 0x07, 0x05, 0x00, 0x02, 0x00, 0xFF}));

    SendServerEvent(named, true);
    EXPECT_EQ(Count(), 1u) << "sent at once: nothing queued";
}

TEST_F(MessagesTest, ACombatEventLeadsWithItsPresenceMask)
{
    OV::CombatEvent event{};
    // The two fields set bits 1 and 3 of the mask, 0x02 + 0x08 = 0x0A. The values follow in field
    // order without index bytes or an end mark: -10.0f is 0xC1200000, then comes the target id, 9
    // bytes in all.
    event.mDeltaHealth = -10.0f;
    event.mTargetID = 0x00010002u;
    SendCombatEvent(event);
    ASSERT_EQ(Count(), 1u);
    EXPECT_EQ(Event(0).mMessage->GetMessageId(), uint32_t(kGmsCombatEvent));
    EXPECT_EQ(Payload(0), (Bytes{0x0A, 0x00, 0x00, 0x20, 0xC1, 0x02, 0x00, 0x01, 0x00}));
}

TEST_F(MessagesTest, ForcePhysicsAnglesCarryNoNegativeZero)
{
    // The identity orientation gives three zero angles, the case where a negative zero could
    // appear.
    SendForcePhysicsUpdate(7, {1.0f, 2.0f, 3.0f}, {0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, -1.0f});
    ASSERT_EQ(Count(), 1u);
    const Bytes b = Payload(0);
    ASSERT_EQ(b.size(), 40u);
    EXPECT_EQ(U32(b, 0), 7u);
    EXPECT_EQ(U32(b, 4), 0x3F800000u);
    // Compares bits, because a float comparison would take negative zero for zero.
    for (size_t at : {16u, 20u, 24u})
        EXPECT_EQ(U32(b, at), 0u) << "+0.0 at " << at;
    // The last velocity component, -1.0f, in the final four bytes.
    EXPECT_EQ(U32(b, 36), 0xBF800000u);

    // A quarter turn about z: m00 = 0, m01 = 1, so the third angle is atan2(1, 0) = pi / 2.
    float angles[3];
    ForcePhysicsAngles({0.0f, 0.0f, 0.70710678f, 0.70710678f}, angles);
    EXPECT_EQ(angles[0], 0.0f);
    EXPECT_FALSE(std::signbit(angles[1]));
    EXPECT_NEAR(angles[2], 1.5707963f, 1e-6f);
}

TEST_F(MessagesTest, FixedMessagesHaveTheirIdsSizesAndTargets)
{
    SendObjectTeleport(1, {1.0f, 2.0f, 3.0f}, {0.0f, 0.0f, 0.0f, 1.0f});
    // Most arguments differ from each other, so two swapped fields show up in the offset checks
    // below.
    SendModifierCreated(1, 2, 3, 4, 5, 6, 7, 1, 9, true);
    // An all-ones start time must leave the size at 21, since the fields have a fixed width.
    SendModifierUpdated(1, 2, 0xFFFFFFFFu, 0xFFFFFFFFu, 3, false);
    SendModifierDeleted(1, 2);
    SendSetAnimationState(1, 2, 3, 4, true, 1.0f, 5);
    SendSetObjectGfxState(1, 2, 3, 4);
    SendCooldownUpdate(1, 2, -5, 6, 7, 3);
    SendCrystalDragResult(4, false, 5, 6);
    struct
    {
        uint32_t id;
        size_t size;
        uint8_t target;
    } expected[] = {{16, 32, 255}, {35, 37, 255}, {36, 21, 255}, {37, 8, 255},
                    {38, 25, 255}, {39, 16, 255}, {65, 32, 3},   {67, 29, 4}};
    // An assert, not an expectation: the loop below indexes the queue by the table's length.
    ASSERT_EQ(Count(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(Event(i).mMessage->GetMessageId(), expected[i].id) << i;
        EXPECT_EQ(Payload(i).size(), expected[i].size) << i;
        EXPECT_EQ(Event(i).mByte, expected[i].target) << i;
    }
    const Bytes created = Payload(1);
    // The instance was passed before the ability, yet the ability comes first on the wire.
    EXPECT_EQ(U32(created, 4), 3u) << "ability id";
    EXPECT_EQ(U32(created, 8), 2u) << "instance id";
    EXPECT_EQ(U32(created, 12), 4u) << "duration";
    // Rank and the word after it fill bytes 16 to 23, so the start time begins at 24.
    EXPECT_EQ(U32(created, 24), 5u) << "start time, low word";
    EXPECT_EQ(U32(created, 28), 6u);
    EXPECT_EQ(U32(created, 32), 9u) << "asset name id";
    EXPECT_EQ(created[36], 1);
    const Bytes cooldown = Payload(6);
    EXPECT_EQ(U32(cooldown, 8), 0xFFFFFFFBu) << "-5 as a 64-bit value";
    EXPECT_EQ(U32(cooldown, 12), 0xFFFFFFFFu);
    const Bytes drag = Payload(7);
    EXPECT_EQ(drag[0], 3) << "refused";
    // A drag result has its source slot at byte 21 and its destination slot at 25, the last word
    // of the 29 bytes.
    EXPECT_EQ(U32(drag, 21), 5u);
    EXPECT_EQ(U32(drag, 25), 6u);
}

TEST_F(MessagesTest, TheAnimationStateTheServerSendsIsTheOneAClientReads)
{
    // 0xB37B55B2: FNV-1 of "move"; the start time 0x1'0000'2000 needs both words.
    SendSetAnimationState(7, 0xB37B55B2u, 0x2000u, 1u, true, 0.5f, 3);
    SendSetAnimationState(8, 0, 0, 0, false, 1.0f, 0);
    ASSERT_EQ(Count(), 2u);
    cSetAnimationState read;
    const Bytes first = Payload(0);
    ASSERT_TRUE(ReadSetAnimationState(first.data(), uint32_t(first.size()), read));
    EXPECT_EQ(read.objectId, 7u);
    EXPECT_EQ(read.state, 0xB37B55B2u);
    // The low word 0x2000 and the high word 1 join to 0x100002000; a reader that dropped the high
    // word would give 0x2000.
    EXPECT_EQ(read.startTimeMs, 0x100002000ull);
    EXPECT_TRUE(read.overlay);
    EXPECT_EQ(read.speed, 0.5f);
    EXPECT_EQ(read.lastWord, 3u);
    const Bytes second = Payload(1);
    // Reads into the same record, so a field the reader failed to set would still show the first
    // message's value, such as overlay being true.
    ASSERT_TRUE(ReadSetAnimationState(second.data(), uint32_t(second.size()), read));
    EXPECT_EQ(read.objectId, 8u);
    EXPECT_EQ(read.state, 0u);
    EXPECT_FALSE(read.overlay);
    EXPECT_EQ(read.speed, 1.0f);
    // A payload cut short or grown by a byte is refused and leaves the record as it was.
    EXPECT_FALSE(ReadSetAnimationState(first.data(), uint32_t(first.size() - 1), read));
    Bytes longer = first;
    longer.push_back(0);
    EXPECT_FALSE(ReadSetAnimationState(longer.data(), uint32_t(longer.size()), read));
    // The length is right here, so only the null check can refuse it.
    EXPECT_FALSE(ReadSetAnimationState(nullptr, kSetAnimationStateSize, read));
    // Still the id from the second message: none of the three refused reads touched the record.
    EXPECT_EQ(read.objectId, 8u);
}

TEST_F(MessagesTest, ACrystalAddedMessageKeepsItsUnusedFieldsZero)
{
    // The arguments are player 2, slot 4, type 3, a level with bits above the low 16, and the
    // asset id.
    SendCrystalAdded(2, 4, 3, 0x00050011u, 0xCAFEF00Du);
    ASSERT_EQ(Count(), 1u);
    const Bytes b = Payload(0);
    ASSERT_EQ(b.size(), 29u);
    EXPECT_EQ(b[0], 0) << "kind 0: added";
    EXPECT_EQ(U32(b, 1), 4u);
    EXPECT_EQ(U32(b, 5), 0xCAFEF00Du);
    EXPECT_EQ(U32(b, 13), 3u);
    EXPECT_EQ(U32(b, 17), 0x11u) << "the level's low 16 bits";
    // Bytes 21 to 28 hold the two slots in a drag result, which shares this layout; an added
    // crystal leaves them zero.
    for (size_t at : {9u, 21u, 22u, 23u, 24u, 25u, 26u, 27u, 28u})
        EXPECT_EQ(b[at], 0) << at;
    EXPECT_EQ(Event(0).mByte, 2);
}

TEST_F(MessagesTest, ThePlayerMoveSenderStaysQuietInAClient)
{
    cGameObject* object = mOwner->Create();
    // The object meets every other condition, being player-controlled with locomotion data, so
    // client mode alone keeps the message back.
    object->mbPlayerControlled = true;
    cLocomotionData::AddToObject(object);
    SendObjectPlayerMove(object->mHandle);
    EXPECT_EQ(Count(), 0u);
}

TEST_F(ServerMessagesTest, ThePlayerMoveGoesToTheObjectsPlayerAndAJumpBringsOne)
{
    cGameObject* npc = mOwner->Create();
    // Locomotion data is there, so what stops this object is that no player controls it.
    cLocomotionData::AddToObject(npc);
    SendObjectPlayerMove(npc->mHandle);
    SendObjectPlayerMove(0x7FFF0001u);
    EXPECT_EQ(Count(), 0u) << "not player-controlled, or missing";

    cGameObject* hero = mOwner->Create();
    hero->mbPlayerControlled = true;
    hero->mPlayerIdx = 3;
    cLocomotionData* l = cLocomotionData::AddToObject(hero);
    ASSERT_NE(l, nullptr);
    l->mGoalFlags = 0x21;
    l->mGoalPosition = {1.0f, 0.0f, 0.0f};
    l->mTargetObjectId = 0x00040009u;
    l->mLandingPosition = {0.0f, 2.0f, 0.0f};
    l->mJumpParams[3] = 4.0f;
    // One call queues two messages: the jump first, then the move.
    SendObjectJump(hero->mHandle);
    ASSERT_EQ(Count(), 2u);
    const Bytes jump = Payload(0);
    ASSERT_EQ(jump.size(), 44u);
    // Landing y lies after the id and x, at byte 8; 2.0f is 0x40000000.
    EXPECT_EQ(U32(jump, 8), 0x40000000u) << "landing y";
    // The id, two vectors and three parameters come first: 4 + 24 + 12 = 40.
    EXPECT_EQ(U32(jump, 40), 0x40800000u) << "fourth jump parameter";
    const Bytes move = Payload(1);
    ASSERT_EQ(move.size(), 80u);
    // The move goes to the hero's player index, 3, and not to everyone.
    EXPECT_EQ(Event(1).mByte, 3);
    EXPECT_EQ(U32(move, 0), hero->mHandle);
    EXPECT_EQ(U32(move, 4), 0x21u);
    EXPECT_EQ(U32(move, 8), 0x3F800000u);
    EXPECT_EQ(U32(move, 76), 0x00040009u);
}

TEST_F(MessagesTest, ADoorOpenedByItsHandlerSendsItsGraphicsStateThroughTheSimulator)
{
    // The sender is shared by the whole program, so the test keeps the earlier one and puts it
    // back for the tests that follow.
    IGameMessageSender* previous = GetGameMessageSender();
    InstallSimulatorMessages();
    // The handler is looked up by the hash of its name and reaches the queue only through the
    // installed sender, not by calling this namespace itself.
    const OV::InteractionHandlerFn open = OV::InteractionHandler(
        OV::InteractionHandlers().Find(Zo::StdC::FNV1HashString8NoCase("OpenDoor")));
    ASSERT_NE(open, nullptr);
    cGameObject* gate = mOwner->Create();
    EXPECT_TRUE(open(nullptr, gate, nullptr));
    // Put back before the queue is examined, so a failed assert below can't leave the test's
    // sender installed.
    SetGameMessageSender(previous);
    ASSERT_EQ(Count(), 1u);
    EXPECT_EQ(Event(0).mMessage->GetMessageId(), uint32_t(kGmsSetObjectGfxState));
    const Bytes b = Payload(0);
    ASSERT_EQ(b.size(), 16u);
    EXPECT_EQ(U32(b, 0), gate->mHandle);
    EXPECT_EQ(U32(b, 4), 0x2a8f8fd0u) << "\"door opened\"";
}

TEST_F(MessagesTest, AClientMatchHoldsNoQueuedMessageAfterAnyTick)
{
    mSim->BeginPlay(nullptr, 0, 0);
    OV::CombatEvent event{};
    event.mTargetID = 1;
    for (int tick = 0; tick < 10000; ++tick) {
        SendCombatEvent(event);
        // Exactly one before the tick: a message left from an earlier round would make it two.
        ASSERT_EQ(Count(), 1u);
        Tick(33);
        // The assert stops at the first tick that leaves something behind and prints its number.
        ASSERT_EQ(Count(), 0u) << tick;
    }
}

} // namespace
