// Teleporters: the volume made from the marker's definition; in a client the plain, tunnel and
// arena teleporters refuse and the boss teleporter posts its message once per entering player
// object without moving anything; in a server the teleport abilities carry the destination and
// the boss teleporter places players once the required objectives are complete.

#include "simulator/components/Teleporter.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/messaging/MessageServer.h"
#include "data/descriptors/RecordArena.h"
#include "data/descriptors/tables/LevelMarkers.h"
#include "data/descriptors/tables/TeleporterRecords.h"
#include "data/descriptors/tables/TriggerVolumes.h"
#include "data/descriptors/TypeRegistry.h"
#include "data/descriptors/level/LocomotionData.h"
#include "data/descriptors/tables/GlobalDefinitions.h"
#include "simulator/components/NamedHandlers.h"
#include "simulator/components/ObjectiveInstances.h"
#include "simulator/components/ObjectiveManager.h"
#include "simulator/components/ServerParts.h"
#include "simulator/components/tests/RecordingMessageSender.h"
#include "simulator/components/TriggerVolume.h"
#include "simulator/core/tests/SimFixture.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Makes a record inside the global arena, where the references of other records can point to it.
// It is set to T{} explicitly so that no earlier content shows through. The arena keeps the
// memory; tests must not delete it.
template <class T>
T* ArenaNew()
{
    OV::cRecordArena& arena = OV::cRecordArena::Global();
    auto* at = static_cast<T*>(arena.Resolve(arena.Allocate(sizeof(T))));
    *at = T{};
    return at;
}

// The world has two markers: 1 carries the teleporter under test and 2 is its destination. Here
// the simulator is a client; the server tests derive from this fixture and switch the mode.
class TeleporterTest : public SimFixture
{
protected:
    void SetUp() override
    {
        SimFixture::SetUp();
        mSim->BeginPlay(nullptr, 0, 0);
        mServer.Init();
        mPrevious = Zo::Messaging::SetMessageServer(&mServer);
        mDestination.mMarkerId = 2;
        mNeighbours.mGameWorld.mMarkers[2] = &mDestination;
    }
    void TearDown() override
    {
        // The previous server is put back before this one is shut down, so the current server is
        // not one that has stopped.
        Zo::Messaging::SetMessageServer(mPrevious);
        mServer.Shutdown();
        SimFixture::TearDown();
    }

    // Builds the chain that a level would supply: a volume with its handler, a definition naming
    // marker 2 and holding the volume, and marker 1 holding the definition. Creating an object
    // from marker 1 then makes the volume. The sphere has a radius of 2. Calls share mOwn, so a
    // second teleporter replaces the definition on the same marker.
    cGameObject* Teleporter(const char* handler, int32_t shape = OV::kTriggerShape_Sphere)
    {
        auto* trigger = ArenaNew<OV::TriggerVolumeDef>();
        trigger->mShape = shape;
        trigger->mSphereRadius = 2.0f;
        trigger->mEnterHandler = OV::TriggerHandlers().Find(Zo::StdC::FNV1HashString8NoCase(handler));
        auto* def = ArenaNew<OV::TeleporterDef>();
        def->mDestinationMarkerId = 2;
        def->mTriggerVolume.Set(trigger);
        mOwn.mMarkerId = 1;
        mOwn.mComponentData.mTeleporter.Set(def);
        mNeighbours.mGameWorld.mMarkers[1] = &mOwn;
        Gameplay::cObjectCreateRequest request;
        request.mMarkerId = 1;
        request.mCreateData = &mOwn;
        return mOwner->CreateObject(request);
    }
    // A player needs both the simulator's entry and an object flagged as controlled by that index.
    // An object from Create alone counts as nobody's.
    cGameObject* Player(uint8_t index, float x)
    {
        mSim->AddPlayer(index, 0);
        cGameObject* object = mOwner->Create(x, 0.0f, 0.0f);
        object->mbPlayerControlled = true;
        object->mPlayerIdx = index;
        return object;
    }
    // Counts the boss messages waiting in the queue. The tests do not dispatch the queue, so this
    // is a running total since SetUp.
    size_t Posted()
    {
        size_t count = 0;
        for (const auto& entry : mServer.GetQueue())
            count += entry.mMessageId == kBossTeleporterMessageId ? 1 : 0;
        return count;
    }

