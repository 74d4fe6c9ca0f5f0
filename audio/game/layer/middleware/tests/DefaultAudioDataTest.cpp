// The whole road on the real middleware with the default audio data (data/default/Audio, the
// records the client's data folder packs): the game thread's events start sounds whose sample
// voices play their samples to the end, and the notifications come back.
#include "audio/game/layer/middleware/MiddlewareCore.h"

#include "audio/game/layer/AudioSystem.h"
#include "audio/game/layer/PluginChain.h"
#include "audio/game/layer/ResourceConfiguration.h"
#include "audio/game/layer/ResourceConfigurationFactory.h"
#include "audio/game/layer/SampleCache.h"
#include "audio/game/layer/Submix.h"

#include "audio/middleware/core/BlockRenderer.h"
#include "audio/middleware/core/Dac.h"
#include "audio/middleware/core/PlugIn.h"
#include "audio/middleware/core/StreamPool.h"
#include "audio/middleware/core/System.h"
#include "audio/middleware/core/Voice.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/AsyncRequestManager.h"
#include "app/kernel/JobManager.h"
#include "app/kernel/ResourceKeyText.h"
#include "app/resources/DatabaseDirectoryFiles.h"
#include "app/resources/ResourceManager.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"
#include "Core/AxlKernel/text/ZoVariant.h"
#include "testing/paths/TestPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace Audio;
using tz::audio::core::MakeTag;

