/*
 * Checks how Sends add their voices' output into a SubMix: channel folding, gain ramps, fades
 * after a disconnect, lookup by name and what happens when either side is released. Voices render
 * by ascending order number, so senders sit at order 0 and the SubMix they feed at a higher one,
 * within the same block. The helpers post each change under the System lock and then run an
 * update, so a change is in force before the next Render. The last test drives a larger mix
 * through an offline Dac and compares the recorded file with a Python model.
 */
#include "audio/middleware/core/BlockRenderer.h"
#include "audio/middleware/core/Dac.h"
#include "audio/middleware/core/System.h"
#include "audio/middleware/core/Voice.h"
#include "audio/middleware/plugins/AiffWriter.h"
#include "audio/middleware/plugins/Send.h"
#include "audio/middleware/plugins/SubMix.h"
#include "audio/middleware/tests/support/RecordingAllocator.h"
#include "audio/middleware/tests/support/TestPlugIns.h"
#include "compat/dsound/DSoundControl.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"
#include "compat/dsound/tests/support/ReferenceTools.h"
#include "testing/paths/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

namespace tz::audio::plugins {
namespace {

using namespace tz::audio::core;
using test::RecorderParams;
using test::ScriptedSource;
using test::ScriptedSourceParams;

constexpr uint32_t kFrames = BlockRenderer::kBlockFrames;

class SubMixSendTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mSystem = System::Create(&mAllocator, 16 * 1024);
        ASSERT_NE(mSystem, nullptr);
        mSystem->SetSampleRate(48000.0f);
        mRenderer = std::make_unique<BlockRenderer>(mSystem);
    }
    void TearDown() override
    {
        // The renderer goes before the System it was built on. Voices a test left behind go with
        // the System, so the live count covers them too.
        mRenderer.reset();
        mSystem->Release();
        EXPECT_EQ(mAllocator.LiveCount(), 0u);
    }

    // Voice creation and every event run one update (the queued commands) afterwards.
    Voice* Make(uint8_t order, const std::vector<VoiceCreationRecord>& records, PlugIn*** plugIns)
    {
        mSystem->Lock();
        Voice* voice = Voice::Create(order, uint32_t(records.size()), records.data(), plugIns, mSystem);
        mSystem->Unlock();
        mSystem->ExecuteCommandBuffer();
        return voice;
    }
    // Order 1 puts the SubMix after the senders at order 0, so their output is in the mix buffer
    // when it renders. The result is null when the voice could not be created, which the failed
    // allocation test relies on.
    SubMix* MakeSubMix(const char* name, uint8_t channels, Voice** voice = nullptr)
    {
        mNames.push_back(SubMixParams{name});
        PlugIn** plugIns = nullptr;
        Voice* v = Make(1, {{&mNames.back(), &SubMix::Descriptor(), channels}}, &plugIns);
        if (voice)
            *voice = v;
        return v ? static_cast<SubMix*>(plugIns[0]) : nullptr;
    }
    // A source of table (interleaved, looping) followed by a Send; returns the Send.
    Send* MakeSender(std::vector<float> table, uint8_t channels, Voice** voice = nullptr)
    {
        // The source reads the table through a raw pointer, so the table is moved into a member
        // that lives as long as the fixture.
        const std::vector<float>& kept = mTables.emplace_back(std::move(table));
        ScriptedSourceParams& source = mSources.emplace_back();
        source.table = kept.data();
        // The table is interleaved, so {0.25, 0.5} with two channels is a single frame; looped, it
        // gives a constant signal on each side.
        source.tableFrames = uint32_t(kept.size() / channels);
        source.channels = channels;
        source.loop = true;
        PlugIn** plugIns = nullptr;
        Voice* v = Make(0, {{&source, &ScriptedSource::Descriptor(), channels}, {nullptr, &Send::Descriptor(), channels}},
                        &plugIns);
        if (voice)
            *voice = v;
        return v ? static_cast<Send*>(plugIns[1]) : nullptr;
    }
    void Connect(Send* send, SubMix* subMix)
    {
        // A null subMix disconnects the Send.
        ConnectByPointerParams p{subMix};
        mSystem->Lock();
        send->HandleEvent(Send::EVENT_CONNECTBYPOINTER, &p);
        mSystem->Unlock();
        mSystem->ExecuteCommandBuffer();
    }
    void ConnectByName(Send* send, const char* name)
    {
        ConnectByNameParams p{name};
        mSystem->Lock();
        send->HandleEvent(Send::EVENT_CONNECTBYNAME, &p);
        mSystem->Unlock();
        mSystem->ExecuteCommandBuffer();
    }
    // A gain set after the Send has played is reached by a ramp in the next block. One set before
    // its first block applies from frame 0, as the tests with gains 2 and 0.5 show.
    void SetGain(Send* send, float gain)
    {
        mSystem->Lock();
        ASSERT_TRUE(send->PostSetAttribute(Send::ATTRIBUTE_SETGAIN, gain));
        mSystem->Unlock();
        mSystem->ExecuteCommandBuffer();
    }
    // Renders one block; the last voice (the SubMix's) leaves its output in Current.
    int32_t Render()
    {
        MixInfo mix;
        mix.mpVoices = mSystem->GetVoiceList();
        mix.mVoiceCount = mSystem->GetVoiceCount();
        mix.mSampleRate = mSystem->GetSampleRate();
        return mRenderer->Render(mix);
    }
    std::vector<float> Output(uint32_t channel)
    {
        // The samples are copied out, so a test can keep them across a later Render.
        const float* p = mRenderer->Current().Channel(channel);
        return {p, p + kFrames};
    }