    Zo::Messaging::MessageServer mServer;
    Zo::Messaging::MessageServer* mPrevious = nullptr;
    OV::cTarnMarker mOwn{};
    OV::cTarnMarker mDestination{};
};

TEST_F(TeleporterTest, TheMarkersDefinitionGivesTheObjectAVolumeFreedWithIt)
{
    cGameObject* teleporter = Teleporter("Teleporter_OnEnter");
    ASSERT_NE(teleporter->mTeleporterTrigger, nullptr);
    EXPECT_EQ(teleporter->mTeleporterTrigger->mOwner, teleporter);
    // The handle is taken while the teleporter exists; after the destruction neither the object
    // nor its volume may be read.
    const uint32_t volume = teleporter->mTeleporterTrigger->mHandle;
    mOwner->DestroyObject(teleporter->mHandle);
    EXPECT_EQ(FindTriggerVolume(volume), nullptr);
}

// Calls each handler directly, without waiting for a tick. The refusal is the return value false,
// and the player stays where it was.
TEST_F(TeleporterTest, PlainTunnelAndArenaTeleportersRefuseInAClient)
{
    for (const char* name : {"Teleporter_OnEnter", "TunnelTeleporter_OnEnter", "ArenaTeleporter_OnEnter"}) {
        cGameObject* teleporter = Teleporter(name);
        cGameObject* player = Player(1, 0.0f);
        const OV::TriggerHandlerFn handler = teleporter->mTeleporterTrigger->mEnterHandler;
        ASSERT_NE(handler, nullptr) << name;
        EXPECT_FALSE(handler(teleporter->mTeleporterTrigger, player)) << name;
        EXPECT_EQ(player->mPosition.x, 0.0f);
    }
}

// All three objects begin at x = 10, outside the radius of 2, and are moved in by hand so that the
// tick sees them enter.
TEST_F(TeleporterTest, TheBossTeleporterPostsOncePerEnteringPlayerAndMovesNothing)
{
    mDestination.mPos = {100.0f, 0.0f, 0.0f};
    Teleporter("BossTeleporter_OnEnter");
    cGameObject* a = Player(1, 10.0f);
    cGameObject* b = Player(2, 10.0f);
    cGameObject* creature = mOwner->Create(10.0f, 0.0f, 0.0f); // no player's
    a->mPosition.x = 0.5f;
    creature->mPosition.x = 0.5f;
    Tick(16);
    // a is still inside on this tick but is not entering any more, so the total stays at 1. The
    // creature entered as well and adds nothing.
    Tick(16);
    EXPECT_EQ(Posted(), 1u);
    b->mPosition.x = -0.5f;
    Tick(16);
    EXPECT_EQ(Posted(), 2u);
    // The destination is at x = 100, so an unchanged position shows that the client leaves the
    // move to the server.
    EXPECT_EQ(a->mPosition.x, 0.5f);
    EXPECT_EQ(b->mPosition.x, -0.5f);
}

// The player is inside the volume from the start and would cause a message if marker 2 still
// existed.
TEST_F(TeleporterTest, NoDestinationMarkerNoMessage)
{
    mNeighbours.mGameWorld.mMarkers.erase(2);
    Teleporter("BossTeleporter_OnEnter");
    Player(1, 0.0f);
    Tick(16);
    EXPECT_EQ(Posted(), 0u);
}

class ServerTeleporterTest : public TeleporterTest
{
protected:
    void SetUp() override
    {
        // Set before the base SetUp, which creates the simulator in the mode found here.
        mClientMode = false;
        TeleporterTest::SetUp();
        mSim->SetAbilityEvents(&mAbilities);
        mDestination.mPos = {100.0f, 5.0f, 0.0f};
    }
    // Calls the handler as the volume would, but with no test of position, so objects count as
    // entering wherever they stand.
    bool Enter(cGameObject* teleporter, cGameObject* object)
    {
        return teleporter->mTeleporterTrigger->mEnterHandler(teleporter->mTeleporterTrigger, object);
    }

