// Trigger volumes over the analytic physics double: activation rules, delays and persistent
// timers, the handler/event/script order, once-only volumes, the first overlap pass, volumes
// without reactions and players whose index lies past the inside table.

#include "simulator/components/TriggerVolume.h"

#include "data/descriptors/RecordArena.h"
#include "data/descriptors/tables/TriggerVolumes.h"
#include "simulator/core/SimPlayer.h"
#include "simulator/core/tests/SimFixture.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// One log for handlers and event listener alike, so that comparing it checks the order between
// them as well as the calls. It outlives a test, hence the clearing in SetUp.
std::vector<std::string> gCalls;
// The answer of Enter alone; Exit and Stay answer true.
bool gHandlerResult = true;

bool Enter(cTriggerVolume*, cGameObject* object)
{
    gCalls.push_back("enter " + std::to_string(object->mHandle));
    return gHandlerResult;
}
bool Exit(cTriggerVolume*, cGameObject* object)
{
    gCalls.push_back("exit " + std::to_string(object->mHandle));
    return true;
}
bool Stay(cTriggerVolume*, cGameObject* object)
{
    gCalls.push_back("stay " + std::to_string(object->mHandle));
    return true;
}
// The entry is the event's position in the id list given to AddEventListener: 0 for enter and 1
// for exit, as Events lists them. The last number is the handle of the object.
void Listener(void*, uint32_t entry, uint32_t a, uint32_t b)
{
    gCalls.push_back("event " + std::to_string(entry) + " " + std::to_string(a) + " " + std::to_string(b));
}

const OV::cTriggerHandlerRegistrar kEnter("TriggerVolumeTest_Enter", Enter);
const OV::cTriggerHandlerRegistrar kExit("TriggerVolumeTest_Exit", Exit);
const OV::cTriggerHandlerRegistrar kStay("TriggerVolumeTest_Stay", Stay);

constexpr uint32_t kEnterEvent = 0x1111u;
constexpr uint32_t kExitEvent = 0x2222u;

class TriggerVolumeTest : public SimFixture
{
protected:
    // The base definition is a sphere of radius 2 that reacts to each object, without delay,
    // handlers, events or callbacks. Tests add what they need to mDef before they call Make.
    void SetUp() override
    {
        SimFixture::SetUp();
        gCalls.clear();
        gHandlerResult = true;
        mSim->BeginPlay(nullptr, 0, 0);
        mDef = OV::TriggerVolumeDef{};
        mDef.mShape = OV::kTriggerShape_Sphere;
        mDef.mSphereRadius = 2.0f;
        mDef.mTriggerActivationType = OV::kTriggerActivationType_EachObject;
    }

    // Stores the id that registration returns for the name; 0 in a slot means no handler for that
    // reaction.
    void Handlers(bool enter, bool exit, bool stay)
    {
        mDef.mEnterHandler = enter ? OV::RegisterTriggerHandler("TriggerVolumeTest_Enter", Enter) : 0;
        mDef.mExitHandler = exit ? OV::RegisterTriggerHandler("TriggerVolumeTest_Exit", Exit) : 0;
        mDef.mStayHandler = stay ? OV::RegisterTriggerHandler("TriggerVolumeTest_Stay", Stay) : 0;
    }
    // Puts the two keys in an arena record, because the definition refers to its events by arena
    // offset, and subscribes Listener to both.
    void Events(uint32_t enter, uint32_t exit)
    {
        OV::cRecordArena& arena = OV::cRecordArena::Global();
        const uint32_t at = arena.Allocate(sizeof(OV::TriggerVolumeEvents));
        auto* events = static_cast<OV::TriggerVolumeEvents*>(arena.Resolve(at));
        *events = OV::TriggerVolumeEvents{};
        events->mOnEnterEventKey.mInstance = enter;
        events->mOnExitEventKey.mInstance = exit;
        mDef.mEvents.SetOffset(at);
        // The order here fixes the entry numbers that Listener logs.
        const uint32_t ids[] = {enter, exit};
        mSim->AddEventListener(this, ids, 2, Listener);
    }
    static void LuaText(OV::tArenaPointer<char>& slot, const char* text)
    {
        slot.SetOffset(OV::cRecordArena::Global().NewText(text));
    }
    // Makes an unowned, unrotated volume centred at x. Tests that call TriggerVolume_OnEnter
    // themselves pass 50, far from their object at the origin, so that physics adds no contacts of
    // its own.
    cTriggerVolume* Make(float x = 0.0f)
    {
        return CreateTriggerVolume({x, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}, mDef, nullptr, 0);
    }
    // A player's object has to be linked both ways: the object carries the player's index, and the
    // player names the object as its current creature.
    cGameObject* Player(uint8_t index, float x)
    {
        mSim->AddPlayer(index, 0);
        cGameObject* object = mOwner->Create(x, 0.0f, 0.0f);
        object->mbPlayerControlled = true;
        object->mPlayerIdx = index;
        mSim->FindPlayer(index)->mCurrentCreatureId = object->mHandle;
        return object;
    }
    std::string H(const cGameObject* object) const { return std::to_string(object->mHandle); }

