// The "baker" console command run through the console: its help, its keys from a filter or
// the edited model, its limit, the queue's pause counter, the render-target list, the cache
// flush and the walk over the parts' boxes.
#include "bake/blockdata/BakerCommand.h"
#include "bake/blockdata/BlockDataManager.h"

#include "Core/AxlKernel/messaging/MessageServer.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"
#include "app/kernel/AppLog.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/ResourceCache.h"
#include "app/kernel/tests/FakePropertyManager.h"
#include "app/resources/DatabaseDirectoryFiles.h"
#include "app/resources/ResourceManager.h"
#include "app/script/console/CheatManager.h"
#include "app/script/console/ConsoleListener.h"
#include "app/resources/tests/ResourceTestSupport.h"
#include "app/script/modes/AppModeManager.h"
#include "app/script/modes/IAppMode.h"
#include "graphics/core/renderer/targets/RenderTargetManager.h"
#include "testing/scope/tOnScopeEnd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using BlockData::cBakerCommand;
using BlockData::cBlockDataManager;

// Feeds command lines to a console and checks what they print and what they change: the bake
// queue, its pause counter, the current mode and the resource cache. The fixture installs its own
// console and block data manager, and this listener collects the text that Run returns. Tests that
// need resources, modes or render targets swap in their own manager and put the previous one back
// before theirs goes away. The box walk is called directly with recording fakes first, then
// through the command to show that both make the same parts.
class TextListener final : public ConsoleListener
{
public:
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
    void Write(const char* text) override { mText += text; }
    void Clear() override {}
    void SetVisible(bool, int32_t) override {}
    void ToggleVisible(int32_t) override {}
    std::string mText;
};

// The key source is set as a plain function, so what it answers has to live in globals that
// outlast a single test.
Zo::ResourceKey gEdited;
bool gHasModel = false;
bool EditedKey(Zo::ResourceKey& out)
{
    // The key is written even when the answer is false; only the return value says whether there
    // is a model.
    out = gEdited;
    return gHasModel;
}

class BakerCommandTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetMessageManager(&mServer);
        // This console becomes the current one before the manager is initialized, so that "baker"
        // is found in it and its output reaches mListener.
        mCheats = new CheatManager;
        mCheats->Init();
        mCheats->AddListener(&mListener);
        mPreviousCheats = GetCheatManager();
        SetCheatManager(mCheats);
        mManager = new cBlockDataManager;
        mManager->AddRef();
        mManager->Initialize();
        cBakerCommand::SetEditedModelKeySource(&EditedKey);
        // The flag may still be set by an earlier test, so each one starts without an edited
        // model.
        gHasModel = false;
    }
    void TearDown() override
    {
        cBakerCommand::SetEditedModelKeySource(nullptr);
        mManager->Shutdown();
        // Checked while the console still exists: shutting down the manager must have taken its
        // command out.
        EXPECT_EQ(mCheats->FindCommand("baker"), nullptr);
        mManager->Release();
        SetCheatManager(mPreviousCheats);
        mCheats->Shutdown();
        mCheats->Release();
        SetMessageManager(nullptr);
    }
    std::string Run(const char* line)
    {
        // Text is appended piece by piece, so clearing it first limits the result to this one
        // line.
        mListener.mText.clear();
        mCheats->ExecuteLine(line);
        return mListener.mText;
    }

    KernelTest::FakePropertyManager mProperties;
    Zo::Messaging::MessageServer mServer;
    TextListener mListener;
    CheatManager* mCheats = nullptr;
    CheatManager* mPreviousCheats = nullptr;
    cBlockDataManager* mManager = nullptr;
};

TEST_F(BakerCommandTest, TheCommandWordAlonePrintsTheHelpAndQueuesNothing)
{
    const std::string out = Run("baker");
    EXPECT_NE(out.find("bake given buildings/vehicles/creatures/etc."), std::string::npos) << out;
    EXPECT_NE(out.find("-processQueue"), std::string::npos) << out;
    // The position of each switch in the text is compared, which fixes their order in the help.
    EXPECT_LT(out.find("-bake"), out.find("-fastDevMode"));
    EXPECT_EQ(mManager->GetQueueLength(), 0);
    // "help" lists the command with its description.
    const std::string help = Run("help");
    EXPECT_NE(help.find("Baker system management."), std::string::npos) << help;
}