    SimTest::cRecordingAbilityEvents mAbilities;
};

// Ownership is followed through mOwnerID: the summoned object is teleported like its player, while
// the stranger gets false and leaves nothing in the log. Players are not moved by the handler
// itself; the ability receives the destination 100 5 0 as parameters.
TEST_F(ServerTeleporterTest, ThePlainTeleporterCastsTheTeleportOnPlayersAndWhatTheyOwn)
{
    cGameObject* teleporter = Teleporter("Teleporter_OnEnter");
    cGameObject* player = Player(1, 0.0f);
    cGameObject* summoned = mOwner->Create();
    summoned->mOwnerID = player->mHandle;
    cGameObject* stranger = mOwner->Create();
    EXPECT_TRUE(Enter(teleporter, player));
    EXPECT_TRUE(Enter(teleporter, summoned));
    EXPECT_FALSE(Enter(teleporter, stranger));
    const std::string p = SimTest::Hex(player->mHandle);
    const std::string s = SimTest::Hex(summoned->mHandle);
    const std::vector<std::string> expected = {
        "start 0x502f1932 " + p + " " + p, "parameters 0x00000001 100 5 0",
        "start 0x502f1932 " + s + " " + s, "parameters 0x00000002 100 5 0"};
    EXPECT_EQ(mAbilities.mLog, expected);
}

TEST_F(ServerTeleporterTest, TheTunnelCarriesBothEndsAndTheirHeadings)
{
    // Set before the teleporter is created; Teleporter() changes only the id and the definition of
    // this marker.
    mOwn.mPos = {1.0f, 2.0f, 3.0f};
    mOwn.mRotDegrees = {0.0f, 0.0f, 90.0f};
    mDestination.mRotDegrees = {0.0f, 0.0f, 180.0f};
    cGameObject* teleporter = Teleporter("TunnelTeleporter_OnEnter");
    cGameObject* player = Player(1, 0.0f);
    EXPECT_TRUE(Enter(teleporter, player));
    ASSERT_EQ(mAbilities.mLog.size(), 2u);
    EXPECT_EQ(mAbilities.mLog[0], "start 0x591ef6f8 " + SimTest::Hex(player->mHandle) + " " +
                                      SimTest::Hex(player->mHandle));
    // Headings in radians: 90 and 180 degrees.
    EXPECT_EQ(mAbilities.mLog[1], "parameters 0x00000001 100 5 0 1 2 3 1.5708 3.14159");
}

// Without marker 2 there is nothing to hand to the ability, so all three refuse before starting
// one, even for a player.
TEST_F(ServerTeleporterTest, NoDestinationNoTeleport)
{
    mNeighbours.mGameWorld.mMarkers.erase(2);
    for (const char* name : {"Teleporter_OnEnter", "TunnelTeleporter_OnEnter", "ArenaTeleporter_OnEnter"}) {
        cGameObject* teleporter = Teleporter(name);
        EXPECT_FALSE(Enter(teleporter, Player(1, 0.0f))) << name;
    }
    EXPECT_TRUE(mAbilities.mLog.empty());
}

