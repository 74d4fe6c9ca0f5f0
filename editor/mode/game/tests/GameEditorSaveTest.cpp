// The game's editor mode saving through the program's save services over a user folder: the
// console's "editor save" reaches the real resource store and the folder's database, and a save
// that cannot write the model leaves the creation already in the folder as it was.

#include "editor/mode/game/GameEditorSaveServices.h"
#include "editor/mode/game/tests/support/GameEditorModeFixture.h"

#include "editor/model/EditorModel.h"
#include "editor/model/files/EditorModelData.h"
#include "editor/model/files/EditorModelDataFactory.h"
#include "editor/model/files/ModelKinds.h"
#include "editor/parts/EditorRigblock.h"
#include "editor/parts/tests/support/FakeBlockData.h"
#include "sharing/metadata/AssetMetadataFactory.h"

#include "app/resources/AppDatabases.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/ResourceCache.h"
#include "app/resources/DatabaseDirectoryFiles.h"
#include "app/resources/ResourceManager.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

using namespace gameeditortest;

struct GameEditorSaveTest : GameEditorFixture
{
    void SetUp() override
    {
        ASSERT_TRUE(resources.Initialize());
        previous = ResourceManager::Set(&resources);
        cAppModeEditor::SetProgramSaveServices(&services);
        GameEditorFixture::SetUp();
        cAppModeEditor::SetProgramSaveServices(nullptr);
    }
    void TearDown() override
    {
        GameEditorFixture::TearDown();
        ResourceManager::Set(previous);
        resources.Shutdown();
    }

    Zo::Test::ScratchDirectory scratch;
    ResourceManager resources;
    ResourceManager* previous = nullptr;
    cGameEditorSaveServices services;
};

TEST_F(GameEditorSaveTest, TheModeStartsWithTheProgramsServices)
{
    EXPECT_EQ(mode->GetSaveServices(), static_cast<IEditorSaveServices*>(&services));
}

TEST_F(GameEditorSaveTest, ASaveTheModelWriterCannotMakeKeepsTheStoredCreation)
{
    // The creation 0x1234 of the creature group is already in the user folder.
    const std::string stored = scratch.Path() + "/0x40626200!0x00001234.0x" + [] {
        char text[9];
        std::snprintf(text, sizeof text, "%08x", ModelKind::kCreature);
        return std::string(text);
    }();
    std::ofstream(stored) << "old creature";
    auto* folder = new DatabaseDirectoryFiles(scratch.Wide().c_str());
    ASSERT_TRUE(folder->Init());
    ASSERT_TRUE(folder->Open(3, 4, false));
    ASSERT_TRUE(resources.RegisterDatabase(true, folder, 10));
    ASSERT_NE(services.FindDatabase({0x1234u, ModelKind::kCreature, 0x40626200u}), nullptr);

    // The configuration saves creatures into the creature group.
    ZoVariant group;
    group.SetKey({{0u, 0u, 0x40626200u}});
    Config().SetProperty(0x70104290u, group);
    ZoVariant kind;
    kind.SetKey({{0u, ModelKind::kCreature, 0u}});
    Config().SetProperty(0x100F322Fu, kind);
    ASSERT_TRUE(manager->SetModeById(kGameEditorModeId));
    Run("editor save 0x00001234");
    for (int frame = 0; frame < 10; ++frame)
        mode->Update(0.0f, 0.016f);
    // No model record writer: the save fails, and the old records it would replace stay.
    EXPECT_NE(mode->GetSaveState(), 1);
    EXPECT_TRUE(std::filesystem::exists(stored));
    std::ifstream in(stored);
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "old creature");
    // The save named its thumbnail record in the resource manager on the way.
    std::u16string name;
    resources.GetKeyName({0x1234u, 0x2F7D0004u, 0x40626201u}, name);
    EXPECT_NE(name.find(u"0x40626201!0x00001234."), std::u16string::npos);

    manager->SetModeById(kTrundleModeId);
    resources.RegisterDatabase(false, folder, 10);
    folder->Close();
    folder->Release();
}

