/*
 * Checks the life of game objects in the object manager: handles, slots, walking, creation from
 * markers, and the ordered steps that run when an object is created or destroyed. The step tables
 * are open to the tests, which swap in logging bodies or insert a probe and then spawn and destroy
 * an object to see the order. A second fixture puts the client's manager in place of the base one
 * and has its client and graphics write to one log, so that their order against the base steps can
 * be compared. The pure helpers for expiry times and quaternions are tested with plain numbers.
 */
#include "gameplay/rules/tests/RulesFixture.h"

#include "app/shell/states/tests/support/FakeGameClient.h"
#include "app/shell/states/tests/support/FakeGraphics.h"
#include "gameplay/rules/ClientObjectManager.h"
#include "data/descriptors/ObjectRecordHooks.h"
#include "data/descriptors/TypeDescriptor.h"
#include "data/descriptors/tables/ObjectRecords.h"

#include <string>

using namespace Gameplay;

namespace {

using ObjectManagerTest = RulesFixture;

// Replaces every step of a table with one that logs "<prefix><name>".
void RecordSteps(std::vector<cObjectStep>& table, std::vector<std::string>& log, const std::string& prefix)
{
    // The log is captured by reference and must outlive every later spawn and destroy on this
    // manager; the prefix and the step's name are copied into the lambda.
    for (cObjectStep& step : table)
        step.mRun = [&log, prefix, name = step.mName](cObjectStepContext&) { log.push_back(prefix + name); };
}

} // namespace

TEST_F(ObjectManagerTest, HandlesOfDestroyedObjectsStayStaleAfterReuse)
{
    // Handle 0 stands for no object, so looking it up must give null even in an empty pool.
    EXPECT_EQ(mManager->FindObject(0), nullptr);
    cGameObject* first = Spawn();
    ASSERT_NE(first, nullptr);
    const uint32_t handle = first->mHandle;
    EXPECT_EQ(mManager->FindObject(handle), first);
    mManager->DestroyObject(handle);
    EXPECT_EQ(mManager->FindObject(handle), nullptr);
    cGameObject* second = Spawn();
    ASSERT_NE(second, nullptr);
    // The low 16 bits of a handle pick the slot. They match after reuse while the whole handle
    // differs, so the upper bits tell the new tenant from the old one.
    EXPECT_EQ(second->mHandle & 0xFFFFu, handle & 0xFFFFu) << "the freed slot is reused";
    EXPECT_NE(second->mHandle, handle);
    EXPECT_EQ(mManager->FindObject(handle), nullptr);
    // Keeps the old upper half but names slot 0xFFFF, so the lookup has to check the range before
    // it reads a slot.
    EXPECT_EQ(mManager->FindObject((handle & 0xFFFF0000u) | 0xFFFFu), nullptr) << "a slot past the capacity";
    mManager->DestroyObject(handle); // stale: nothing
    EXPECT_EQ(mManager->FindObject(second->mHandle), second);
    // Still 1: the stale destroy neither removed the new tenant nor lowered the count.
    EXPECT_EQ(mManager->GetObjectCount(), 1);
}

TEST_F(ObjectManagerTest, WalkGivesTheSurvivorsInSlotOrderAndEndsAtMinusOne)
{
    std::vector<uint32_t> handles;
    for (int i = 0; i < 5; ++i)
        handles.push_back(Spawn()->mHandle);
    mManager->DestroyObject(handles[1]);
    mManager->DestroyObject(handles[3]);
    std::vector<uint32_t> walked;
    // The index is a cursor that NextObject takes by reference, moves past freed slots and sets to
    // -1 when nothing is left.
    int32_t index = mManager->FirstIndex();
    EXPECT_EQ(index, 0);
    while (cGameObject* object = mManager->NextObject(index))
        walked.push_back(object->mHandle);
    EXPECT_EQ(walked, (std::vector<uint32_t>{handles[0], handles[2], handles[4]}));
    EXPECT_EQ(index, -1);
}

TEST_F(ObjectManagerTest, AFullPoolCreatesNothing)
{
    uint32_t made = 0;
    // Relies on Spawn giving null once the pool is full; otherwise this loop would not end.
    while (Spawn())
        ++made;
    EXPECT_EQ(made, cGameSimulator::kClientObjectCapacity);
    EXPECT_EQ(mManager->GetObjectCount(), int32_t(made));
}