    OV::TriggerVolumeDef mDef;
};

TEST_F(TriggerVolumeTest, AnyPlayerFiresForTheFirstAndExitsWhenTheLastLeaves)
{
    Handlers(true, true, false);
    mDef.mTriggerActivationType = OV::kTriggerActivationType_AnyPlayer;
    cGameObject* a = Player(1, 10.0f);
    cGameObject* b = Player(2, 10.0f);
    // Both players stand at 10, outside the radius of 2, so making the volume fires nothing.
    ASSERT_NE(Make(), nullptr);
    a->mPosition.x = 0.5f;
    Tick(16);
    // Entering one frame after the first player makes the order certain; the volume is already
    // occupied, so nothing fires.
    b->mPosition.x = 1.0f;
    Tick(16);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"enter " + H(a)}));
    a->mPosition.x = 10.0f;
    Tick(16);
    // The second player is still inside, so the first one leaving is no exit yet.
    EXPECT_EQ(gCalls.size(), 1u);
    b->mPosition.x = 10.0f;
    Tick(16);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"enter " + H(a), "exit " + H(b)}));
}

TEST_F(TriggerVolumeTest, AllPlayersFiresWithTheLastInAndExitsWithAnyLeaving)
{
    Handlers(true, true, false);
    mDef.mTriggerActivationType = OV::kTriggerActivationType_AllPlayers;
    cGameObject* a = Player(1, 10.0f);
    cGameObject* b = Player(2, 10.0f);
    cTriggerVolume* volume = Make();
    a->mPosition.x = 0.0f;
    Tick(16);
    EXPECT_TRUE(gCalls.empty());
    // A player is marked as inside even while the volume still waits for the others; the rule is
    // judged from these marks.
    EXPECT_EQ(volume->mPlayersInside[1], 1);
    b->mPosition.x = 0.0f;
    Tick(16);
    // The object reported is the one that completed the set, not the first to enter.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"enter " + H(b)}));
    a->mPosition.x = 10.0f;
    Tick(16);
    // One player leaving breaks the condition, although the other is still inside.
    EXPECT_EQ(gCalls.back(), "exit " + H(a));
}

TEST_F(TriggerVolumeTest, APlayerIndexPastTheInsideTableNeverCountsAsInside)
{
    Handlers(true, false, false);
    mDef.mTriggerActivationType = OV::kTriggerActivationType_AnyPlayer;
    cTriggerVolume* volume = Make();
    // The table has 32 entries, so 31 is the last index it can hold. The copy shows that no larger
    // index changed an entry.
    std::vector<uint8_t> before(volume->mPlayersInside, volume->mPlayersInside + 32);
    for (uint8_t index : {uint8_t(32), uint8_t(200), uint8_t(255)}) {
        cGameObject* object = Player(index, 0.0f);
        TriggerVolume_OnEnter(volume->mHandle, object);
        TriggerVolume_OnEnter(volume->mHandle, object); // never marked: fires again
    }
    // Three indices entering twice each make six calls. With a mark, the second enter of a player
    // would be no first arrival and would stay silent.
    EXPECT_EQ(gCalls.size(), 6u);
    EXPECT_EQ(std::vector<uint8_t>(volume->mPlayersInside, volume->mPlayersInside + 32), before);
}