// The arena ignores who entered and gathers the creatures around the teleporter itself. A box has
// no radius of its own and uses 50, so the player at 49 is sent and the one at 51 is not.
TEST_F(ServerTeleporterTest, TheArenaSendsThePlayersAroundItUntilAnotherObject)
{
    const uint32_t kCreature = 8;
    cGameObject* teleporter = Teleporter("ArenaTeleporter_OnEnter", OV::kTriggerShape_Box);
    // Its kind differs from the one being gathered, so the teleporter is not among its own
    // results.
    mNeighbours.mGameWorld.mKinds[teleporter->mHandle] = 1;
    cGameObject* a = Player(1, 49.0f);
    cGameObject* far = Player(2, 51.0f);
    mNeighbours.mGameWorld.mKinds[a->mHandle] = kCreature;
    mNeighbours.mGameWorld.mKinds[far->mHandle] = kCreature;
    EXPECT_TRUE(Enter(teleporter, nullptr)) << "the entering object plays no part";
    EXPECT_EQ(mNeighbours.mGameWorld.mLog.back(), "radius 50 512 0 0x00000008") << "a box gathers within 50";
    const std::string h = SimTest::Hex(a->mHandle);
    EXPECT_EQ(mAbilities.mLog,
              (std::vector<std::string>{"start 0x502f1932 " + h + " " + h, "parameters 0x00000001 100 5 0"}));

    // A creature of no player's within the radius stops the sending there.
    cGameObject* monster = mOwner->Create(-10.0f, 0.0f, 0.0f);
    cGameObject* b = Player(3, 10.0f);
    mNeighbours.mGameWorld.mKinds[monster->mHandle] = kCreature;
    mNeighbours.mGameWorld.mKinds[b->mHandle] = kCreature;
    mAbilities.mLog.clear();
    EXPECT_FALSE(Enter(teleporter, nullptr));
    ASSERT_EQ(mAbilities.mLog.size(), 2u) << "the player before it is sent";
    EXPECT_EQ(mAbilities.mLog[0], "start 0x502f1932 " + h + " " + h);
}

// A sphere gathers within its own radius, 2, instead of 50. Nothing stands near it, and the result
// is still true: an empty gathering is not a refusal.
TEST_F(ServerTeleporterTest, ASphericalArenaGathersWithinItsRadius)
{
    cGameObject* teleporter = Teleporter("ArenaTeleporter_OnEnter");
    mNeighbours.mGameWorld.mKinds[teleporter->mHandle] = 1;
    EXPECT_TRUE(Enter(teleporter, nullptr));
    EXPECT_EQ(mNeighbours.mGameWorld.mLog.back(), "radius 2 512 0 0x00000008");
}

// The objective manager is not enabled here and so reports completion. The server then moves the
// player directly, with neither a teleport ability nor the message a client would post.
TEST_F(ServerTeleporterTest, WithNoObjectivesToCheckTheBossTeleporterLetsPlayersThrough)
{
    ASSERT_NE(mSim->GetObjectiveManager(), nullptr) << "every server-mode simulator has one";
    cGameObject* teleporter = Teleporter("BossTeleporter_OnEnter");
    cGameObject* player = Player(1, 0.0f);
    EXPECT_TRUE(Enter(teleporter, player));
    EXPECT_EQ(Posted(), 0u);
    EXPECT_EQ(player->mPosition.x, 100.0f);
}

// Objective threads whose state function (key 3) answers mState.
class cObjectiveStates : public OV::IObjectiveScripts
{
public:
    // Thread 1 is the one the boss objective is created with below. An objective on a dead thread
    // would count as complete and hide what these tests check.
    bool ThreadExists(uint32_t thread) override { return thread == 1; }
    bool CallTableFunction(uint32_t, const char*, int32_t key, void*, const OV::cScriptArgument*, uint32_t,
                           OV::cScriptArgument* results, uint32_t resultCount) override
    {
        // Other functions, such as the event function under key 2, are reported as absent.
        if (key != 3)
            return false;
        if (resultCount)
            results[0].mValue = mState;
        return true;
    }
    // 4 means complete; the initial 3 does not, so tests begin with the way barred.
    uint32_t mState = 3;
};

