/*
 * Checks how voices are created, ordered, decayed and expelled, and how plug-in types are
 * registered. Voice creation initialises the plug-ins at once but queues the insertion, so the
 * voice list changes when ExecuteCommandBuffer runs. The Recorder plug-ins write the steps of
 * their life to a shared log, which tests compare with the expected order. Several tests leave
 * their voices unreleased; the fixture then requires that releasing the system returns their
 * memory too.
 */
#include "audio/middleware/core/BlockRenderer.h"
#include "audio/middleware/core/Dac.h"
#include "audio/middleware/core/PlugInRegistry.h"
#include "audio/middleware/core/System.h"
#include "audio/middleware/core/UserMusicArbiter.h"
#include "audio/middleware/core/Voice.h"
#include "audio/middleware/tests/support/RecordingAllocator.h"
#include "audio/middleware/tests/support/TestPlugIns.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

using namespace tz::audio::core;
using namespace tz::audio::test;

namespace {

class VoiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The log is static and outlives each test, so entries from earlier tests have to go.
        PlugInLog().clear();
        mSystem = System::Create(&mAllocator, 64 * 1024);
        ASSERT_NE(mSystem, nullptr);
        mSystem->SetSampleRate(48000.0f);
    }
    void TearDown() override
    {
        mSystem->Release();
        EXPECT_EQ(mAllocator.LiveCount(), 0u);
        EXPECT_EQ(mAllocator.BadFrees(), 0u);
    }

    // A voice of recorders tagged tags[i].
    Voice* MakeVoice(uint8_t order, const std::vector<RecorderParams>& params, PlugIn*** plugIns = nullptr)
    {
        // Each record points at the caller's parameters. Recorder::Init copies them during Create,
        // so they need to live only until this call returns.
        std::vector<VoiceCreationRecord> records;
        for (const RecorderParams& p : params)
            records.push_back({&p, &Recorder::Descriptor(), 2});
        // Gives Create somewhere to store the plug-in array when the caller did not ask for it.
        PlugIn** out = nullptr;
        mSystem->Lock();
        Voice* voice = Voice::Create(order, uint32_t(records.size()), records.data(), plugIns ? plugIns : &out, mSystem);
        mSystem->Unlock();
        return voice;
    }

    // Processing order of the voice list, by the first recorder's tag.
    std::vector<std::string> ListOrder()
    {
        std::vector<std::string> out;
        // The cast is unchecked, so this works only while the first plug-in of every listed voice
        // is a Recorder.
        for (uint32_t i = 0; i < mSystem->GetVoiceCount(); ++i)
            out.push_back(static_cast<Recorder*>(mSystem->GetVoiceList()[i].mpVoice->PlugIns()[0])->mParams.tag);
        return out;
    }

    RecordingAllocator mAllocator;
    System* mSystem = nullptr;
};

// Init logs before it reports failure, so c.init appears. The failing plug-in is released and
// destroyed first, then the earlier ones in creation order, a before b.
TEST_F(VoiceTest, AFailingThirdInitReleasesTheFirstTwoInOrder)
{
    RecorderParams a{"a", false, 0}, b{"b", false, 0}, c{"c", true, 0};
    const size_t live = mAllocator.LiveCount();
    EXPECT_EQ(MakeVoice(5, {a, b, c}), nullptr);
    EXPECT_EQ(PlugInLog(), (std::vector<std::string>{"a.init", "b.init", "c.init", "c.release", "c.destroy",
                                                     "a.release", "a.destroy", "b.release", "b.destroy"}));
    EXPECT_EQ(mAllocator.LiveCount(), live);
    EXPECT_EQ(mSystem->GetCommandBytesUsed(), 0u); // no insertion posted
    // An update after the failure confirms that no half-built voice reaches the list.
    mSystem->ExecuteCommandBuffer();
    EXPECT_EQ(mSystem->GetVoiceCount(), 0);
}

