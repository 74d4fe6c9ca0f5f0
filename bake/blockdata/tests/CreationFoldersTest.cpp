// The start-up registers the user-data folders "Creatures" and "RigblockInfo" as the App
// databases of their groups.
#include "bake/blockdata/BlockDataManager.h"

#include "Core/AxlKernel/tests/ScratchDirectory.h"
#include "app/resources/AppDatabases.h"
#include "app/kernel/AppDirectories.h"
#include "app/resources/IDatabase.h"
#include "app/resources/ResourceManager.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(CreationFoldersTest, CreaturesAndRigblockInfoAreRegisteredForTheirGroups)
{
    Zo::Test::ScratchDirectory scratch;
    ResourceManager resources;
    ASSERT_TRUE(resources.Initialize());
    ResourceManager* previous = ResourceManager::Set(&resources);
    // The user-data folder has to point into the scratch directory before the manager starts,
    // because the two folders are made beneath it and the checks below look for them there.
    SetAppDirectory(kAppDirUserData, (scratch.Wide() + u"/").c_str());

    auto* manager = new BlockData::cBlockDataManager;
    manager->AddRef();
    manager->Initialize();
    IDatabase* creatures = GetAppDatabase(BlockData::kCreaturesGroup);
    IDatabase* rigblocks = GetAppDatabase(BlockData::kRigblockInfoGroup);
    EXPECT_NE(creatures, nullptr);
    EXPECT_NE(rigblocks, nullptr);
    EXPECT_TRUE(std::filesystem::is_directory(scratch / "Creatures"));
    EXPECT_TRUE(std::filesystem::is_directory(scratch / "RigblockInfo"));
    // EXPECT_NE lets the test run on after a failure, so a null database is kept out of this
    // lookup and the clean-up below still happens.
    if (creatures) {
        EXPECT_TRUE(resources.IsDatabaseRegistered(creatures));
    }
    manager->Shutdown();
    manager->Release();

    // The databases are closed while the test's own resource manager is still the current one;
    // that manager shuts down only once the previous one is back in place.
    CloseAppDatabases();
    SetAppDirectory(kAppDirUserData, nullptr);
    ResourceManager::Set(previous);
    resources.Shutdown();
}

} // namespace
