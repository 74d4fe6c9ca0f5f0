// The bake manager's life and bookkeeping, and the graphics system's creator of it.
#include "graphics/lighting/bake/tests/BakeTestSupport.h"

#include "graphics/lighting/bake/BakeMessages.h"

namespace {

using namespace BakeTest;
using namespace Bake;

// Checks which handlers the bake manager holds while it runs, how its list of pending jobs
// shrinks, and that it sends no reply for completions it does not recognise. The fixture tests use
// a manager the fixture makes itself, with the bake creator cleared so that the graphics system
// does not add another. The last test builds its own server and graphics system, because there the
// registered creator has to make the manager. Message manager, graphics system and creators are
// global, so each route puts them back when it ends.
class BakeManagerTest : public BakeFixture
{
};

TEST_F(BakeManagerTest, ShutdownLeavesNoHandlerForItsNineIds)
{
    for (uint32_t id : kBakeMessageIds)
        EXPECT_EQ(mServer.GetHandlerCount(id), 1u) << std::hex << id;
    EXPECT_NE(mManager->GetBakeWorld(), nullptr);
    // Nine is neither expected value, so the zeros below must have been written by GetPassMode.
    int32_t mode = 9, value = 9;
    mManager->GetBakeWorld()->GetPassMode(1, &mode, &value);
    EXPECT_EQ(mode, 0);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(mManager->GetBakeWorld()->GetWorldFlag(), 1);
    mManager->Shutdown();
    for (uint32_t id : kBakeMessageIds)
        EXPECT_EQ(mServer.GetHandlerCount(id), 0u) << std::hex << id;
    // The graphics system is still up here, so a null world means the manager's shutdown removed
    // it.
    auto* models = static_cast<cModelWorldManager*>(GetModelManager());
    EXPECT_EQ(models->GetWorld(kBakeWorldId), nullptr);
}

TEST_F(BakeManagerTest, TheAppShutdownMessageIsRegisteredButNotHandled)
{
    EXPECT_FALSE(mManager->HandleMessage(kMsgAppShutdown, nullptr));
    EXPECT_FALSE(mManager->HandleMessage(0x12345678, nullptr));
}

TEST_F(BakeManagerTest, AccumulationPassesDropTheFirstPendingJob)
{
    // Nothing is pending yet: dropping the first job has to cope with an empty list.
    mManager->RunAccumulationPasses(1, 0, 0, nullptr, nullptr);
    EXPECT_TRUE(mManager->GetPendingJobs().empty());
    // A bake of one direction has one pending job; its accumulation drops it.
    auto* list = new cPropertyList;
    // Carries the same 0x100 that the bake below is given, and has to be added before that bake
    // starts.
    list->SetResourceKey({0x100, kPropertyListTypeId, kBakePropertyGroup});
    list->SetProperty(0x05B99DE4, ZoVariant(int32_t(1)));
    mProperties.Add(list);
    ASSERT_TRUE(mManager->BakeAmbientOcclusion({}, nullptr, {}, 0x777, 0x100, false));
    ASSERT_EQ(mManager->GetPendingJobs().size(), 1u);
    mManager->RunAccumulationPasses(0, 0, 0, nullptr, nullptr);
    EXPECT_TRUE(mManager->GetPendingJobs().empty());
    mManager->CancelAmbientOcclusion();
}

TEST_F(BakeManagerTest, CompletionsThatNameNothingOfTheManagersAreIgnored)
{
    constexpr uint32_t kRequester = 0x4242;
    Count(kRequester);
    // A number where a layer or list belongs, and no payload at all.
    for (uint32_t id : {kMsgBakeThumbnailDone, kMsgBakeLayerRenderDone, kMsgBakePassListDone, kMsgBakeChainDone}) {
        // The requester's id fills the first two words, so a reply wrongly sent to it would be
        // counted.
        OV::MessageBasicRC* m = MakeWords(id, {kRequester, kRequester, 0x1234, 1});
        EXPECT_TRUE(mManager->HandleMessage(id, m)) << std::hex << id;
        m->Release();
        EXPECT_TRUE(mManager->HandleMessage(id, nullptr));
    }
    // Replies are posted, so a count of zero proves nothing until the queue has run.
    mServer.ProcessQueue();
    EXPECT_EQ(mCounter.Count(kRequester), 0);
}

TEST_F(BakeManagerTest, NoThumbnailTargetBeforeAThumbnail)
{
    EXPECT_EQ(mManager->GetThumbnailTarget(), (RenderTargetHandle{-1, -1}));
}

TEST(BakeManagerCreatorTest, TheGraphicsSystemStartsAndPublishesIt)
{
    compat::d3d9::ResetConfig();
    Zo::Messaging::MessageServer server;
    ASSERT_TRUE(server.Init());
    SetMessageManager(&server);
    const GraphicsManagerCreator previous = RegisterGraphicsManagerCreator(eGraphicsManager::kBake, nullptr);
    RegisterBakeManager();
    std::vector<std::string> lines;
    cGraphicsSystem::Settings settings;
    settings.messageServer = &server;
    settings.log = [&](const char* line) { lines.push_back(line); };
    auto* system = new cGraphicsSystem(settings);
    system->AddRef();
    ASSERT_TRUE(system->CreateRenderer(64, 64, false));
    // Set before Initialize, unlike in the fixture, because here the manager is created during
    // Initialize.
    SetGraphicsSystem(system);
    ASSERT_TRUE(system->Initialize());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "bake manager: started"), lines.end());
    auto* manager = static_cast<cBakeManager*>(GetThumbnailRenderer());
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(manager->IsInitialised());
    EXPECT_EQ(server.GetHandlerCount(kMsgBakeThumbnailDone), 1u);
    // The checks that follow run while the system is still referenced, so Shutdown itself must
    // withdraw the manager, not the final Release.
    system->Shutdown();
    EXPECT_EQ(GetThumbnailRenderer(), nullptr);
    EXPECT_EQ(server.GetHandlerCount(kMsgBakeThumbnailDone), 0u);
    SetGraphicsSystem(nullptr);
    ClearVertexDeclarationCache();
    system->Release();
    RegisterGraphicsManagerCreator(eGraphicsManager::kBake, previous);
    SetMessageManager(nullptr);
    server.Shutdown();
}

} // namespace
