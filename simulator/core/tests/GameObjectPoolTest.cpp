/*
 * Checks how the simulator's object pool hands out and retires handles, and how a tick activates,
 * deactivates and destroys the objects in it. The pool tests call the allocator directly or go
 * through the owning object manager. The pass tests start play, move the clock with Tick, and then
 * compare object state with two logs, one kept by the recording physics world and one by the
 * collision callbacks below. Within a tick the physics update comes first, then the activation
 * walk, then the expiry walk, and the expected logs depend on that order.
 */
#include "data/descriptors/tables/DifficultyTuning.h"
#include "simulator/core/TarnAStarSystem.h"
#include "simulator/core/tests/SimFixture.h"
#include "simulator/core/tests/support/TestAssets.h"

#include <deque>
#include <string>
#include <vector>

namespace {

// The callback table holds plain function pointers, which cannot carry a fixture, so their calls
// are logged in this global. SetUp empties it so that entries of one test do not leak into the
// next.
std::vector<std::string> gAStarCalls;

void CollisionAdded(cGameObject& object)
{
    gAStarCalls.push_back("added " + SimTest::Hex(object.mHandle));
}

int32_t CollisionRemoved(cGameObject& object)
{
    gAStarCalls.push_back("removed " + SimTest::Hex(object.mHandle));
    return 1;
}

class ObjectPassesTest : public SimFixture
{
protected:
    void SetUp() override
    {
        SimFixture::SetUp();
        gAStarCalls.clear();
        cAStarCallbackTable& callbacks = mSim->GetAStarSystem()->Callbacks();
        callbacks.mCollisionAdded = &CollisionAdded;
        callbacks.mCollisionRemoved = &CollisionRemoved;
        // Object passes run only during play, so play starts here. Clearing the physics log
        // afterwards leaves just the calls a test causes itself.
        mSim->BeginPlay(nullptr, 0, 0);
        mNeighbours.mPhysics.mLog.clear();
    }
    void TearDown() override
    {
        // The base teardown comes first, because objects still held by the simulator may refer to
        // these assets until it is gone.
        SimFixture::TearDown();
        for (OV::cAsset* asset : mAssets)
            SimTest::FreeTestAsset(asset);
    }

    // A noun with physics type 3, density 1.5 and physics key instance 0x1234; a door when
    // door is set.
    OV::cAsset* PhysicalNoun(bool door)
    {
        // The asset is built on the address of this element, so the noun must stay where it is
        // while later nouns are added.
        OV::Noun& noun = mNouns.emplace_back();
        noun.mPhysicsType = 3;
        noun.mDensity = 1.5f;
        noun.mPhysicsKeyKey.mInstance = 0x1234;
        if (door)
            noun.mDoorDef = OV::tArenaPointer<OV::cDoorDef>(8); // only tested for null
        OV::cAsset* asset = SimTest::NewTestAsset(door ? "Door.Noun" : "Crate.Noun", &noun);
        mAssets.push_back(asset);
        return asset;
    }

    cGameObject* CreateWith(OV::cAsset* noun)
    {
        Gameplay::cObjectCreateRequest request;
        request.mNoun = noun;
        return mOwner->CreateObject(request);
    }

    // A deque keeps references to its elements valid across emplace_back; a vector could
    // reallocate and leave the assets pointing at moved nouns.
    std::deque<OV::Noun> mNouns;
    std::vector<OV::cAsset*> mAssets;
};

} // namespace

TEST_F(SimFixture, TheObjectPoolHolds8192ObjectsThenGivesHandleZero)
{
    cObjectPoolT& pool = mSim->GetObjectPool();
    // A wanted handle of 0 asks for any free slot, so 0 can also serve as the failure result once
    // the pool is full.
    for (uint32_t i = 0; i < 8192; ++i)
        ASSERT_NE(cGameSimulator::AllocGameObject(pool, 0), 0u) << i;
    EXPECT_EQ(cGameSimulator::AllocGameObject(pool, 0), 0u);
    EXPECT_EQ(mOwner->Create(), nullptr);
    EXPECT_EQ(pool.GetUsedCount(), 8192u);
}

TEST_F(SimFixture, AReusedSlotGetsANewSerialAndTheOldHandleDies)
{
    cGameObject* first = mOwner->Create();
    ASSERT_NE(first, nullptr);
    const uint32_t old = first->mHandle;
    mOwner->DestroyObject(old);
    cGameObject* second = mOwner->Create();
    ASSERT_NE(second, nullptr);
    // The low 16 bits of a handle are the slot and the bits above them the serial. The freed slot
    // is reused at once, so only the serial tells the two handles apart.
    EXPECT_EQ(second->mHandle & 0xFFFF, old & 0xFFFF);
    EXPECT_NE(second->mHandle, old);
    EXPECT_EQ(mOwner->FindObject(old), nullptr);
    EXPECT_EQ(mOwner->FindObject(second->mHandle), second);
    EXPECT_EQ(mOwner->FindObject(0), nullptr);
}