namespace
{

constexpr uint32_t kTone = 0xBF45A859;  // "tone"
constexpr uint32_t kClick = 0x5E71AB9B; // "click"
constexpr uint32_t kStartSound = 0x03475365, kStopSound = 0x0347536B, kStopFlagRecord = 0x034753A0;
constexpr uint32_t kSoundIdRecord = 0x03475381, kHandleRecord = 0x03475385, kListRecord = 0x0347539C;
constexpr uint32_t kX = 0x03475391, kY = 0x03475395, kZ = 0x03475398;

// A folder of records that says it is a packed resource file, as the client's Audio.package.
class cPackedFolder final : public DatabaseDirectoryFiles
{
public:
    uint32_t GetType() override { return 0x5041434B; }
};

struct Fixture
{
    Fixture()
    {
        mParser = GetKeyTextParser();
        mPrinter = GetKeyTextPrinter();
        SetKeyTextFunctions(&DefaultParseKeyText, &DefaultPrintKeyText);
        mPrevious = GetResourceManager();
        // Samples load as jobs, which the frames run on this thread.
        EXPECT_TRUE(mJobs.Init(0, nullptr));
        mMain = mJobs.CreateThread(1 | 4, false, -1);
        mPreviousJobs = SetJobManager(&mJobs);
        mPreviousRequests = GetAsyncRequestManager();
        SetAsyncRequestManager(mRequests);
        mResources.Initialize();
        SetResourceManager(&mResources);
        EXPECT_TRUE(mData->SetPath(mFolder.Wide().c_str()));
        EXPECT_TRUE(mData->Init());
        EXPECT_TRUE(mData->Open(3, 6, false));
        EXPECT_TRUE(mResources.RegisterDatabase(true, mData, 0));
        mRecords = LoadDefaultAudioData(mData);

        // What Start does before the thread runs: the configuration reader and the "system" list.
        mFactory->AddRef();
        mResources.RegisterFactory(true, mFactory, 0);
        IResourceObject* object = nullptr;
        const Zo::ResourceKey systemKey{AudioSystem::kSystemConfiguration, AudioSystem::kConfigurationType,
                                        AudioSystem::kAudioGroup};
        if (mResources.GetResource(systemKey, &object) && object != nullptr)
        {
            system.SetConfiguration(SampleCache::PropertyListOf(object));
            object->Release();
        }
        system.Handles().FillGameRings();
        AudioSystem::CoreProvider provider;
        provider.mCreate = [](void*, uint32_t size) -> tz::audio::core::IAudioCore* {
            return MiddlewareCore::Create(size, false);
        };
        provider.mRelease = [](void*, tz::audio::core::IAudioCore* core) { delete static_cast<MiddlewareCore*>(core); };
        system.SetCoreProvider(provider);
    }
    ~Fixture()
    {
        system.Shutdown();
        system.SetConfiguration(nullptr);
        mResources.RegisterFactory(false, mFactory, 0);
        mFactory->Release();
        mResources.RegisterDatabase(false, mData, 0);
        mData->Close();
        mData->Release();
        mResources.Shutdown();
        SetResourceManager(mPrevious);
        mRequests->CancelAll();
        SetAsyncRequestManager(mPreviousRequests);
        mRequests->Release();
        SetJobManager(mPreviousJobs);
        mJobs.Shutdown();
        SetKeyTextFunctions(mParser, mPrinter);
    }
    // Every file of the manifest as a record of the database; the number of records.
    static size_t LoadDefaultAudioData(IDatabase* database)
    {
        const std::string folder = QmTest::TestPath("QM_DEFAULT_AUDIO_DATA");
        std::ifstream manifest(folder + "/Audio.manifest");
        std::string line;
        size_t count = 0;
        while (std::getline(manifest, line))
        {
            if (line.empty() || line[0] == '#')
                continue;
            std::istringstream fields(line);
            std::string name;
            Zo::ResourceKey key;
            fields >> name >> std::hex >> key.mInstance >> key.mType >> key.mGroup;
            std::ifstream file(folder + "/" + name, std::ios::binary);
            const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            EXPECT_FALSE(bytes.empty()) << name;
            EXPECT_TRUE(WriteRecordData(database, key, bytes.data(), uint32_t(bytes.size()))) << name;
            ++count;
        }
        return count;
    }
    MiddlewareCore& Core() { return *static_cast<MiddlewareCore*>(system.GetCore()); }
    // One game frame of 20 ms: the loading jobs, the hand-over, the audio pass and four blocks of the mix.
    void Frame()
    {
        const uint64_t past = 0;
        for (int i = 0; i < 16 && mJobs.RunJobs(mMain, &past, true); ++i)
        {
        }
        system.Update(0.02f);
        system.UpdateAudioThread(mTime, 0.02);
        system.PostUpdate();
        mPeak = 0.0f;
        for (int i = 0; i < 4; ++i)
        {
            Core().MixBlock();
            // What the last block left for the output stage: the master mix.
            auto* output = static_cast<tz::audio::core::Dac*>(Core().Output());
            const tz::audio::core::ChannelBuffer& mix = output->GetRenderer()->Current();
            for (uint32_t k = 0; k < tz::audio::core::BlockRenderer::kBlockFrames; ++k)
                mPeak = std::max(mPeak, std::fabs(mix.Channel(0)[k]));
        }
        mTime += 0.02;
    }
    // Every attribute of every plug-in of every voice the middleware renders.
    std::vector<float> Attributes()
    {
        std::vector<float> values;
        tz::audio::core::System* middleware = Core().GetSystem();
        for (uint32_t v = 0; v < middleware->GetVoiceCount(); ++v)
        {
            tz::audio::core::Voice* voice = middleware->GetVoiceList()[v].mpVoice;
            for (uint32_t p = 0; p < voice->mPlugInCount; ++p)
            {
                const tz::audio::core::PlugIn* plugin = voice->PlugIns()[p];
                for (uint32_t a = 0; plugin->mpAttributes != nullptr && a < plugin->mpDescriptor->mAttributeCount; ++a)
                    values.push_back(plugin->mpAttributes[a].mFloat);
            }
        }
        return values;
    }

