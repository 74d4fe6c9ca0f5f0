/*
 * Checks the impulse response reverb by running it inside a small real engine: a looping scripted
 * source feeds it in a two-stage voice, and the block renderer pulls 256 frames at a time. Start
 * builds that chain, Apply and StopReverb send the reverb its two events, and Step renders a block
 * and returns its samples. Events are posted under the system lock and then run by
 * ExecuteCommandBuffer, so a test sees their effect when the helper returns. The tests read the
 * reverb's own fields, the voice's load and decay figures and the allocator's list of live blocks,
 * and compare the sound with an external model.
 */
#include "audio/middleware/core/BlockRenderer.h"
#include "audio/middleware/core/PlugInRegistry.h"
#include "audio/middleware/core/System.h"
#include "audio/middleware/core/Voice.h"
#include "audio/middleware/plugins/ReverbIR1.h"
#include "audio/middleware/tests/support/IrFiles.h"
#include "audio/middleware/tests/support/RecordingAllocator.h"
#include "audio/middleware/tests/support/TestPlugIns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace tz::audio::plugins {
namespace {

using namespace tz::audio::core;
using test::IrFile;
using test::ScriptedSource;
using test::ScriptedSourceParams;

constexpr uint32_t kFrames = BlockRenderer::kBlockFrames;

class ReverbIR1Test : public ::testing::Test
{
protected:
    // The table is interleaved by input channel, so {0.5, -0.25} with two inputs is a single frame
    // that loops as two constant signals. The method returns void because gtest's ASSERT macros
    // leave a function without a value.
    void Start(std::vector<float> table, uint8_t inputs, uint8_t outputs)
    {
        mSystem = System::Create(&mAllocator, 16 * 1024);
        ASSERT_NE(mSystem, nullptr);
        mSystem->SetSampleRate(48000.0f);
        mRenderer = std::make_unique<BlockRenderer>(mSystem);
        mTable = std::move(table);
        // The source gets a bare pointer into mTable, so the address is taken after the move and
        // the table stays a member that outlives the voice.
        mSource.table = mTable.data();
        mSource.tableFrames = uint32_t(mTable.size() / inputs);
        mSource.channels = inputs;
        mSource.loop = true;
        const VoiceCreationRecord records[] = {{&mSource, &ScriptedSource::Descriptor(), inputs},
                                               {nullptr, &ReverbIR1::Descriptor(), outputs}};
        PlugIn** plugIns = nullptr;
        mSystem->Lock();
        mVoice = Voice::Create(0, 2, records, &plugIns, mSystem);
        mSystem->Unlock();
        ASSERT_NE(mVoice, nullptr);
        mSystem->ExecuteCommandBuffer();
        // Plug-ins come back in the order of the records: index 0 is the source, index 1 the
        // reverb.
        mReverb = static_cast<ReverbIR1*>(plugIns[1]);
    }
    void TearDown() override
    {
        // The renderer was built on the system, so it goes before the system is released. The
        // count is read last, when everything the engine took from the allocator must have been
        // given back.
        mRenderer.reset();
        if (mSystem)
            mSystem->Release();
        EXPECT_EQ(mAllocator.LiveCount(), 0u);
    }
    void Apply(const void* file)
    {
        // The record lives on this stack frame, which lasts until the command buffer has run. A
        // null file still travels inside a valid record.
        ReverbIR1::ReverbParams params{file};
        mSystem->Lock();
        mReverb->HandleEvent(ReverbIR1::EVENT_APPLYREVERB, &params);
        mSystem->Unlock();
        mSystem->ExecuteCommandBuffer();
    }
    void StopReverb()
    {
        mSystem->Lock();
        mReverb->HandleEvent(ReverbIR1::EVENT_STOPREVERB, nullptr);
        mSystem->Unlock();
        mSystem->ExecuteCommandBuffer();
    }
    // One block; the output channels, planar.
    std::vector<float> Step(uint32_t channels)
    {
        MixInfo mix;
        mix.mpVoices = mSystem->GetVoiceList();
        mix.mVoiceCount = mSystem->GetVoiceCount();
        mix.mSampleRate = mSystem->GetSampleRate();
        EXPECT_EQ(mRenderer->Render(mix), 1);
        std::vector<float> out;
        for (uint32_t c = 0; c < channels; ++c) {
            const float* p = mRenderer->Current().Channel(c);
            // Copied out, so that a caller can keep one block while the next is rendered. Channel
            // c starts at c x 256 in the result.
            out.insert(out.end(), p, p + kFrames);
        }
        return out;
    }
    // Counts live allocations by exact name. The tests use it to tell a rebuilt buffer (still one)
    // from a leaked one (two) or a freed one (none).
    size_t LiveNamed(const std::string& name) const
    {
        const auto live = mAllocator.Live();
        return size_t(std::count_if(live.begin(), live.end(), [&](const auto& a) { return a.name == name; }));
    }
    // The arguments give the kind of response, then its block length B, its length in samples and
    // its channel count: "noise 256 400 2" is 400 samples in two channels with B = 256. The tool
    // prints nothing on success, so any output fails the expectation.
    IrFile MakeIr(const std::string& arguments)
    {
        const std::string path = mFolder / "ir.bin";
        EXPECT_EQ(test::RunIrTool("write '" + path + "' " + arguments), "");
        return test::LoadIrFile(path);
    }

