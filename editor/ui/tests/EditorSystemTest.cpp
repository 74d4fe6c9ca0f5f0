/*
 * Runs cEditorSystem, the editor's host, against recording fakes and checks what it makes,
 * publishes, logs and takes down. The fixture fills a table of neighbours with the fakes and
 * builds one system from it. Most tests then call Initialize, look at the published globals, the
 * fakes' records and the captured log, and call Shutdown to see what is withdrawn. Many of these
 * globals are shared by the whole process, so a test that changes one puts it back before its
 * local objects die. Some tests build a second system, either to start again after a shutdown or
 * because they changed the neighbours first.
 */
#include "editor/ui/EditorSystem.h"
#include "ui/windows/IEditorUIAnimator.h"

#include "Core/AxlKernel/system/SharedLibraryRegistry.h"
#include "app/kernel/AppLog.h"
#include "app/kernel/AppServiceTables.h"
#include "editor/model/EditorSingletons.h"
#include "editor/ui/tests/EditorUIFixture.h"
#include "editor/ui/tests/FakeAnimNeighbours.h"
#include "editor/ui/tests/FakeSwatchLayer.h"
#include "skinner/paint/PaintSystem.h"
#include "skinner/paint/tests/PaintSystemFakes.h"
#include "sharing/assets/ThumbnailLibrary.h"
#include "app/kernel/AppDirectories.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"
#include "Core/AxlKernel/text/TextEncoding.h"

#include "Core/AxlKernel/system/Clipboard.h"
#include "app/resources/ResourceManager.h"
#include "app/kernel/NeighbourServices.h"
#include "audio/game/ISoundSystem.h"
#include "bake/IBlockDataManager.h"
#include "editor/model/EditorCatalogList.h"
#include "editor/model/EditorUIHelper.h"
#include "editor/parts/ModelValidation.h"
#include "ui/controls/framework/TextureResource.h"
#include "testing/scope/tOnScopeEnd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

using namespace EditorUITest;

namespace {

// Gives each new group the next index, as the model-world manager does, and records the rest.
class RecordingWorlds final : public IEditorSystemWorlds
{
public:
    // A known group keeps its bit. For a new one the right side of the assignment is evaluated
    // before operator[] inserts the key, so the size read is the old one: the first group gets 0,
    // and with one group present the next gets 1.
    int32_t GetTagBit(uint32_t group) override
    {
        const auto it = mBits.find(group);
        if (it != mBits.end())
            return it->second;
        return mBits[group] = int32_t(mBits.size());
    }
    // The comma operator logs the call and then yields true, so creation succeeds in these tests.
    bool CreateLightingSet(uint32_t id) override { return mLog.push_back("lighting " + Hex(id)), true; }
    bool CreateModelWorld(uint32_t id) override { return mLog.push_back("world " + Hex(id)), true; }
    void RemoveModelWorld(uint32_t id) override { mLog.push_back("remove world " + Hex(id)); }
    void SetPassLighting(uint32_t world, int32_t pass, uint32_t set, bool flag) override
    {
        mLighting.push_back(Hex(world) + " " + std::to_string(pass) + " " + Hex(set) + (flag ? " on" : " off"));
    }
    // The expectations sit inside the fake, so every test that initializes a system also checks
    // that pass masks go to the main world alone and exclude nothing.
    void SetPassTagMasks(uint32_t world, int32_t pass, uint64_t include, uint64_t exclude) override
    {
        EXPECT_EQ(world, cEditorSystem::kMainWorld);
        EXPECT_EQ(exclude, 0u);
        mMasks.push_back({pass, include});
    }
    bool CreateEffectsWorld(uint32_t id, int32_t state) override
    {
        return mLog.push_back("effects " + Hex(id) + " " + std::to_string(state)), true;
    }
    void RemoveEffectsWorld(uint32_t id) override { mLog.push_back("remove effects " + Hex(id)); }

