/*
 * Tests the manager against in-memory databases and fake services: start-up and shutdown, the
 * caches, messages, background loads and the tools that rewrite resources. CreatureAnimManagerTest
 * creates a manager for each test but leaves Init to the test, so that lists and tuning values can
 * be put in place first. AnimRequestTest and ResaveTest build on it and start the manager in their
 * SetUp. Tests of background loads wait through GetPendingLoadData before they check anything, so
 * the outcome does not depend on when a job runs.
 */
#include "animation/runtime/manager/CreatureAnimManager.h"

#include "animation/runtime/clips/AnimIOStream.h"
#include "animation/runtime/clips/AnimReader.h"
#include "animation/runtime/globals/CreatureAnimGlobals.h"
#include "animation/runtime/creatures/CreatureAnimWorld.h"
#include "animation/runtime/rigs/CreatureRig.h"

#include "animation/runtime/tests/support/AnimBuilder.h"
#include "animation/runtime/tests/support/AnimTestDatabase.h"
#include "animation/runtime/tests/support/FakeProceduralAnim.h"
#include "animation/runtime/tests/support/ListFixtures.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/PropertyList.h"
#include "app/resources/DatabaseDirectoryFiles.h"
#include "app/script/console/CheatManager.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace AnimTest;

// Builds a reload message in the layout HandleMessage reads, type at 0 and instance at 2. The
// caller owns the one reference and must release it.
OV::MessageBasicRC* Reloaded(uint32_t type, uint32_t instance)
{
    auto* message = new OV::MessageBasicRC(kMsgResourceReloaded, 3);
    message->AddRef();
    message->SetUInt32(0, type);
    message->SetUInt32(1, 0);
    message->SetUInt32(2, instance);
    return message;
}

// Holds one reference to the manager from SetUp to TearDown. mStarted tells TearDown whether a
// Shutdown is still due, so a test that shuts down itself must clear it.
class CreatureAnimManagerTest : public ServicesFixture
{
protected:
    void SetUp() override
    {
        ServicesFixture::SetUp();
        mManager = CreateCreatureAnimManager();
        // A new manager has a count of 0, so the test takes the first reference.
        mManager->AddRef();
    }
    void TearDown() override
    {
        if (mStarted)
            mManager->Shutdown();
        // The test's reference goes while the services of the base fixture still exist, as the
        // destructor may use them.
        mManager->Release();
        ServicesFixture::TearDown();
    }
    // Replaces the one list resource with this text; it must run before Start to be part of the
    // start-up load.
    void Lists(const std::string& text) { mDatabase.PutText({1, kAnimListResourceType, 0}, text); }
    bool Start()
    {
        mStarted = mManager->Init(false);
        return mStarted;
    }

    cCreatureAnimManager* mManager = nullptr;
    bool mStarted = false;
};

TEST_F(CreatureAnimManagerTest, StartUpLoadsTheListsAndTheDefaultAnimation)
{
    // The three lists cover the three ways a duration is found and the three end modes.
    Lists(ListEntry(0x10, 1, Choice(Animation(0x500))) + ListEntry(0x11, 2, Choice(Animation(0x501, "-duration 1.5"))) +
          ListEntry(0x12, 0, Choice(Animation(0x502))));
    mDatabase.Put(AnimKey(0x500), AnimationBytes());
    // The tuning value names a list, not an animation: 0x10 leads to its first animation, 0x500.
    SetTuning(kDefaultAnimationProperty, 0x10);
    ASSERT_TRUE(Start());
    EXPECT_EQ(GetRunningCreatureAnimManager(), mManager);
    ASSERT_NE(mManager->GetDefaultAnimation(), nullptr);
    EXPECT_EQ(mManager->GetDefaultAnimation()->Header().instanceId, 0x500u);
    EXPECT_EQ(mManager->GetAnimListTable()->size(), 3u);

    struct Case
    {
        uint32_t id;
        int32_t playMode;
        float duration;
    };
    // 0x10: its own length once resident, (11 - 1) x 0.1 s; 0x11 as listed; 0x12 not resident.
    for (const Case& c : {Case{0x10, 1, 1.0f}, Case{0x11, 2, 1.5f}, Case{0x12, 0, 0.0f}})
    {
        const cCreatureAnimation* animation = mManager->FindAnimation(c.id);
        ASSERT_NE(animation, nullptr) << c.id;
        EXPECT_EQ(animation->mPlayMode, c.playMode) << c.id;
        EXPECT_NEAR(animation->mDuration, c.duration, 1e-5) << c.id;
    }
    EXPECT_EQ(mManager->FindAnimation(0x99), nullptr);
    // An unknown list is refused, and the check below shows that the default already set is kept.
    EXPECT_FALSE(mManager->SetDefaultAnimation(0x99));
    EXPECT_EQ(mManager->GetDefaultAnimation()->Header().instanceId, 0x500u);

    // The explicit Shutdown shows what is cleared while the manager object itself still exists.
    mManager->Shutdown();
    mStarted = false;
    EXPECT_EQ(GetRunningCreatureAnimManager(), nullptr);
    EXPECT_EQ(GetAnimGlobals(), nullptr);
    EXPECT_EQ(mManager->GetAnimListTable(), nullptr);
}