TEST_F(VoiceTest, LayoutFollowsTheNativeSizeFormula)
{
    RecorderParams a{"a", false, 0}, b{"b", false, 0};
    PlugIn** plugIns = nullptr;
    Voice* voice = MakeVoice(1, {a, b}, &plugIns);
    ASSERT_NE(voice, nullptr);
    // Rounds v up to a multiple of m, for example (37 + 7) / 8 * 8 = 40.
    auto round = [](size_t v, size_t m) { return (v + m - 1) / m * m; };
    // The voice is one block: the Voice with its two plug-in pointers, padded to 8, then a process
    // record per plug-in, then the instances. Each instance starts on a multiple of 16, but the
    // end of the last is not padded.
    const size_t header = round(sizeof(Voice) + 2 * sizeof(PlugIn*), 8) + 2 * sizeof(ProcessRecord);
    const size_t expected = round(round(header, 16) + sizeof(Recorder), 16) + sizeof(Recorder);
    EXPECT_EQ(voice->mSize, expected);
    EXPECT_EQ(plugIns, voice->PlugIns());
    const auto* base = reinterpret_cast<const uint8_t*>(voice);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(plugIns[0]) - base, ptrdiff_t(round(header, 16)));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(plugIns[1]) % 16, 0u);
    EXPECT_EQ(voice->ProcessRecords()[1].mInstanceSize, sizeof(Recorder));
    // The second plug-in takes in the 2 channels that MakeVoice puts in each record; the first has
    // no plug-in before it and gets 0.
    EXPECT_EQ(plugIns[1]->mInputChannels, 2);
    EXPECT_EQ(plugIns[0]->mInputChannels, 0);
    EXPECT_EQ(voice->mLastPullStage, Voice::kNoPullStage);
    EXPECT_FLOAT_EQ(voice->mLoad[0], 17066.668f);
    EXPECT_STREQ(voice->mpName, "Unknown");
    EXPECT_EQ(voice->mCreationBatch, mSystem->GetCommandBatch());
    mSystem->Lock();
    // No update has run, so the insertion is still queued when the voice is released. TearDown
    // checks that this order leaves nothing allocated.
    voice->Release();
    mSystem->Unlock();
}

// Insertions run in posting order, and a new voice goes in front of those with an equal order. So
// the second voice of order 4 lands before the first one, between orders 1 and 9.
TEST_F(VoiceTest, SmallerOrdersRenderFirstAndEqualOrdersNewestFirst)
{
    RecorderParams late{"late"}, first{"first"}, second{"second"}, early{"early"};
    MakeVoice(9, {late});
    MakeVoice(4, {first});
    MakeVoice(4, {second});
    MakeVoice(1, {early});
    mSystem->ExecuteCommandBuffer();
    EXPECT_EQ(ListOrder(), (std::vector<std::string>{"early", "second", "first", "late"}));
}

TEST_F(VoiceTest, TheThirtyThirdVoiceGrowsTheListFrom32To64)
{
    RecorderParams p{"v"};
    for (int i = 0; i < 32; ++i)
        ASSERT_NE(MakeVoice(1, {p}), nullptr);
    mSystem->ExecuteCommandBuffer();
    // 32 voices fit exactly; growth waits until the next one is inserted.
    EXPECT_EQ(mSystem->GetVoiceCapacity(), 32);
    ASSERT_NE(MakeVoice(1, {p}), nullptr);
    mSystem->ExecuteCommandBuffer();
    EXPECT_EQ(mSystem->GetVoiceCapacity(), 64);
    EXPECT_EQ(mSystem->GetVoiceCount(), 33);
    // One live array of 64 nodes shows that the smaller one was freed after the growth.
    size_t lists = 0;
    for (const auto& a : mAllocator.Live())
        if (a.name == "tz::audio::core::System::mpVoiceListNodes") {
            EXPECT_EQ(a.size, 64 * sizeof(VoiceListNode));
            ++lists;
        }
    EXPECT_EQ(lists, 1u);
}

TEST_F(VoiceTest, AVoiceTheListCannotTakeIsExpelledWithReasonOne)
{
    RecorderParams p{"v"};
    Voice* voice = MakeVoice(1, {p});
    // Armed after MakeVoice, so the voice itself is allocated and the failure falls in the update
    // that inserts it.
    mAllocator.FailNth(1); // the list's first growth
    mSystem->ExecuteCommandBuffer();
    EXPECT_TRUE(voice->IsExpelled());
    EXPECT_EQ(voice->mExpelReason, Voice::kExpelListFull);
    EXPECT_EQ(mSystem->GetExpelledVoices(), voice);
    mSystem->Lock();
    voice->Release();
    mSystem->Unlock();
    // The expelled voice stays on its own list until it has been released and an update has run.
    mSystem->ExecuteCommandBuffer();
    EXPECT_EQ(mSystem->GetExpelledVoices(), nullptr);
}