    // Pads to eight upper-case digits, so 0x21B37D6 becomes "021B37D6" and matches the ids written
    // in the expected lists. Eight digits and the terminator fit the 16 characters.
    static std::string Hex(uint32_t value)
    {
        char text[16];
        snprintf(text, sizeof text, "%08X", value);
        return text;
    }
    std::map<uint32_t, int32_t> mBits;
    std::vector<std::string> mLog;
    std::vector<std::string> mLighting;
    // Pairs of pass and include mask in call order; the comparison in the mask test therefore
    // checks the order of the passes too.
    std::vector<std::pair<int32_t, uint64_t>> mMasks;
};

// Shared record of the calls made on the hosted services. It is global because the maker functions
// take no arguments to pass a log through, and because the services delete themselves on Release
// while the record must still be readable afterwards.
struct HostedLog
{
    std::vector<std::string> mCalls;
    // What Init of a RecordingService returns. It applies to the animation and the block-data fake
    // alike, since both read this one flag.
    bool mInitResult = true;
};
HostedLog gHosted;

// Stands in for either hosted manager and writes each call, prefixed with its name, to gHosted.
// One shared list lets a test check the order of calls across both managers.
class RecordingService final : public IEditorHostedService
{
public:
    explicit RecordingService(const char* name) : mName(name) {}
    bool Init(bool flag) override
    {
        gHosted.mCalls.push_back(mName + " init " + (flag ? "true" : "false"));
        return gHosted.mInitResult;
    }
    void Update(uint32_t ms) override { gHosted.mCalls.push_back(mName + " update " + std::to_string(ms)); }
    void PrepareShutdown() override { gHosted.mCalls.push_back(mName + " prepare"); }
    void Shutdown() override { gHosted.mCalls.push_back(mName + " shutdown"); }
    // Logs first, as mName dies with the object. The service deletes itself, so it has to come
    // from new and must not be used after this call.
    int32_t Release() override
    {
        gHosted.mCalls.push_back(mName + " release");
        delete this;
        return 0;
    }
    std::string mName;
};

IEditorHostedService* MakeAnimation()
{
    return new RecordingService("animation");
}
IEditorHostedService* MakeBlocks()
{
    return new RecordingService("blocks");
}

int gBakeConstants = 0;
void RegisterBakeConstants()
{
    ++gBakeConstants;
}

int gClientsMade = 0;
// Just an address to recognise: the tests compare the pointer with the published client and read
// nothing through it.
int gSharingClient = 0;
void* MakeClient()
{
    ++gClientsMade;
    return &gSharingClient;
}

// Declines host commands. The tests need only its presence in the registry, which they check by
// counting the callbacks.
class PluginHandler final : public Axl::ISharedLibraryHostCallback
{
public:
    bool HandleHostCommand(const char*, void*) override { return false; }
};

// The editor UI animator as the host makes and destroys it.
class FakeAnimator final : public IEditorUIAnimator
{
public:
    void AnimateInstance(EditorInstance*, int32_t, float, float, int32_t) override {}
    void AnimateMorphChannel(EditorInstance*, IEditorModelWorld*, uint32_t, float, float, int32_t) override {}
};
// A static object, so DestroyAnimator counts the call instead of deleting anything.
FakeAnimator gAnimator;
int gAnimatorsDestroyed = 0;
IEditorUIAnimator* MakeAnimator() { return &gAnimator; }
void DestroyAnimator(IEditorUIAnimator* animator)
{
    EXPECT_EQ(animator, &gAnimator);
    EXPECT_EQ(GetEditorUIAnimator(), nullptr); // unpublished first
    ++gAnimatorsDestroyed;
}

// Gives each test a fresh system that is built but not yet created or initialized, with its own
// library registry and no content-sharing client published. A test that initializes the system
// shuts it down itself; TearDown only drops the reference.
class EditorSystemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Also sets mInitResult back to true, so a test that made Init fail does not affect the
        // next one.
        gHosted = {};
        gBakeConstants = 0;
        gClientsMade = 0;
        mPreviousRegistry = Axl::SetSharedLibraryRegistry(&mRegistry);
        mPreviousClient = GetSeedvaultClient();
        // With a client already published the system would keep that one and not call MakeClient,
        // so the slot is emptied and its old value kept for TearDown.
        SetSeedvaultClient(nullptr);
        mNeighbours.mpWorlds = &mWorlds;
        mNeighbours.mMakeAnimationManager = &MakeAnimation;
        mNeighbours.mMakeBlockDataManager = &MakeBlocks;
        mNeighbours.mpPluginHandler = &mPlugin;
        mNeighbours.mRegisterBakeShaderConstants = &RegisterBakeConstants;
        mNeighbours.mMakeSharingClient = &MakeClient;
        mNeighbours.mMakeUIAnimator = &MakeAnimator;
        mNeighbours.mDestroyUIAnimator = &DestroyAnimator;
        gAnimatorsDestroyed = 0;
        // Capturing starts before the system is built, so lines from its construction onwards can
        // be found by LinesWith.
        AppLogCapture(true);
        mSystem = new cEditorSystem(mNeighbours);
        // Takes the reference that TearDown gives back with Release.
        mSystem->AddRef();
    }
    void TearDown() override
    {
        mSystem->Release();
        SetEditorUIAnimator(nullptr); // a test that never shut down leaves it published
        AppLogCapture(false);
        SetSeedvaultClient(mPreviousClient);
        // The registry is a member of the fixture, so the global pointer has to leave it before
        // the fixture is destroyed. The system is released earlier, while that registry is still
        // the current one.
        Axl::SetSharedLibraryRegistry(mPreviousRegistry);
    }
    // Returns the captured lines that contain the word, in log order. Tests compare the whole
    // result, so an extra matching line fails them just as a missing one does.
    std::vector<std::string> LinesWith(const char* word) const
    {
        std::vector<std::string> out;
        for (const std::string& line : AppLogLines())
            if (line.find(word) != std::string::npos)
                out.push_back(line);
        return out;
    }

    ServerInPlace mServer;
    NeighboursInPlace mUINeighbours;
    Axl::SharedLibraryRegistry mRegistry;
    Axl::SharedLibraryRegistry* mPreviousRegistry = nullptr;
    void* mPreviousClient = nullptr;
    RecordingWorlds mWorlds;
    PluginHandler mPlugin;
    sEditorSystemNeighbours mNeighbours;
    cEditorSystem* mSystem = nullptr;
};

} // namespace

