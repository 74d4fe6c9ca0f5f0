// The editor's backdrop level goes into the game client's simulator whichever mode came first:
// an editor entered before the game mode starts the game client (and the asset catalog over the
// data folder) itself.

#include "client/game/EditorBackdropLevel.h"

#include "client/game/ClientPartsFactory.h"
#include "client/game/GameClient.h"
#include "client/game/GameClientStart.h"

#include "app/kernel/AppLog.h"
#include "app/kernel/IAppFramework.h"
#include "app/kernel/NeighbourServices.h"
#include "app/shell/states/ClientParts.h"
#include "simulator/assets/Asset.h"
#include "simulator/assets/AssetCatalog.h"
#include "simulator/assets/tests/AssetTestSupport.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/GameSimulator.h"
#include "app/kernel/AppServiceTables.h"
#include "app/script/modes/AppModeManager.h"
#include "client/cameras/CameraManager.h"
#include "gameplay/rules/GameWorld.h"
#include "graphics/world/Viewer.h"

#include "client/tests/support/SampleAssetData.h"

#include "Core/AxlKernel/messaging/MessageServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

constexpr const char* kLoadedLine = "editor graphics: backdrop level \"Test.Level\" loaded";

// The App's framework as far as the game data asks it: the data folder.
class cDataFolderFramework final : public IAppFramework
{
public:
    explicit cDataFolderFramework(std::u16string folder) : mFolder(std::move(folder)) {}
    void OpenURL(const char*) override {}
    const std::u16string& DataFolder() const override { return mFolder; }
    bool IsBusy() const override { return false; }

private:
    std::u16string mFolder;
};

std::u16string Wide(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}

size_t LinesEqualTo(const std::string& wanted)
{
    const auto& lines = AppLogLines();
    return size_t(std::count(lines.begin(), lines.end(), wanted));
}

// A data folder holding the build's compiled asset data, no catalog and no game client running.
class EditorBackdropLevelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CopySampleAssetData(mRoot);
        ASSERT_FALSE(HasFatalFailure());
        AppLogCapture(true);
        mServer.Init();
        mPreviousServer = Zo::Messaging::SetMessageServer(&mServer);
        mPreviousFramework = GetAppFramework();
        SetAppFramework(&mFramework);
        gNeighbourServices = cNeighbourServices();
        InstallClientParts();
        ASSERT_FALSE(OV::AssetCatalog::IsRunning());
        ASSERT_EQ(cGameClient::Get(), nullptr);
    }
    void TearDown() override
    {
        StopEditorGameClient();
        StopGameClient();
        SetAppFramework(mPreviousFramework);
        Zo::Messaging::SetMessageServer(mPreviousServer);
        AppLogCapture(false);
    }

    static std::string LevelName()
    {
        cGameClient* client = cGameClient::Get();
        OV::cAsset* level = client && client->GetSimulator() ? client->GetSimulator()->GetLevelAsset() : nullptr;
        return level ? std::string(level->mName.c_str()) : std::string();
    }

    OV::testing::ScratchRoot mRoot;
    cDataFolderFramework mFramework{Wide(mRoot.Path())};
    Zo::Messaging::MessageServer mServer;
    Zo::Messaging::MessageServer* mPreviousServer = nullptr;
    void* mPreviousFramework = nullptr;
};

TEST_F(EditorBackdropLevelTest, TheEditorFirstStartsTheGameClientAndItsCatalogAndLoadsTheLevel)
{
    ASSERT_TRUE(LoadEditorBackdropLevel("Test.Level"));
    cGameClient* client = cGameClient::Get();
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(gNeighbourServices.mGameClient, static_cast<IGameClient*>(client));
    EXPECT_TRUE(OV::AssetCatalog::IsRunning());
    EXPECT_EQ(LevelName(), "Test.Level");
    EXPECT_EQ(LinesEqualTo(kLoadedLine), 1u);

    // The editor entered again loads into the same client.
    ASSERT_TRUE(LoadEditorBackdropLevel("Test.Level"));
    EXPECT_EQ(cGameClient::Get(), client);
    EXPECT_EQ(LinesEqualTo("GameClient: the game client started"), 1u);
    EXPECT_EQ(LinesEqualTo(kLoadedLine), 2u);

    // What the backdrop started goes with it.
    StopEditorGameClient();
    EXPECT_EQ(cGameClient::Get(), nullptr);
    EXPECT_EQ(gNeighbourServices.mGameClient, nullptr);
    EXPECT_FALSE(OV::AssetCatalog::IsRunning());
}