    cJobManager mJobs;
    cJobThread* mMain = nullptr;
    IJobManager* mPreviousJobs = nullptr;
    cAsyncRequestManager* mRequests = new cAsyncRequestManager;
    void* mPreviousRequests = nullptr;
    KeyTextParser mParser = nullptr;
    KeyTextPrinter mPrinter = nullptr;
    ResourceManager* mPrevious = nullptr;
    ResourceManager mResources;
    Zo::Test::ScratchDirectory mFolder;
    DatabaseDirectoryFiles* mData = new cPackedFolder;
    size_t mRecords = 0;
    AudioSystem system;
    ResourceConfigurationFactory* mFactory = new ResourceConfigurationFactory(&system);
    double mTime = 0.0;
    float mPeak = 0.0f; // of the master mix's first channel over the last frame
};

} // namespace

// The start-up reads the "system" list (its stream pool of 4 streams) and builds the submixes of
// the data: master and reverb, reverb sending to master through its own reverberator.
TEST(DefaultAudioData, StartUpBuildsTheSubmixesAndThePoolOfTheData)
{
    Fixture f;
    ASSERT_EQ(f.mRecords, 57u); // the files Audio.manifest lists
    ASSERT_TRUE(f.system.Initialize());
    tz::audio::core::StreamPool* pool = tz::audio::core::StreamPool::FindPool(AudioSystem::kStreamPoolName);
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->GetStreamCount(), 4u);
    Submix* master = f.system.FindSubmix(0xF1CC1687);
    Submix* reverb = f.system.FindSubmix(0x14CCC315);
    ASSERT_NE(master, nullptr);
    ASSERT_NE(reverb, nullptr);
    EXPECT_NE(reverb->Chain().FindPluginByTag(MakeTag("RM10")), nullptr);
    EXPECT_EQ(reverb->Chain().Entries().front().mChannels, 1u);
    EXPECT_EQ(f.system.Submixes().Submixes().size(), 2u) << "no built-in submix beside the data's";
}

// A sound started by the game plays its sample through the middleware to the end; the end
// comes back as notifications and the game has its handle again.
TEST(DefaultAudioData, AToneStartedByTheGamePlaysToItsEndAndComesBack)
{
    Fixture f;
    ASSERT_TRUE(f.system.Initialize());
    const uint32_t free = f.system.Handles().VoiceRing().Count();
    f.Frame();
    EXPECT_EQ(f.mPeak, 0.0f) << "silence before the start";
    const uint32_t handle = f.system.AllocateVoiceHandle();
    f.system.BeginEvent(kStartSound);
    f.system.AddInt(kSoundIdRecord, int32_t(kTone));
    f.system.AddInt(kHandleRecord, int32_t(handle));
    f.system.SendEvent();
    f.Frame();
    ASSERT_NE(f.system.FindSound(handle), nullptr);
    EXPECT_GT(f.Core().GetSystem()->GetVoiceCount(), 2u) << "the submixes and the tone's voice";

    // 0.25 s of tone at 44,100 Hz: a little over twelve frames of 20 ms.
    int frames = 1;
    float loudest = f.mPeak;
    while (f.system.FindSound(handle) != nullptr && frames < 100)
    {
        f.Frame();
        loudest = std::max(loudest, f.mPeak);
        ++frames;
    }
    // The tone's 0.5 at the sound's gain of 0.5 reaches the master mix, panned to the front.
    EXPECT_GT(loudest, 0.1f);
    EXPECT_LT(loudest, 0.5f);
    EXPECT_GE(frames, 12) << "the sound lasted its sample";
    EXPECT_LT(frames, 40) << "the player's end ended the sound";
    f.system.Update(0.02f); // the game reads what the pass sent
    EXPECT_FALSE(f.system.IsHandleActive(handle));
    EXPECT_EQ(f.system.Handles().VoiceRing().Count(), free);
}