// The voice keeps the sum of its plug-ins' contributions, 1000 + 250 = 1250 frames. A change
// applies the difference, 400 - 1000 = -600, which gives 650, and mDecayApplied holds the amount
// now counted. GetDecayTime divides by the sample rate, about 0.0135 seconds here.
TEST_F(VoiceTest, DecayContributionChangesMoveTheVoiceDecayTime)
{
    RecorderParams tail{"tail", false, 1000.0f}, other{"other", false, 250.0f};
    PlugIn** plugIns = nullptr;
    Voice* voice = MakeVoice(1, {tail, other}, &plugIns);
    ASSERT_NE(voice, nullptr);
    EXPECT_FLOAT_EQ(voice->mDecayTime, 1250.0f);
    plugIns[0]->SetDecay(400.0f);
    EXPECT_FLOAT_EQ(voice->mDecayTime, 650.0f); // lowered by 600
    EXPECT_FLOAT_EQ(plugIns[0]->mDecayApplied, 400.0f);
    EXPECT_FLOAT_EQ(voice->GetDecayTime(), 650.0f / 48000.0f);
    mSystem->Lock();
    voice->Release();
    mSystem->Unlock();
}

TEST_F(VoiceTest, DecayingVoicesAreExpelledWhenTheirDecayHasElapsed)
{
    RecorderParams tail{"tail", false, 512.0f};
    Voice* voice = MakeVoice(1, {tail});
    mSystem->ExecuteCommandBuffer();
    voice->BeginDecay();
    EXPECT_EQ(voice->mState, Voice::kDecaying);
    EXPECT_FLOAT_EQ(voice->mDecayMaximum, 512.0f);
    voice->BeginDecay(); // only from playing
    // The elapsed time is set by hand to test the limit, which is inclusive: 511 of 512 frames
    // keeps the voice, 512 expels it.
    voice->mDecayElapsed = 511.0f;
    mSystem->ExecuteCommandBuffer();
    EXPECT_FALSE(voice->IsExpelled());
    voice->mDecayElapsed = 512.0f;
    mSystem->ExecuteCommandBuffer();
    EXPECT_TRUE(voice->IsExpelled());
    EXPECT_EQ(voice->mExpelReason, Voice::kExpelDecayEnded);
    EXPECT_EQ(mSystem->GetVoiceCount(), 0);
    EXPECT_FLOAT_EQ(voice->mLoad[0], 0.0f);
    voice->Expel(1); // expelling again changes nothing
    EXPECT_EQ(voice->mExpelReason, Voice::kExpelDecayEnded);
    mSystem->Lock();
    voice->Release();
    mSystem->Unlock();
    // This update destroys the voice, so the checks after it read the system and the log and no
    // longer touch the pointer.
    mSystem->ExecuteCommandBuffer();
    EXPECT_EQ(mSystem->GetExpelledVoices(), nullptr);
    EXPECT_EQ(PlugInLog().back(), "tail.destroy");
}

TEST_F(VoiceTest, SetAttributeStoresOnTheMixingThreadAndRefusesUnknownIndexes)
{
    RecorderParams p{"r"};
    PlugIn** plugIns = nullptr;
    MakeVoice(1, {p}, &plugIns);
    auto* recorder = static_cast<Recorder*>(plugIns[0]);
    mSystem->Lock();
    EXPECT_TRUE(PostSetAttribute(recorder, 1, 0.25f));
    // Valid indexes are 0 and 1. A bad index is refused at posting time, so the bytes used must
    // not move. 0xFFFFFFFF would slip past a signed upper bound as -1.
    const uint32_t used = mSystem->GetCommandBytesUsed();
    EXPECT_FALSE(PostSetAttribute(recorder, 2, 1.0f)); // the type has two attributes
    EXPECT_FALSE(PostSetAttribute(recorder, 0xFFFFFFFFu, 1.0f));
    EXPECT_EQ(mSystem->GetCommandBytesUsed(), used);
    mSystem->Unlock();
    // Posting leaves the slot alone; the value arrives with the update.
    EXPECT_FLOAT_EQ(recorder->mSlots[1].mFloat, 0.0f);
    mSystem->ExecuteCommandBuffer();
    EXPECT_FLOAT_EQ(recorder->mSlots[1].mFloat, 0.25f);
}