TEST_F(EditorBackdropLevelTest, AGameClientTheGameModeStartedLoadsTheLevelAndOutlivesTheEditor)
{
    ASSERT_TRUE(StartGameClient());
    cGameClient* client = cGameClient::Get();
    ASSERT_TRUE(LoadEditorBackdropLevel("Test.Level"));
    EXPECT_EQ(cGameClient::Get(), client);
    EXPECT_EQ(LevelName(), "Test.Level");
    EXPECT_EQ(LinesEqualTo("GameClient: the game client started"), 1u);
    StopEditorGameClient();
    EXPECT_EQ(cGameClient::Get(), client);
    EXPECT_TRUE(OV::AssetCatalog::IsRunning());
}

// The mode manager's camera manager, as the editor's frame finds it, with the viewer it gives.
class cViewedModes final : public AppModeManager
{
public:
    explicit cViewedModes(IViewer* viewer) : mCameras(new cCameraManager) { mCameras->SetViewer(viewer); }
    ~cViewedModes() override { mCameras->Release(); }
    ICameraManager* GetCameraManager() override { return mCameras; }

private:
    cCameraManager* mCameras;
};

// The objects of the client's simulator whose noun has that name.
size_t ObjectsOf(cGameClient& client, const char* noun)
{
    size_t count = 0;
    int32_t index = 0;
    while (void* slot = client.GetSimulator()->GetObjectPool().Next(index))
    {
        const auto* object = static_cast<const cGameObject*>(slot);
        count += object->mNoun && std::string(object->mNoun->mName.c_str()) == noun;
    }
    return count;
}

// The backdrop's objects are made as the editor's camera comes to see them: Test.Level's
// shrine, an obstacle marker at (-2, 8, 0), waits unmade after the load, and the visible set
// updated from a mode camera 14 units before it, looking along +y with z up, makes it; without
// a mode camera the update makes nothing.
TEST_F(EditorBackdropLevelTest, TheVisibleSetFromTheModesCameraMakesTheLevelObjectsItSees)
{
    // The simulator gets its game world, which holds the level's markers.
    struct cGameWorlds
    {
        cGameWorlds() { Gameplay::InstallGameWorlds(); }
        ~cGameWorlds() { cGameSimulator::SetGameWorldMaker(nullptr); }
    } worlds;
    ASSERT_TRUE(LoadEditorBackdropLevel("Test.Level"));
    cGameClient* client = cGameClient::Get();
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(ObjectsOf(*client, "TestShrine.Noun"), 0u);
    client->UpdateVisibleSet();
    EXPECT_EQ(ObjectsOf(*client, "TestShrine.Noun"), 0u);

    cViewer viewer;
    ASSERT_TRUE(viewer.Initialize(false));
    Matrix4 camera; // right x, forward y, up z
    camera.m[12] = -2.0f, camera.m[13] = -6.0f, camera.m[14] = 1.0f;
    viewer.SetCameraMatrix(camera);
    auto* modes = new cViewedModes(&viewer);
    void* previousModes = GetModeManager();
    SetModeManager(modes);
    client->UpdateVisibleSet();
    EXPECT_EQ(ObjectsOf(*client, "TestShrine.Noun"), 1u);
    SetModeManager(previousModes);
    modes->Release();
    viewer.Shutdown();
}

TEST_F(EditorBackdropLevelTest, ALevelThatCannotLoadLoadsNothingAndTheLineSaysWhy)
{
    const struct
    {
        bool clientParts;
        const char* level;
        const char* line;
    } cases[] = {
        {false, "Test.Level", "editor graphics: backdrop level \"Test.Level\": no game client runs to load it"},
        {true, "Nowhere.Level", "editor graphics: backdrop level \"Nowhere.Level\": no such level asset"},
    };
    for (const auto& c : cases)
    {
        InstallClientParts();
        if (!c.clientParts)
            gClientPartsFactory.mMakePartyManager = nullptr;
        EXPECT_FALSE(LoadEditorBackdropLevel(c.level)) << c.level;
        EXPECT_EQ(LinesEqualTo(c.line), 1u) << c.level;
        EXPECT_EQ(LinesEqualTo(std::string("editor graphics: backdrop level \"") + c.level + "\" loaded"), 0u);
        EXPECT_EQ(LevelName(), "") << c.level;
        EXPECT_EQ(cGameClient::Get() != nullptr, c.clientParts) << c.level;
        StopEditorGameClient();
        EXPECT_EQ(cGameClient::Get(), nullptr) << c.level;
    }
}

} // namespace