// Initialize is never called here, so an update must reach no hosted service, publish no swatch
// manager and make no world.
TEST_F(EditorSystemTest, UpdateBeforeInitializeDoesNothing)
{
    mSystem->Update(16);
    EXPECT_TRUE(gHosted.mCalls.empty());
    EXPECT_EQ(GetSwatchManager(), nullptr);
    EXPECT_TRUE(mWorlds.mLog.empty());
}

// The three registrations are checked straight after Create, before Initialize runs. The plugin
// handler is the one that has to be undone: Shutdown brings the callback count from 1 back to 0.
TEST_F(EditorSystemTest, CreateRegistersThePluginHandlerTheBakeConstantsAndTheSkinPaintTypes)
{
    EXPECT_TRUE(mSystem->Create());
    EXPECT_EQ(mRegistry.GetHostCallbackCount(), 1u);
    EXPECT_EQ(gBakeConstants, 1);
    EXPECT_EQ(LinesWith("skin paint types").size(), 1u);
    mSystem->Initialize();
    mSystem->Shutdown();
    EXPECT_EQ(mRegistry.GetHostCallbackCount(), 0u);
}

// The demo property decides the flag passed to the animation manager's Init: unset gives false,
// set to true gives true. The animation manager is also the first hosted service to be called,
// hence index 0.
TEST_F(EditorSystemTest, WithoutTheDemoPropertyTheAnimationManagerStartsWithFalse)
{
    ASSERT_TRUE(mSystem->Initialize());
    ASSERT_FALSE(gHosted.mCalls.empty());
    EXPECT_EQ(gHosted.mCalls[0], "animation init false");
    mSystem->Shutdown();

    gHosted.mCalls.clear();
    // Has to be in place before the second system initializes, and stays so until the end of the
    // test.
    AppBoolInPlace demo(cEditorSystem::kPropertyDemo, true);
    auto* again = new cEditorSystem(mNeighbours);
    again->AddRef();
    again->Initialize();
    // at() throws on an empty list, so a missing call fails the test instead of reading past the
    // end.
    EXPECT_EQ(gHosted.mCalls.at(0), "animation init true");
    again->Shutdown();
    again->Release();
}

// Both fakes return false from Init, but only the animation manager is dropped: it is released
// without a Shutdown call and gets no updates. The block-data manager stays, which is why "blocks
// update 5" is the single call after the list is cleared.
TEST_F(EditorSystemTest, AnAnimationManagerThatFailsToStartIsReleasedAndSkipped)
{
    gHosted.mInitResult = false;
    mSystem->Initialize();
    EXPECT_EQ(gHosted.mCalls, (std::vector<std::string>{"animation init false", "animation release", "blocks init true"}));
    gHosted.mCalls.clear();
    mSystem->Update(5);
    EXPECT_EQ(gHosted.mCalls, (std::vector<std::string>{"blocks update 5"}));
    mSystem->Shutdown();
}

// Ownership follows who published the client. One that was there before is neither replaced nor
// withdrawn; one the system made itself is published by Initialize and withdrawn by Shutdown.
TEST_F(EditorSystemTest, AContentSharingClientAlreadyPublishedStays)
{
    int launcherClient = 0;
    SetSeedvaultClient(&launcherClient);
    mSystem->Initialize();
    EXPECT_EQ(GetSeedvaultClient(), &launcherClient);
    EXPECT_EQ(gClientsMade, 0);
    mSystem->Shutdown();
    EXPECT_EQ(GetSeedvaultClient(), &launcherClient);

    // Emptied by hand, since the first system left the foreign client published. The second system
    // now has to make its own.
    SetSeedvaultClient(nullptr);
    auto* again = new cEditorSystem(mNeighbours);
    again->AddRef();
    again->Initialize();
    EXPECT_EQ(GetSeedvaultClient(), &gSharingClient);
    again->Shutdown();
    EXPECT_EQ(GetSeedvaultClient(), nullptr);
    again->Release();
}