TEST_F(ObjectManagerTest, LifetimeSetsTheExpiryTime)
{
    // Time now in milliseconds plus the lifetime in seconds: 10000 + 2.5 * 1000 = 12500. A
    // lifetime of 0 gives 0, which is not an expiry at the present moment, and 1.9 ms is cut to 1.
    EXPECT_EQ(ExpiryTimeMs(10000, 2.5f), 12500u);
    EXPECT_EQ(ExpiryTimeMs(10000, 0.0f), 0u) << "never";
    EXPECT_EQ(ExpiryTimeMs(10000, 0.0019f), 10001u) << "truncated toward zero";

    OV::Noun* record = nullptr;
    OV::cAsset* noun = MakeNoun("Bolt.Noun", &record);
    record->mLifetime = 2.5f;
    // 40 ticks of 250 ms bring the clock to 10000 ms, the same start time as in the direct calls
    // above.
    for (int i = 0; i < 40; ++i)
        Tick(250);
    ASSERT_EQ(mSim->GetTimeMs64(), 10000u);
    EXPECT_EQ(mSim->GetFrameCount64(), 40u);
    cGameObject* object = Spawn(noun);
    EXPECT_EQ(object->mExpiryTimeMs, 12500u);
    // The lifetime is read when an object is created, so the change shows in the next spawn.
    record->mLifetime = 0.0f;
    EXPECT_EQ(Spawn(noun)->mExpiryTimeMs, 0u);
}

TEST_F(ObjectManagerTest, MarkerCreationFillsTheObject)
{
    OV::Noun* record = nullptr;
    OV::cAsset* noun = MakeNoun("Crate.Noun", &record);
    record->mAssetId = 0x1234;
    record->mSpawnTeamId = 2;
    record->mLocomotionType = 6;
    OV::cTarnMarker* marker = Marker(noun, 77);
    marker->mPos = {1.0f, 2.0f, 3.0f};
    // A quarter turn about z: the quaternion holds the sine and cosine of half the angle, 45
    // degrees, which are both 0.70710678.
    marker->mRotDegrees = {0.0f, 0.0f, 90.0f};
    marker->mScale = 1.5f;
    marker->mVisible = false;
    marker->mCreateWithCollision = true;
    // Any address will do here, as the test just compares the pointer the object keeps with the
    // one passed in.
    int markerset = 0;
    cGameObject* object = mManager->CreateObject(*marker, &markerset, 4);
    ASSERT_NE(object, nullptr);
    EXPECT_NEAR(object->mOrientation.x, 0.0f, 1e-6f);
    EXPECT_NEAR(object->mOrientation.y, 0.0f, 1e-6f);
    EXPECT_NEAR(object->mOrientation.z, 0.70710678f, 1e-6f);
    EXPECT_NEAR(object->mOrientation.w, 0.70710678f, 1e-6f);
    EXPECT_EQ(object->mPosition.y, 2.0f);
    EXPECT_EQ(object->mSpawnPosition.z, 3.0f);
    EXPECT_EQ(object->mScale, 1.5f);
    EXPECT_FALSE(object->mVisible);
    EXPECT_EQ(object->mSourceMarkerset, &markerset);
    EXPECT_EQ(object->mMarkerIndex, 4);
    EXPECT_EQ(object->mObjectId, 0x1234u) << "no id in the marker: the noun's";
    EXPECT_EQ(object->mTeam, 2);
    EXPECT_EQ(object->mMovementType, 6);
    EXPECT_TRUE(object->mCanDropLoot);
    EXPECT_TRUE(object->mWorthExperience);

    // Found by its marker id; GetMarker through the game world's marker map.
    EXPECT_EQ(mManager->FindObjectByMarkerId(77), object->mHandle);
    EXPECT_EQ(mManager->GetMarker(*object), nullptr) << "not a marker of the current level";
    // Until this entry exists GetMarker gives null, although the object can already be found by
    // its marker id.
    mNeighbours.mGameWorld.mMarkers[77] = marker;
    EXPECT_EQ(mManager->GetMarker(*object), marker);

    cGameObject* spawned = Spawn(noun);
    // An object spawned without a marker has index -1, because 0 would be a real position in a
    // markerset.
    EXPECT_EQ(spawned->mMarkerIndex, -1);
    EXPECT_EQ(spawned->mSourceMarkerset, nullptr);
    EXPECT_EQ(mManager->GetMarker(*spawned), nullptr);
    // An unknown marker id gives 0, the handle that finds nothing.
    EXPECT_EQ(mManager->FindObjectByMarkerId(78), 0u);
}