TEST_F(BakerCommandTest, AModelNeverSavedPrintsTheNoKeyLine)
{
    // There is a model but its key is all zero, so the command gets past the model check and stops
    // at the key.
    gHasModel = true;
    gEdited = {};
    EXPECT_EQ(Run("baker -bake"), "No key -- you need to save the model first.\n");
    EXPECT_EQ(mManager->GetQueueLength(), 0);
    // A saved model is queued.
    gEdited = {0x42u, Bake::kKindBuilding, 0x40637E00u};
    Run("baker -bake");
    EXPECT_EQ(mManager->GetQueueLength(), 1);
}

TEST_F(BakerCommandTest, AFilterWithALimitQueuesAtMostThatManyAndAnUnmatchedOneQueuesItsKey)
{
    Zo::Test::ScratchDirectory scratch;
    // Only the names matter here: group, then instance, with the extension standing for the type.
    for (const char* name : {"0x40636200!0x00000001.bld", "0x40636200!0x00000002.bld", "0x40636200!0x00000003.bld"})
        scratch.WriteFile(name, "x");
    ResourceManager resources;
    ASSERT_TRUE(resources.Initialize());
    ResourceManager* previous = ResourceManager::Set(&resources);
    // Runs on each way out, including a failed ASSERT that returns early. It is declared after the
    // resources, so it runs before they are destroyed.
    const Zo::Test::tOnScopeEnd restoreResources{[&] {
        ResourceManager::Set(previous);
        resources.Shutdown();
    }};
    auto* folder = new DatabaseDirectoryFiles(scratch.Wide().c_str());
    // Gives files ending in "bld" the building type, a type that can be queued.
    folder->SetTypeName(u"bld", Bake::kKindBuilding);
    ASSERT_TRUE(folder->Init() && folder->Open(1, 3, false) && resources.RegisterDatabase(true, folder, 1));

    // The filter names only a group, which all three files share, so the limit alone brings the
    // count down from 3 to 2.
    const std::string out = Run("baker -bake 0x40636200! -limit 2");
    EXPECT_EQ(mManager->GetQueueLength(), 2) << out;
    // One line of output for each queued key, none for the file beyond the limit.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2) << out;
    mManager->ClearQueue();
    // Nothing matches: the parsed key is queued when its type is baked.
    Run("baker -bake 0x40646200!0x00000009.0x24682294");
    std::vector<BlockData::sQueuedBake> queued;
    mManager->ListQueue(queued);
    ASSERT_EQ(queued.size(), 1u);
    // The text form is group, instance, type, while the key is built as instance, type, group. The
    // type 0x24682294 equals kKindVehicle, so the key is accepted although no such file exists.
    EXPECT_EQ(queued[0].mKey, (Zo::ResourceKey{0x9u, Bake::kKindVehicle, 0x40646200u}));
    mManager->ClearQueue();
    // Same key but for a type that is not baked: without a match in the folder it is dropped.
    Run("baker -bake 0x40646200!0x00000009.0x12345678");
    EXPECT_EQ(mManager->GetQueueLength(), 0);

    // The folder leaves the resource manager before it is closed and released, so the manager does
    // not keep a pointer to it.
    resources.RegisterDatabase(false, folder, 1);
    folder->Close();
    folder->Release();
}

TEST_F(BakerCommandTest, PausingTwiceNeedsTwoResumes)
{
    // Pauses are counted, not switched: two of them make 2, the first resume leaves 1 and still
    // holds the queue, the second reaches 0.
    Run("baker -processQueue false");
    Run("baker -processQueue false");
    EXPECT_FALSE(mManager->IsProcessing());
    Run("baker -processQueue true");
    EXPECT_FALSE(mManager->IsProcessing());
    Run("baker -processQueue true");
    EXPECT_TRUE(mManager->IsProcessing());
}

TEST_F(BakerCommandTest, TheShowSwitchAloneDoesNothing)
{
    // With a model and a valid key in place, the empty output can only come from the missing
    // -bake.
    gHasModel = true;
    gEdited = {0x42u, Bake::kKindBuilding, 0x40637E00u};
    EXPECT_EQ(Run("baker -show"), "");
    EXPECT_EQ(mManager->GetQueueLength(), 0);
}