    test::RecordingAllocator mAllocator;
    System* mSystem = nullptr;
    std::unique_ptr<BlockRenderer> mRenderer;
    // These are deques because adding an element at the end doesn't move the ones already there.
    // The addresses of earlier names, sources and tables have been handed out and must stay valid;
    // a vector could relocate them.
    std::deque<SubMixParams> mNames;
    std::deque<ScriptedSourceParams> mSources;
    std::deque<std::vector<float>> mTables;
};

std::vector<float> Constant(float value) { return std::vector<float>(kFrames, value); }

TEST_F(SubMixSendTest, FoldsTheSendersChannelsIntoTheSubMixLayout)
{
    // Stereo into mono: left plus right at full gain.
    SubMix* mono = MakeSubMix("mono", 1);
    Connect(MakeSender({0.25f, 0.5f}, 2), mono);
    ASSERT_EQ(Render(), 1);
    EXPECT_EQ(Output(0), Constant(0.75f));
}

TEST_F(SubMixSendTest, AMonoSendIntoSixChannelsAddsToTheCentreOnly)
{
    // The SubMix's channel 1 is the centre, and the mono signal arrives there at full level, not
    // spread over the front speakers.
    SubMix* surround = MakeSubMix("surround", 6);
    Connect(MakeSender({0.5f}, 1), surround);
    ASSERT_EQ(Render(), 1);
    for (uint32_t c = 0; c < 6; ++c)
        EXPECT_EQ(Output(c), Constant(c == 1 ? 0.5f : 0.0f)) << c;
}

TEST_F(SubMixSendTest, SendersAddUpAndTheMixBufferStartsEmptyEachBlock)
{
    SubMix* bus = MakeSubMix("bus", 2);
    Connect(MakeSender({0.25f, -0.5f}, 2), bus);
    Send* second = MakeSender({0.125f}, 1); // a centre spread to two speakers gets 0.707
    Connect(second, bus);
    SetGain(second, 2.0f);
    // Left is 0.25 + 0.17675 = 0.42675 and right is -0.5 + 0.17675 = -0.32325. The second pass
    // must give the same values; a mix buffer that was not emptied would show twice as much.
    for (int block = 0; block < 2; ++block) {
        ASSERT_EQ(Render(), 1);
        EXPECT_EQ(Output(0), Constant(0.25f + 0.125f * 0.707f * 2.0f));
        EXPECT_EQ(Output(1), Constant(-0.5f + 0.125f * 0.707f * 2.0f));
    }
}