    test::TemporaryFolder mFolder;
    test::RecordingAllocator mAllocator;
    System* mSystem = nullptr;
    std::unique_ptr<BlockRenderer> mRenderer;
    std::vector<float> mTable;
    ScriptedSourceParams mSource;
    Voice* mVoice = nullptr;
    ReverbIR1* mReverb = nullptr;
};

// An exact comparison: a residue of 1e-9 counts as sound, and so does a NaN, while negative zero
// passes.
bool AllZero(const std::vector<float>& v)
{
    return std::all_of(v.begin(), v.end(), [](float x) { return x == 0.0f; });
}

TEST_F(ReverbIR1Test, DescriptorAndRegistration)
{
    const PlugInDescriptor& d = ReverbIR1::Descriptor();
    EXPECT_STREQ(d.mpName, "ReverbIR1");
    EXPECT_EQ(d.mId, FourCC("RIR1"));
    EXPECT_EQ(d.mKind, kPlugInProcessor);
    EXPECT_EQ(d.mParameterCount, 0);
    EXPECT_EQ(d.mAttributeCount, 0);
    ASSERT_EQ(d.mEventCount, 2);
    EXPECT_STREQ(d.mpEvents[0].mpTexts->mpName, "EVENT_APPLYREVERB");
    EXPECT_STREQ(d.mpEvents[0].mpTexts->mpParameterRecord, "ReverbParams");
    EXPECT_STREQ(d.mpEvents[0].mpTexts->mpLabel, "Apply Reverb");
    EXPECT_EQ(d.mpEvents[0].mParameterCount, 1u);
    EXPECT_STREQ(d.mpEvents[1].mpTexts->mpName, "EVENT_STOPREVERB");
    EXPECT_STREQ(d.mpEvents[1].mpTexts->mpLabel, "Stop Reverb");
    EXPECT_EQ(d.mpEvents[1].mParameterCount, 0u);
    // The checks above need only the static descriptor. Registration needs a system, and Start
    // supplies one that TearDown can release.
    Start({0.5f}, 1, 1);
    ASSERT_TRUE(mSystem->RegisterAllPlugIns());
    EXPECT_EQ(mSystem->GetPlugInRegistry()->Find(FourCC("RIR1")), &ReverbIR1::Descriptor());
    EXPECT_EQ(d.mpFields[0].mValueType, kFieldPointer);
    ASSERT_NE(d.mpFields[0].mpInfo, nullptr);
    EXPECT_STREQ(d.mpFields[0].mpInfo->mpName, "pReverbIRFile");
    EXPECT_STREQ(d.mpFields[0].mpInfo->mpLabel, "Pointer to impulse response file");
}

TEST_F(ReverbIR1Test, SilentUntilAnIrIsAppliedAndAfterItIsStopped)
{
    // Constant inputs of 0.5 and -0.25 make the outputs easy to predict: once the response has
    // filled, they are constant too, and the sign shows whether the channels were swapped.
    Start({0.5f, -0.25f}, 2, 2);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(AllZero(Step(2)));
    IrFile file = MakeIr("impulse 256 1 1");
    Apply(file.Data());
    EXPECT_EQ(mReverb->mActive, 1u);
    std::vector<float> out;
    // Three blocks are rendered and the last is kept, so the 256 frames of delay have passed
    // before the samples are compared.
    for (int i = 0; i < 3; ++i)
        out = Step(2);
    // A unit impulse response: twice the input, one period late.
    EXPECT_NEAR(out[0], 1.0f, 1e-4f);
    EXPECT_NEAR(out[kFrames], -0.5f, 1e-4f);
    StopReverb();
    EXPECT_EQ(mReverb->mActive, 0u);
    // Stopping must free the work buffer and the transform instance at once, not leave them until
    // the voice dies.
    EXPECT_EQ(LiveNamed("Reverb IR Buffer"), 0u);
    EXPECT_EQ(LiveNamed("FFT instance"), 0u);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(AllZero(Step(2)));
}

TEST_F(ReverbIR1Test, ApplySizesTheConvolverRaisesTheLoadAndAddsTheDecay)
{
    Start({0.5f, 0.5f}, 2, 2);
    IrFile file = MakeIr("noise 256 400 2");
    // The voice's decay is compared as a difference, so whatever it held before the reverb was
    // applied drops out.
    const float decayBefore = mVoice->mDecayTime;
    // 1000 is below the share the reverb will ask for, 171929.92 / 3 = 57309.97, so all three
    // figures have to be raised.
    mVoice->mLoad[0] = mVoice->mLoad[1] = mVoice->mLoad[2] = 1000.0f;
    Apply(file.Data());
    // (2 (256 / 256 x 400) 22.65 + 256 x 8 x 2 x 18.09 + 2 x 256 x 10.97 + 256 x 8 x 2 x 18.09) / 1
    //   = 18120 + 74096.64 + 5616.64 + 74096.64 = 171929.92.
    EXPECT_FLOAT_EQ(ReverbIR1::CostEstimate(mReverb->mWords, 2, 2), 171929.92f);
    for (float load : mVoice->mLoad)
        EXPECT_FLOAT_EQ(load, 171929.92f / 3.0f);
    // The first term is B less one block of 256 frames, here 0; the second is the length of the
    // response.
    EXPECT_FLOAT_EQ(mVoice->mDecayTime - decayBefore, 0.0f + 400.0f);
    EXPECT_FLOAT_EQ(mReverb->mDecayRequested, 0.0f);
    EXPECT_FLOAT_EQ(mReverb->mDecayApplied, 400.0f);
    // B = 256: one call per period doing every transform and partition.
    const dsp::PartitionedConvolver& c = mReverb->mConvolver;
    EXPECT_EQ(c.mCalls, 1u);
    EXPECT_EQ(c.mpSchedule[0].mFft, 2);
    EXPECT_EQ(c.mpSchedule[0].mMac, 2);
    EXPECT_EQ(c.mpSchedule[0].mIfft, 2);
    // 400 samples fill one partition of 256 and leave 144 for the second.
    EXPECT_EQ(c.mLastPartitionLength, 144u);
    EXPECT_EQ(mReverb->mWords[5], 256u);

    // A second file while active rebuilds: B = 1,024 and 4,096 samples (an exact multiple).
    // A voice already busier than the estimate keeps its figures.
    mVoice->mLoad[0] = mVoice->mLoad[1] = mVoice->mLoad[2] = 1e9f;
    IrFile second = MakeIr("noise 1024 4096 1");
    Apply(second.Data());
    EXPECT_EQ(mVoice->mLoad[0], 1e9f);
    // One call per rendered block, so a period of 1,024 frames is spread over 1,024 / 256 = 4
    // calls.
    EXPECT_EQ(c.mCalls, 4u);
    EXPECT_EQ(c.mPartitions, 4u);
    // An exact multiple must give a full last partition of 1,024 samples, not an empty one.
    EXPECT_EQ(c.mLastPartitionLength, 1024u);
    // Still measured from before the first file, so the 400 frames added then must have been taken
    // back: 1024 - 256 = 768, plus 4096.
    EXPECT_FLOAT_EQ(mVoice->mDecayTime - decayBefore, 768.0f + 4096.0f);
    EXPECT_FLOAT_EQ(mReverb->mDecayRequested, 768.0f);
    EXPECT_EQ(LiveNamed("Reverb IR Buffer"), 1u);
    EXPECT_EQ(LiveNamed("FFT instance"), 1u);
    const auto live = mAllocator.Live();
    const auto block = std::find_if(live.begin(), live.end(), [](const auto& a) { return a.name == "Reverb IR Buffer"; });
    // M = 2064: Cout M 4 + 2 Cin M 4 + 12 K + 8 B Cout + 4 Cin F S with S = 2,050.
    EXPECT_EQ(block->size, 2u * 2064 * 4 + 2 * 2 * 2064 * 4 + 12 * 4 + 8 * 1024 * 2 + 4 * 2 * 4 * 2050);
    EXPECT_EQ(block->alignment, 16u);
}

// Runs 120 blocks, or 30 periods of B = 1,024, with a response of 3,000 samples that needs three
// partitions. One input transform has to serve both outputs.
TEST_F(ReverbIR1Test, OneInputFeedsTwoOutputsAsTheModelSays)
{
    constexpr uint32_t kTotal = 120 * kFrames;
    const std::string ir = mFolder / "e.ir", input = mFolder / "x.f32", expected = mFolder / "y.f64";
    ASSERT_EQ(test::RunIrTool("write '" + ir + "' taps 1024 3000 2"), "");
    ASSERT_EQ(test::RunIrTool("model '" + ir + "' 1 2 " + std::to_string(kTotal) + " 5 '" + input + "' '" +
                              expected + "'"),
              "");
    Start(test::ReadArray<float>(input), 1, 2);
    IrFile file = test::LoadIrFile(ir);
    Apply(file.Data());
    // B = 1,024, F = 3, one input, two outputs, by hand: d = 180.9, g = 0.25041, h = 3.87252;
    // shares 0.96813 (the transform), 0.95751 (three partitions), 1.06064 and 1.12128 (one
    // inverse transform each).
    const dsp::PartitionedConvolver& c = mReverb->mConvolver;
    ASSERT_EQ(c.mCalls, 4u);
    const int32_t expectedSchedule[4][3] = {{0, 1, 0}, {3, 0, 0}, {0, 0, 1}, {0, 0, 1}};
    // The columns of the expected table are partitions, forward transforms and inverse transforms.
    // Call 0 transforms the input, call 1 does the three partitions, and calls 2 and 3 do one
    // inverse transform each.
    for (uint32_t l = 0; l < 4; ++l) {
        EXPECT_EQ(c.mpSchedule[l].mMac, expectedSchedule[l][0]) << l;
        EXPECT_EQ(c.mpSchedule[l].mFft, expectedSchedule[l][1]) << l;
        EXPECT_EQ(c.mpSchedule[l].mIfft, expectedSchedule[l][2]) << l;
    }
    const std::vector<double> want = test::ReadArray<double>(expected);
    ASSERT_EQ(want.size(), 2u * kTotal);
    double peak = 0.0, error = 0.0;
    for (uint32_t block = 0; block < kTotal / kFrames; ++block) {
        const std::vector<float> out = Step(2);
        for (uint32_t o = 0; o < 2; ++o)
            for (uint32_t k = 0; k < kFrames; ++k) {
                // The model's file is planar over the whole run, while Step is planar within a
                // block. Output 1, block 2, frame 3 is at 30720 + 512 + 3 = 31235 here and at 256
                // + 3 = 259 in out.
                const double e = want[size_t(o) * kTotal + block * kFrames + k];
                peak = std::max(peak, std::fabs(e));
                error = std::max(error, std::fabs(double(out[o * kFrames + k]) - e));
            }
    }
    // Guards the next check: a silent model would make the relative error meaningless.
    EXPECT_GT(peak, 0.1);
    EXPECT_LT(error / peak, 1e-4);
    EXPECT_EQ(file.Word(32), 0u);
    EXPECT_EQ(mRenderer->GetChannelsProduced(), 2);
}

TEST_F(ReverbIR1Test, AnUnusableHeaderIsRefusedAndTheReverbFallsSilent)
{
    struct Case
    {
        // Names the case in a failure message. The other two fields are the byte offset of a
        // 32-bit header word and the value put there.
        const char* what;
        uint32_t offset;
        uint32_t value;
    };
    // The intact file has B = 256 and two channels, and the values are chosen to break one rule at
    // a time: 128 and 32768 are powers of two, so only the size limits can refuse them, and 516 is
    // even but above 2 x 256 + 2 = 514.
    const Case cases[] = {
        {"B below 256", 20, 128},          {"B not a power of two", 20, 768},
        {"B beyond the scratch", 20, 32768}, {"no IR channels", 8, 0},
        {"three IR channels for two outputs", 8, 3}, {"retained bins above B", 24, 257},
        {"S odd", 28, 101},                {"S above 2B + 2", 28, 516},
        {"IR length 0", 12, 0},
    };
    Start({0.5f, 0.5f}, 2, 2);
    const IrFile good = MakeIr("noise 256 600 2");
    for (const Case& c : cases) {
        // A fresh copy for each case, so one case's damage does not reach the next.
        IrFile file = test::MakeAligned(std::vector<uint8_t>(good.Data(), good.Data() + good.mSize));
        // The intact copy goes in first, so the refusal that follows has a running reverb and its
        // buffers to tear down.
        Apply(file.Data());
        ASSERT_EQ(mReverb->mActive, 1u) << c.what;
        Step(2);
        // Header words are big-endian: 768 at offset 20 is written as the bytes 0, 0, 3, 0.
        for (uint32_t i = 0; i < 4; ++i)
            file.Data()[c.offset + i] = uint8_t(c.value >> (24 - 8 * i));
        Apply(file.Data());
        EXPECT_EQ(mReverb->mActive, 0u) << c.what;
        EXPECT_EQ(LiveNamed("Reverb IR Buffer"), 0u) << c.what;
        EXPECT_EQ(LiveNamed("FFT instance"), 0u) << c.what;
        EXPECT_TRUE(AllZero(Step(2))) << c.what;
    }
    Apply(nullptr);
    EXPECT_EQ(mReverb->mActive, 0u);
    EXPECT_TRUE(AllZero(Step(2)));
}

} // namespace
} // namespace tz::audio::plugins