TEST_F(CreatureAnimManagerTest, WithTheDemoFlagTheDemoListsAreResidentFromTheStart)
{
    // Both lists are in the table, but only 0x30 is named by the demo list, so 0x512 must stay out
    // of the cache.
    Lists(ListEntry(0x30, 1, Choice(Animation(0x510) + Animation(0x511))) + ListEntry(0x31, 1, Choice(Animation(0x512))));
    for (uint32_t id : {0x510u, 0x511u, 0x512u})
        mDatabase.Put(AnimKey(id), AnimationBytes());
    // The demo list is property text in a loose folder: one list id in its array.
    AnimTestDatabase loose(DatabaseDirectoryFiles::kType, u"/data/Properties");
    loose.PutText({0x5DE9BCFFu, 0x00B1B104u, 0}, "prop uint32s 0xACDAB823 0x30\n");
    ASSERT_TRUE(mResources.RegisterDatabase(true, &loose, 5));
    // The property manager is initialised after the database is registered, so that it can find
    // the demo list there.
    ASSERT_TRUE(mProperties->Initialize());
    // Start always passes false, so this test calls Init itself and records the result for
    // TearDown.
    mStarted = mManager->Init(true);
    EXPECT_TRUE(mStarted);
    EXPECT_NE(FindCachedAnimation(0x510), nullptr);
    EXPECT_NE(FindCachedAnimation(0x511), nullptr);
    EXPECT_EQ(FindCachedAnimation(0x512), nullptr);
    // The database is a local object and has to be unregistered before it goes out of scope.
    mResources.RegisterDatabase(false, &loose, 5);
}

TEST_F(CreatureAnimManagerTest, ProceduralDefinitionsThatFailMakeInitFail)
{
    FakeProceduralAnim procedural;
    // The failure comes from the globals, the one step that makes Init return false; the running
    // manager must then be cleared again.
    procedural.mDefinitionsLoad = false;
    EXPECT_FALSE(Start());
    EXPECT_EQ(GetRunningCreatureAnimManager(), nullptr);
}

TEST_F(CreatureAnimManagerTest, UpdateTrimsOnlyUnusedRigsUpToTheTuningCount)
{
    FakeProceduralAnim procedural;
    // A limit of 0 keeps the first Update from trimming, so both rigs must still be there after
    // it.
    SetTuning(kRigTrimCountProperty, 0);
    ASSERT_TRUE(Start());
    auto* unused = new cCreatureRig;
    auto* used = new cCreatureRig;
    // With the cache's reference this makes a count of 2, which marks the rig as in use.
    used->AddRef(); // a creature's
    EXPECT_TRUE(mManager->AddRigToCache(1, unused));
    EXPECT_TRUE(mManager->AddRigToCache(2, used));
    // The refused call must not add a reference: an extra count on the unused rig would keep it
    // from being trimmed below.
    EXPECT_FALSE(mManager->AddRigToCache(2, unused));
    EXPECT_FALSE(mManager->AddRigToCache(3, nullptr));

    mManager->Update();
    EXPECT_EQ(mManager->GetRigCacheSize(), 2u);
    // The whole default time budget of 0.002 s is passed on to procedural animation in one Update.
    EXPECT_NEAR(procedural.mWorkedSeconds, 0.002f, 1e-7);

    SetTuning(kRigTrimCountProperty, 5);
    mManager->Update();
    EXPECT_EQ(mManager->GetRigCacheSize(), 1u);
    // The rig in use keeps both references, the cache's and the one taken by the test.
    EXPECT_EQ(used->refCount, 2);
    // Gives back the test's own reference; the cache's one goes at Shutdown.
    used->Release();
}