TEST_F(EditorSystemTest, TheGroupsGetConsecutiveBitsAndThePassesTheirMasksAndLighting)
{
    mWorlds.mBits[0x509991E6u] = 0; // registered before: keeps bit 0
    mSystem->Initialize();
    // One group was entered above and Initialize adds 20, which take bits 1 to 20 in the order
    // they are asked for.
    ASSERT_EQ(mWorlds.mBits.size(), 21u);
    EXPECT_EQ(mWorlds.mBits[0x9138FD8Du], 1);
    EXPECT_EQ(mWorlds.mBits[0x509991E7u], 17);
    EXPECT_EQ(mWorlds.mBits[0x023008D4u], 20);
    // Bits: 9138FD8D 1, 04FE3913 2, 0FE39DE0 4, 0FEB8DF2 6, 900C6CDD 11, 01BA53EA 12,
    // 31390732 14, 31390733 15, 31390734 16, 509991E6 0, 022FFF11 19, 023008D4 20.
    const std::vector<std::pair<int32_t, uint64_t>> masks = {
        {1, 0x57}, {2, 0x80000}, {3, 0x100000}, {7, 0x2}, {0, 0x1D856}, {5, 0x1}};
    // Each mask is the sum of the bits of its groups. Pass 1 has bits 0, 1, 2, 4 and 6: 1 + 2 + 4
    // + 16 + 64 = 87 = 0x57. Pass 2 has bit 19 alone, 0x80000. Pass 0 has bits 1, 2, 4, 6, 11, 12,
    // 14, 15 and 16, which make 0x1D856. A change in the order of registration shifts the bits and
    // with them these numbers.
    EXPECT_EQ(mWorlds.mMasks, masks);
    // Reads as world, pass, lighting set and flag. All three worlds use the main world's set; the
    // main world has it on for pass 0 and off for passes 2, 3 and 7, and the other two get pass 0
    // only.
    EXPECT_EQ(mWorlds.mLighting,
              (std::vector<std::string>{"00E4C6E4 0 00E4C6E4 on", "00E4C6E4 2 00E4C6E4 off", "00E4C6E4 3 00E4C6E4 off",
                                        "00E4C6E4 7 00E4C6E4 off", "021B37D6 0 00E4C6E4 off",
                                        "05557B15 0 00E4C6E4 on"}));
    // The lighting set comes before the worlds, and the effects world comes last.
    EXPECT_EQ(mWorlds.mLog, (std::vector<std::string>{"lighting 00E4C6E4", "world 00E4C6E4", "world 021B37D6",
                                                      "world 05557B15", "effects 00E4C6E4 2"}));
    mSystem->Shutdown();
}

// Walks one system through its whole life: Initialize publishes, Update and PreShutdown reach the
// hosted services, and Shutdown takes everything down in a fixed order. The log lines are the
// record of that order, so moving a step in Shutdown means changing the list here.
TEST_F(EditorSystemTest, ShutdownUnpublishesAndReleasesInItsOrder)
{
    mSystem->Initialize();
    EXPECT_EQ(GetEditorUIAnimator(), &gAnimator);
    EXPECT_NE(GetSwatchManager(), nullptr);
    EXPECT_NE(GetHintManager(), nullptr);
    EXPECT_NE(Skinner::GetPaintSystem(), nullptr);
    mSystem->Update(7);
    EXPECT_EQ(gHosted.mCalls.back(), "blocks update 7");
    mSystem->PreShutdown();
    EXPECT_EQ(gHosted.mCalls.back(), "blocks prepare");
    // Drops the creation entries so that the removals can be compared as a complete list.
    mWorlds.mLog.clear();
    // Switching the capture off and on starts it empty, so the lines of the start-up are not
    // searched below.
    AppLogCapture(false);
    AppLogCapture(true);
    mSystem->Shutdown();
    EXPECT_EQ(mWorlds.mLog, (std::vector<std::string>{"remove world 00E4C6E4", "remove world 021B37D6",
                                                      "remove world 05557B15", "remove effects 00E4C6E4"}));
    EXPECT_EQ(LinesWith("stopped"),
              (std::vector<std::string>{"editor host: callout manager stopped", "editor host: hint manager stopped",
                                        "editor host: paint system stopped", "editor host: block-data manager stopped",
                                        "editor host: swatch manager stopped", "editor host: effect player stopped",
                                        "editor host: UI animator stopped", "editor host: tuning record stopped",
                                        "editor host: creature animation manager stopped",
                                        "editor host: content-sharing client stopped", "editor host: clipboard stopped",
                                        "editor host: page list stopped"}));
    EXPECT_EQ(GetSwatchManager(), nullptr);
    EXPECT_EQ(GetHintManager(), nullptr);
    EXPECT_EQ(GetCalloutManager(), nullptr);
    EXPECT_EQ(Skinner::GetPaintSystem(), nullptr);
    EXPECT_EQ(GetEditorTuning(), nullptr);
    EXPECT_EQ(GetEditorUIAnimator(), nullptr);
    // Destroyed once, and DestroyAnimator itself checks that the animator was no longer published
    // by then.
    EXPECT_EQ(gAnimatorsDestroyed, 1);
}

namespace {

// A block-data manager owned by the App. It is not a hosted service, so the system can publish it
// but has no Init, Update or Shutdown to call on it.
class AppBlockData final : public IBlockDataManager
{
public:
    bool HasQueuedWork() override { return false; }
    void CancelRequestGroup(uint32_t) override {}
    uint32_t GetLastBakeId() override { return 0; }
};

} // namespace

