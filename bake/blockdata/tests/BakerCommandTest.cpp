// The "baker" console command run through the console: its help, its keys from a filter or
// the edited model, its limit and the queue's pause counter.
#include "bake/blockdata/BakerCommand.h"
#include "bake/blockdata/BlockDataManager.h"

#include "Core/AxlKernel/messaging/MessageServer.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/tests/FakePropertyManager.h"
#include "app/resources/DatabaseDirectoryFiles.h"
#include "app/resources/ResourceManager.h"
#include "app/script/console/CheatManager.h"
#include "app/script/console/ConsoleListener.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using BlockData::cBakerCommand;
using BlockData::cBlockDataManager;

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

Zo::ResourceKey gEdited;
bool gHasModel = false;
bool EditedKey(Zo::ResourceKey& out)
{
    out = gEdited;
    return gHasModel;
}

class BakerCommandTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetMessageManager(&mServer);
        mCheats = new CheatManager;
        mCheats->Init();
        mCheats->AddListener(&mListener);
        mPreviousCheats = GetCheatManager();
        SetCheatManager(mCheats);
        mManager = new cBlockDataManager;
        mManager->AddRef();
        mManager->Initialize();
        cBakerCommand::SetEditedModelKeySource(&EditedKey);
        gHasModel = false;
    }
    void TearDown() override
    {
        cBakerCommand::SetEditedModelKeySource(nullptr);
        mManager->Shutdown();
        EXPECT_EQ(mCheats->FindCommand("baker"), nullptr);
        mManager->Release();
        SetCheatManager(mPreviousCheats);
        mCheats->Shutdown();
        mCheats->Release();
        SetMessageManager(nullptr);
    }
    std::string Run(const char* line)
    {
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
    EXPECT_LT(out.find("-bake"), out.find("-fastDevMode"));
    EXPECT_EQ(mManager->GetQueueLength(), 0);
    // "help" lists the command with its description.
    const std::string help = Run("help");
    EXPECT_NE(help.find("Baker system management."), std::string::npos) << help;
}

TEST_F(BakerCommandTest, AModelNeverSavedPrintsTheNoKeyLine)
{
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
    for (const char* name : {"0x40636200!0x00000001.bld", "0x40636200!0x00000002.bld", "0x40636200!0x00000003.bld"})
        scratch.WriteFile(name, "x");
    ResourceManager resources;
    ASSERT_TRUE(resources.Initialize());
    ResourceManager* previous = ResourceManager::Set(&resources);
    auto* folder = new DatabaseDirectoryFiles(scratch.Wide().c_str());
    folder->SetTypeName(u"bld", Bake::kKindBuilding);
    ASSERT_TRUE(folder->Init() && folder->Open(1, 3, false) && resources.RegisterDatabase(true, folder, 1));

    const std::string out = Run("baker -bake 0x40636200! -limit 2");
    EXPECT_EQ(mManager->GetQueueLength(), 2) << out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2) << out;
    mManager->ClearQueue();
    // Nothing matches: the parsed key is queued when its type is baked.
    Run("baker -bake 0x40646200!0x00000009.0x24682294");
    std::vector<BlockData::sQueuedBake> queued;
    mManager->ListQueue(queued);
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].mKey, (Zo::ResourceKey{0x9u, Bake::kKindVehicle, 0x40646200u}));
    mManager->ClearQueue();
    Run("baker -bake 0x40646200!0x00000009.0x12345678");
    EXPECT_EQ(mManager->GetQueueLength(), 0);

    resources.RegisterDatabase(false, folder, 1);
    folder->Close();
    folder->Release();
    ResourceManager::Set(previous);
    resources.Shutdown();
}

TEST_F(BakerCommandTest, PausingTwiceNeedsTwoResumes)
{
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
    gHasModel = true;
    gEdited = {0x42u, Bake::kKindBuilding, 0x40637E00u};
    EXPECT_EQ(Run("baker -show"), "");
    EXPECT_EQ(mManager->GetQueueLength(), 0);
}

} // namespace