TEST_F(ObjectManagerTest, StepsRunInTheirOrderAndMissingOnesAreSkipped)
{
    std::vector<std::string> log;
    RecordSteps(mManager->CreatedSteps(), log, "+");
    RecordSteps(mManager->DestroyedSteps(), log, "-");
    // An empty function leaves the step's name in the table with nothing to run. That is why
    // "+brain" is absent from the creation log below, while "-brain" still shows in the
    // destruction log: the two tables are separate.
    ASSERT_TRUE(cObjectManager::SetStep(mManager->CreatedSteps(), ObjectStep::kBrain, {}));
    // A name that is not in the table is reported by false and is not added.
    EXPECT_FALSE(cObjectManager::SetStep(mManager->CreatedSteps(), "noSuchStep", {}));
    cGameObject* object = Spawn();
    EXPECT_EQ(log, (std::vector<std::string>{"+blackboard", "+abilityContainer", "+behaviorTree", "+luaThread",
                                             "+attributes", "+combatData", "+doorsAndTeleporters", "+loot",
                                             "+triggerVolume", "+registeredComponents", "+lifetime"}));
    log.clear();
    mManager->DestroyObject(object->mHandle);
    // This is the order later steps may lean on, and it is not the creation order reversed. A step
    // moved in the table must be moved here too.
    EXPECT_EQ(log, (std::vector<std::string>{"-triggerVolume", "-loot", "-doorsAndTeleporters", "-attachment",
                                             "-beingDestroyed", "-objectGoing", "-abilityInstances",
                                             "-behaviorReset", "-registeredComponents", "-combatData",
                                             "-attributes", "-brain", "-blackboard", "-luaThread",
                                             "-behaviorTreeData", "-locomotion", "-physicsAndNavigation",
                                             "-attributeSnapshot"}));
}

TEST_F(ObjectManagerTest, DestructionKeepsTheObjectFindableUntilItsSlotIsFreed)
{
    cGameObject* object = Spawn();
    const uint32_t handle = object->mHandle;
    bool findable = false;
    bool marked = false;
    // The probe sits near the end of the table, so it sees the object after most of the teardown.
    // It captures locals by reference, which holds because DestroyObject runs it before the test
    // returns.
    cObjectManager::InsertStepBefore(mManager->DestroyedSteps(), ObjectStep::kPhysicsAndNavigation,
                                     {"probe", [&](cObjectStepContext& c) {
                                          findable = c.mManager.FindObject(handle) == &c.mObject;
                                          marked = c.mObject.mBeingDestroyed;
                                          c.mManager.DestroyObject(handle); // again, from inside: nothing
                                      }});
    mManager->DestroyObject(handle);
    EXPECT_TRUE(findable);
    EXPECT_TRUE(marked);
    EXPECT_EQ(mManager->FindObject(handle), nullptr);
    // One object and two destroy calls still leave 0, so the nested call did not count it twice.
    EXPECT_EQ(mManager->GetObjectCount(), 0);
}

// Swaps the client's object manager into the fixture by overriding MakeManager. The fakes for the
// client and the graphics share one log, which therefore shows calls to both in the order they
// happened.
class ClientObjectManagerTest : public RulesFixture
{
protected:
    cObjectManager* MakeManager() override { return new cOrvelTarnClientObjectManager(&mClient, &mGraphics); }
    // Declared before the two fakes because members are constructed in this order and both fakes
    // take the log in their initialisers.
    cCallLog mLog;
    cFakeGameClient mClient{mLog};
    cFakeGameGraphics mGraphics{mLog};
};