// When the App already has both managers, the system calls neither maker. It publishes the App's
// block data to the editor and its UI, withdraws those two pointers at Shutdown, and leaves the
// App's own entries as they were.
TEST_F(EditorSystemTest, TheAppsAnimationAndBlockDataManagersAreUsedAndNoneIsMade)
{
    // Only its address matters: the creature animation manager is published as an untyped pointer,
    // and the test compares it without reading through it.
    int appAnimation = 0;
    void* const previousAnimation = GetCreatureAnimManager();
    SetCreatureAnimManager(&appAnimation);
    AppBlockData appBlocks;
    IBlockDataManager* const previousBlocks = gNeighbourServices.mBlockData;
    gNeighbourServices.mBlockData = &appBlocks;

    mSystem->Initialize();
    EXPECT_TRUE(gHosted.mCalls.empty()); // neither made, started nor updated by the host
    EXPECT_EQ(GetBlockDataManager(), &appBlocks);
    EXPECT_EQ(EditorUINeighbours().mpBlocks, &appBlocks);
    mSystem->Update(9);
    mSystem->PreShutdown();
    mSystem->Shutdown();
    EXPECT_TRUE(gHosted.mCalls.empty());
    EXPECT_EQ(GetBlockDataManager(), nullptr);
    EXPECT_EQ(EditorUINeighbours().mpBlocks, nullptr);
    EXPECT_EQ(GetCreatureAnimManager(), &appAnimation); // the App's to take down
    EXPECT_EQ(gNeighbourServices.mBlockData, &appBlocks);

    // appBlocks and appAnimation are locals, so both globals must let go of them before the test
    // returns.
    gNeighbourServices.mBlockData = previousBlocks;
    SetCreatureAnimManager(previousAnimation);
}

namespace {

// A made block-data manager that is a block-data service too.
class HostedBlockData final : public IEditorHostedService, public IBlockDataManager
{
public:
    bool Init(bool) override { return true; }
    void Update(uint32_t) override {}
    void Shutdown() override { gHosted.mCalls.push_back("own blocks shutdown"); }
    int32_t Release() override
    {
        delete this;
        return 0;
    }
    // Hands the same object out through its second interface; this is the pointer the system
    // publishes.
    IBlockDataManager* GetBlockDataService() override { return this; }
    // Appended as it stands to the line that reports the start, so it brings its own comma and
    // space.
    std::string DescribeStart() const override { return ", 3 things"; }
    bool HasQueuedWork() override { return false; }
    void CancelRequestGroup(uint32_t) override {}
    uint32_t GetLastBakeId() override { return 0; }
};
// Holds the made object's block-data interface for comparison with the published pointers. The
// object deletes itself on Release, so after Shutdown this must not be read through.
IBlockDataManager* gMadeBlocks = nullptr;
IEditorHostedService* MakeOwnBlocks()
{
    auto* made = new HostedBlockData;
    gMadeBlocks = made;
    return made;
}

} // namespace

// The counterpart of the App's own manager: here the system made the object, so Shutdown also
// clears the entry in gNeighbourServices, which it leaves alone when the App filled it.
TEST_F(EditorSystemTest, AMadeBlockDataManagerIsPublishedForTheEditorAndTheFrontEndUntilShutdown)
{
    IBlockDataManager* const previousBlocks = gNeighbourServices.mBlockData;
    // An entry here would be used in place of a made manager, so it has to be empty for the maker
    // to be called.
    gNeighbourServices.mBlockData = nullptr;
    // Runs on every way out, including the early return of the ASSERT below.
    const Zo::Test::tOnScopeEnd restoreBlocks{[&] {
        gMadeBlocks = nullptr;
        gNeighbourServices.mBlockData = previousBlocks;
    }};
    mNeighbours.mMakeBlockDataManager = &MakeOwnBlocks;
    // The fixture's system was built before the maker was exchanged, so a new one is built from
    // the changed neighbours. The fixture's own is never initialized in this test.
    auto* system = new cEditorSystem(mNeighbours);
    system->AddRef();
    system->Initialize();
    ASSERT_NE(gMadeBlocks, nullptr);
    EXPECT_EQ(GetBlockDataManager(), gMadeBlocks);
    EXPECT_EQ(EditorUINeighbours().mpBlocks, gMadeBlocks);
    EXPECT_EQ(gNeighbourServices.mBlockData, gMadeBlocks);
    EXPECT_EQ(LinesWith("block-data manager started"),
              (std::vector<std::string>{"editor host: block-data manager started, 3 things"}));
    system->Shutdown();
    EXPECT_EQ(std::count(gHosted.mCalls.begin(), gHosted.mCalls.end(), "own blocks shutdown"), 1);
    EXPECT_EQ(GetBlockDataManager(), nullptr);
    EXPECT_EQ(EditorUINeighbours().mpBlocks, nullptr);
    EXPECT_EQ(gNeighbourServices.mBlockData, nullptr);
    system->Release();
}

