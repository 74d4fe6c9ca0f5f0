// Start-up and shut-down on the stand-in core: the built-in submixes and the output stage
// without a resource manager, the core made with its size and released last, and the internal
// handles of the audio thread.
#include "audio/game/layer/AudioSystem.h"
#include "audio/game/layer/AudioTextFactory.h"
#include "audio/game/layer/PluginChain.h"
#include "audio/game/layer/ResourceConfiguration.h"
#include "audio/game/layer/ResourceIndexes.h"
#include "audio/game/layer/SampleCache.h"
#include "audio/game/layer/SampleResource.h"
#include "audio/game/layer/Submix.h"
#include "audio/game/tests/support/FakeAudioCore.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/ResourceKeyText.h"
#include "app/resources/DatabaseDirectoryFiles.h"
#include "app/resources/ResourceManager.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace Audio;

namespace
{

struct Fixture
{
    Fixture()
    {
        mPrevious = GetResourceManager();
        SetResourceManager(nullptr);
        Testing::FakeCoreLog().clear();
        Testing::UseFakeCore(system);
    }
    ~Fixture() { SetResourceManager(mPrevious); }
    ResourceManager* mPrevious = nullptr;
    AudioSystem system;
};

} // namespace

TEST(AudioStartUp, WithoutAResourceManagerTheBuiltInSubmixesAndTheOutputStart)
{
    Fixture f;
    f.system.SetSystemProperty(0x0435B383, 2.0f); // four channels
    ASSERT_TRUE(f.system.Initialize());
    auto* core = static_cast<Testing::cFakeAudioCore*>(f.system.GetCore());
    ASSERT_NE(core, nullptr);
    EXPECT_EQ(Testing::FakeCoreLog().front(), "Create 128000");
    Submix* master = f.system.FindSubmix(0xF1CC1687);
    ASSERT_NE(master, nullptr);
    EXPECT_NE(f.system.FindSubmix(f.system.HashName("reverb")), nullptr);
    tz::audio::core::PluginRef* dac = master->Chain().FindPluginByTag(tz::audio::core::MakeTag("Dac0"));
    ASSERT_NE(dac, nullptr);
    core->MixBlock();
    EXPECT_EQ(core->Slot(dac, 1), 2.0f);
    EXPECT_EQ(core->Slot(dac, 2), 44100.0f);
    EXPECT_EQ(core->MasterSubmix(), master->Chain().FindPluginByTag(tz::audio::core::MakeTag("Sub0")));
    const auto& calls = core->Calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "CreateStreamPool " + std::to_string(0x2EA8FB98u) + " 10 128000 2"),
              calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "SetMasterSubmix"), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "PluginControl 3"), calls.end());

    f.system.Shutdown();
    EXPECT_EQ(f.system.GetCore(), nullptr);
    EXPECT_EQ(Testing::FakeCoreLog().back(), "Release");
}

TEST(AudioStartUp, NoCoreNoStart)
{
    ResourceManager* previous = GetResourceManager();
    SetResourceManager(nullptr);
    {
        AudioSystem system; // no core provider: the middleware is missing
        EXPECT_FALSE(system.Initialize());
        EXPECT_EQ(system.FindSubmix(0xF1CC1687), nullptr);
    }
    SetResourceManager(previous);
}

TEST(AudioStartUp, ShutdownEmptiesTheInternalRingUntilTheNextStart)
{
    Fixture f;
    ASSERT_TRUE(f.system.Initialize());
    EXPECT_EQ(f.system.Handles().InternalRing().Count(), 1000u);
    EXPECT_EQ(f.system.AllocateInternalHandle(), 2001u);
    f.system.Shutdown();
    EXPECT_EQ(f.system.Handles().InternalRing().Count(), 0u);
    EXPECT_EQ(f.system.AllocateInternalHandle(), 0u);
    ASSERT_TRUE(f.system.Initialize());
    EXPECT_EQ(f.system.Handles().InternalRing().Count(), 1000u);
    EXPECT_EQ(f.system.AllocateInternalHandle(), 2001u);
    f.system.Shutdown();
}

// "muteAll" at 0.5 mutes the mixer at the next pass; 0 unmutes it at the pass after.
TEST(AudioStartUp, MuteAllTakesEffectAtTheNextPass)
{
    Fixture f;
    ASSERT_TRUE(f.system.Initialize());
    f.system.SetSystemProperty(0x899EB157, 0.5f);
    EXPECT_FALSE(f.system.Sounds().AppliedMute());
    f.system.UpdateAudioThread(0.02, 0.02);
    EXPECT_TRUE(f.system.Sounds().AppliedMute());
    f.system.SetSystemProperty(0x899EB157, 0.0f);
    f.system.UpdateAudioThread(0.04, 0.02);
    EXPECT_FALSE(f.system.Sounds().AppliedMute());
    f.system.Shutdown();
}