TEST_F(CreatureAnimManagerTest, StartUpRegistersBlocksModeAndShutdownRemovesIt)
{
    auto* cheats = new CheatManager;
    ASSERT_TRUE(cheats->Init());
    // The cheat manager in place is remembered and put back at the end, so other tests are not
    // affected.
    CheatManager* previous = GetCheatManager();
    SetCheatManager(cheats);
    SetTuning(kDefaultAnimationProperty, 0); // makes the tuning list
    ASSERT_TRUE(Start());
    ASSERT_NE(cheats->FindCommand("blocksmode"), nullptr);
    // The box mode is not 1 yet, so the first run switches the display on and writes 1 and -1.
    EXPECT_TRUE(cheats->ExecuteLine("blocksmode"));
    int32_t boxes = 0, display = 0;
    EXPECT_TRUE(cPropertyList::GetInt32(mTuning, 0xC2DAFABBu, boxes));
    EXPECT_TRUE(cPropertyList::GetInt32(mTuning, 0x0DA61D1Cu, display));
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(display, -1);
    mManager->Shutdown();
    mStarted = false;
    // Checked while this cheat manager is still installed, since Shutdown looks the command up
    // through it.
    EXPECT_EQ(cheats->FindCommand("blocksmode"), nullptr);
    SetCheatManager(previous);
    cheats->Shutdown();
    cheats->Release();
}

TEST_F(CreatureAnimManagerTest, WorldsAreKeptUntilTheirShutdown)
{
    ASSERT_TRUE(Start());
    cCreatureAnimWorld* world = mManager->CreateWorld(u"GameAnimWorld");
    ASSERT_EQ(mManager->GetWorlds().size(), 1u);
    EXPECT_EQ(world->GetName(), u"GameAnimWorld");
    EXPECT_EQ(world->GetRefCount(), 2); // the manager's and the caller's
    // Shutting the world down takes it out of the manager's list, which drops the count from 2 to
    // 1 and leaves the caller's reference valid.
    EXPECT_TRUE(world->Shutdown());
    EXPECT_TRUE(mManager->GetWorlds().empty());
    EXPECT_EQ(world->GetRefCount(), 1);
    world->Release();
}

TEST_F(CreatureAnimManagerTest, ReloadAndModeMessages)
{
    Lists(ListEntry(0x10, 1, Choice(Animation(0x500))));
    mDatabase.Put(AnimKey(0x500), AnimationBytes());
    ASSERT_TRUE(Start());
    // Init has loaded the lists once already, so the reload is measured against this value.
    const uint32_t loads = mManager->GetAnimListLoadCount();

    // An animation that is not loaded: handled, nothing changes.
    OV::MessageBasicRC* message = Reloaded(kAnimationResourceType, 0x777);
    EXPECT_TRUE(mManager->HandleMessage(kMsgResourceReloaded, message));
    message->Release();
    // The animation has to be resident first; otherwise the next message would take the same path
    // as the one above.
    ASSERT_NE(LoadAnimationCached(nullptr, 0x500, nullptr), nullptr);
    message = Reloaded(kAnimationResourceType, 0x500);
    EXPECT_TRUE(mManager->HandleMessage(kMsgResourceReloaded, message));
    message->Release();
    EXPECT_EQ(FindCachedAnimation(0x500), nullptr);

    // A list reload reads the lists again, through the server.
    message = Reloaded(kAnimListResourceType, 1);
    // Sent through the server and not by a direct call, which also shows that Init registered the
    // manager for this message.
    mServer.Send(kMsgResourceReloaded, message);
    message->Release();
    EXPECT_EQ(mManager->GetAnimListLoadCount(), loads + 1);
    message = Reloaded(kGaitResourceType, 1);
    // A null entry is enough to see that the cache is cleared.
    GetAnimGlobals()->gaitCache[4] = nullptr;
    {
        // A gait reload also has procedural animation read its gaits again.
        FakeProceduralAnim procedural;
        // A gait reload returns false although the work is done; of the resource types, only a
        // reloaded animation returns true.
        EXPECT_FALSE(mManager->HandleMessage(kMsgResourceReloaded, message));
        EXPECT_EQ(procedural.mGaitReloads, 1);
    }
    message->Release();
    EXPECT_TRUE(GetAnimGlobals()->gaitCache.empty());

    auto* mode = new OV::MessageBasicRC(kMsgAppModeChanged, 1);
    mode->AddRef();
    mode->SetUInt32(0, 0xABCD);
    mServer.Send(kMsgAppModeChanged, mode);
    mode->Release();
    EXPECT_EQ(mManager->GetCurrentMode(), 0xABCDu);
}