// The game mode's snapshots wrap the common model data with the loot records: the program's
// store still finds the model in them, so "editor save" writes the creation's records and
// "editor load" of the saved key reads back the creature with the same parts.
struct GameEditorRealSaveTest : GameEditorSaveTest
{
    void SetUp() override
    {
        GameEditorSaveTest::SetUp();
        // The model loader reads through the App's resource manager.
        previousApp = GetResourceManager();
        SetResourceManager(&resources);
        cache = CreateResourceCache(&resources);
        modelFactory.AddRef();
        modelFactory.Initialize();
        metadataFactory.AddRef();
        ASSERT_TRUE(resources.RegisterFactory(true, &modelFactory, 0));
        ASSERT_TRUE(resources.RegisterFactory(true, &metadataFactory, 0));
        folder = new DatabaseDirectoryFiles(scratch.Wide().c_str());
        ASSERT_TRUE(folder->Init() && folder->Open(3, 4, false));
        ASSERT_TRUE(resources.RegisterDatabase(true, folder, 10));
        RegisterAppDatabase(0x04729A47u, folder, nullptr);
        blocks.Block(1, 0x40626000u);
        blocks.Block(2, 0x40626000u);
        ZoVariant group;
        group.SetKey({{0u, 0u, 0x04729A47u}});
        Config().SetProperty(0x70104290u, group);
        ZoVariant kind;
        kind.SetKey({{0u, ModelKind::kCreature, 0u}});
        Config().SetProperty(0x100F322Fu, kind);
        mode->mbRealSnapshots = true;
        // Entered again, the mode reads the configuration above.
        ASSERT_TRUE(manager->SetModeById(kTrundleModeId));
        ASSERT_TRUE(manager->SetModeById(kGameEditorModeId));
        mode->SetSaveServices(&services);
    }
    void TearDown() override
    {
        manager->SetModeById(kTrundleModeId);
        RegisterAppDatabase(0x04729A47u, nullptr, nullptr);
        resources.RegisterDatabase(false, folder, 10);
        folder->Close();
        folder->Release();
        resources.RegisterFactory(false, &metadataFactory, 0);
        resources.RegisterFactory(false, &modelFactory, 0);
        ShutdownResourceCache(&resources);
        SetResourceManager(previousApp);
        GameEditorSaveTest::TearDown();
    }
    void AddPart(uint32_t block, float x)
    {
        auto* part = new cEditorRigblock;
        part->AddRef();
        part->mBlockInstanceId = block;
        part->mBlockGroupId = 0x40626000u;
        part->mScale = 1.0f;
        part->mPosition[0] = x;
        mode->GetModel()->AddRigblock(part);
        part->Release();
        mode->GetModel()->SetupRigblocks(nullptr, nullptr, true, false);
    }
    ResourceManager* previousApp = nullptr;
    cResourceCache* cache = nullptr;
    cEditorModelDataFactory modelFactory{&resources};
    cAssetMetadataFactory metadataFactory;
    DatabaseDirectoryFiles* folder = nullptr;
    FakeBlockData blocks;
};

TEST_F(GameEditorRealSaveTest, TheConsolesSaveWritesTheCreationAndItsLoadReadsTheSamePartsBack)
{
    AddPart(1, 0.5f);
    AddPart(2, -0.25f);
    Run("editor save 0x00004321");
    for (int frame = 0; frame < 10 && mode->GetSaveState() != 6; ++frame)
        mode->Update(0.0f, 0.016f);
    ASSERT_EQ(mode->GetSaveState(), 6);
    // The model record and the metadata record are in the folder under the creature group.
    const Zo::ResourceKey model{0x4321u, 0x1A99B06Bu, 0x40626200u};
    const Zo::ResourceKey metadata{0x4321u, 0x030BDEE3u, 0x40626200u};
    EXPECT_NE(resources.FindRecordKey(model, nullptr, nullptr), nullptr);
    EXPECT_NE(resources.FindRecordKey(metadata, nullptr, nullptr), nullptr);

    // A fresh creature in between, then the saved one back.
    mode->GetModel()->Clear();
    ASSERT_EQ(mode->GetModel()->GetRigblockCount(), 0);
    EXPECT_NE(Run("editor load 0x40626200!0x00004321.crt").find("loading model '"), std::string::npos);
    cEditorModel* loaded = mode->GetModel();
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->GetRigblockCount(), 2);
    const float expected[2][2] = {{1, 0.5f}, {2, -0.25f}};
    for (int i = 0; i < 2; ++i)
    {
        const cEditorRigblock* part = loaded->GetRigblocks()[size_t(i)];
        EXPECT_EQ(part->mBlockInstanceId, uint32_t(expected[i][0]));
        EXPECT_EQ(part->mBlockGroupId, 0x40626000u);
        EXPECT_FLOAT_EQ(part->mPosition[0], expected[i][1]);
    }
}

// The edit's own way out saves first, over the frames that render its thumbnails; a quit of the
// client in those frames ends the mode at once. The creation that save is writing is on disk
// after the quit, and it reads back with its part.
TEST_F(GameEditorRealSaveTest, AQuitWhileTheExitsSaveRunsLeavesTheCreationReadableOnDisk)
{
    AddPart(1, 0.75f);
    mode->GetModel()->SetName(u"Quitter");
    mode->RequestSave(0, 0, false);
    ASSERT_EQ(mode->GetSaveState(), 1);
    const Zo::ResourceKey key = mode->GetModel()->mKey;
    ASSERT_NE(key.mInstance, 0u);
    // The quit: the shell ends the current mode before its services stop.
    ASSERT_TRUE(manager->ExitCurrentMode());

    const Zo::ResourceKey model{key.mInstance, 0x1A99B06Bu, key.mGroup};
    const Zo::ResourceKey metadata{key.mInstance, 0x030BDEE3u, key.mGroup};
    EXPECT_NE(resources.FindRecordKey(model, nullptr, nullptr), nullptr);
    EXPECT_NE(resources.FindRecordKey(metadata, nullptr, nullptr), nullptr);
    char name[64];
    std::snprintf(name, sizeof name, "/Quitter_0x%08x!0x%08x.", key.mGroup, key.mInstance);
    bool onDisk = false;
    for (const auto& entry : std::filesystem::directory_iterator(scratch.Path()))
        onDisk = onDisk || entry.path().string().find(name) != std::string::npos;
    EXPECT_TRUE(onDisk) << name;

    // Its one part, as the next start's load reads it.
    IResourceObject* object = nullptr;
    ASSERT_TRUE(resources.LoadResource(key, &object));
    const cEditorModelData* data = cEditorModelData::From(object);
    const bool thePart = data && data->mBlocks.size() == 1 &&
                         data->mBlocks[0].GetU32(ModelRecordField::kBlockInstanceId) == 1u &&
                         data->mBlocks[0].GetF32(ModelRecordField::kPosition) == 0.75f;
    object->Release();
    EXPECT_TRUE(thePart);
}

} // namespace