// The music of the levels ("test_music" of the sample level, "bio_massive" of a level that names
// none) and the wind of the sample ambient wind trigger ("Amb_Wind") are heard from their start
// and loop: after three seconds, past the two seconds of its
// sample, it still plays and is still heard, below the clipping level.
TEST(DefaultAudioData, TheLevelMusicIsHeardAndLoops)
{
    const struct
    {
        const char* name;
        uint32_t id;
    } cases[] = {{"test_music", 0x169F0A5D}, {"bio_massive", 0xEE2C9532}, {"Amb_Wind", 0x55C6BEBC}};
    for (const auto& c : cases)
    {
        Fixture f;
        ASSERT_TRUE(f.system.Initialize());
        const uint32_t handle = f.system.AllocateVoiceHandle();
        f.system.BeginEvent(kStartSound);
        f.system.AddInt(kSoundIdRecord, int32_t(c.id));
        f.system.AddInt(kHandleRecord, int32_t(handle));
        f.system.SendEvent();
        float first = 0.0f, last = 0.0f;
        for (int frame = 0; frame < 150; ++frame) // 3 s of 20 ms frames
        {
            f.Frame();
            (frame < 50 ? first : last) = std::max(frame < 50 ? first : last, f.mPeak);
        }
        EXPECT_NE(f.system.FindSound(handle), nullptr) << c.name << ": a looped sound plays on";
        // At most 0.3 in the sample, at the sound's gain of 0.5.
        EXPECT_GT(first, 0.02f) << c.name;
        EXPECT_GT(last, 0.02f) << c.name << ": heard after its sample's end";
        EXPECT_LE(std::max(first, last), 0.16f) << c.name;
        // Stopped as the level's end stops it, it ends.
        f.system.BeginEvent(kStopSound);
        f.system.AddInt(kHandleRecord, int32_t(handle));
        f.system.AddInt(kStopFlagRecord, 0);
        f.system.SendEvent();
        for (int frame = 0; frame < 50 && f.system.FindSound(handle) != nullptr; ++frame)
            f.Frame();
        EXPECT_EQ(f.system.FindSound(handle), nullptr) << c.name;
    }
}

// The level music still playing when the program ends: shutting the audio system down stops
// it and gives back its voice, its sample and its stream (the leak checker of the checked build
// finds nothing left when this program ends).
TEST(DefaultAudioData, ALoopedSoundPlayingAtShutdownIsReleasedWithIt)
{
    Fixture f;
    ASSERT_TRUE(f.system.Initialize());
    const uint32_t handle = f.system.AllocateVoiceHandle();
    f.system.BeginEvent(kStartSound);
    f.system.AddInt(kSoundIdRecord, int32_t(0x169F0A5D)); // "test_music", looped
    f.system.AddInt(kHandleRecord, int32_t(handle));
    f.system.SendEvent();
    for (int frame = 0; frame < 125; ++frame) // 2.5 s: past the end of its 2 s sample, looping
        f.Frame();
    ASSERT_NE(f.system.FindSound(handle), nullptr);
    EXPECT_GT(f.mPeak, 0.02f) << "heard up to the shutdown";
    EXPECT_GT(f.Core().GetSystem()->GetVoiceCount(), 2u) << "the submixes and the music's voice";
    f.system.Shutdown();
    EXPECT_EQ(f.system.FindSound(handle), nullptr);
    EXPECT_EQ(f.system.GetCore(), nullptr) << "the middleware it made is released";
}