TEST_F(TriggerVolumeTest, ADelayedVolumeLeftEarlyFiresNothingAndAPersistentOneKeepsItsTime)
{
    Handlers(true, true, false);
    mDef.mTimeToActivate = 1.0f;
    mDef.mPersistentTimer = true;
    cTriggerVolume* volume = Make();
    cGameObject* object = mOwner->Create(10.0f, 0.0f, 0.0f);
    object->mPosition.x = 0.0f;
    Tick(16); // enters: the timer starts (frames are at most 333 ms)
    Tick(300);
    Tick(200);
    object->mPosition.x = 10.0f;
    Tick(16); // leaves after about 0.516 s
    // The enter never fired, so leaving fires no exit either; the timer itself is removed and just
    // its time stays in the volume.
    EXPECT_TRUE(gCalls.empty());
    EXPECT_EQ(CountTriggerVolumeTimers(), 0u);
    EXPECT_GT(volume->mSavedElapsed, 0.5f);
    EXPECT_LT(volume->mSavedElapsed, 1.0f);
    object->mPosition.x = 0.0f;
    Tick(16);  // enters again with the kept time
    // The kept 0.516 s and this stay come to about 0.8 s, below the delay of 1 s. The next 300 ms
    // pass it. Starting from zero, the second stay would reach about 0.6 s and fire nothing, so
    // the enter below proves that the time was kept.
    Tick(300);
    EXPECT_TRUE(gCalls.empty());
    Tick(300); // past the delay
    EXPECT_EQ(gCalls, (std::vector<std::string>{"enter " + H(object)}));
    // Firing uses up the kept time, so a later stay begins from zero.
    EXPECT_EQ(volume->mSavedElapsed, 0.0f);
}

TEST_F(TriggerVolumeTest, ExitAfterTheDelayFiresOnlyWhenTheTimeIsStrictlyGreater)
{
    Handlers(true, true, true); // the stay flag keeps the timer after the enter
    mDef.mTimeToActivate = 0.5f;
    cTriggerVolume* volume = Make();
    cGameObject* object = mOwner->Create(0.0f, 0.0f, 0.0f);
    // The first overlap pass started a timer; two frames of 250 ms make elapsed exactly the
    // delay (0.25 is exact in binary).
    Tick(250);
    Tick(250);
    // For the enter, elapsed equal to the delay is enough (0.25 + 0.25 = 0.5); the exit is
    // stricter.
    ASSERT_EQ(gCalls, (std::vector<std::string>{"enter " + H(object)}));
    // Called directly, since leaving through physics would need another frame and move the elapsed
    // time past the delay.
    TriggerVolume_OnExit(volume->mHandle, object);
    EXPECT_EQ(gCalls.size(), 1u) << "equal is not greater";

    gCalls.clear();
    TriggerVolume_OnEnter(volume->mHandle, object);
    Tick(250);
    Tick(300); // elapsed 0.55
    // The frame that fires the enter runs no stay reaction, so one more frame is needed to log
    // exactly one.
    Tick(16);  // the stay reaction
    TriggerVolume_OnExit(volume->mHandle, object);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"enter " + H(object), "stay " + H(object), "exit " + H(object)}));
}

