// The layer over the App's resource manager when the App has none: a sound folder mounted then
// brings a manager of its own, installed as the App's until the audio system shuts down.
#include "audio/game/layer/AudioSystem.h"
#include "audio/game/layer/SampleResource.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/ResourceKeyText.h"
#include "app/resources/DatabaseDirectoryFiles.h"
#include "app/resources/ResourceManager.h"

#include "Core/AxlKernel/tests/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Audio;

TEST(AppAudioResources, AFolderMountedWithoutAResourceManagerBringsItsOwnUntilShutdown)
{
    const KeyTextParser parser = GetKeyTextParser();
    const KeyTextPrinter printer = GetKeyTextPrinter();
    SetKeyTextFunctions(&DefaultParseKeyText, &DefaultPrintKeyText); // records named as files
    ResourceManager* previous = GetResourceManager();
    SetResourceManager(nullptr);

    Zo::Test::ScratchDirectory folder;
    const Zo::ResourceKey key{0x0E0E, kSampleDataType, kAudioResourceGroup};
    {
        DatabaseDirectoryFiles writer;
        ASSERT_TRUE(writer.SetPath(folder.Wide().c_str()));
        ASSERT_TRUE(writer.Init());
        ASSERT_TRUE(writer.Open(3, 6, false));
        ASSERT_TRUE(WriteRecordData(&writer, key, "\x37rest", 5));
        writer.Close();
    }
    {
        AudioSystem system;
        ASSERT_TRUE(system.MountAudioFolder(key, folder.Wide().c_str()));
        ResourceManager* own = GetResourceManager();
        ASSERT_NE(own, nullptr) << "installed as the App's";
        std::vector<IDatabase*> databases;
        own->GetDatabases(databases, nullptr);
        ASSERT_EQ(databases.size(), 1u);
        EXPECT_EQ(databases[0]->GetType(), DatabaseDirectoryFiles::kType);
        EXPECT_EQ(system.FindPackageOfResource(key), databases[0]);
        EXPECT_EQ(system.GetSampleKind(key.mInstance), 7);

        system.Shutdown();
        EXPECT_EQ(GetResourceManager(), nullptr) << "taken back at shutdown";
    }

    SetResourceManager(previous);
    SetKeyTextFunctions(parser, printer);
}