// The page list follows the same rule as the sharing client: a list the system made goes at
// Shutdown, one published by someone else stays through Initialize and Shutdown.
TEST_F(EditorSystemTest, ThePageListIsPublishedUntilShutdownAndOnePublishedBeforeIsKept)
{
    mSystem->Initialize();
    cEditorCatalogList* made = GetEditorCatalogList();
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->mEntries.empty()); // no resource manager: no pages
    mSystem->Shutdown();
    EXPECT_EQ(GetEditorCatalogList(), nullptr);

    cEditorCatalogList before;
    SetEditorCatalogList(&before);
    auto* again = new cEditorSystem(mNeighbours);
    again->AddRef();
    again->Initialize();
    EXPECT_EQ(GetEditorCatalogList(), &before);
    again->Shutdown();
    EXPECT_EQ(GetEditorCatalogList(), &before);
    again->Release();
    // The list is a local of this test and the system did not withdraw it, so the test has to,
    // before it goes out of scope.
    SetEditorCatalogList(nullptr);
}

// The system clipboard exists from Initialize to Shutdown. The mode belongs to a clipboard shared
// by the process, so the test saves it first and sets it back at the end.
TEST_F(EditorSystemTest, TheClipboardRunsInSystemModeWhileTheEditorIsUp)
{
    Clipboard& clipboard = GetClipboard();
    const int32_t previousMode = clipboard.GetMode();
    mSystem->Initialize();
    EXPECT_EQ(clipboard.GetMode(), 1);
    EXPECT_NE(clipboard.GetSystemClipboard(), nullptr);
    mSystem->Shutdown();
    EXPECT_EQ(clipboard.GetSystemClipboard(), nullptr);
    clipboard.SetMode(previousMode);
}

TEST_F(EditorSystemTest, TheWindowTextureFactoryIsRegisteredWithTheResourceManager)
{
    ResourceManager resources;
    ResourceManager* const previous = ResourceManager::Set(&resources);
    // Filed under the image file types it reads, a PNG picture among them.
    const uint32_t png = Zo::AxlWin::kImageFileTypeBase + 4;
    // Shows that the manager starts without such a factory, so the one found below was registered
    // by Initialize.
    EXPECT_EQ(resources.FindFactory(png, png), nullptr);
    mSystem->Initialize();
    IResourceFactory* factory = resources.FindFactory(png, png);
    // A dynamic_cast of null gives null, so this one check covers both a missing factory and one
    // of another type.
    EXPECT_NE(dynamic_cast<Zo::AxlWin::TZTextureFactory*>(factory), nullptr);
    mSystem->Shutdown();
    // Its shutdown takes the factory back out.
    EXPECT_EQ(resources.FindFactory(png, png), nullptr);
    resources.Shutdown();
    // The manager is a local, so the global has to point elsewhere before the test ends.
    ResourceManager::Set(previous);
}

// Each case needs a new system, because the line is written during start-up. Both lines contain
// "swatch layer", so comparing the whole search result also proves that the other line was not
// logged.
TEST_F(EditorSystemTest, TheStartUpSaysWhetherTheSwatchesHaveTheWindowLayersSwatchLayer)
{
    EditorUITest::FakeSwatchLayer layer;
    const struct
    {
        IUISwatchLayer* mpLayer;
        const char* mLine;
    } cases[] = {
        {nullptr, "editor host: swatch layer of the window layer: absent, skipped (swatches show no models)"},
        {&layer, "editor host: swatches show their models through the window layer's swatch layer"},
    };
    for (const auto& c : cases)
    {
        mUINeighbours->mpLayer = c.mpLayer;
        AppLogCapture(false);
        AppLogCapture(true);
        cEditorSystem* system = new cEditorSystem(mNeighbours);
        system->AddRef();
        system->Initialize();
        EXPECT_EQ(LinesWith("swatch layer"), (std::vector<std::string>{c.mLine}));
        system->Shutdown();
        system->Release();
    }
    mUINeighbours->mpLayer = nullptr;
}