TEST_F(SubMixSendTest, AGainChangeRampsOverTheFirstSixtyFourFramesOfTheNextBlock)
{
    SubMix* bus = MakeSubMix("bus", 1);
    Send* send = MakeSender({1.0f}, 1);
    Connect(send, bus);
    ASSERT_EQ(Render(), 1);
    EXPECT_EQ(Output(0), Constant(1.0f));
    SetGain(send, 0.0f);
    ASSERT_EQ(Render(), 1);
    const std::vector<float> out = Output(0);
    // The ramp divides by 65, not 64: frame 0 still has the old gain, frame 63 has 2/65 (about
    // 0.031), and frame 64 is the first at the new gain.
    const float step = -1.0f / 65.0f;
    for (uint32_t k = 0; k < 64; ++k)
        EXPECT_FLOAT_EQ(out[k], 1.0f + float(k) * step) << k;
    for (uint32_t k = 64; k < kFrames; ++k)
        ASSERT_EQ(out[k], 0.0f) << k;
    // Staying at 0 adds nothing and is no contribution: the SubMix has nothing this block.
    EXPECT_EQ(Render(), 0);
    EXPECT_EQ(bus->mContributions, 0u);
    // Back up: from 0 to 0.5 in the next block.
    SetGain(send, 0.5f);
    ASSERT_EQ(Render(), 1);
    // Going up follows the same rule: frame 10 has 0.5 * 10 / 65, about 0.077.
    EXPECT_FLOAT_EQ(Output(0)[10], 0.5f * 10.0f / 65.0f);
    EXPECT_EQ(Output(0)[100], 0.5f);
}

TEST_F(SubMixSendTest, DisconnectingAPlayingSendFadesItsLastValuesOverSixteenFrames)
{
    SubMix* bus = MakeSubMix("bus", 2);
    // The table is exactly one block long, so each block ends on its largest values. The channels
    // have opposite signs, which shows that each fades from its own last value.
    std::vector<float> ramp(2 * kFrames);
    for (uint32_t k = 0; k < kFrames; ++k) {
        ramp[2 * k] = float(k + 1);
        ramp[2 * k + 1] = -float(k + 1);
    }
    Send* send = MakeSender(ramp, 2);
    Connect(send, bus);
    SetGain(send, 0.5f);
    ASSERT_EQ(Render(), 1);
    // The last table value, 256, times the gain of 0.5.
    EXPECT_EQ(Output(0)[255], 128.0f);
    Connect(send, nullptr);
    EXPECT_FALSE(send->mLink.IsConnected());
    ASSERT_EQ(Render(), 1);
    const std::vector<float> left = Output(0), right = Output(1);
    // The fade divides by 17, so it starts just below the last value and stops just above zero:
    // left runs from 128 * 16 / 17, about 120.5, down to 128 / 17, about 7.5. The SubMix plays it
    // without any sender connected, so this block still counts as output.
    for (uint32_t j = 0; j < 16; ++j) {
        EXPECT_NEAR(left[j], 128.0f * float(16 - j) / 17.0f, 1e-4) << j;
        EXPECT_NEAR(right[j], -128.0f * float(16 - j) / 17.0f, 1e-4) << j;
    }
    for (uint32_t j = 16; j < kFrames; ++j)
        ASSERT_EQ(left[j], 0.0f) << j;
    // The carry is spent: nothing is left the block after.
    EXPECT_EQ(Render(), 0);
}

TEST_F(SubMixSendTest, ConnectByNamePicksTheNewestAndFindsASubMixOnlyAfterAnUpdate)
{
    SubMix* older = MakeSubMix("Bus", 2);
    SubMix* newer = MakeSubMix("Bus", 2);
    Send* send = MakeSender({1.0f, 1.0f}, 2);
    ConnectByName(send, "Bus");
    // Two SubMixes may share a name; the lookup takes the one created last.
    EXPECT_EQ(send->mLink.mpSubMix, newer);
    ConnectByName(send, "bus"); // case matters: no match leaves it unconnected
    EXPECT_FALSE(send->mLink.IsConnected());
    EXPECT_EQ(SubMix::Find("Bus"), newer);
    ASSERT_NE(older, nullptr);

    // The registration is a command: not findable before the update that runs it.
    mNames.push_back(SubMixParams{"Late"});
    // The voice is created by hand because Make would run the update at once and hide the moment
    // in which the SubMix exists but can't be found.
    PlugIn** plugIns = nullptr;
    const VoiceCreationRecord record{&mNames.back(), &SubMix::Descriptor(), 1};
    mSystem->Lock();
    ASSERT_NE(Voice::Create(1, 1, &record, &plugIns, mSystem), nullptr);
    mSystem->Unlock();
    EXPECT_EQ(SubMix::Find("Late"), nullptr);
    mSystem->ExecuteCommandBuffer();
    EXPECT_EQ(SubMix::Find("Late"), plugIns[0]);
}