// Starts with list 0x20, whose first choice holds 0x600 and 0x601 and whose second holds 0x602.
// All three resources exist, and none is loaded yet.
class AnimRequestTest : public CreatureAnimManagerTest
{
protected:
    void SetUp() override
    {
        CreatureAnimManagerTest::SetUp();
        Lists(ListEntry(0x20, 1, Choice(Animation(0x600) + Animation(0x601)) + Choice(Animation(0x602))));
        for (uint32_t id : {0x600u, 0x601u, 0x602u})
            mDatabase.Put(AnimKey(id), AnimationBytes());
        ASSERT_TRUE(Start());
    }
};

TEST_F(AnimRequestTest, OneJobPerAnimationAndNoneForAHeldOne)
{
    mManager->RequestAnimation(0x600);
    mManager->RequestAnimation(0x600);
    EXPECT_EQ(mManager->GetPendingLoadCount(), 1u);
    // The second request returned before opening the record, so it was opened once.
    EXPECT_EQ(mDatabase.mOpened[AnimKey(0x600)], 1);
    // Once 0x601 is resident, a request for it must not start a job.
    ASSERT_NE(LoadAnimationCached(nullptr, 0x601, nullptr), nullptr);
    mManager->RequestAnimation(0x601);
    EXPECT_FALSE(mManager->HasPendingLoad(0x601));
    mManager->RequestAnimation(0x999); // no such resource
    EXPECT_EQ(mManager->GetPendingLoadCount(), 1u);
}

TEST_F(AnimRequestTest, FinishedLoadsAreReadOnTheMainThread)
{
    mManager->RequestAnimation(0x600);
    // Waiting makes sure the job has finished; otherwise ProcessFinishedLoads could skip the entry
    // and leave it pending.
    ASSERT_NE(mManager->GetPendingLoadData(0x600, true), nullptr);
    const uint32_t before = GetAnimGlobals()->cachedBytes;
    mManager->ProcessFinishedLoads();
    EXPECT_EQ(mManager->GetPendingLoadCount(), 0u);
    cAnimation* animation = FindCachedAnimation(0x600);
    ASSERT_NE(animation, nullptr);
    // The byte total grows by exactly the size of the one animation added.
    EXPECT_EQ(GetAnimGlobals()->cachedBytes, before + animation->BlockSize());
}

TEST_F(AnimRequestTest, AFailedReadStoresNothing)
{
    // The bytes themselves can be read, so the job has a result; it is the parsing that fails.
    mDatabase.Put(AnimKey(0x700), Bytes{'n', 'o', 'p', 'e', 1, 2, 3, 4});
    mManager->RequestAnimation(0x700);
    ASSERT_NE(mManager->GetPendingLoadData(0x700, true), nullptr);
    const uint32_t before = GetAnimGlobals()->cachedBytes;
    mManager->ProcessFinishedLoads();
    // Unlike a load without a result, one that cannot be parsed is removed from the pending loads.
    EXPECT_EQ(mManager->GetPendingLoadCount(), 0u);
    // Looks in the map itself, because a null slot left behind would also count as an entry.
    EXPECT_EQ(GetAnimGlobals()->animationCache.count(0x700), 0u);
    EXPECT_EQ(GetAnimGlobals()->cachedBytes, before);
}

TEST_F(AnimRequestTest, ASynchronousLoadTakesThePendingBytes)
{
    mManager->RequestAnimation(0x602);
    mDatabase.mRecords.erase(AnimKey(0x602)); // only the pending job has its bytes now
    cAnimation* animation = LoadAnimationCached(nullptr, 0x602, nullptr);
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->Header().instanceId, 0x602u);
    // The synchronous load has used up the pending entry, so no later frame reads the bytes again.
    EXPECT_FALSE(mManager->HasPendingLoad(0x602));
}