// Counts references without deleting itself, because the test keeps its modes on the stack.
class CountedMode final : public IAppMode
{
public:
    int32_t AddRef() override { return ++mRefs; }
    int32_t Release() override { return --mRefs; }
    bool Initialize() override { return true; }
    bool PostInitialize(AppModeManager*) override { return true; }
    bool Shutdown() override { return true; }
    bool Enter() override { return true; }
    void Exit() override {}
    int32_t mRefs = 1;
};

TEST_F(BakerCommandTest, ShowingABakeSwitchesToTheModelViewerOrSaysThereIsNone)
{
    gHasModel = true;
    gEdited = {0x42u, Bake::kKindBuilding, 0x40637E00u};
    auto* modes = new AppModeManager;
    void* previous = GetModeManager();
    SetModeManager(modes);
    CountedMode other, viewer;
    // A mode under another id shows that the viewer is looked up by its id and that no other mode
    // takes its place.
    modes->AddMode(&other, 0x1234u, "other");
    AppLogCapture(true);
    // The output begins with the queuing text even though there is no viewer: the bake goes ahead
    // and only the switch is refused.
    EXPECT_EQ(Run("baker -show -bake").find("queuing"), 0u);
    const std::string refused = "baker: no model viewer mode (0x00b44a3f) to show the bake in";
    EXPECT_EQ(std::count(AppLogLines().begin(), AppLogLines().end(), refused), 1);
    EXPECT_EQ(modes->GetCurrentModeId(), 0u);

    modes->AddMode(&viewer, 0x00B44A3Fu, "viewer");
    // Starts the capture anew. The refusal from the first run must be gone, or the count of 0
    // below would fail.
    AppLogCapture(true);
    Run("baker -show -bake");
    EXPECT_EQ(modes->GetCurrentModeId(), 0x00B44A3Fu);
    EXPECT_EQ(std::count(AppLogLines().begin(), AppLogLines().end(), refused), 0);
    AppLogCapture(false);

    // The previous manager goes back first, then this one is released while the two modes on the
    // stack still exist.
    SetModeManager(previous);
    modes->Release();
}

TEST_F(BakerCommandTest, TheRttsSwitchPrintsTheRenderTargetList)
{
    // A manager with no pages and no device lists no page and no memory.
    cRenderTargetManager targets(nullptr, nullptr);
    void* previous = GetRenderTargetManager();
    SetRenderTargetManager(&targets);
    EXPECT_EQ(Run("baker -rtts"), "0 render target pages allocated:\nTotal RTT pages: 0.0 MB freed: 0.0 MB\n");
    // Put back before the local manager goes out of scope, so the global pointer never outlives
    // it.
    SetRenderTargetManager(previous);
}

// Holds added or removed with the object's type, in the order of the calls. It is global because
// the cache takes a plain function as listener.
std::vector<std::pair<bool, uint32_t>> gCacheChanges;
void RecordCacheChange(bool added, IResourceObject* object)
{
    gCacheChanges.emplace_back(added, object->GetResourceKey().mType);
}