TEST_F(SubMixSendTest, ANameLongerThanSixtyThreeCharactersIsCut)
{
    const std::string name(100, 'n');
    SubMix* bus = MakeSubMix(name.c_str(), 1);
    // The stored name keeps the first 63 characters. Find doesn't shorten its argument, so the
    // full 100 characters match nothing; a caller has to pass the cut name. A null name is stored
    // as an empty string.
    EXPECT_EQ(std::string(bus->mName), name.substr(0, 63));
    EXPECT_EQ(SubMix::Find(name.substr(0, 63).c_str()), bus);
    EXPECT_EQ(SubMix::Find(name.c_str()), nullptr);
    EXPECT_STREQ(MakeSubMix(nullptr, 1)->mName, "");
}

TEST_F(SubMixSendTest, ReleasingEitherSideWhileConnectedLeavesNothingDangling)
{
    Voice* busVoice = nullptr;
    SubMix* bus = MakeSubMix("bus", 1, &busVoice);
    Voice* sendVoice = nullptr;
    Send* first = MakeSender({1.0f}, 1, &sendVoice);
    Send* second = MakeSender({0.5f}, 1);
    Connect(first, bus);
    Connect(second, bus);
    ASSERT_EQ(Render(), 1);
    // The sender goes first: its last value becomes the SubMix's carry.
    mSystem->Lock();
    ASSERT_TRUE(sendVoice->Release());
    mSystem->Unlock();
    mSystem->ExecuteCommandBuffer();
    ASSERT_EQ(Render(), 1);
    // The second sender's steady 0.5 plus the first frame of the released sender's fade, 1.0 * 16
    // / 17, give about 1.441. From frame 16 on the 0.5 is alone.
    EXPECT_NEAR(Output(0)[0], 0.5f + 16.0f / 17.0f, 1e-6);
    EXPECT_EQ(Output(0)[16], 0.5f);
    // Then the SubMix: the remaining Send is unconnected and keeps playing into nothing.
    mSystem->Lock();
    ASSERT_TRUE(busVoice->Release());
    mSystem->Unlock();
    mSystem->ExecuteCommandBuffer();
    EXPECT_FALSE(second->mLink.IsConnected());
    EXPECT_EQ(SubMix::Find("bus"), nullptr);
    // The results are not checked: these blocks run the remaining Send without a target, where a
    // stale link would lead to the freed SubMix.
    Render();
    Render();
}

TEST_F(SubMixSendTest, ASubMixWhoseVoiceFailsBeforeItsRegistrationIsNeverListed)
{
    SubMixParams name{"Doomed"};
    RecorderParams failing;
    failing.failInit = true;
    // The SubMix comes first in the voice, so it is set up and has queued its registration by the
    // time the Recorder fails. That command stays in the buffer after the voice is gone.
    const VoiceCreationRecord records[] = {{&name, &SubMix::Descriptor(), 1}, {&failing, &test::Recorder::Descriptor(), 1}};
    PlugIn** plugIns = nullptr;
    mSystem->Lock();
    EXPECT_EQ(Voice::Create(1, 2, records, &plugIns, mSystem), nullptr);
    mSystem->Unlock();
    mSystem->ExecuteCommandBuffer(); // runs the registration of the freed SubMix
    EXPECT_EQ(SubMix::Find("Doomed"), nullptr);
}