TEST_F(VoiceTest, CreateRefusesWhenTheInsertionCommandCannotFit)
{
    mSystem->Release();
    // One byte too small for a single command record.
    mSystem = System::Create(&mAllocator, sizeof(CommandRecord) - 1);
    ASSERT_NE(mSystem, nullptr);
    const size_t live = mAllocator.LiveCount();
    // Calls also lists failed requests, so an equal count means that Create tested for room before
    // asking for memory.
    const size_t calls = mAllocator.Calls().size();
    RecorderParams p{"r"};
    EXPECT_EQ(MakeVoice(1, {p}), nullptr);
    EXPECT_EQ(mAllocator.LiveCount(), live);
    EXPECT_EQ(mAllocator.Calls().size(), calls); // nothing was even allocated
    EXPECT_TRUE(PlugInLog().empty());
    EXPECT_EQ(mSystem->GetRefusedPosts(), 1u);
}

TEST_F(VoiceTest, RegistryKeepsTheFirstRecordOfAType)
{
    PlugInRegistry* registry = mSystem->GetPlugInRegistry();
    ASSERT_NE(registry, nullptr);
    ASSERT_TRUE(mSystem->RegisterAllPlugIns());
    EXPECT_EQ(registry->GetCount(), 40u);
    EXPECT_EQ(registry->Find(FourCC("Dac0")), &Dac::Descriptor());
    EXPECT_EQ(registry->Find(FourCC("Uma0")), &UserMusicArbiter::Descriptor());
    // The table's order.
    const char order[][5] = {"AiW0", "BF60", "BI20", "Co10", "Dac0", "Del0", "Gai0", "GaF0", "HPB0", "HF60",
                             "HI20", "HS20", "Li10", "LPB0", "LF60", "LI20", "LS20", "MCh0", "MtP0", "PPl0", "Pn20",
                             "Pn21", "Pn30", "Pau0", "PI20", "RaP2", "Rch0", "Rsp0", "RIR1", "RM10", "Rou0", "Scp0", "Sen0", "Sin0", "Fx40", "SnP1", "Sub0", "TSt0", "Uma0",
                             "VuM0"};
    // The index is the position in the registration table, from 0 for AiW0 through 4 for Dac0 to
    // 39 for VuM0.
    for (uint16_t i = 0; i < std::size(order); ++i) {
        ASSERT_NE(registry->Find(FourCC(order[i])), nullptr) << order[i];
        EXPECT_EQ(registry->Find(FourCC(order[i]))->mRegistrationIndex, i) << order[i];
    }
    // A copy with the same FourCC is not added: Add returns the record already held, so the
    // registry does not end up pointing at this local.
    PlugInDescriptor twin = Dac::Descriptor();
    EXPECT_EQ(registry->Add(&twin), &Dac::Descriptor());
    EXPECT_EQ(registry->GetCount(), 40u);
    EXPECT_EQ(registry->Find(FourCC("Xyz0")), nullptr);
    EXPECT_NE(Dac::Descriptor().mpFields[0].mpInfo, nullptr); // the one-time set-up ran
    EXPECT_STREQ(Dac::Descriptor().mpFields[0].mpInfo->mpName, "ATTRIBUTE_GETMODE");
}

// The first character is the highest byte: S, u, b, 0 are 0x53, 0x75, 0x62, 0x30.
TEST(FourCCTest, PacksBigEndian)
{
    EXPECT_EQ(FourCC("Sub0"), 0x53756230u);
    EXPECT_EQ(FourCC("Dac0"), 0x44616330u);
}

// The type accepts null parameters, reports status 0 and takes an event with null data.
TEST_F(VoiceTest, UserMusicArbiterIsAnInertHeader)
{
    const VoiceCreationRecord record{nullptr, &UserMusicArbiter::Descriptor(), 2};
    PlugIn** plugIns = nullptr;
    mSystem->Lock();
    Voice* voice = Voice::Create(1, 1, &record, &plugIns, mSystem);
    mSystem->Unlock();
    ASSERT_NE(voice, nullptr);
    EXPECT_EQ(plugIns[0]->GetStatus(), 0u);
    plugIns[0]->HandleEvent(0, nullptr);
    mSystem->Lock();
    voice->Release();
    mSystem->Unlock();
}

} // namespace