TEST_F(ClientObjectManagerTest, ClientReactionsWrapTheBaseHooks)
{
    // Lifetime is the last creation step in the order tested above, so its entry marks the end of
    // the base work. The client's and the graphics' entries must follow it.
    cObjectManager::SetStep(mManager->CreatedSteps(), ObjectStep::kLifetime,
                            [&](cObjectStepContext&) { mLog.Add("base created"); });
    // On destruction the reactions come first, before this step runs, so they see the object while
    // its blackboard has yet to be torn down.
    cObjectManager::SetStep(mManager->DestroyedSteps(), ObjectStep::kBlackboard,
                            [&](cObjectStepContext&) { mLog.Add("base destroyed"); });
    cGameObject* object = Spawn();
    mManager->DestroyObject(object->mHandle);
    EXPECT_EQ(mLog.Lines(), (std::vector<std::string>{"base created", "client.objectCreated", "graphics.objectCreated",
                                                      "client.objectDestroyed", "graphics.objectDestroyed",
                                                      "base destroyed"}));
}

TEST_F(ClientObjectManagerTest, AReplicatedComebackReachesTheManagersGraphics)
{
    OV::Noun* record = nullptr;
    OV::cAsset* noun = MakeNoun("Fighter.Noun", &record);
    // Must be set before the spawn: this flag is what gives the new object its combatant data.
    record->mHasCombatantComponent = true;
    cGameObject* object = Spawn(noun);
    ASSERT_NE(object->mCombatantData, nullptr);
    EXPECT_EQ(object->mCombatantData->mHitPoints, 100.0f) << "the client's placeholder";
    // The comeback is the change from 0 to a positive value, so the object has to be dead before
    // the new value arrives.
    object->mCombatantData->mHitPoints = 0.0f;
    const float revived = 30.0f;
    const OV::FieldDescriptor field{};
    // Plays the part of replication: the current value is the destination and 30 the value
    // received. It must both store the number and have the death effect rearmed once.
    OV::ReceiveHitPoints(object->mCombatantData, field, &object->mCombatantData->mHitPoints, &revived);
    EXPECT_EQ(mLog.Count("graphics.rearmDeathEffect"), 1u);
    EXPECT_EQ(object->mCombatantData->mHitPoints, 30.0f);
}

// Needs no manager, so it uses no fixture. Components are in the order x, y, z, w. For 90 degrees
// about x and then z, the product qz qx has four terms of 0.7071 * 0.7071 = 0.5, all positive.
TEST(QuaternionFromDegrees, TurnsAboutXThenYThenZInTheFixedFrame)
{
    const struct
    {
        float mDegrees[3];
        float mQuaternion[4];
    } cases[] = {
        {{0, 0, 90}, {0, 0, 0.70710678f, 0.70710678f}},
        {{90, 0, 0}, {0.70710678f, 0, 0, 0.70710678f}},
        // qz qx, not qx qz (which would give y = -0.5).
        {{90, 0, 90}, {0.5f, 0.5f, 0.5f, 0.5f}},
        {{0, 0, 0}, {0, 0, 0, 1}},
    };
    for (const auto& c : cases) {
        float q[4];
        QuaternionFromDegrees(q, c.mDegrees[0], c.mDegrees[1], c.mDegrees[2]);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(q[i], c.mQuaternion[i], 1e-6f) << c.mDegrees[0] << " " << c.mDegrees[2] << " [" << i << "]";
    }
}

TEST_F(ObjectManagerTest, CreaturesShareTheEmptyModelKey)
{
    OV::Noun* record = nullptr;
    OV::cAsset* noun = MakeNoun("Rock.Noun", &record);
    record->mModelKeyKey = {0x11, 0x22, 0x33};
    cGameObject* object = Spawn(noun);
    // The first number of the key, 0x11, is its instance, and a noun of no special kind hands its
    // own key back.
    EXPECT_EQ(mManager->GetModelKey(*object, *record).mInstance, 0x11u);
    // The object stays the same and its noun's record changes, so the key follows the record's
    // kind at the time of the call.
    record->mNounType = int32_t(0x06c27d00u); // creature
    const Zo::ResourceKey& key = mManager->GetModelKey(*object, *record);
    EXPECT_EQ(key.mInstance, 0u);
    EXPECT_EQ(key.mGroup, 0u);
}