// The four slots no program owner fills yet: each names itself when empty and says what it
// serves when a neighbour is there.
TEST_F(EditorSystemTest, TheStartUpNamesEachEmptySlotOfTheSwatchesAndTheAnimationWorld)
{
    EditorUITest::FakeLight light;
    EditorUITest::FakeEditorModels models;
    EditorUITest::FakeCreatureTools tools;
    EditorUITest::FakeCreatureBuilder builder;
    const struct
    {
        // Must occur in both lines of its slot and in no other line of the start-up, since the
        // search has to return exactly one line.
        const char* mWord;
        const char* mAbsent;
        const char* mInUse;
    } slots[] = {
        {"shared light", "editor host: shared light of the App: absent, skipped (swatch models are not lit by it)",
         "editor host: the App's shared light lights the swatch models"},
        {"editor models", "editor host: editor models of the swatches: absent, skipped (swatch parts show no deformations)",
         "editor host: swatch parts take their deformations and centres from the editor models"},
        {"creature tools",
         "editor host: creature tools of the animation world: absent, skipped (no animation chooser or records)",
         "editor host: the animation world takes its chooser and records from the creature tools"},
        {"creature builder", "editor host: creature builder of the animation world: absent, skipped (it builds no creatures)",
         "editor host: the animation world builds its creatures through the bake's creature builder"},
    };
    // The four slots are empty in the first round and filled in the second, each round with a new
    // system and an empty capture.
    for (const bool filled : {false, true})
    {
        mUINeighbours->mpSharedLight = filled ? &light : nullptr;
        mUINeighbours->mpEditorModels = filled ? &models : nullptr;
        mUINeighbours->mpCreatureTools = filled ? &tools : nullptr;
        mUINeighbours->mpCreatureBuilder = filled ? &builder : nullptr;
        AppLogCapture(false);
        AppLogCapture(true);
        cEditorSystem* system = new cEditorSystem(mNeighbours);
        system->AddRef();
        system->Initialize();
        for (const auto& slot : slots)
            EXPECT_EQ(LinesWith(slot.mWord), (std::vector<std::string>{filled ? slot.mInUse : slot.mAbsent}))
                << slot.mWord;
        system->Shutdown();
        system->Release();
    }
    // The fakes are locals of this test, so the shared neighbours must drop them before it
    // returns.
    mUINeighbours->mpSharedLight = nullptr;
    mUINeighbours->mpEditorModels = nullptr;
    mUINeighbours->mpCreatureTools = nullptr;
    mUINeighbours->mpCreatureBuilder = nullptr;
}

TEST_F(EditorSystemTest, ThePartSettingsAreLoadedAtStartUp)
{
    // Clears what an earlier test may have loaded; mbDone can then become true only through
    // Initialize.
    ResetValidationConfig();
    ASSERT_FALSE(GetValidationConfig().mbDone);
    mSystem->Initialize();
    EXPECT_TRUE(GetValidationConfig().mbDone);
    // Without a configuration list a name still may not hold '"' or '#'.
    EXPECT_EQ(GetValidationConfig().mForbiddenCharacters, u"\"#");
    mSystem->Shutdown();
    // Leaves the settings unloaded for the tests that follow.
    ResetValidationConfig();
}

namespace {

// Records how the system takes the screen's panel object down. The log is held by reference and
// written to by the destructor, so it must outlive the panel.
class RecordingPanel final : public cEditorUIHelper
{
public:
    explicit RecordingPanel(std::vector<std::string>& log) : mLog(log) {}
    // Looks at the published pointer while the object dies. Plain "freed" means the system
    // withdrew the panel before deleting it.
    ~RecordingPanel() override { mLog.push_back(GetEditorUIHelper() ? "freed while published" : "freed"); }
    void ReleaseWindows() override { mLog.push_back("windows"); }
    void ClearContents() override { mLog.push_back("contents"); }
    std::vector<std::string>& mLog;
};

} // namespace

TEST_F(EditorSystemTest, ShutdownTakesDownTheScreensPanelObjectAfterTheTuningRecord)
{
    mSystem->Initialize();
    std::vector<std::string> log;
    // The test never deletes the panel: Shutdown does, as the "freed" entry shows.
    SetEditorUIHelper(new RecordingPanel(log));
    AppLogCapture(false);
    AppLogCapture(true);
    mSystem->Shutdown();
    EXPECT_EQ(log, (std::vector<std::string>{"windows", "contents", "freed"}));
    EXPECT_EQ(GetEditorUIHelper(), nullptr);
    const std::vector<std::string> stopped = LinesWith("editor host:");
    // Gives the position of a line, or stopped.size() if it is not there.
    const auto at = [&](const char* text) {
        return std::find(stopped.begin(), stopped.end(), std::string("editor host: ") + text) - stopped.begin();
    };
    EXPECT_LT(at("tuning record stopped"), at("screen panel object freed"));
    EXPECT_LT(at("screen panel object freed"), at("creature animation manager stopped"));
    // Rules out missing lines. The checks form a chain, tuning < panel < animation < size, and an
    // absent line would have position size and break it.
    EXPECT_LT(at("creature animation manager stopped"), int(stopped.size()));
}

// The library works below the user-data folder, so the test points that folder at a scratch
// directory. Initialize creates the thumbnail folder there, and the log reports 0 files because
// the directory is new.
TEST_F(EditorSystemTest, TheThumbnailLibraryStartsInTheUserDataFolderUntilShutdown)
{
    Zo::Test::ScratchDirectory scratch;
    std::u16string previous;
    const bool hadFolder = FindAppDirectory(kAppDirUserData, previous);
    SetAppDirectory(kAppDirUserData, ConvertToString16(scratch.Path().c_str()).c_str());
    // Declared after scratch and previous, so it runs before either is destroyed and the setting
    // never names a removed directory.
    const Zo::Test::tOnScopeEnd restoreFolder{[&] {
        if (hadFolder)
            SetAppDirectory(kAppDirUserData, previous.c_str());
        else
            ClearAppDirectories(); // no test here sets folders: back to none
    }};
    auto* system = new cEditorSystem(mNeighbours);
    system->AddRef();
    system->Initialize();
    ASSERT_NE(GetThumbnailImportExport(), nullptr);
    const std::string folder = scratch.Path() + "/Thumbnails/Default Folder Thumb/";
    EXPECT_EQ(LinesWith("thumbnail import and export"),
              (std::vector<std::string>{"editor host: thumbnail import and export started, " + folder + ", 0 files"}));
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    system->Shutdown();
    EXPECT_EQ(GetThumbnailImportExport(), nullptr);
    system->Release();
}