TEST_F(TriggerVolumeTest, AHandlerAnsweringFalseRaisesNoEvent)
{
    Handlers(true, false, false);
    Events(kEnterEvent, kExitEvent);
    cTriggerVolume* volume = Make(50.0f);
    cGameObject* object = mOwner->Create();
    // The handler still runs and is logged, but its false answer stops the event that would
    // follow.
    gHandlerResult = false;
    TriggerVolume_OnEnter(volume->mHandle, object);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"enter " + H(object)}));
    gHandlerResult = true;
    TriggerVolume_OnEnter(volume->mHandle, object);
    EXPECT_EQ(gCalls.back(), "event 0 0 " + H(object));
    // An exit event without a handler is always raised.
    TriggerVolume_OnExit(volume->mHandle, object);
    EXPECT_EQ(gCalls.back(), "event 1 0 " + H(object));
}

TEST_F(TriggerVolumeTest, OnceOnlyRunsNativeAndScriptOnce)
{
    Handlers(true, false, false);
    mDef.mTriggerOnceOnly = true;
    LuaText(mDef.mLuaCallbackOnEnter, "Level.OnEnter");
    // The script double resolves the name to function 7 in thread 3, and thread 3 is listed as
    // alive. The volume has to remember both numbers to call and later release the function.
    mNeighbours.mScript.mFunctions["Level.OnEnter"] = 7;
    mNeighbours.mScript.mFirstThread = 3;
    mNeighbours.mScript.mThreads = {3};
    cTriggerVolume* volume = Make(50.0f);
    EXPECT_EQ(volume->mLuaEnter, 7u);
    cGameObject* object = mOwner->Create();
    // Drops what creation logged, so that the comparison below sees the calls alone.
    mNeighbours.mScript.mLog.clear();
    TriggerVolume_OnEnter(volume->mHandle, object);
    TriggerVolume_OnEnter(volume->mHandle, object);
    EXPECT_EQ(gCalls.size(), 1u);
    // Thread, function, volume handle, object handle. Two enters leave a single line.
    EXPECT_EQ(mNeighbours.mScript.mLog,
              (std::vector<std::string>{"call 3 7 " + SimTest::Hex(volume->mHandle) + " " + SimTest::Hex(object->mHandle)}));
    // Destroying releases the reference in its thread.
    EXPECT_TRUE(DestroyTriggerVolume(volume->mHandle));
    EXPECT_EQ(mNeighbours.mScript.mLog.back(), "release 3 7");
    // The handle no longer names a volume, so a second destroy reports false and releases nothing
    // twice.
    EXPECT_FALSE(DestroyTriggerVolume(volume->mHandle));
}

TEST_F(TriggerVolumeTest, ACallbackWhoseThreadIsGoneIsSkipped)
{
    LuaText(mDef.mLuaCallbackOnEnter, "Level.OnEnter");
    mNeighbours.mScript.mFunctions["Level.OnEnter"] = 7;
    // Thread 3 is given to the callback but not listed in mThreads, so it counts as gone by the
    // time of the enter.
    mNeighbours.mScript.mFirstThread = 3;
    cTriggerVolume* volume = Make(50.0f);
    mNeighbours.mScript.mLog.clear();
    TriggerVolume_OnEnter(volume->mHandle, mOwner->Create());
    EXPECT_TRUE(mNeighbours.mScript.mLog.empty());
    // The enter still counts as fired although its script call was skipped.
    EXPECT_TRUE(volume->mFired);
}

TEST_F(TriggerVolumeTest, FirstOverlapPassForSpheresAndBoxesOnly)
{
    Handlers(true, false, false);
    // Created before the volumes and never followed by a Tick, so a logged call can come from
    // nothing but the overlap pass inside Make.
    mOwner->Create(0.0f, 0.0f, 0.5f);
    const struct
    {
        int32_t shape;
        size_t calls;
    } cases[] = {{OV::kTriggerShape_Sphere, 1}, {OV::kTriggerShape_Box, 1}, {OV::kTriggerShape_Capsule, 0}};
    for (const auto& c : cases) {
        gCalls.clear();
        mDef.mShape = c.shape;
        // Sizes for all three shapes are filled in each round; mShape picks the ones that count.
        mDef.mBoxWidth = mDef.mBoxLength = mDef.mBoxHeight = 2.0f;
        mDef.mCapsuleRadius = 1.0f;
        mDef.mCapsuleHeight = 2.0f;
        cTriggerVolume* volume = Make();
        ASSERT_NE(volume, nullptr);
        // The capsule has a shape too; it merely skips the first pass.
        EXPECT_NE(volume->mShapeHandle, 0u);
        EXPECT_EQ(gCalls.size(), c.calls) << c.shape;
        DestroyTriggerVolume(volume->mHandle);
    }
}