TEST_F(SimFixture, AWantedHandleIsTakenExactlyOrNotAtAll)
{
    cObjectPoolT& pool = mSim->GetObjectPool();
    // Slot 5 with serial 0x0123. The handle 0x04560005 used below names the same slot 5 with
    // serial 0x0456, so it collides with this one without being equal to it.
    const uint32_t wanted = 0x01230005u;
    EXPECT_EQ(cGameSimulator::AllocGameObject(pool, wanted), wanted);
    auto* object = static_cast<cGameObject*>(pool.Find(wanted));
    ASSERT_NE(object, nullptr);
    // A marker value: if the refused allocation reset the slot's record, the team would no longer
    // be 7.
    object->mTeam = 7;
    // Its slot is taken now: another handle of that slot gets nothing and changes nothing.
    EXPECT_EQ(cGameSimulator::AllocGameObject(pool, 0x04560005u), 0u);
    EXPECT_EQ(object->mTeam, 7);
    EXPECT_EQ(pool.Find(wanted), object);
    cGameSimulator::FreeGameObject(pool, 0x04560005u); // stale: nothing
    EXPECT_EQ(pool.Find(wanted), object);
    cGameSimulator::FreeGameObject(pool, wanted);
    EXPECT_EQ(pool.Find(wanted), nullptr);
}

TEST_F(ObjectPassesTest, ExpiryByClockTime)
{
    struct Case
    {
        const char* mName;
        uint64_t mExpiry; // relative to the clock; ~0 for 0 (never)
        bool mNetworked;
        bool mDestroyed;
    };
    const Case cases[] = {
        {"never", ~0ull, false, false},
        {"equal to the clock", 0, false, true},
        {"one ms ahead", 1, false, false},
        {"past, networked client object", 0, true, false},
    };
    Tick(100);
    const uint64_t now = mSim->GetTimeMs64();
    ASSERT_EQ(now, 100u);
    // Only the pointer being non-null matters here, so the address of any local will do as a
    // network component.
    int networkMarker = 0;
    std::vector<uint32_t> handles;
    for (const Case& c : cases) {
        cGameObject* object = mOwner->Create();
        // An object's expiry time of 0 means no expiry. With the clock at 100, the offsets 0 and 1
        // give 100, which is due, and 101, which is not.
        object->mExpiryTimeMs = c.mExpiry == ~0ull ? 0 : now + c.mExpiry;
        object->mNetworkComponent = c.mNetworked ? &networkMarker : nullptr;
        handles.push_back(object->mHandle);
    }
    mSim->ExpireObjects();
    // Objects are looked up by handle rather than through their pointers, since a destroyed
    // object's slot must not be read.
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(mOwner->FindObject(handles[i]) == nullptr, cases[i].mDestroyed) << cases[i].mName;
}

// The tick's expiry walk, after its activation walk: whatever is due by the tick's clock time
// goes.
TEST_F(ObjectPassesTest, TheTickDestroysWhatIsDue)
{
    struct Case
    {
        const char* mName;
        uint64_t mExpiry; // after the clock before the tick; ~0 for 0 (never)
        bool mPendingDestroy;
        bool mDestroyed;
    };
    const Case cases[] = {
        {"nothing due", ~0ull, false, false},
        {"due at the tick's time", 16, false, true},
        {"one ms after the tick", 17, false, false},
        {"waiting to be destroyed", ~0ull, true, true},
    };
    Tick(100);
    for (const Case& c : cases) {
        cGameObject* object = mOwner->Create();
        const uint32_t handle = object->mHandle;
        Tick(16); // it becomes active; the next tick changes nothing else
        ASSERT_EQ(object->mActivationState, 1u);
        const uint64_t now = mSim->GetTimeMs64();
        // The next tick adds 16 ms before the expiry walk, so an offset of 16 equals the new clock
        // time and is due, while 17 is still 1 ms ahead.
        object->mExpiryTimeMs = c.mExpiry == ~0ull ? 0 : now + c.mExpiry;
        object->mPendingDestroy = c.mPendingDestroy;
        Tick(16);
        EXPECT_EQ(mOwner->FindObject(handle) == nullptr, c.mDestroyed) << c.mName;
        // Survivors are removed by hand so that each case starts without objects left by the one
        // before.
        if (!c.mDestroyed)
            mOwner->DestroyObject(handle);
    }
}