namespace {

// A sound system that records the sounds started on voices.
class RecordingSounds final : public ISoundSystem
{
public:
    void SelectListener(uint32_t) override {}
    void PostEvent(uint32_t, uint32_t, uint32_t, uint32_t, float) override {}
    void SetListenerPosition(const float*) override {}
    // A number the test can recognise: a sound the editor starts must arrive with voice 7.
    uint32_t GetDefaultVoice() override { return 7; }
    void StartSoundOnVoice(uint32_t soundId, uint32_t voice) override { mStarted.push_back({soundId, voice}); }
    std::vector<std::pair<uint32_t, uint32_t>> mStarted;
};

} // namespace

// Initialize fills the UI's empty sound slot with a route to the App's sound system, and Shutdown
// empties it again. StartEditorSound(0x2C1B3216) therefore ends in StartSoundOnVoice with that id
// and voice 7.
TEST_F(EditorSystemTest, TheEditorUISoundsPlayThroughTheAppsSoundSystemUntilShutdown)
{
    RecordingSounds sounds;
    ISoundSystem* previous = gNeighbourServices.mSoundSystem;
    gNeighbourServices.mSoundSystem = &sounds;
    const Zo::Test::tOnScopeEnd restoreSounds{[&] { gNeighbourServices.mSoundSystem = previous; }};
    // Emptied first, so the sounds found after Initialize are those the system put there.
    mUINeighbours->mpSounds = nullptr;
    mSystem->Initialize();
    ASSERT_NE(EditorUINeighbours().mpSounds, nullptr);
    EXPECT_EQ(LinesWith("UI sounds"), (std::vector<std::string>{"editor host: UI sounds through the App's sound system"}));
    // A UI sound starts on the system's shared voice.
    StartEditorSound(0x2C1B3216u);
    EXPECT_EQ(sounds.mStarted, (std::vector<std::pair<uint32_t, uint32_t>>{{0x2C1B3216u, 7u}}));
    mSystem->Shutdown();
    EXPECT_EQ(EditorUINeighbours().mpSounds, nullptr);
}

namespace {

// The skin paint system plays in the effects world its neighbours make and gathers the parts
// from their part-mesh source; both absent, the start-up line says so.
TEST_F(EditorSystemTest, ThePaintSystemGetsTheNeighboursEffectsWorldAndPartMeshes)
{
    Skinner::Testing::cFakeEffectsFactory effects;
    Skinner::Testing::cFakePartMeshes parts;
    EditorUINeighbours().mpPaintEffects = &effects;
    EditorUINeighbours().mpPartMeshes = &parts;
    // Declared after the two fakes and so run before they are destroyed, even when the ASSERT
    // below returns early.
    const Zo::Test::tOnScopeEnd dropNeighbours{[&] {
        EditorUINeighbours().mpPaintEffects = nullptr;
        EditorUINeighbours().mpPartMeshes = nullptr;
    }};
    mSystem->Initialize();
    ASSERT_NE(Skinner::GetPaintSystem(), nullptr);
    EXPECT_TRUE(Skinner::GetPaintSystem()->HasEffectsWorld());
    // One effects world is made, with state 0, and then set to state 4. Shutdown has to remove it
    // under the same id.
    EXPECT_EQ(effects.mCreatedIds, (std::vector<std::pair<uint32_t, int32_t>>{{0x037F23D0u, 0}}));
    EXPECT_EQ(effects.mWorld.mStates, std::vector<int32_t>{4});
    EXPECT_EQ(LinesWith("paint system started"),
              (std::vector<std::string>{
                  "editor host: paint system started, effects world 0x037F23D0 made, part meshes from the parts' models"}));
    mSystem->Shutdown();
    EXPECT_EQ(effects.mRemovedIds, std::vector<uint32_t>{0x037F23D0u});
}

// The neighbours are optional: the paint system still starts without them, has no effects world,
// and the same log line reports both as absent.
TEST_F(EditorSystemTest, WithoutPaintNeighboursTheStartUpLineNamesThemAbsent)
{
    mSystem->Initialize();
    EXPECT_FALSE(Skinner::GetPaintSystem()->HasEffectsWorld());
    EXPECT_EQ(LinesWith("paint system started"),
              (std::vector<std::string>{"editor host: paint system started, effects world 0x037F23D0 absent, part meshes absent"}));
    mSystem->Shutdown();
}

} // namespace