// Adds one required objective whose state a test can set, and a recording message sender, to the
// server fixture.
class BossTeleporterTest : public ServerTeleporterTest
{
protected:
    static void SetUpTestSuite() { OV::InitTypeDescriptors(); }
    void SetUp() override
    {
        // In place before the base SetUp makes the simulator with its objective manager, and
        // withdrawn in TearDown only after that simulator is gone.
        OV::SetServerObjectiveScripts(&mStates);
        ServerTeleporterTest::SetUp();
        mPreviousSender = GetGameMessageSender();
        SetGameMessageSender(&mSender);
        std::strcpy(mBoss.mNamespace, "nBoss");
        mBoss.mRequiredObjective = true;
        ASSERT_NE(mSim->GetObjectiveManager(), nullptr);
        // A manager that is not enabled reports completion without asking any objective, and the
        // teleporter would then let players through in state 3.
        mSim->GetObjectiveManager()->SetEnabled(true);
        ASSERT_NE(OV::cObjectiveInstanceData::Create(mSim->GetComponentStorage(), mBoss, 1), nullptr);
        mDestination.mRotDegrees = {0.0f, 0.0f, 90.0f};
    }
    void TearDown() override
    {
        SetGameMessageSender(mPreviousSender);
        ServerTeleporterTest::TearDown();
        OV::SetServerObjectiveScripts(nullptr);
    }

    cObjectiveStates mStates;
    OV::objective mBoss{};
    cRecordingMessageSender mSender;
    IGameMessageSender* mPreviousSender = nullptr;
};

// The same player tries twice and only mState changes in between, so the objective alone accounts
// for the different outcome.
TEST_F(BossTeleporterTest, PlayersPassExactlyWhenTheRequiredObjectivesAreComplete)
{
    cGameObject* teleporter = Teleporter("BossTeleporter_OnEnter");
    cGameObject* player = Player(1, 0.0f);
    // Gives the player locomotion data, so that the stop flag checked further down has somewhere
    // to be set.
    ASSERT_NE(cLocomotionData::AddToObject(player), nullptr);
    EXPECT_FALSE(Enter(teleporter, player)) << "state 3: not complete";
    EXPECT_EQ(player->mPosition.x, 0.0f);
    EXPECT_TRUE(mSender.mLog.empty());

    mStates.mState = 4;
    // Cleared so that a true value afterwards can only come from the teleport.
    player->mTransformChanged = false;
    EXPECT_TRUE(Enter(teleporter, player));
    EXPECT_EQ(Posted(), 0u);
    EXPECT_EQ(player->mPosition.x, 100.0f);
    EXPECT_EQ(player->mPosition.y, 5.0f);
    // A quarter turn about z: (0, 0, sin 45, cos 45).
    EXPECT_NEAR(player->mOrientation.z, 0.70710678f, 1e-6f);
    EXPECT_NEAR(player->mOrientation.w, 0.70710678f, 1e-6f);
    EXPECT_TRUE(player->mTransformChanged);
    // The goal is stopped along with the move; otherwise the player could go on walking towards a
    // place near the old position.
    EXPECT_NE(player->mLocomotionData->mGoalFlags & cLocomotionData::kGoalStop, 0u);
    // Exactly one message goes out, with the new position and the z and w parts of the
    // orientation. std::to_string prints six decimals, hence 0.707107.
    EXPECT_EQ(mSender.mLog,
              std::vector<std::string>{"teleport " + SimTest::Hex(player->mHandle) + " 100.000000 5.000000 0.000000 " +
                                       "0.707107 0.707107"});
}

// Stricter than the plain teleporter, which also takes what a player owns. The state is 4 from the
// start, so neither refusal can be due to the objective.
TEST_F(BossTeleporterTest, OnlyPlayersThemselvesPass)
{
    mStates.mState = 4;
    cGameObject* teleporter = Teleporter("BossTeleporter_OnEnter");
    cGameObject* player = Player(1, 0.0f);
    cGameObject* summoned = mOwner->Create();
    summoned->mOwnerID = player->mHandle;
    EXPECT_FALSE(Enter(teleporter, summoned));
    EXPECT_EQ(summoned->mPosition.x, 0.0f);
    // From here the object is a real player and the objective is complete, so the missing
    // destination is the only reason left to refuse. No message is sent either.
    mNeighbours.mGameWorld.mMarkers.erase(2);
    EXPECT_FALSE(Enter(teleporter, player));
    EXPECT_EQ(player->mPosition.x, 0.0f);
    EXPECT_TRUE(mSender.mLog.empty());
}

} // namespace