namespace
{

// A folder of records that says it is a packed resource file.
class cPackedFolder final : public DatabaseDirectoryFiles
{
public:
    uint32_t GetType() override { return 0x5041434B; }
};

// A resource manager with a loose folder and a packed one. The folder holds a sample-header
// index of two pairs and four spare bytes; the packed file holds one more property list.
struct ManagedFixture
{
    explicit ManagedFixture(bool systemInPackage)
    {
        mParser = GetKeyTextParser();
        mPrinter = GetKeyTextPrinter();
        SetKeyTextFunctions(&DefaultParseKeyText, &DefaultPrintKeyText); // record file names
        mPrevious = GetResourceManager();
        mResources.Initialize();
        SetResourceManager(&mResources);
        Testing::UseFakeCore(system);
        const Zo::ResourceKey systemKey{AudioSystem::kSystemConfiguration, AudioSystem::kConfigurationType,
                                        AudioSystem::kAudioGroup};
        const uint8_t emptyList[4] = {0, 0, 0, 0};
        const uint8_t index[20] = {0x11, 0, 0, 0, 3, 0, 0, 0, 0x22, 0, 0, 0, 4, 0, 0, 0, 0x33, 0, 0, 0};
        Open(mLoose, mLooseFolder);
        Open(mPacked, mPackedFolder);
        EXPECT_TRUE(WriteRecordData(mLoose, {0xA101B2C4, 0x05BAD11C, AudioSystem::kAudioGroup}, index, 20));
        EXPECT_TRUE(WriteRecordData(systemInPackage ? mPacked : mLoose, systemKey, emptyList, 4));
        EXPECT_TRUE(WriteRecordData(mPacked, kPreloaded, emptyList, 4));
    }
    ~ManagedFixture()
    {
        for (DatabaseDirectoryFiles* database : {mLoose, mPacked})
        {
            mResources.RegisterDatabase(false, database, 0);
            database->Close();
            database->Release();
        }
        mResources.Shutdown();
        SetResourceManager(mPrevious);
        SetKeyTextFunctions(mParser, mPrinter);
    }
    void Open(DatabaseDirectoryFiles* database, Zo::Test::ScratchDirectory& folder)
    {
        EXPECT_TRUE(database->SetPath(folder.Wide().c_str()));
        EXPECT_TRUE(database->Init());
        EXPECT_TRUE(database->Open(3, 6, false));
        EXPECT_TRUE(mResources.RegisterDatabase(true, database, 0));
    }
    bool Preloaded()
    {
        for (const ResourceConfiguration* list : system.Indexes().PreloadConfigurations())
            if (list->GetResourceKey() == kPreloaded)
                return true;
        return false;
    }

    static constexpr Zo::ResourceKey kPreloaded{0x5555, AudioSystem::kConfigurationType, AudioSystem::kAudioGroup};
    KeyTextParser mParser = nullptr;
    KeyTextPrinter mPrinter = nullptr;
    ResourceManager* mPrevious = nullptr;
    ResourceManager mResources;
    Zo::Test::ScratchDirectory mLooseFolder, mPackedFolder;
    DatabaseDirectoryFiles* mLoose = new DatabaseDirectoryFiles;
    DatabaseDirectoryFiles* mPacked = new cPackedFolder;
    AudioSystem system;
};

} // namespace

// The "system" list read from loose files brings no preloads; from a packed file it does.
TEST(AudioStartUp, PreloadsOnlyWhenTheSystemListIsPacked)
{
    for (const bool packed : {false, true})
    {
        ManagedFixture f(packed);
        ASSERT_TRUE(f.system.Initialize());
        EXPECT_EQ(f.Preloaded(), packed) << packed;
        f.system.Shutdown();
    }
}

// With a resource manager the start-up lends it the readers of voice templates, samples and
// sample maps (a map record loads as a parsed map) and reads the sample kinds of every header
// index (whole pairs only, a kind known first stays); the shut-down takes the readers back.
TEST(AudioStartUp, ReadersAndHeaderIndexWithAResourceManager)
{
    ManagedFixture f(false);
    const Zo::ResourceKey mapKey{0x6161, kSampleMapType, AudioSystem::kAudioGroup};
    const char map[] = "1\n0.1 0.2 0.3 0.4 0.5 60 3C30 7F00 ABC\n";
    ASSERT_TRUE(WriteRecordData(f.mLoose, mapKey, map, uint32_t(sizeof map - 1)));
    // The packed file, asked after the loose folder (same priority, registered later), names
    // 0x11 again and 0x44 anew.
    const uint8_t later[16] = {0x11, 0, 0, 0, 9, 0, 0, 0, 0x44, 0, 0, 0, 2, 0, 0, 0};
    ASSERT_TRUE(WriteRecordData(f.mPacked, {0xA101B2C4, 0x05BAD11C, AudioSystem::kAudioGroup}, later, 16));
    f.system.Samples().SetSampleKind(0x22, 6); // known before: kept
    ASSERT_TRUE(f.system.Initialize());
    EXPECT_EQ(f.mResources.FindFactory(kSampleDataType, kSampleDataType), f.system.Samples().Factory());
    for (uint32_t type : {kVoiceTemplateType, kSampleMapType})
        EXPECT_NE(f.mResources.FindFactory(type, type), nullptr) << std::hex << type;
    IResourceObject* object = nullptr;
    ASSERT_TRUE(f.mResources.GetResource(mapKey, &object));
    auto* loaded = dynamic_cast<SampleMapResource*>(object);
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->Value().mZones.size(), 1u);
    EXPECT_EQ(loaded->Value().mZones[0].mSample, 0xABCu);
    object->Release();

    EXPECT_EQ(f.system.GetSampleKind(0x11), 3) << "the first database wins";
    EXPECT_EQ(f.system.GetSampleKind(0x44), 2);
    EXPECT_EQ(f.system.GetSampleKind(0x22), 6);
    EXPECT_FALSE(f.system.Samples().HasSampleKind(0x33));
    f.system.Shutdown();
    for (uint32_t type : {kSampleDataType, kVoiceTemplateType, kSampleMapType})
        EXPECT_EQ(f.mResources.FindFactory(type, type), nullptr) << std::hex << type;
}