// Each voice line the client's feedback events play (the announcer's lines of the feedback event
// table, by sound id) is heard and ends, so the feedback's queue moves on to its next line.
TEST(DefaultAudioData, EveryFeedbackVoiceLineIsHeardAndEnds)
{
    const uint32_t lines[] = {
        0x82B9C590, 0xD3B49600, 0xFF446C6D, 0xFF446C6E, 0xFF446C6F, 0x3EA950AE, 0x2A9D06BD, 0x09A04CBA,
        0x58272E2A, 0x801EFA0C, 0xF5E4613B, 0xE1962D68, 0xC0A38338, 0x79899B25, 0x79899B26, 0x79899B27,
        0x3407EA3B, 0x9516CF2D, 0x03912B59, 0xDCB1964B, 0x7D5E7D78, 0x7AC9913C, 0x86676921, 0x86676922,
        0x86676923, 0x6F828D9A, 0xF6C73CAE, 0xF23096C2, 0x339E777B, 0x5DFEFC4B};
    Fixture f;
    ASSERT_TRUE(f.system.Initialize());
    for (uint32_t line : lines)
    {
        const uint32_t handle = f.system.AllocateVoiceHandle();
        f.system.BeginEvent(kStartSound);
        f.system.AddInt(kSoundIdRecord, int32_t(line));
        f.system.AddInt(kHandleRecord, int32_t(handle));
        f.system.SendEvent();
        f.Frame();
        ASSERT_NE(f.system.FindSound(handle), nullptr) << std::hex << line;
        float loudest = f.mPeak;
        int frames = 1;
        for (; frames < 100 && f.system.FindSound(handle) != nullptr; ++frames)
        {
            f.Frame();
            loudest = std::max(loudest, f.mPeak);
        }
        // 0.4 s of a chime at most 0.4: twenty frames of 20 ms and a few for the end.
        EXPECT_GT(loudest, 0.05f) << std::hex << line;
        EXPECT_LT(loudest, 0.5f) << std::hex << line;
        EXPECT_GE(frames, 19) << std::hex << line;
        EXPECT_LT(frames, 40) << std::hex << line << ": the line ended";
        f.system.Update(0.02f);
    }
}

// The sounds of a hit on the player's creature that the combat feedback starts are heard and
// end: the heavy hit's thump (0.15 s) and the high, middle and low hurt sounds (one 0.3 s groan
// at gains 1, 0.75 and 0.5, so their loudest mixes stand in those ratios).
TEST(DefaultAudioData, TheCombatFeedbacksHitSoundsAreHeardAndEnd)
{
    const struct
    {
        uint32_t id;
        int shortest, longest; // in 20 ms frames
    } sounds[] = {{0xE8ACFE1D, 7, 20}, {0xFCD39570, 15, 30}, {0xDAA8BA9E, 15, 30}, {0x4A631908, 15, 30}};
    Fixture f;
    ASSERT_TRUE(f.system.Initialize());
    std::vector<float> peaks;
    for (const auto& sound : sounds)
    {
        const uint32_t handle = f.system.AllocateVoiceHandle();
        f.system.BeginEvent(kStartSound);
        f.system.AddInt(kSoundIdRecord, int32_t(sound.id));
        f.system.AddInt(kHandleRecord, int32_t(handle));
        f.system.SendEvent();
        f.Frame();
        ASSERT_NE(f.system.FindSound(handle), nullptr) << std::hex << sound.id;
        float loudest = f.mPeak;
        int frames = 1;
        for (; frames < 100 && f.system.FindSound(handle) != nullptr; ++frames)
        {
            f.Frame();
            loudest = std::max(loudest, f.mPeak);
        }
        EXPECT_GT(loudest, 0.05f) << std::hex << sound.id;
        EXPECT_LT(loudest, 1.0f) << std::hex << sound.id;
        EXPECT_GE(frames, sound.shortest) << std::hex << sound.id;
        EXPECT_LT(frames, sound.longest) << std::hex << sound.id << ": the sound ended";
        peaks.push_back(loudest);
        f.system.Update(0.02f);
    }
    EXPECT_NEAR(peaks[2] / peaks[1], 0.75f, 0.05f);
    EXPECT_NEAR(peaks[3] / peaks[1], 0.5f, 0.05f);
}