TEST_F(BakerCommandTest, TheFlushSwitchDropsTheCachedMeshListsThenTheModelsOnly)
{
    constexpr uint32_t kMeshList = 0x01C135DAu, kModel = 0x00E6BCE5u, kRaster = 0x2F4E681Cu;
    ResourceManager resources;
    ASSERT_TRUE(resources.Initialize());
    ResourceManager* previous = ResourceManager::Set(&resources);
    const Zo::Test::tOnScopeEnd restoreResources{[&] {
        ResourceManager::Set(previous);
        resources.Shutdown();
    }};
    auto* cache = new cResourceCache; // one reference, the test's
    ASSERT_TRUE(cache->Init() && resources.RegisterCache(true, cache, 0));
    // Cached in the other order than the flush takes them.
    for (uint32_t type : {kModel, kRaster, kMeshList})
    {
        auto* object = new FakeResource(0);
        // Instance and group are the same for all three, so only the type decides which are
        // flushed.
        object->SetResourceKey({0x10u, type, 0x40600000u});
        ASSERT_TRUE(resources.CacheResource(object, false));
        object->Release();
    }
    // The listeners are added after the objects were cached, so the record holds only what the
    // flush does.
    gCacheChanges.clear();
    cache->AddListener(kMeshList, &RecordCacheChange);
    cache->AddListener(kModel, &RecordCacheChange);

    EXPECT_EQ(Run("baker -flush"), "");
    std::vector<Zo::ResourceKey> left;
    resources.GetCachedKeys(&left, nullptr);
    // The raster type has no listener; that it survives shows in the keys still cached.
    EXPECT_EQ(left, (std::vector<Zo::ResourceKey>{{0x10u, kRaster, 0x40600000u}}));
    // Both entries are removals. The mesh list goes first although the model was cached before it,
    // so the order comes from the flush and not from the cache.
    EXPECT_EQ(gCacheChanges, (std::vector<std::pair<bool, uint32_t>>{{false, kMeshList}, {false, kModel}}));

    // With the listeners gone, the cache's own shutdown cannot add to the record.
    cache->RemoveListener(kMeshList, &RecordCacheChange);
    cache->RemoveListener(kModel, &RecordCacheChange);
    resources.RegisterCache(false, cache, 0);
    cache->Shutdown();
    cache->Release();
}

// The defaulted comparison lets a whole list of calls be checked at once, with floats compared
// exactly.
struct sBoundsCall
{
    Zo::ResourceKey mKey;
    std::vector<float> mValues;
    // The box as it was on entry, copied before anything could change it.
    std::vector<float> mStartBox;
    bool operator==(const sBoundsCall&) const = default;
};

class RecordingBlocks final : public IBlockDataManager
{
public:
    bool HasQueuedWork() override { return false; }
    void CancelRequestGroup(uint32_t) override {}
    uint32_t GetLastBakeId() override { return 0; }
    bool GetPartBounds(uint32_t instance, uint32_t group, const float* values, int32_t count, float box[6]) override
    {
        mCalls.push_back(
            {{instance, 0, group}, std::vector<float>(values, values + count), std::vector<float>(box, box + 6)});
        // Reports no bounds and leaves the box alone. The walk still counts the part, so its
        // result is the number of parts measured, not of boxes found.
        return false;
    }
    std::vector<sBoundsCall> mCalls;
};

// Parts of instance 3 cannot be made; the part of instance 1 has two handles.
class RecordingParts final : public BlockData::IBakerPartSource
{
public:
    void* CreatePart(const Zo::ResourceKey& key, uint32_t flags) override
    {
        mCreated.push_back({key, flags});
        // The attempt is recorded before it fails, so refused parts appear in mCreated too. The
        // returned pointer serves only as a non-null mark; the fake never reads through it.
        return key.mInstance == 3 ? nullptr : &mCreated.back();
    }
    int32_t GetHandles(void* part, BlockData::sPartHandleRecord* records, int32_t count) override
    {
        // The capacity offered by the caller, not the number of handles the part has.
        mCounts.push_back(count);
        for (int32_t i = 0; i < count; ++i)
        {
            const BlockData::sPartHandleRecord& r = records[i];
            // Looks at the records before filling them in: the caller must hand over each one with
            // no rotation, no offset and scale 1. One that differs turns mbDefaults false for
            // good.
            const bool identity = r.mRotation[0] == 1 && r.mRotation[1] == 0 && r.mRotation[3] == 0 &&
                                  r.mRotation[4] == 1 && r.mRotation[8] == 1 && r.mPosition[0] == 0 &&
                                  r.mPosition[2] == 0;
            mbDefaults = mbDefaults && identity && r.mScale == 1.0f;
        }
        (void)part;
        // Takes the last part created as the one being asked about, which holds because the walk
        // finishes each part before it makes the next.
        if (mCreated.back().first.mInstance != 1)
            return 0;
        records[0].mValue = 0.25f;
        records[1].mValue = 0.75f;
        records[1].mScale = 2.0f; // only the value counts
        return 2;
    }
    void ReleasePart(void*) override { ++mReleased; }
    // Stores the release count at this moment, so one list shows both how often a check ended and
    // whether the parts were gone by then.
    void EndCheck() override { mEndedAfter.push_back(mReleased); }