TEST_F(SubMixSendTest, ASubMixBufferThatCannotBeAllocatedFailsTheVoice)
{
    // The recorder keeps its calls from SetUp on, so the test counts from here: index calls is the
    // voice and calls + 1 the mix buffer. Exactly two more calls also means that nothing is
    // allocated after the failure, and TearDown checks that the voice's memory was given back.
    const size_t calls = mAllocator.Calls().size();
    mAllocator.FailNth(2); // the voice, then the mix buffer
    EXPECT_EQ(MakeSubMix("bus", 2), nullptr);
    const auto made = mAllocator.Calls();
    ASSERT_EQ(made.size(), calls + 2);
    EXPECT_EQ(made[calls + 1].name, "tz::audio::core::SubMix::mpSubMixBuffer");
    // Two channels of 256 floats, 2048 bytes in one block.
    EXPECT_EQ(made[calls + 1].size, 2u * 256 * sizeof(float));
    EXPECT_EQ(made[calls + 1].alignment, 128u);
    EXPECT_EQ(SubMix::Find("bus"), nullptr);
}

// The folder of the test data (set by CTest, or the build's source path).
std::filesystem::path DataFolder()
{
    // The environment variable takes precedence over the built-in path.
    if (const char* folder = std::getenv("QM_TEST_DATA"))
        return folder;
    return QmTest::TestPath("QM_PLUGINS_TEST_DATA");
}