// A sound of the audio thread's own ring ends once; a second "finished" notification for its
// handle must not put the handle into the ring twice.
TEST(DefaultAudioData, ADuplicatedEndOfAnInternalSoundReturnsItsHandleOnce)
{
    Fixture f;
    ASSERT_TRUE(f.system.Initialize());
    const uint32_t handle = f.system.AllocateInternalHandle();
    ASSERT_GE(handle, 2001u);
    ASSERT_TRUE(f.system.StartSoundById(kClick, handle, nullptr, 0.0));
    for (int i = 0; i < 50 && f.system.FindSound(handle) != nullptr; ++i)
        f.Frame();
    ASSERT_EQ(f.system.FindSound(handle), nullptr);
    f.Frame();
    EXPECT_EQ(f.system.Handles().InternalRing().Count(), 1000u);
    f.system.PostNotification(AudioSystem::kSoundEndedNotification, handle);
    f.system.HandlePendingNotifications();
    EXPECT_EQ(f.system.Handles().InternalRing().Count(), 1000u);
    std::set<uint32_t> seen;
    for (uint32_t got = f.system.AllocateInternalHandle(); got != 0; got = f.system.AllocateInternalHandle())
        ASSERT_TRUE(seen.insert(got).second) << got;
    EXPECT_EQ(seen.size(), 1000u);
}

// A placed start whose position is not a number: while the tone plays, no attribute of any
// plug-in the middleware renders holds a value that is not a number.
TEST(DefaultAudioData, ANaNPositionOfAStartNeverReachesTheMiddleware)
{
    Fixture f;
    ASSERT_TRUE(f.system.Initialize());
    auto* list = new ResourceConfiguration;
    list->AddRef();
    list->SetValue(0x6610C2BD, ZoVariant(uint32_t(0x01A527DB)));
    ZoVariant key;
    key.SetKey(ZoVariant::Key{{kTone, 0x01A527DB, AudioSystem::kAudioGroup}});
    list->SetValue(0x701ED91E, key);
    list->SetValue(0x12D2A4D4, ZoVariant(true));  // is3d
    list->SetValue(0x0F616B72, ZoVariant(1.0f));  // minimum distance
    list->SetValue(0x03593710, ZoVariant(50.0f)); // maximum distance
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const uint32_t handle = f.system.AllocateVoiceHandle();
    f.system.BeginEvent(kStartSound);
    f.system.AddInt(kSoundIdRecord, int32_t(kTone));
    f.system.AddInt(kHandleRecord, int32_t(handle));
    f.system.AddWord(kListRecord, reinterpret_cast<uintptr_t>(static_cast<IPropertyList*>(list)));
    f.system.AddFloat(kX, nan);
    f.system.AddFloat(kY, 2.0f);
    f.system.AddFloat(kZ, 0.0f);
    f.system.SendEvent();
    const uint32_t before = f.Core().GetSystem()->GetVoiceCount();
    int playing = 0, nans = 0;
    for (int i = 0; i < 40 && nans == 0; ++i)
    {
        f.Frame();
        if (f.system.FindSound(handle) == nullptr)
            break;
        playing += f.Core().GetSystem()->GetVoiceCount() > before ? 1 : 0;
        for (float value : f.Attributes())
            nans += std::isnan(value) ? 1 : 0;
    }
    EXPECT_EQ(nans, 0);
    EXPECT_GE(playing, 10) << "the tone's voice played in the middleware";
    list->Release();
}

// A master submix without an output stage fails the start-up after the middleware was made:
// the failed start releases it again, and nobody finds an audio system.
TEST(DefaultAudioData, AFailedStartUpReleasesTheMiddlewareItMade)
{
    Fixture f;
    const char master[] = "1\r\nSub0\r\n";
    ASSERT_TRUE(WriteRecordData(f.mData, {0x699C3E03, 0x029E333B, AudioSystem::kAudioGroup}, master,
                                uint32_t(sizeof master - 1)));
    f.system.AddRef(); // the fixture's hold, past the failed start
    EXPECT_FALSE(f.system.Start());
    EXPECT_EQ(AudioSystem::Get(), nullptr);
    EXPECT_EQ(f.system.GetCore(), nullptr);
    EXPECT_EQ(tz::audio::core::System::Get(), nullptr) << "the middleware made for the start is gone";
}