TEST_F(TriggerVolumeTest, ADefinitionWithoutReactionsMakesNoShape)
{
    cTriggerVolume* volume = Make();
    ASSERT_NE(volume, nullptr);
    EXPECT_EQ(volume->mShapeHandle, 0u);
    EXPECT_EQ(volume->mContactFlags, 0u);
    EXPECT_TRUE(mNeighbours.mPhysics.mShapes.empty());
    // A delay alone asks for the exit contact.
    mDef.mTimeToActivate = 1.0f;
    // The exit contact is what stops a running timer when the object leaves early. The comparison
    // is exact, so no other contact flag may be set.
    EXPECT_EQ(Make()->mContactFlags, uint32_t(cTriggerVolume::kContactExit));
}

TEST_F(TriggerVolumeTest, ServerOnlyDefinitionsAreNotMadeInAClientAndThePoolIsLimited)
{
    mDef.mServerOnly = true;
    // The refused volume takes no place in the pool: all 256 below still fit, and the next one is
    // null.
    EXPECT_EQ(Make(), nullptr);
    mDef.mServerOnly = false;
    for (int i = 0; i < 256; ++i)
        ASSERT_NE(Make(), nullptr) << i;
    EXPECT_EQ(Make(), nullptr);
}

TEST_F(TriggerVolumeTest, OffsetMovesTheCentreUnrotated)
{
    // Without a reaction the volume would have no shape to look at.
    Handlers(true, false, false);
    mDef.mOffset = {3.0f, 0.0f, 0.0f};
    // The rotation is a quarter turn about z. Added as it is, the offset gives x = 1 + 3 = 4;
    // turned with the volume, it would leave x at 1.
    cTriggerVolume* volume = CreateTriggerVolume({1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.7071068f, 0.7071068f}, mDef, nullptr, 0);
    const cTriggerShapeDesc* shape = mNeighbours.mPhysics.FindTriggerShape(volume->mShapeHandle);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->mCentre[0], 4.0f);
    // The shape carries the volume's handle, which leads from a shape back to its volume.
    EXPECT_EQ(shape->mUserValue, volume->mHandle);
}

TEST_F(TriggerVolumeTest, AnyPlayerWithoutDelayRunsNoStayReactions)
{
    Handlers(true, false, true);
    mDef.mTriggerActivationType = OV::kTriggerActivationType_AnyPlayer;
    // The player is inside before the volume is made, so the enter comes from the first pass and
    // both frames that follow could have run a stay.
    cGameObject* a = Player(1, 0.0f);
    Make();
    Tick(16);
    Tick(16);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"enter " + H(a)}));
}

TEST_F(TriggerVolumeTest, NotBeatenSkipsPlayersWhoHaveBeatenTheLevel)
{
    Handlers(true, false, false);
    mDef.mTriggerIfNotBeaten = true;
    cTriggerVolume* volume = Make(50.0f);
    cGameObject* a = Player(1, 0.0f);
    // Progress equal to the difficulty level already counts as beaten; one below it does not.
    mSim->FindPlayer(1)->mChainProgression = mSim->GetDifficultyLevel();
    TriggerVolume_OnEnter(volume->mHandle, a);
    EXPECT_TRUE(gCalls.empty());
    mSim->FindPlayer(1)->mChainProgression = mSim->GetDifficultyLevel() - 1;
    TriggerVolume_OnEnter(volume->mHandle, a);
    EXPECT_EQ(gCalls.size(), 1u);
}

} // namespace