TEST_F(SubMixSendTest, AnOfflineMixOfThreeVoicesEqualsTheModelSampleForSample)
{
    // Two voices at order 0 and one at order 1 feeding an intermediate SubMix at order 2, all
    // into a stereo master SubMix at order 3 recorded by an AiffWriter; the tables and the
    // events are those of data/mix_model.py.
    std::vector<float> a(2 * 100), b(77), c(64);
    // The formulas have to stay the same as the model's. Tables of 100 and 77 frames don't divide
    // a block of 256, so those loops wrap at a different place from block to block; the 64-frame
    // one repeats exactly four times.
    for (uint32_t k = 0; k < 100; ++k) {
        a[2 * k] = float((k * 7) % 100) / 100.0f - 0.5f;
        a[2 * k + 1] = float((k * 13) % 100) / 200.0f;
    }
    for (uint32_t k = 0; k < 77; ++k)
        b[k] = float((k * 5) % 77) / 77.0f * 0.6f - 0.3f;
    for (uint32_t k = 0; k < 64; ++k)
        c[k] = float((k * 3) % 64) / 64.0f - 0.5f;

    mNames.push_back(SubMixParams{"Master"});
    PlugIn** masterPlugIns = nullptr;
    ASSERT_NE(Make(3, {{&mNames.back(), &SubMix::Descriptor(), 2}, {nullptr, &AiffWriter::Descriptor(), 2}},
                   &masterPlugIns),
              nullptr);
    auto* master = static_cast<SubMix*>(masterPlugIns[0]);
    auto* writer = static_cast<AiffWriter*>(masterPlugIns[1]);
    mSystem->SetMasterSubMix(master);
    mNames.push_back(SubMixParams{"Bus"});
    PlugIn** busPlugIns = nullptr;
    ASSERT_NE(Make(2, {{&mNames.back(), &SubMix::Descriptor(), 2}, {nullptr, &Send::Descriptor(), 2}}, &busPlugIns),
              nullptr);
    auto* busSend = static_cast<Send*>(busPlugIns[1]);
    // This works because Make has already run the update that registers the master. The voices are
    // created in nearly the reverse of their rendering order; the order numbers alone decide who
    // renders first.
    ConnectByName(busSend, "Master");
    Send* sendA = MakeSender(a, 2);
    Send* sendB = MakeSender(b, 1);
    ConnectByName(sendA, "Master");
    ConnectByName(sendB, "Master");
    // The third voice renders at order 1, after the first two.
    ScriptedSourceParams& source = mSources.emplace_back();
    source.table = c.data();
    source.tableFrames = 64;
    source.loop = true;
    PlugIn** plugIns = nullptr;
    ASSERT_NE(Make(1, {{&source, &ScriptedSource::Descriptor(), 1}, {nullptr, &Send::Descriptor(), 1}}, &plugIns),
              nullptr);
    auto* sendC = static_cast<Send*>(plugIns[1]);
    ConnectByName(sendC, "Bus");
    ASSERT_TRUE(sendA->mLink.IsConnected() && sendB->mLink.IsConnected() && sendC->mLink.IsConnected() &&
                busSend->mLink.IsConnected());

    // The Dac, last in the voice list, drives the mix offline: one update and one block per
    // offline mix frame, on this thread.
    compat::dsound::ResetConfig();
    PlugIn** dacPlugIns = nullptr;
    ASSERT_NE(Make(200, {{nullptr, &Dac::Descriptor(), 0}}, &dacPlugIns), nullptr);
    auto* dac = static_cast<Dac*>(dacPlugIns[0]);
    ASSERT_TRUE(dac->StartAndWait(Dac::kStartOffline));
    mSystem->SetSampleRate(48000.0f);

    const std::string folder = Zo::Test::MakeTemporaryFolder("qm_mix_");
    ASSERT_FALSE(folder.empty());
    const std::string path = folder + "/mix.aiff";
    AiffWriter::StartParams start{path.c_str()};
    mSystem->Lock();
    writer->HandleEvent(AiffWriter::EVENT_START, &start);
    mSystem->Unlock();
    // Unlike SetGain this runs no update. The offline frame that follows runs it before rendering,
    // so a gain set at f takes effect in block f.
    auto gain = [&](Send* send, float value) {
        mSystem->Lock();
        send->PostSetAttribute(Send::ATTRIBUTE_SETGAIN, value);
        mSystem->Unlock();
    };
    for (uint32_t f = 0; f < 200; ++f) {
        if (f == 40)
            gain(sendA, 0.5f);
        if (f == 80)
            gain(sendB, 0.0f);
        if (f == 100)
            gain(sendC, 2.0f);
        if (f == 120)
            gain(busSend, 0.75f);
        // The disconnect leaves a 16-frame fade of sendA's last values in block 150, which the
        // model has to reproduce as well.
        if (f == 150) {
            ConnectByPointerParams none{nullptr};
            mSystem->Lock();
            sendA->HandleEvent(Send::EVENT_CONNECTBYPOINTER, &none);
            mSystem->Unlock();
        }
        if (f == 170)
            gain(sendB, 1.0f);
        dac->HandleEvent(Dac::kEventOfflineMixFrame, nullptr);
    }
    // The next frame's update writes block 199, then the stop writes the header.
    mSystem->Lock();
    writer->HandleEvent(AiffWriter::EVENT_STOP, nullptr);
    mSystem->Unlock();
    dac->HandleEvent(Dac::kEventOfflineMixFrame, nullptr);
    // The Dac is stopped before the recording is read and its folder removed.
    dac->StopAndWait();

    const std::string modelPath = folder + "/model.raw";
    const std::string script = (DataFolder() / "mix_model.py").string();
    // Redirecting the error stream into the output lets a Python error message fail this
    // comparison instead of going unnoticed.
    EXPECT_EQ(compat::dsound::test::RunCommand("/usr/bin/python3 '" + script + "' '" + modelPath + "' 2>&1"), "");
    const std::vector<uint8_t> file = compat::dsound::test::ReadWholeFile(path);
    const std::vector<uint8_t> model = compat::dsound::test::ReadWholeFile(modelPath);
    // Both files are in memory by now, so the folder can go before the assertions, which may leave
    // the test early.
    std::filesystem::remove_all(folder);
    // 200 blocks of 256 frames, two channels and two bytes a sample make 409600 bytes... counted
    // per block that is 1024 bytes; the recording has 82 header bytes in front of them.
    ASSERT_EQ(model.size(), 200u * 256 * 2 * 2);
    ASSERT_EQ(file.size(), 82u + model.size());
    size_t mismatches = 0, first = model.size();
    for (size_t i = 0; i < model.size(); ++i) {
        if (file[82 + i] != model[i]) {
            ++mismatches;
            first = std::min(first, i);
        }
    }
    // The loop compares bytes, so the count is in bytes too. Dividing by 2 gives the interleaved
    // sample and by 1024 the block: a first difference at byte 5000 is sample 2500 in block 4.
    EXPECT_EQ(mismatches, 0u) << "first at sample " << first / 2 << " (block " << first / 1024 << ")";
}

} // namespace
} // namespace tz::audio::plugins
