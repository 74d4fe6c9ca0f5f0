// Patch bundles as resources: a reload keeps the old buffer while the engine holds lookups into
// it, an unreadable record leaves the bundle unloaded, and loads asked for on another thread
// run on the audio thread between its engine updates.
#include "audio/game/sound/PatchBundles.h"
#include "audio/game/sound/PatchAllocator.h"
#include "audio/game/sound/PatchVoiceManager.h"

#include "audio/game/sound/tests/BundleRecord.h"
#include "audio/patches/System.h"

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <cstring>
#include <thread>

using namespace Sound;
using SoundTesting::cBundleRecord;

namespace
{

std::atomic<bool> gInUpdate{false};
std::atomic<bool> gLoadedDuringUpdate{false};
std::atomic<int> gSampleRecords{0};
std::thread::id gSampleThread;

void OnBundleRecord(const char*, const void*, uint32_t)
{
    gSampleThread = std::this_thread::get_id();
    if (gInUpdate)
        gLoadedDuringUpdate = true;
    ++gSampleRecords;
}

class PatchBundles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ZoPd::SystemConfiguration c = ZoPd::GameConfiguration(&mAllocator, &mHost);
        c.bundleRecordCallback = OnBundleRecord;
        ASSERT_TRUE(ZoPd::CreateSingleton(c));
        mSystem = ZoPd::GetSingleton();
        mQueue->Open();
        mFactory->AddRef();
    }
    void TearDown() override
    {
        mFactory->Release();
        ZoPd::DestroySingleton();
        mQueue->Close();
    }
    cPatchBundleResource* Create(cBundleRecord& record)
    {
        IResourceObject* object = nullptr;
        if (!mFactory->CreateResource(&record, &object, nullptr, cPatchBundleResource::kType))
            return nullptr;
        return static_cast<cPatchBundleResource*>(object);
    }
    bool Loaded(const char* name) { return mSystem->IsBundleLoaded(mSystem->HashName(name)); }

    cPatchAllocator mAllocator;
    cZoPDVoiceManager mHost{nullptr};
    ZoPd::System* mSystem = nullptr;
    std::shared_ptr<cPatchBundleQueue> mQueue = std::make_shared<cPatchBundleQueue>();
    cFactoryBinaryZoPD* mFactory = new cFactoryBinaryZoPD(mQueue);
};

} // namespace

TEST_F(PatchBundles, AReloadKeepsTheOldBufferUntilTheEngineReleasesIt)
{
    cBundleRecord first("thunder.bundle"), changed("thunder_changed.bundle");
    ASSERT_FALSE(first.mBytes.empty());
    cPatchBundleResource* bundle = Create(first);
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(bundle->GetNameHash(), mSystem->HashName("thunder"));
    int32_t id = -1;
    ASSERT_TRUE(mSystem->CreateInstance(bundle->GetNameHash(), &id));

    // A lookup into the first buffer, held across the reload.
    const ZoPd::t_symbol name = mSystem->GetSymbols().Intern("thunder");
    const char* oldText = nullptr;
    uint32_t length = 0;
    ASSERT_TRUE(mSystem->GetAssets().LookupPatchText(mSystem->GetSymbols().Intern(""), name, mSystem->GetAssets().TypePd(), &oldText, &length));

    ASSERT_TRUE(mFactory->ReadResource(&changed, bundle, nullptr, cPatchBundleResource::kType));
    EXPECT_TRUE(mSystem->IsInstanceBusy(id)); // reopened under its id
    EXPECT_EQ(mQueue->KeptBuffers(), 1u);
    EXPECT_NE(std::string(oldText, length).find("print first"), std::string::npos); // still readable

    const char* newText = nullptr;
    ASSERT_TRUE(mSystem->GetAssets().LookupPatchText(mSystem->GetSymbols().Intern(""), name, mSystem->GetAssets().TypePd(), &newText, &length));
    EXPECT_NE(std::string(newText, length).find("print second"), std::string::npos);
    mSystem->GetAssets().ReleasePatchText(newText);

    mQueue->RunQueued();
    EXPECT_EQ(mQueue->KeptBuffers(), 1u) << "freed while a lookup holds it";
    mSystem->GetAssets().ReleasePatchText(oldText);
    mQueue->RunQueued();
    EXPECT_EQ(mQueue->KeptBuffers(), 0u);

    mSystem->DestroyInstance(id);
    bundle->Release();
    EXPECT_FALSE(Loaded("thunder"));
}

TEST_F(PatchBundles, ABundleWhoseRecordCannotBeReadStaysUnloaded)
{
    cBundleRecord missing("no-such.bundle");
    EXPECT_EQ(Create(missing), nullptr);
    EXPECT_FALSE(Loaded("thunder"));

    cBundleRecord first("thunder.bundle");
    cPatchBundleResource* bundle = Create(first);
    ASSERT_NE(bundle, nullptr);
    ASSERT_TRUE(Loaded("thunder"));
    EXPECT_FALSE(mFactory->ReadResource(&missing, bundle, nullptr, cPatchBundleResource::kType));
    EXPECT_FALSE(Loaded("thunder"));
    EXPECT_EQ(bundle->GetNameHash(), 0u);
    bundle->Release();
    mQueue->RunQueued();
    EXPECT_EQ(mQueue->KeptBuffers(), 0u);
}

TEST_F(PatchBundles, WithTheAudioSystemGoneALoadFailsAtOnce)
{
    mQueue->Close();
    cBundleRecord first("thunder.bundle");
    EXPECT_EQ(Create(first), nullptr);
    EXPECT_FALSE(Loaded("thunder"));
}

// The test thread plays the audio thread: passes of queued work, then an engine update. A job
// thread asks for a load meanwhile; the load must run on the audio thread, outside an update.
// A barrier lets the job ask just as the first update starts, so a load that ran on the job
// thread would overlap it (and ThreadSanitizer, make tsan, would report the engine's state).
TEST_F(PatchBundles, ALoadFromAJobThreadRunsAtTheStartOfAnAudioPass)
{
    gSampleRecords = 0;
    gLoadedDuringUpdate = false;
    cBundleRecord sample("thunder_sample.bundle");
    std::atomic<bool> done{false};
    std::barrier start(2);
    cPatchBundleResource* bundle = nullptr;
    std::thread job([&] {
        start.arrive_and_wait();
        bundle = Create(sample);
        done = true;
    });
    bool first = true;
    while (!done)
    {
        mQueue->RunQueued();
        gInUpdate = true;
        if (first)
            start.arrive_and_wait();
        first = false;
        mSystem->Update();
        std::this_thread::yield();
        gInUpdate = false;
    }
    job.join();
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(gSampleRecords.load(), 1);
    EXPECT_EQ(gSampleThread, std::this_thread::get_id());
    EXPECT_FALSE(gLoadedDuringUpdate.load());
    EXPECT_TRUE(Loaded("thunder"));

    // Its release from the job side waits for the next pass too.
    std::thread([&] { bundle->Release(); }).join();
    EXPECT_TRUE(Loaded("thunder"));
    mQueue->RunQueued();
    EXPECT_FALSE(Loaded("thunder"));
}