TEST_F(AnimRequestTest, AChoiceIndexRequestsOnlyItsAnimations)
{
    // Choice indexes start at 0: index 1 is the choice with 0x602, and 5 lies past the two choices
    // of the list.
    const uint32_t second = 1, beyond = 5;
    mManager->RequestListAnimations(0x20, &beyond);
    EXPECT_EQ(mManager->GetPendingLoadCount(), 0u);
    mManager->RequestListAnimations(0x20, &second);
    EXPECT_EQ(mManager->GetPendingLoadCount(), 1u);
    EXPECT_TRUE(mManager->HasPendingLoad(0x602));
    mManager->RequestListAnimations(0x20, nullptr);
    // Asking for the whole list adds 0x600 and 0x601; 0x602 is already pending and is not counted
    // twice.
    EXPECT_EQ(mManager->GetPendingLoadCount(), 3u);
    mManager->RequestListAnimations(0x21, nullptr);
    EXPECT_EQ(mManager->GetPendingLoadCount(), 3u);
    // A synchronous load of the whole list gives the last animation visited.
    cAnimation* last = mManager->LoadListAnimations(0x20);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->Header().instanceId, 0x602u);
    EXPECT_EQ(mManager->LoadListAnimations(0x21), nullptr);
}

TEST_F(AnimRequestTest, StreamsWithoutASizeOrBytesLeaveTheEntryWithoutAResult)
{
    // The two faults stop the job at different points: one before a buffer is made, the other at
    // the first read, which returns nothing.
    mDatabase.Put(AnimKey(0x800), AnimationBytes(), StreamFault::UnknownSize);
    mDatabase.Put(AnimKey(0x801), AnimationBytes(), StreamFault::ReadsNothing);
    for (uint32_t id : {0x800u, 0x801u})
    {
        mManager->RequestAnimation(id);
        EXPECT_EQ(mManager->GetPendingLoadData(id, true), nullptr) << id; // finished, no result
        mManager->ProcessFinishedLoads();
        // Without a result the entry survives ProcessFinishedLoads, and the cancel below is what
        // removes it.
        EXPECT_TRUE(mManager->HasPendingLoad(id)) << id;
        mManager->CancelAnimationRequest(id);
        EXPECT_FALSE(mManager->HasPendingLoad(id)) << id;
    }
    // A synchronous load of such an entry reads the resource itself.
    mDatabase.Put(AnimKey(0x802), AnimationBytes(), StreamFault::UnknownSize);
    mManager->RequestAnimation(0x802);
    // The job ran into the fault, or may still do so; lifting it now lets the synchronous load
    // read the same resource.
    mDatabase.mFaults[AnimKey(0x802)] = StreamFault::None;
    cAnimation* read = LoadAnimationById(0x802);
    ASSERT_NE(read, nullptr);
    read->AddRef();
    read->Release();
    // The failed entry must be gone as well, or it would block later requests for this id.
    EXPECT_FALSE(mManager->HasPendingLoad(0x802));
}

TEST_F(AnimRequestTest, FlushEmptiesTheCache)
{
    ASSERT_NE(LoadAnimationCached(nullptr, 0x600, nullptr), nullptr);
    mManager->FlushAnimations();
    EXPECT_EQ(FindCachedAnimation(0x600), nullptr);
    // The byte total has to return to 0 together with the cache, as later loads add to it.
    EXPECT_EQ(GetAnimGlobals()->cachedBytes, 0u);
}

// Adds two databases whose folder names differ, so that the exclusion pattern can match one and
// not the other.
class ResaveTest : public CreatureAnimManagerTest
{
protected:
    void SetUp() override
    {
        CreatureAnimManagerTest::SetUp();
        ASSERT_TRUE(mResources.RegisterDatabase(true, &mLoose, 10));
        ASSERT_TRUE(mResources.RegisterDatabase(true, &mExcluded, 10));
        // One list is enough for start-up to find a list resource; its animation does not exist
        // and is not needed.
        Lists(ListEntry(1, 1, Choice(Animation(1))));
        ASSERT_TRUE(Start());
    }
    void TearDown() override
    {
        // The manager shuts down first, while both databases are still registered; they must be
        // unregistered before these members are destroyed.
        CreatureAnimManagerTest::TearDown();
        mResources.RegisterDatabase(false, &mLoose, 10);
        mResources.RegisterDatabase(false, &mExcluded, 10);
    }
    AnimTestDatabase mLoose{DatabaseDirectoryFiles::kType, u"/data/Animation"};
    AnimTestDatabase mExcluded{DatabaseDirectoryFiles::kType, u"/data/Excluded/Animation"};
};