    std::vector<std::pair<Zo::ResourceKey, uint32_t>> mCreated;
    std::vector<int32_t> mCounts;
    bool mbDefaults = true;
    int32_t mReleased = 0;
    std::vector<int32_t> mEndedAfter; // the releases seen at each end of a check
};

TEST_F(BakerCommandTest, TheBoxCheckMakesEachPartOfTheSixGroupsInOrderAndEvaluatesItsHandleValues)
{
    constexpr uint32_t kPart = 0x12345678u;
    Zo::Test::ScratchDirectory scratch;
    // Listed out of the walk's order; 0x40656000 is not a walked group.
    for (const char* name : {"0x40686000!0x00000001.prt", "0x40656000!0x00000004.prt", "0x40636000!0x00000003.prt",
                             "0x40616000!0x00000002.prt"})
        scratch.WriteFile(name, "x");
    ResourceManager resources;
    ASSERT_TRUE(resources.Initialize());
    ResourceManager* previous = ResourceManager::Set(&resources);
    const Zo::Test::tOnScopeEnd restoreResources{[&] {
        ResourceManager::Set(previous);
        resources.Shutdown();
    }};
    auto* folder = new DatabaseDirectoryFiles(scratch.Wide().c_str());
    // The same type comes back in the keys passed to CreatePart, which shows that the walk takes
    // keys from the database.
    folder->SetTypeName(u"prt", kPart);
    ASSERT_TRUE(folder->Init() && folder->Open(1, 3, false) && resources.RegisterDatabase(true, folder, 1));

    RecordingParts parts;
    RecordingBlocks blocks;
    // Two parts are made (instance 3's cannot be): two are measured.
    EXPECT_EQ(BlockData::CheckPartBounds(parts, blocks), 2);
    using tCreated = std::vector<std::pair<Zo::ResourceKey, uint32_t>>;
    // Groups are walked in ascending order, 0x4061, 0x4063, 0x4068, the reverse of how the files
    // were written. Instance 4 never shows up because its group is not walked.
    EXPECT_EQ(parts.mCreated, (tCreated{{{0x2u, kPart, 0x40616000u}, 14u},
                                        {{0x3u, kPart, 0x40636000u}, 14u},
                                        {{0x1u, kPart, 0x40686000u}, 14u}}));
    // Two calls for three attempts: the part that could not be made is not asked for handles.
    EXPECT_EQ(parts.mCounts, (std::vector<int32_t>{32, 32}));
    EXPECT_TRUE(parts.mbDefaults);
    // Only parts that were really made are released, so instance 3 adds nothing.
    EXPECT_EQ(parts.mReleased, 2);
    EXPECT_EQ(parts.mEndedAfter, std::vector<int32_t>{2}); // once, after the last part went
    // An inverted box, with minimums at the largest float and maximums at the lowest, so the first
    // point merged in sets both sides.
    const std::vector<float> empty{3.4028235e38f, 3.4028235e38f, 3.4028235e38f,
                                   -3.4028235e38f, -3.4028235e38f, -3.4028235e38f};
    // Instance 2 has no handles and passes no values. Instance 1 filled 2 of its 32 records, so
    // exactly 0.25 and 0.75 go on.
    EXPECT_EQ(blocks.mCalls, (std::vector<sBoundsCall>{{{0x2u, 0, 0x40616000u}, {}, empty},
                                                       {{0x1u, 0, 0x40686000u}, {0.25f, 0.75f}, empty}}));

    // The command walks the same parts and prints nothing; without a part source it does nothing.
    RecordingParts commandParts;
    // A fresh recorder, so its counts belong to the command's walk alone.
    cBakerCommand::SetPartSource(&commandParts);
    EXPECT_EQ(Run("baker -testDescribeBlocks"), "");
    EXPECT_EQ(commandParts.mCreated, parts.mCreated);
    EXPECT_EQ(commandParts.mReleased, 2);
    // The source is a static pointer to a local object, so it is cleared before that object goes;
    // the next run then covers the case without a source.
    cBakerCommand::SetPartSource(nullptr);
    EXPECT_EQ(Run("baker -testDescribeBlocks"), "");

    resources.RegisterDatabase(false, folder, 1);
    folder->Close();
    folder->Release();
}

} // namespace