// A call made by the activation walk marks an object the walk has passed: the expiry walk of
// the same tick destroys it.
TEST_F(ObjectPassesTest, AnObjectMarkedByAnActivationCallGoesInTheSameTick)
{
    // Static, so that the lambda below can use it without a capture; a lambda with captures would
    // not convert to the table's function pointer.
    static cGameObject* sMarked = nullptr;
    cGameObject* first = mOwner->Create();
    sMarked = first;
    const uint32_t handle = first->mHandle;
    mSim->GetAStarSystem()->Callbacks().mCollisionAdded = [](cGameObject&) { sMarked->mPendingDestroy = true; };
    cGameObject* crate = CreateWith(PhysicalNoun(false)); // joins physics: the call
    // The walk goes up through the slots, so the marked object must sit in a lower slot than the
    // crate for it to have been passed already.
    ASSERT_GT(crate->mHandle & 0xFFFF, handle & 0xFFFF);
    Tick(16);
    EXPECT_EQ(crate->mActivationState, 1u);
    EXPECT_EQ(mOwner->FindObject(handle), nullptr);
    EXPECT_EQ(mOwner->mDestroyed, std::vector<uint32_t>{handle});
}

TEST_F(ObjectPassesTest, ANetworkedClientObjectWaitsForPendingDestroy)
{
    int networkMarker = 0;
    cGameObject* object = mOwner->Create();
    object->mNetworkComponent = &networkMarker;
    // After the 50 ms tick this time is long past, yet the object stays: with a network component
    // in a client, expiry alone does not destroy it, but the pending flag does.
    object->mExpiryTimeMs = 1;
    const uint32_t handle = object->mHandle;
    Tick(50);
    ASSERT_EQ(mOwner->FindObject(handle), object);
    object->mPendingDestroy = true;
    Tick(16);
    EXPECT_EQ(mOwner->FindObject(handle), nullptr);
    EXPECT_EQ(mOwner->mDestroyed, std::vector<uint32_t>{handle});
}

TEST_F(ObjectPassesTest, ADoorGoingFrom2To1LeavesPhysicsOnTheNextTick)
{
    cGameObject* door = CreateWith(PhysicalNoun(true));
    // For a door the interactable state decides activation: 2 brings it into physics, and 1 takes
    // it out again.
    door->mInteractableState = 2;
    const std::string h = SimTest::Hex(door->mHandle);
    Tick(16);
    EXPECT_EQ(door->mActivationState, 1u);
    // The physics update runs before activation.
    EXPECT_EQ(mNeighbours.mPhysics.mLog,
              (std::vector<std::string>{"Update", "AddObject " + h + " 3 0x00001234 1.5", "ActivateObject " + h}));
    EXPECT_EQ(gAStarCalls, std::vector<std::string>{"added " + h});

    mNeighbours.mPhysics.mLog.clear();
    door->mInteractableState = 1;
    Tick(16);
    EXPECT_EQ(door->mActivationState, 0u);
    EXPECT_EQ(mNeighbours.mPhysics.mLog, (std::vector<std::string>{"Update", "RemoveObject " + h}));
    EXPECT_EQ(gAStarCalls, (std::vector<std::string>{"added " + h, "removed " + h}));

    mNeighbours.mPhysics.mLog.clear();
    Tick(16); // no change, no calls
    EXPECT_EQ(mNeighbours.mPhysics.mLog, std::vector<std::string>{"Update"});
}

TEST_F(ObjectPassesTest, ActivationOfOrdinaryObjects)
{
    // Without collision: never added.
    cGameObject* ghost = CreateWith(PhysicalNoun(false));
    // The noun has physics type 3 like the crates above, so the missing collision flag is the only
    // thing keeping this object inactive.
    ghost->mbHasCollision = false;
    // With collision but physics type 0: active, yet not added.
    OV::Noun& flat = mNouns.emplace_back();
    mAssets.push_back(SimTest::NewTestAsset("Flat.Noun", &flat));
    cGameObject* plain = CreateWith(mAssets.back());
    // A door's collision flag does not count: state 0 keeps it out.
    cGameObject* door = CreateWith(PhysicalNoun(true));
    door->mInteractableState = 0;
    Tick(16);
    EXPECT_EQ(ghost->mActivationState, 0u);
    EXPECT_EQ(plain->mActivationState, 1u);
    EXPECT_EQ(door->mActivationState, 0u);
    // The one active object, the flat one, has physics type 0, so neither the physics world nor
    // the collision callbacks hear of it.
    EXPECT_EQ(mNeighbours.mPhysics.mLog, std::vector<std::string>{"Update"});
    EXPECT_TRUE(gAStarCalls.empty());
}