TEST_F(ResaveTest, AnimationsAreRewrittenCompactAndABadOneKeepsItsRecord)
{
    const Bytes bad{'b', 'a', 'd', '!', 0, 0, 0, 0};
    mLoose.Put(AnimKey(0x900), AnimationBytes(2));
    mLoose.Put(AnimKey(0x901), bad);
    mExcluded.Put(AnimKey(0x902), AnimationBytes());
    // The pattern matches the folder of mExcluded, so 0x902 must not turn up in the output
    // database.
    EXPECT_TRUE(mManager->ResaveAnimations(&mLoose, {u"*/Excluded/*"}));
    // The bad one was never opened for writing: its bytes stay.
    EXPECT_EQ(mLoose.mRecords.at(AnimKey(0x901)), bad);
    // The rewritten bytes are read back through the normal reader, which shows that the new form
    // is valid and kept its two channels.
    AnimMemoryStream stream(mLoose.mRecords.at(AnimKey(0x900)));
    cAnimation* rewritten = ReadAnimation(stream, nullptr, 0x900);
    ASSERT_NE(rewritten, nullptr);
    EXPECT_EQ(rewritten->ChannelCount(), 2u);
    rewritten->AddRef();
    rewritten->Release();
    EXPECT_EQ(mLoose.mRecords.count(AnimKey(0x902)), 0u);

    AnimTestDatabase readOnly;
    readOnly.mReadOnly = true;
    // Animation 0x900 can be read but not written here, and that makes the tool return false.
    EXPECT_FALSE(mManager->ResaveAnimations(&readOnly, {u"*/Excluded/*"}));
}

TEST_F(ResaveTest, TheDeformationCacheHasItsHeaderAndEmptyTables)
{
    AnimTestDatabase out;
    ASSERT_TRUE(mManager->SaveRegistryCache(&out));
    ASSERT_EQ(out.mRecords.size(), 1u);
    const auto& [key, bytes] = *out.mRecords.begin();
    EXPECT_EQ(key.mType, kDeformationScriptType);
    // "pctp", 4, -0.1 (0xBDCCCCCD), then four empty tables.
    const Bytes expected{'p', 'c', 't', 'p', 0, 0, 0, 4, 0xBD, 0xCC, 0xCC, 0xCD, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // The 28 bytes are three 4-byte values followed by four 4-byte zero counts, each stored
    // highest byte first.
    EXPECT_EQ(bytes, expected);
    AnimTestDatabase readOnly;
    readOnly.mReadOnly = true;
    EXPECT_FALSE(mManager->SaveRegistryCache(&readOnly));
}

TEST_F(ResaveTest, GaitsThatCannotBeReadKeepTheirRecords)
{
    // Four bytes with no content behind them, so this record stays unreadable even with the fake
    // service below.
    const Bytes gait{'G', 'A', 'I', 'T'};
    mLoose.Put({0x33, kGaitResourceType, 0}, gait);
    EXPECT_TRUE(mManager->ResaveGaits(&mLoose)); // no procedural animation reads them
    EXPECT_EQ(mLoose.mRecords.at({0x33, kGaitResourceType, 0}), gait);
    // Nothing was loaded, so nothing is opened for writing.
    AnimTestDatabase readOnly;
    readOnly.mReadOnly = true;
    // True even for a read-only database, because nothing had to be written to it.
    EXPECT_TRUE(mManager->ResaveGaits(&readOnly));
    EXPECT_TRUE(readOnly.mOpened.empty());

    // One that reads is written back as a GAIT block; where it cannot be written the tool
    // reports it.
    FakeProceduralAnim procedural;
    mLoose.Put({0x34, kGaitResourceType, 0}, Bytes{'g', 'a', 'i', 't', ' ', '1'});
    EXPECT_TRUE(mManager->ResaveGaits(&mLoose));
    // One pass keeps the unreadable gait as it was while rewriting the readable one beside it.
    EXPECT_EQ(mLoose.mRecords.at({0x33, kGaitResourceType, 0}), gait);
    const Bytes& block = mLoose.mRecords.at({0x34, kGaitResourceType, 0});
    ASSERT_GE(block.size(), 12u);
    EXPECT_EQ(Bytes(block.begin(), block.begin() + 4), (Bytes{'G', 'A', 'I', 'T'}));
    EXPECT_EQ(block[8], 12); // the version, little-endian
    // The text is put back because the pass above replaced it with the binary block; the output is
    // now a database that refuses writing.
    mLoose.Put({0x34, kGaitResourceType, 0}, Bytes{'g', 'a', 'i', 't', ' ', '1'});
    EXPECT_FALSE(mManager->ResaveGaits(&readOnly));
}

} // namespace
