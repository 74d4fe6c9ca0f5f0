// Legacy streams played through the running library and the bridge (streams from
// tests/support/chunked_stream.py or built here): a memory request of a
// header, three data chunks and an end chunk comes out of the bridge's mix buffer value for
// value (16-bit PCM x 3.05e-5) and completes once its chunks are consumed.
#include "audio/middleware/codecs/ZoLayer3PacketDecoder.h"
#include "audio/middleware/core/Dac.h"
#include "audio/middleware/core/System.h"
#include "audio/middleware/core/Voice.h"
#include "audio/middleware/plugins/AiffWriter.h"
#include "audio/middleware/plugins/Sfx4Service.h"
#include "audio/middleware/plugins/SubMix.h"
#include "audio/middleware/sfx4/LegacyMixer.h"
#include "audio/middleware/sfx4/LegacyRuntime.h"
#include "audio/middleware/sfx4/LegacyStreams.h"
#include "audio/middleware/sfx4/MovieSound.h"
#include "audio/middleware/sfx4/Sfx4Library.h"
#include "audio/middleware/sfx4/TimeStretchNode.h"
#include "audio/middleware/sfx4/VoicePool.h"
#include "audio/middleware/sfx4/tests/support/Layer3Packets.h"
#include "audio/middleware/sfx4/tests/support/ModelFiles.h"
#include "audio/middleware/tests/support/RecordingAllocator.h"
#include "compat/dsound/DSoundControl.h"
#include "platform/src/core/FileSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace tz::audio::sfx4 {
namespace {

using namespace tz::audio::core;

// A start threshold longer than any test stream: its request waits until the reader has read it
// whole, so a slow reader cannot leave a gap in what it plays.
constexpr int32_t kWholeRequest = 60000;

void Put32(std::vector<uint8_t>& v, uint32_t x)
{
    for (int i = 0; i < 4; ++i)
        v.push_back(uint8_t(x >> (8 * i)));
}

void PutChunk(std::vector<uint8_t>& out, const char* tag, const std::vector<uint8_t>& body)
{
    out.insert(out.end(), tag, tag + 4);
    Put32(out, uint32_t(8 + body.size()));
    out.insert(out.end(), body.begin(), body.end());
}

std::vector<uint8_t> Header(uint8_t channels, uint16_t rate, uint8_t kind, uint32_t frames)
{
    return {'P', 'T', 0, 0, 130, 1, channels, 132, 2, uint8_t(rate >> 8), uint8_t(rate), 160, 1, kind,
            133, 4, uint8_t(frames >> 24), uint8_t(frames >> 16), uint8_t(frames >> 8), uint8_t(frames), 255};
}

std::vector<uint8_t> MonoPcmData(int16_t value, uint32_t frames)
{
    std::vector<uint8_t> body;
    Put32(body, frames);
    Put32(body, 0);
    for (uint32_t i = 0; i < frames; ++i) {
        uint8_t b[2];
        std::memcpy(b, &value, 2);
        body.insert(body.end(), b, b + 2);
    }
    return body;
}

std::vector<uint8_t> MonoStream(uint16_t rate, std::vector<int16_t> values)
{
    std::vector<uint8_t> out;
    PutChunk(out, "SCHl", Header(1, rate, 8, uint32_t(values.size() * 256)));
    for (int16_t v : values)
        PutChunk(out, "SCDl", MonoPcmData(v, 256));
    PutChunk(out, "SCEl", {});
    return out;
}

class LegacyStreamsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tz::core::FileSystemParams p;
        p.Init(0, tz::core::GetAllocator());
        ASSERT_NE(tz::core::FileSystem::Create(p), nullptr);
        mSystem = System::Create(&mAllocator, 16 * 1024);
        ASSERT_NE(mSystem, nullptr);
        mSystem->SetSampleRate(48000.0f);
        GetConfiguration() = Configuration{};
        StartLibrary();
    }
    // Starts the library with its output sent to subMix (the master SubMix when none).
    void StartLibrary(void* subMix = nullptr)
    {
        std::atomic<bool> done{false};
        std::thread pump([&] {
            while (!done.load()) {
                mSystem->ExecuteCommandBuffer();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        const int32_t started = Start(*mSystem, subMix);
        done = true;
        pump.join();
        ASSERT_EQ(started, 0);
        mSystem->ExecuteCommandBuffer();
        mService = nullptr;
        for (uint16_t i = 0; i < mSystem->GetVoiceCount(); ++i)
            if (std::string("Sfx4 Service") == mSystem->GetVoiceList()[i].mpVoice->mpName)
                mService = static_cast<plugins::Sfx4Service*>(mSystem->GetVoiceList()[i].mpVoice->PlugIns()[0]);
        ASSERT_NE(mService, nullptr);
    }
    void TearDown() override
    {
        StopBridge();
        mSystem->ExecuteCommandBuffer();
        EXPECT_FALSE(IsInitialised());
        mSystem->Release();
        tz::core::FileSystem::Destroy();
        EXPECT_EQ(mAllocator.LiveCount(), 0u);
    }
    // One update; returns the 256 frames of legacy channel 0.
    std::vector<float> Update()
    {
        mSystem->ExecuteCommandBuffer();
        const float* centre = mService->mpMix + 256; // legacy channel 0 renders into block 1
        return std::vector<float>(centre, centre + 256);
    }
    // Runs step (one update and its checks) until it reports the event it waits for. The file
    // system's reader thread delivers the requests' chunks, so between steps it gets the
    // processor for a moment; the wait ends on the event however slowly the machine runs, and
    // fails only when the event never comes (a minute).
    template <class Step>
    static bool UpdateUntil(Step step)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!step()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    int32_t Open(std::vector<uint8_t>& memory)
    {
        memory.assign(StreamMemoryNeeded(4, 8) + 64 * 1024, 0);
        return OpenStream(PlayParameters{}, 4, 8, memory.data(), memory.size());
    }

    test::RecordingAllocator mAllocator;
    System* mSystem = nullptr;
    plugins::Sfx4Service* mService = nullptr;
};

TEST_F(LegacyStreamsTest, ThreeDataChunksPlayInOrderAndTheRequestCompletes)
{
    std::vector<uint8_t> memory;
    const int32_t stream = Open(memory);
    ASSERT_GE(stream, 0);
    const std::vector<uint8_t> file = MonoStream(48000, {1000, 2000, 3000});
    const int32_t request = QueueRequest(stream, 0, file.data(), file.size(), 1);
    ASSERT_GE(request, 0);
    EXPECT_EQ(request & 0xFF, stream);

    std::vector<float> heard;
    RequestStatusInfo status;
    ASSERT_TRUE(UpdateUntil([&] {
        for (float v : Update())
            if (v != 0.0f)
                heard.push_back(v);
        GetRequestStatus(request, status);
        return status.state == RequestState::Failed || (status.state == RequestState::Unknown && heard.size() >= 768);
    }));
    ASSERT_NE(status.state, RequestState::Failed);
    ASSERT_EQ(heard.size(), 768u);
    for (uint32_t i = 0; i < 768; ++i)
        ASSERT_NEAR(heard[i], float(1000 * (1 + i / 256)) * 3.05e-5f, 1e-6f) << i;
    EXPECT_EQ(status.state, RequestState::Unknown); // completed
    StreamStatusInfo info;
    ASSERT_EQ(GetStreamStatus(stream, info), 0);
    EXPECT_EQ(info.activeRequests, 0u);

    // One channel's volume reaches its member; -1 reaches every member.
    ASSERT_EQ(SetStreamVolume(stream, 0, 0.5f), 0);
    EXPECT_EQ(Voices().Voice(uint32_t(StreamVoiceGroup(stream) & 0xFF))->volume, 0.5f);
    ASSERT_EQ(SetStreamVolume(stream, -1, 0.75f), 0);
    EXPECT_EQ(Voices().Voice(uint32_t(StreamVoiceGroup(stream) & 0xFF))->volume, 0.75f);
    EXPECT_EQ(SetStreamVolume(stream, 6, 1.0f), kBadHandle);

    // Pitch values above 16384 are used as 16384 on the playing group.
    const int32_t group = StreamVoiceGroup(stream);
    ASSERT_GE(Voices().ValidateHandle(group), 0);
    ASSERT_EQ(SetStreamPitch(stream, 20000), 0);
    EXPECT_EQ(Voices().Voice(uint32_t(group & 0xFF))->multiplier, 16384u);
    ASSERT_EQ(SetStreamPitch(stream, 8192), 0);
    EXPECT_EQ(Voices().Voice(uint32_t(group & 0xFF))->multiplier, 8192u);

    EXPECT_EQ(CloseStream(stream), 0);
    EXPECT_EQ(CloseStream(stream), kBadHandle);
    EXPECT_EQ(Voices().ValidateHandle(group), kBadHandle);
}

// A movie voice plays its queued sound whole, reports how far it has played, holds at speed 0
// and goes on at normal speed; released, it names nothing.
TEST_F(LegacyStreamsTest, AMovieVoicePlaysItsSoundAndReportsItsPosition)
{
    ASSERT_EQ(StartMovieSound(), 0);
    EXPECT_TRUE(MovieSoundRunning());
    std::vector<uint8_t> memory(MovieVoiceMemory(64 * 1024));
    const int32_t voice = CreateMovieVoice(memory.data(), memory.size());
    ASSERT_GE(voice, 0);
    EXPECT_EQ(MovieVoicePosition(voice), -1);
    // 12 chunks of 256 frames at 48000 Hz: 64 ms.
    const std::vector<uint8_t> sound = MonoStream(48000, {1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000, 10000,
                                                          11000, 12000});
    ASSERT_GE(QueueMovieSound(voice, sound.data(), sound.size()), 0);
    std::vector<float> heard;
    int64_t position = -1;
    ASSERT_TRUE(UpdateUntil([&] {
        for (float v : Update())
            if (v != 0.0f)
                heard.push_back(v);
        position = MovieVoicePosition(voice);
        return heard.size() >= 512 && position >= 0;
    }));
    // The frames taken, at 48 a millisecond, are told with the next update: then at least the
    // 512 heard, at most the whole sound.
    Update();
    position = MovieVoicePosition(voice);
    EXPECT_GE(position, 10);
    EXPECT_LE(position, 64);
    for (size_t i = 0; i < 512; ++i)
        ASSERT_NEAR(heard[i], float(1000 * (1 + i / 256)) * 3.05e-5f, 1e-6f) << i;
    // Held: nothing more is taken from the sound.
    ASSERT_EQ(SetMovieVoiceSpeed(voice, 0), 0);
    const int32_t group = StreamVoiceGroup(voice);
    ASSERT_GE(group, 0);
    EXPECT_EQ(Voices().Voice(uint32_t(group & 0xFF))->multiplier, 0u);
    ASSERT_EQ(SetMovieVoiceSpeed(voice, kMovieSpeedNormal), 0);
    EXPECT_EQ(Voices().Voice(uint32_t(group & 0xFF))->multiplier, 4096u);
    ASSERT_EQ(SetMovieVoiceVolume(voice, 0.5f), 0);
    EXPECT_EQ(Voices().Voice(uint32_t(group & 0xFF))->volume, 0.5f);
    ReleaseMovieVoice(voice);
    EXPECT_EQ(MovieVoicePosition(voice), -1);
    EXPECT_EQ(SetMovieVoiceSpeed(voice, 0), kBadHandle);
    EXPECT_EQ(CloseStream(voice), kBadHandle);
    // The service closes what is left when it stops.
    const int32_t second = CreateMovieVoice(memory.data(), memory.size());
    ASSERT_GE(second, 0);
    StopMovieSound();
    EXPECT_EQ(CloseStream(second), kBadHandle);
}

TEST_F(LegacyStreamsTest, AnIdenticalHeaderContinuesAndAnotherRateRestartsWhenDrained)
{
    std::vector<uint8_t> memory;
    const int32_t stream = Open(memory);
    ASSERT_GE(stream, 0);
    const std::vector<uint8_t> a = MonoStream(48000, {1000, 2000});
    const std::vector<uint8_t> same = MonoStream(48000, {3000});
    const std::vector<uint8_t> slower = MonoStream(24000, {4000});
    ASSERT_GE(QueueRequest(stream, 0, a.data(), a.size(), 1), 0);
    ASSERT_GE(QueueRequest(stream, 0, same.data(), same.size(), 1), 0);
    ASSERT_GE(QueueRequest(stream, 0, slower.data(), slower.size(), 1), 0);
    std::vector<int32_t> groups;
    bool restartSeen = false;
    uint32_t fast = 0, slow = 0;
    int tail = 4;
    StreamStatusInfo info;
    ASSERT_TRUE(UpdateUntil([&] {
        const std::vector<float> heard = Update();
        const int32_t group = StreamVoiceGroup(stream);
        if (group >= 0 && (groups.empty() || groups.back() != group))
            groups.push_back(group);
        for (float v : heard) {
            for (float level : {1000.0f, 2000.0f, 3000.0f}) // the slower one's ramp-in passes 2000
                fast += groups.size() <= 1 && std::abs(v - level * 3.05e-5f) < 1e-6f;
            slow += std::abs(v - 4000.0f * 3.05e-5f) < 1e-6f;
        }
        EXPECT_EQ(GetStreamStatus(stream, info), 0);
        restartSeen |= info.playback == 2;
        // The last chunk's frames still play after its release.
        return info.activeRequests == 0 && slow > 0 && --tail == 0;
    }));
    EXPECT_EQ(fast, 768u); // 1000, 2000 and 3000 on one voice group
    EXPECT_TRUE(restartSeen);
    EXPECT_EQ(groups.size(), 2u); // the other rate restarted the group once
    // 256 frames at 24000 Hz last 512 frames at 48000 Hz (the ends are interpolated and the
    // new group's gain may ramp in).
    EXPECT_GE(slow, 480u);
    EXPECT_LE(slow, 512u);
    EXPECT_EQ(CloseStream(stream), 0);
}

TEST_F(LegacyStreamsTest, AnUnknownCodecNeitherDividesByZeroNorWaitsForever)
{
    std::vector<uint8_t> memory;
    const int32_t stream = Open(memory);
    ASSERT_GE(stream, 0);
    std::vector<uint8_t> file;
    PutChunk(file, "SCHl", Header(1, 22050, 99, 256)); // a kind with no bytes per second
    PutChunk(file, "SCDl", MonoPcmData(1, 256));
    PutChunk(file, "SCEl", {});
    const int32_t request = QueueRequest(stream, 500, file.data(), file.size(), 1);
    ASSERT_GE(request, 0);
    RequestStatusInfo status;
    ASSERT_TRUE(UpdateUntil([&] {
        Update();
        GetRequestStatus(request, status);
        return status.state == RequestState::Current;
    }));
    // The 500 ms threshold cannot be measured without a rate: it no longer holds the data.
    EXPECT_EQ(status.state, RequestState::Current);
    // 256 frames at 22050 Hz: 11.6 ms rounds to 12.
    EXPECT_EQ(status.lengthMs, 12u);
    StreamStatusInfo info;
    ASSERT_EQ(GetStreamStatus(stream, info), 0);
    EXPECT_EQ(info.activeRequests, 1u);
    EXPECT_EQ(CloseStream(stream), 0);
}

TEST_F(LegacyStreamsTest, StatusPositionsRoundToTheNearestMillisecond)
{
    std::vector<uint8_t> memory;
    const int32_t stream = Open(memory);
    ASSERT_GE(stream, 0);
    std::vector<uint8_t> file;
    // 1,000 frames at 48,000 Hz: 20.83 ms -> 21; the loop start 1,500 frames: 31.25 -> 31.
    std::vector<uint8_t> header = Header(1, 48000, 8, 1000);
    header.pop_back();
    header.insert(header.end(), {162, 2, 0x05, 0xDC, 255});
    PutChunk(file, "SCHl", header); // no end chunk: the request stays
    PutChunk(file, "SCDl", MonoPcmData(1, 256));
    const int32_t request = QueueRequest(stream, -1, file.data(), file.size(), 1); // waits: nothing is taken
    ASSERT_GE(request, 0);
    RequestStatusInfo status;
    Update();
    GetRequestStatus(request, status);
    EXPECT_EQ(status.state, RequestState::NoData);
    ASSERT_EQ(SetStartThreshold(request, 0), 0);
    ASSERT_TRUE(UpdateUntil([&] {
        Update();
        GetRequestStatus(request, status);
        return status.state == RequestState::Current;
    }));
    ASSERT_EQ(status.state, RequestState::Current);
    EXPECT_EQ(status.lengthMs, 21u);
    EXPECT_EQ(status.loopMs, 31u);
    EXPECT_EQ(CloseStream(stream), 0);
}

TEST_F(LegacyStreamsTest, ALayer3StreamMatchesMpg123)
{
    const layer3test::Layer3Stream l3 = layer3test::MakeLayer3Stream("0.4 sine 200-6000 vol 0.5", 44100, 2, "j", 192);
    const size_t granules = l3.granuleAt.size();
    ASSERT_GE(granules, 24u);
    RegisterLayer3Decoders();
    mSystem->SetSampleRate(44100.0f); // the mixer is rebuilt at the next update
    Update();

    std::vector<uint8_t> file;
    PutChunk(file, "SCHl", Header(2, 44100, 23, uint32_t(granules * 576 - 1105)));
    for (size_t g = 0; g < granules; g += 4) {
        const size_t last = std::min(granules, g + 4);
        const size_t from = l3.granuleAt[g], to = last < granules ? l3.granuleAt[last] : l3.packets.size();
        const uint32_t frames = uint32_t((last - g) * 576 - (g == 0 ? 1105 : 0));
        std::vector<uint8_t> body;
        Put32(body, frames | (g == 0 ? 0u : 0x80000000u));
        Put32(body, 0); // both channels decode from the one packet
        Put32(body, 0);
        body.insert(body.end(), l3.packets.begin() + long(from), l3.packets.begin() + long(to));
        PutChunk(file, "SCDl", body);
    }
    PutChunk(file, "SCEl", {});

    std::vector<uint8_t> memory;
    const int32_t stream = Open(memory);
    ASSERT_GE(stream, 0);
    const int32_t request = QueueRequest(stream, kWholeRequest, file.data(), file.size(), 1);
    ASSERT_GE(request, 0);
    // mpg123's samples after the 1,105 of lead-in, at 16-bit scale times 3.05e-5.
    const size_t frames = granules * 576 - 1105;
    std::vector<float> left, right;
    auto firstSound = [&] {
        return size_t(std::find_if(left.begin(), left.end(), [](float v) { return v != 0.0f; }) - left.begin());
    };
    RequestStatusInfo status;
    // Until the request completed and every frame of it played, with a block to spare.
    ASSERT_TRUE(UpdateUntil([&] {
        Update();
        // Member 0 sits at 315 degrees (speaker 4, legacy channel 4: block 0), member 1 at 45
        // degrees (speaker 1, legacy channel 1: block 2).
        left.insert(left.end(), mService->mpMix, mService->mpMix + 256);
        right.insert(right.end(), mService->mpMix + 512, mService->mpMix + 768);
        GetRequestStatus(request, status);
        return status.state == RequestState::Failed ||
               (status.state == RequestState::Unknown && firstSound() + frames + 256 <= left.size());
    }));
    ASSERT_NE(status.state, RequestState::Failed);
    ASSERT_EQ(CloseStream(stream), 0);

    const size_t start = firstSound();
    size_t refStart = 1105;
    while (refStart < l3.reference.size() / 2 && l3.reference[refStart * 2] == 0.0f)
        ++refStart;
    ASSERT_LT(start + frames - (refStart - 1105), left.size());
    double signal = 0.0, noise = 0.0;
    for (size_t i = 0; i + refStart < 1105 + frames; ++i)
        for (uint32_t c = 0; c < 2; ++c) {
            const double expected = double(l3.reference[(refStart + i) * 2 + c]) * 32768.0 * 3.05e-5;
            const double ours = c == 0 ? left[start + i] : right[start + i];
            signal += expected * expected;
            noise += (expected - ours) * (expected - ours);
        }
    ASSERT_GT(signal, 0.0);
    // Listed difference: the packet decoder's 16-bit synthesis holds it near 73 dB of
    // mpg123 on this sweep, whatever carries its packets.
    EXPECT_GE(10.0 * std::log10(signal / std::max(noise, 1e-30)), 70.0);

    // The same packets decoded in one piece by the packet decoder: chunking, queueing and
    // mixing change nothing but the 3.05e-5 scale.
    codecs::ZoLayer3PacketDecoder direct(2);
    ASSERT_EQ(direct.SetPacket(l3.packets.data(), int32_t(l3.packets.size()), -1), 0);
    std::vector<float> a(frames + 2000), b(frames + 2000);
    float* out[2] = {a.data(), b.data()};
    size_t got = 0;
    for (uint32_t n; (n = direct.Read(out, 1000)) > 0;) {
        got += n;
        out[0] += n;
        out[1] += n;
    }
    ASSERT_EQ(got, frames);
    const size_t offset = start - (refStart - 1105);
    for (size_t i = 0; i < frames; ++i) {
        ASSERT_NEAR(left[offset + i], a[i] * 3.05e-5f, 1e-6f) << i;
        ASSERT_NEAR(right[offset + i], b[i] * 3.05e-5f, 1e-6f) << i;
    }
}

TEST_F(LegacyStreamsTest, AStreamWithTimeStretchDataPlaysStretchedWithinItsLimits)
{
    // 768 frames of 1000 with splice data of L = 200 (H = 100), every offset 100. At 2.0:
    // repeat (300), repeat (300), keep (200, fewer than 2L left), 168 straight: 968 frames.
    // At 0.5: keeping and dropping both miss by 100, so drop (300 from 400), keep (200), 168
    // straight: 668 frames.
    struct Case
    {
        int32_t stretch;
        float ratio;
        uint32_t heard;
    };
    const Case cases[] = {{10000, 2.0f, 968}, {1000, 0.5f, 668}};
    for (const Case& c : cases) {
        std::vector<uint8_t> memory(StreamMemoryNeeded(4, 8) + 64 * 1024, 0);
        PlayParameters play;
        play.stretch = c.stretch;
        const int32_t stream = OpenStream(play, 4, 8, memory.data(), memory.size());
        ASSERT_GE(stream, 0);
        std::vector<uint8_t> header = Header(1, 48000, 8, 768);
        header.pop_back();
        header.insert(header.end(), {152, 9, 0, 100, 0, 0, 768 >> 8, 768 & 0xFF, 0, 0, 0, 255});
        std::vector<uint8_t> file;
        PutChunk(file, "SCHl", header);
        for (int i = 0; i < 3; ++i)
            PutChunk(file, "SCDl", MonoPcmData(1000, 256));
        PutChunk(file, "SCEl", {});
        const int32_t request = QueueRequest(stream, 0, file.data(), file.size(), 1);
        ASSERT_GE(request, 0);
        std::vector<float> heard;
        RequestStatusInfo status;
        ASSERT_TRUE(UpdateUntil([&] {
            for (float v : Update())
                if (v != 0.0f)
                    heard.push_back(v);
            GetRequestStatus(request, status);
            return status.state == RequestState::Failed ||
                   (status.state == RequestState::Unknown && heard.size() >= c.heard);
        })) << c.stretch;
        const int32_t group = StreamVoiceGroup(stream);
        ASSERT_GE(Voices().ValidateHandle(group), 0);
        const auto* node = static_cast<const TimeStretchNode*>(Mixer().Voice(uint32_t(group & 0xFF))->timeStretch);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->ratio, c.ratio);
        EXPECT_EQ(heard.size(), c.heard) << c.stretch;
        for (float v : heard)
            EXPECT_NEAR(v, 1000.0f * 3.05e-5f, 1e-6f);
        EXPECT_EQ(CloseStream(stream), 0);
        Update(); // the closed voice's carry
    }
}

TEST_F(LegacyStreamsTest, UserDataBlocksReachTheEventCallback)
{
    std::vector<uint8_t> memory;
    const int32_t stream = Open(memory);
    ASSERT_GE(stream, 0);
    struct Seen
    {
        std::vector<std::string> blocks;
        std::vector<int32_t> requests;
    } seen;
    ASSERT_EQ(SetStreamEventCallback(stream, [](int32_t event, const uint8_t* data, uint32_t bytes, int32_t request,
                                                void* user) {
        auto* s = static_cast<Seen*>(user);
        if (event == kStreamEventUserData) {
            s->blocks.emplace_back(reinterpret_cast<const char*>(data), bytes);
            s->requests.push_back(request);
        }
    }, &seen), 0);
    std::vector<uint8_t> header = Header(1, 48000, 8, 256);
    header.pop_back();
    header.insert(header.end(), {20, 3, 'a', 'b', 'c', 20, 2, 'x', 'y', 255});
    std::vector<uint8_t> file;
    PutChunk(file, "SCHl", header);
    PutChunk(file, "SCEl", {});
    const int32_t request = QueueRequest(stream, 0, file.data(), file.size(), 1);
    ASSERT_GE(request, 0);
    ASSERT_TRUE(UpdateUntil([&] {
        Update();
        return seen.blocks.size() >= 2;
    }));
    EXPECT_EQ(seen.blocks, (std::vector<std::string>{"abc", "xy"}));
    EXPECT_EQ(seen.requests, (std::vector<int32_t>{request, request}));
    EXPECT_EQ(CloseStream(stream), 0);
}

TEST_F(LegacyStreamsTest, AStereoStreamReadFromAFileIsHeardOnItsTwoSpeakers)
{
    // From the generator: 16-bit PCM (its samples as int16) and 4-bit ADPCM (its decode as
    // float32), both 4,000-odd stereo frames in four or three chunks.
    struct Case
    {
        const char* arguments;
        bool floats;
        size_t frames;
    };
    const Case cases[] = {{"'2' 48000 1000 4", false, 4000}, {"'2' 48000 1008 3", true, 3024}};
    for (const Case& c : cases) {
        test::ModelFolder folder;
        const std::string path = folder.Path("s.stream"), samples = folder.Path("s.samples");
        ASSERT_EQ(compat::dsound::test::RunCommand("/usr/bin/python3 '" + test::ModelScript("chunked_stream.py") + "' " +
                                                   (c.floats ? "adpcm " : "") + "'" + path + "' '" + samples + "' " +
                                                   c.arguments + " 2>&1"),
                  "");
        const std::vector<uint8_t> raw = compat::dsound::test::ReadWholeFile(samples);
        ASSERT_EQ(raw.size(), c.frames * 2 * (c.floats ? 4 : 2));
        std::vector<float> expected(c.frames * 2);
        for (size_t i = 0; i < expected.size(); ++i) {
            if (c.floats) {
                std::memcpy(&expected[i], raw.data() + i * 4, 4);
            } else {
                int16_t v;
                std::memcpy(&v, raw.data() + i * 2, 2);
                expected[i] = float(v);
            }
        }

        std::vector<uint8_t> memory;
        const int32_t stream = Open(memory);
        ASSERT_GE(stream, 0);
        const int32_t request = QueueRequest(stream, kWholeRequest, path.c_str(), 0, 0);
        ASSERT_GE(request, 0);
        std::vector<float> left, right;
        auto firstSound = [&] {
            return size_t(std::find_if(left.begin(), left.end(), [](float v) { return v != 0.0f; }) - left.begin());
        };
        RequestStatusInfo status;
        // Until the request completed and its voices played every frame of it.
        ASSERT_TRUE(UpdateUntil([&] {
            Update();
            // Member 0 at 315 degrees: legacy channel 4 (block 0); member 1 at 45: channel 1 (block 2).
            left.insert(left.end(), mService->mpMix, mService->mpMix + 256);
            right.insert(right.end(), mService->mpMix + 512, mService->mpMix + 768);
            GetRequestStatus(request, status);
            return status.state == RequestState::Failed ||
                   (status.state == RequestState::Unknown && firstSound() + c.frames <= left.size());
        })) << c.arguments;
        EXPECT_EQ(status.state, RequestState::Unknown) << c.arguments; // completed
        EXPECT_EQ(CloseStream(stream), 0);
        Update(); // the closed voices' carry

        // Frame n of channel k comes out as its 16-bit-scale value x 3.05e-5, gap-free from the start.
        const size_t start = firstSound();
        ASSERT_LE(start + c.frames, left.size());
        for (size_t n = 0; n < c.frames; ++n) {
            ASSERT_NEAR(left[start + n], expected[n * 2] * 3.05e-5f, 1e-6f) << n << c.arguments;
            ASSERT_NEAR(right[start + n], expected[n * 2 + 1] * 3.05e-5f, 1e-6f) << n << c.arguments;
        }
    }
}

TEST_F(LegacyStreamsTest, ARecordingOfAPcmAndALayer3StreamEqualsTheModel)
{
    // Both streams from the chunked-stream generator: 4,000 stereo PCM frames and a stereo
    // layer-3 sweep at the System's 48,000 Hz. The model hears the PCM samples and the packet
    // decoder's own decode of the layer-3 packets (its match with mpg123 is checked above),
    // panned, mixed, faded and scaled as the bridge must, then written at 16 bits by the
    // recorder; the PCM stream drops to half volume 4 blocks after its start.
    test::ModelFolder folder;
    const std::string pcm = folder.Path("pcm.stream"), pcmSamples = folder.Path("pcm.samples");
    ASSERT_EQ(compat::dsound::test::RunCommand("/usr/bin/python3 '" + test::ModelScript("chunked_stream.py") + "' '" +
                                               pcm + "' '" + pcmSamples + "' 2 48000 1000 4 2>&1"),
              "");
    const char* synth = "0.3 sine 300-5000 vol 0.5";
    const layer3test::Layer3Stream l3 = layer3test::MakeLayer3Stream(synth, 48000, 2, "j", 192);
    ASSERT_GE(l3.granuleAt.size(), 24u);
    const std::string wav = folder.Path("s.wav"), mp3 = folder.Path("s.mp3"), l3Stream = folder.Path("l3.stream");
    ASSERT_EQ(compat::dsound::test::RunCommand("sox -D -n -r 48000 -c 2 -b 16 '" + wav + "' synth " + synth +
                                               " 2>&1 && lame --quiet --nores -t -m j -b 192 '" + wav + "' '" + mp3 +
                                               "' 2>&1 && /usr/bin/python3 '" + test::ModelScript("chunked_stream.py") +
                                               "' layer3 '" + l3Stream + "' '" + mp3 + "' 4 2>&1"),
              "");

    // The model's inputs: the PCM samples and the packet decoder's frames, as float32.
    const std::vector<uint8_t> raw = compat::dsound::test::ReadWholeFile(pcmSamples);
    ASSERT_EQ(raw.size(), 4000u * 2 * 2);
    std::vector<float> pcmFloats(raw.size() / 2);
    for (size_t i = 0; i < pcmFloats.size(); ++i) {
        int16_t v;
        std::memcpy(&v, raw.data() + i * 2, 2);
        pcmFloats[i] = float(v);
    }
    test::WriteBytes(folder.Path("pcm.f32"), pcmFloats.data(), pcmFloats.size() * 4);
    codecs::ZoLayer3PacketDecoder direct(2);
    ASSERT_EQ(direct.SetPacket(l3.packets.data(), int32_t(l3.packets.size()), -1), 0);
    const size_t l3Frames = l3.granuleAt.size() * 576 - 1105;
    std::vector<float> a(l3Frames + 2000), b(l3Frames + 2000), l3Floats;
    float* out[2] = {a.data(), b.data()};
    size_t got = 0;
    for (uint32_t n; (n = direct.Read(out, 1000)) > 0;) {
        got += n;
        out[0] += n;
        out[1] += n;
    }
    ASSERT_EQ(got, l3Frames);
    for (size_t i = 0; i < l3Frames; ++i) {
        l3Floats.push_back(a[i]);
        l3Floats.push_back(b[i]);
    }
    test::WriteBytes(folder.Path("l3.f32"), l3Floats.data(), l3Floats.size() * 4);

    // Offline: the library's Send feeds a six-channel master SubMix recorded by an AIFF
    // writer, and the Dac, last in the voice list, runs one update and one block per frame.
    StopBridge();
    mSystem->ExecuteCommandBuffer();
    plugins::SubMixParams masterName{"Master"};
    const VoiceCreationRecord masterRecords[] = {{&masterName, &plugins::SubMix::Descriptor(), 6},
                                                 {nullptr, &plugins::AiffWriter::Descriptor(), 6}};
    PlugIn** masterPlugIns = nullptr;
    mSystem->Lock();
    ASSERT_NE(Voice::Create(3, 2, masterRecords, &masterPlugIns, mSystem), nullptr);
    mSystem->Unlock();
    mSystem->ExecuteCommandBuffer();
    mSystem->SetMasterSubMix(masterPlugIns[0]);
    StartLibrary();
    compat::dsound::ResetConfig();
    const VoiceCreationRecord dacRecord{nullptr, &Dac::Descriptor(), 0};
    PlugIn** dacPlugIns = nullptr;
    mSystem->Lock();
    ASSERT_NE(Voice::Create(200, 1, &dacRecord, &dacPlugIns, mSystem), nullptr);
    mSystem->Unlock();
    mSystem->ExecuteCommandBuffer();
    auto* dac = static_cast<Dac*>(dacPlugIns[0]);
    ASSERT_TRUE(dac->StartAndWait(Dac::kStartOffline));
    mSystem->SetSampleRate(48000.0f);
    const std::string aiff = folder.Path("mix.aiff");
    plugins::AiffWriter::StartParams record{aiff.c_str()};
    mSystem->Lock();
    masterPlugIns[1]->HandleEvent(plugins::AiffWriter::EVENT_START, &record);
    mSystem->Unlock();

    RegisterLayer3Decoders();
    std::vector<uint8_t> memoryA, memoryB;
    const int32_t pcmStream = Open(memoryA);
    const int32_t l3StreamIndex = Open(memoryB);
    ASSERT_GE(pcmStream, 0);
    ASSERT_GE(l3StreamIndex, 0);
    // Each stream starts once its file is read whole; the PCM stream drops to half volume 4
    // blocks after its start, and the mix runs on until both have played out, with 4 blocks to
    // spare.
    ASSERT_GE(QueueRequest(pcmStream, kWholeRequest, pcm.c_str(), 0, 0), 0);
    ASSERT_GE(QueueRequest(l3StreamIndex, kWholeRequest, l3Stream.c_str(), 0, 0), 0);
    constexpr uint32_t kPcmFrames = 4000, kChangeAfter = 4, kSpare = 4;
    int32_t starts[2] = {-1, -1}, groups[2] = {-1, -1};
    uint32_t change = 0, blocks = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    for (uint32_t u = 0;; ++u) {
        if (starts[0] >= 0 && u == uint32_t(starts[0]) / 256 + kChangeAfter) {
            change = u;
            ASSERT_EQ(SetStreamVolume(pcmStream, -1, 0.5f), 0);
        }
        if (starts[0] >= 0 && starts[1] >= 0 && change > 0 &&
            u * 256 >= std::max<size_t>(size_t(starts[0]) + kPcmFrames, size_t(starts[1]) + l3Frames) + kSpare * 256) {
            blocks = u;
            break;
        }
        dac->HandleEvent(Dac::kEventOfflineMixFrame, nullptr);
        const int32_t streams[2] = {pcmStream, l3StreamIndex};
        for (int k = 0; k < 2; ++k)
            if (starts[k] < 0 && Voices().ValidateHandle(StreamVoiceGroup(streams[k])) >= 0) {
                starts[k] = int32_t(u * 256);
                groups[k] = StreamVoiceGroup(streams[k]);
            }
        if (starts[0] < 0 || starts[1] < 0) {
            // The reader thread reads the files meanwhile.
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the stream files were never read";
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // The next frame's update writes the last block, then the stop writes the header.
    mSystem->Lock();
    masterPlugIns[1]->HandleEvent(plugins::AiffWriter::EVENT_STOP, nullptr);
    mSystem->Unlock();
    dac->HandleEvent(Dac::kEventOfflineMixFrame, nullptr);
    dac->StopAndWait();
    ASSERT_EQ(CloseStream(pcmStream), 0);
    ASSERT_EQ(CloseStream(l3StreamIndex), 0);
    // The PCM stream's voices were allocated first.
    ASSERT_LT(groups[0] & 0xFF, groups[1] & 0xFF);
    ASSERT_EQ(compat::dsound::test::ReadWholeFile(aiff).size(), plugins::AiffWriter::kHeaderBytes + blocks * 256 * 6 * 2);
    const std::string reply = test::RunModel(
        "mix_model.py", "'" + aiff + "' " + std::to_string(blocks * 256) + " '" +
                            folder.Path("pcm.f32") + "',2," + std::to_string(starts[0]) + "," +
                            std::to_string(change * 256) + ",0.5 '" + folder.Path("l3.f32") + "',2," +
                            std::to_string(starts[1]) + ",-1,1.0");
    EXPECT_EQ(reply, "same " + std::to_string(blocks * 256) + "\n");
}

TEST_F(LegacyStreamsTest, ABadChunkStopsItsRequest)
{
    std::vector<uint8_t> memory;
    const int32_t stream = Open(memory);
    ASSERT_GE(stream, 0);
    std::vector<uint8_t> file;
    PutChunk(file, "SCHl", Header(1, 48000, 8, 256));
    std::vector<uint8_t> body = MonoPcmData(500, 256);
    body[7] = 0xF0; // channel 0's offset far outside the chunk
    PutChunk(file, "SCDl", body);
    PutChunk(file, "SCEl", {});
    const int32_t request = QueueRequest(stream, 0, file.data(), file.size(), 1);
    ASSERT_GE(request, 0);
    RequestStatusInfo status;
    bool heard = false;
    ASSERT_TRUE(UpdateUntil([&] {
        for (float v : Update())
            heard |= v != 0.0f;
        GetRequestStatus(request, status);
        return status.state == RequestState::Failed;
    }));
    EXPECT_EQ(status.state, RequestState::Failed);
    EXPECT_FALSE(heard);
    EXPECT_EQ(CloseStream(stream), 0);
}

TEST_F(LegacyStreamsTest, SlotsHandlesAndPitch)
{
    std::vector<std::vector<uint8_t>> memories(17);
    for (uint32_t i = 0; i < 16; ++i)
        ASSERT_EQ(Open(memories[i]), int32_t(i));
    EXPECT_EQ(Open(memories[16]), kNoFreeSlot); // the configured 16 are open
    CloseStream(15);
    std::vector<uint8_t> odd(StreamMemoryNeeded(4, 8) + 64 * 1024 + 16);
    EXPECT_EQ(OpenStream(PlayParameters{}, 4, 8, odd.data() + 3, odd.size() - 3), 15); // any alignment
    EXPECT_EQ(OpenStream(PlayParameters{}, 4, 8, memories[16].data(), 100), kNoFreeSlot); // too small
    const std::vector<uint8_t> file = MonoStream(48000, {1});
    const int32_t first = QueueRequest(3, 0, file.data(), file.size(), 1);
    ASSERT_GE(first, 0);
    RequestStatusInfo status;
    GetRequestStatus(first + 256, status); // a serial not handed out yet
    EXPECT_EQ(status.state, RequestState::Unknown);
    EXPECT_EQ(QueueRequest(20, 0, file.data(), file.size(), 1), kBadHandle);
    EXPECT_EQ(QueueRequest(3, 0, nullptr, 10, 1), kNoSuchObject);
    EXPECT_EQ(QueueRequest(3, 0, file.data(), file.size(), 7), kNoSuchObject);
    EXPECT_EQ(SetStreamPitch(3, 20000), 0);
    EXPECT_EQ(SetStreamPitch(40, 4096), kBadHandle);
    CloseAllStreams();
    EXPECT_EQ(CloseStream(3), kBadHandle);
}

} // namespace
} // namespace tz::audio::sfx4
