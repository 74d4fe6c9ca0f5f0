// The game's editor mode saving through the program's save services over a user folder: the
// console's "editor save" reaches the real resource store and the folder's database, and a save
// that cannot write the model leaves the creation already in the folder as it was.

#include "editor/mode/game/GameEditorSaveServices.h"
#include "editor/mode/game/tests/support/GameEditorModeFixture.h"

#include "editor/model/files/ModelKinds.h"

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

} // namespace
