/*
 * Checks the headless DirectSound through its public calls, with time moved by hand so that every
 * cursor position is an exact number of frames. The fixture opens a device on a manual clock; a
 * test makes a ring, fills it through Lock and Unlock, plays it, advances the clock and compares
 * cursors, under-run counts, the call log or the WAV file with worked-out values. The
 * configuration, scripted failures and live-object count are shared by the whole process, so each
 * test starts from ResetConfig and has to release what it made.
 */
#include "compat/dsound/DSoundControl.h"
#include "compat/dsound/dsound.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"
#include "compat/dsound/tests/support/ReferenceTools.h"

#include "Core/AxlKernel/time/ClockSource.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using namespace compat::dsound;
using compat::dsound::test::ReadWholeFile;
using compat::dsound::test::RunCommand;

namespace {

// The derived fields have to agree with each other, as a wrong byte rate is refused: two channels
// at 48000 Hz give 4 bytes a frame and 192000 bytes a second.
WAVEFORMATEX Pcm(uint16_t channels, uint32_t rate)
{
    const uint16_t align = uint16_t(channels * 2);
    return {WAVE_FORMAT_PCM, channels, rate, rate * align, align, 16, 0};
}

WAVEFORMATEXTENSIBLE Extensible(uint16_t channels, uint32_t rate, uint32_t mask)
{
    WAVEFORMATEXTENSIBLE f{};
    f.Format = Pcm(channels, rate);
    f.Format.wFormatTag = WAVE_FORMAT_EXTENSIBLE;
    // The bytes that follow the 18-byte WAVEFORMATEX: 40 - 18 = 22.
    f.Format.cbSize = 22;
    f.wValidBitsPerSample = 16;
    f.dwChannelMask = mask;
    f.SubFormat = KSDATAFORMAT_SUBTYPE_PCM;
    return f;
}

// Reads four bytes without a bounds check, so callers assert the file's size first.
uint32_t Le32(const std::vector<uint8_t>& b, size_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

class DirectSoundTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetConfig();
        ASSERT_EQ(DirectSoundCreate(nullptr, &mDevice, nullptr), DS_OK);
        ASSERT_EQ(mDevice->SetCooperativeLevel(nullptr, DSSCL_PRIORITY), DS_OK);
    }
    // The device goes first, so that anything still counted is an object the test did not release.
    void TearDown() override
    {
        if (mDevice)
            mDevice->Release();
        EXPECT_EQ(LiveObjects(), 0u);
        ResetConfig();
    }

    // The caller owns the buffer and must release it before TearDown counts live objects. A gtest
    // ASSERT cannot be used in a function that returns a value, so a failed creation is recorded
    // here and null comes back.
    IDirectSoundBuffer* Secondary(WAVEFORMATEX* format, uint32_t frames)
    {
        DSBUFFERDESC desc{};
        desc.dwSize = sizeof desc;
        desc.dwFlags = DSBCAPS_GETCURRENTPOSITION2 | DSBCAPS_GLOBALFOCUS;
        desc.dwBufferBytes = frames * format->nBlockAlign;
        desc.lpwfxFormat = format;
        IDirectSoundBuffer* buffer = nullptr;
        EXPECT_EQ(mDevice->CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);
        return buffer;
    }

    // Writes value into every 16-bit sample of the byte range [offset, offset + bytes).
    void Fill(IDirectSoundBuffer* buffer, uint32_t offset, uint32_t bytes, int16_t value)
    {
        void* p1;
        void* p2;
        uint32_t n1, n2;
        ASSERT_EQ(buffer->Lock(offset, bytes, &p1, &n1, &p2, &n2, 0), DS_OK);
        // The counts are in bytes, hence the halving. When the range does not wrap, n2 is 0 and
        // the null p2 is never touched.
        for (uint32_t i = 0; i < n1 / 2; ++i)
            std::memcpy(static_cast<uint8_t*>(p1) + 2 * i, &value, 2);
        for (uint32_t i = 0; i < n2 / 2; ++i)
            std::memcpy(static_cast<uint8_t*>(p2) + 2 * i, &value, 2);
        ASSERT_EQ(buffer->Unlock(p1, n1, p2, n2), DS_OK);
    }

    IDirectSound* mDevice = nullptr;
    // Declared before mScope, which is built from it and must be destroyed first. Both exist
    // before SetUp runs, so the device never sees another clock.
    Zo::Time::cManualClock mClock;
    Zo::Time::cScopedClock mScope{mClock};
};

// Does without the fixture, whose SetUp would already have made a DirectSoundCreate call and a
// device, upsetting the counts below.
TEST(DirectSoundCreateTest, AbsentDeviceAndScriptedFailure)
{
    ResetConfig();
    // A non-null start value shows that the failing call itself writes null.
    IDirectSound* device = reinterpret_cast<IDirectSound*>(1);
    GetConfig().devicePresent = false;
    EXPECT_EQ(DirectSoundCreate(nullptr, &device, nullptr), DSERR_NODRIVER);
    EXPECT_EQ(device, nullptr);
    GetConfig().devicePresent = true;
    // Counting starts here, not at the refused call above: the next create succeeds and the one
    // after it fails. The log counts all three, failures included.
    FailNth("DirectSoundCreate", 2, DSERR_OUTOFMEMORY);
    ASSERT_EQ(DirectSoundCreate(nullptr, &device, nullptr), DS_OK);
    device->Release();
    EXPECT_EQ(DirectSoundCreate(nullptr, &device, nullptr), DSERR_OUTOFMEMORY);
    EXPECT_EQ(CountCalls("DirectSoundCreate"), 3u);
    EXPECT_EQ(LiveObjects(), 0u);
}

TEST_F(DirectSoundTest, CapsReportTheConfiguredSecondaryRates)
{
    GetConfig().minSecondaryRate = 8000;
    GetConfig().maxSecondaryRate = 44100;
    DSCAPS caps{};
    EXPECT_EQ(mDevice->GetCaps(&caps), DSERR_INVALIDPARAM); // dwSize not set
    caps.dwSize = sizeof caps;
    ASSERT_EQ(mDevice->GetCaps(&caps), DS_OK);
    EXPECT_EQ(caps.dwMinSecondarySampleRate, 8000u);
    EXPECT_EQ(caps.dwMaxSecondarySampleRate, 44100u);
}

TEST_F(DirectSoundTest, FormatsOpenOnlyWithConfiguredChannelsAndRates)
{
    GetConfig().channelCounts = {1, 2};
    GetConfig().sampleRates = {48000};
    struct Case
    {
        uint16_t channels;
        uint32_t rate;
        bool extensible;
        HRESULT expected;
    };
    // Each refused row breaks one limit: six channels are not in the list, and neither is 44100
    // Hz. The last row shows that the extensible tag alone is no reason to refuse a stereo format.
    const Case cases[] = {
        {2, 48000, false, DS_OK},          {1, 48000, false, DS_OK},
        {6, 48000, true, DSERR_BADFORMAT}, {2, 44100, false, DSERR_BADFORMAT},
        {2, 48000, true, DS_OK},
    };
    for (const Case& c : cases) {
        WAVEFORMATEXTENSIBLE f = Extensible(c.channels, c.rate, KSAUDIO_SPEAKER_STEREO);
        // Replaces only the leading WAVEFORMATEX; its PCM tag and zero cbSize make the fields
        // behind it irrelevant.
        if (!c.extensible)
            f.Format = Pcm(c.channels, c.rate);
        DSBUFFERDESC desc{sizeof(DSBUFFERDESC), DSBCAPS_GLOBALFOCUS, 256u * f.Format.nBlockAlign, 0, &f.Format, {}};
        IDirectSoundBuffer* buffer = nullptr;
        EXPECT_EQ(mDevice->CreateSoundBuffer(&desc, &buffer, nullptr), c.expected) << c.channels << " " << c.rate;
        if (buffer)
            buffer->Release();
    }
    // The primary buffer takes a format only within the same limits.
    DSBUFFERDESC primaryDesc{sizeof(DSBUFFERDESC), DSBCAPS_PRIMARYBUFFER, 0, 0, nullptr, {}};
    IDirectSoundBuffer* primary = nullptr;
    ASSERT_EQ(mDevice->CreateSoundBuffer(&primaryDesc, &primary, nullptr), DS_OK);
    WAVEFORMATEX good = Pcm(2, 48000), bad = Pcm(2, 48000);
    // The channels and rate are still allowed; only the byte rate, which should be 192000,
    // contradicts them.
    bad.nAvgBytesPerSec = 1;
    EXPECT_EQ(primary->SetFormat(&good), DS_OK);
    EXPECT_EQ(primary->SetFormat(&bad), DSERR_BADFORMAT);
    primary->Release();
}

TEST_F(DirectSoundTest, LockAcrossTheWrapGivesTwoRegions)
{
    WAVEFORMATEX f = Pcm(2, 48000);
    IDirectSoundBuffer* buffer = Secondary(&f, 1024); // 4096 bytes
    void* p1;
    void* p2;
    uint32_t n1, n2;
    // Only 1024 bytes are left between offset 3072 and the end at 4096, so the other 1024 come
    // from the start of the ring.
    ASSERT_EQ(buffer->Lock(3072, 2048, &p1, &n1, &p2, &n2, 0), DS_OK);
    BufferState s;
    ASSERT_TRUE(ReadBuffer(buffer, &s));
    EXPECT_EQ(n1, 1024u);
    EXPECT_EQ(n2, 1024u);
    std::memset(p1, 0x11, n1);
    std::memset(p2, 0x22, n2);
    EXPECT_EQ(buffer->Lock(0, 4, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDCALL); // already locked
    ASSERT_EQ(buffer->Unlock(p1, n1, p2, n2), DS_OK);
    ASSERT_TRUE(ReadBuffer(buffer, &s));
    EXPECT_EQ(s.ring[3072], 0x11);
    EXPECT_EQ(s.ring[4095], 0x11);
    EXPECT_EQ(s.ring[0], 0x22);
    EXPECT_EQ(s.ring[1023], 0x22);
    EXPECT_EQ(s.ring[1024], 0x00);
    // Within the ring: one region, the second null.
    ASSERT_EQ(buffer->Lock(0, 512, &p1, &n1, &p2, &n2, 0), DS_OK);
    EXPECT_EQ(n1, 512u);
    EXPECT_EQ(p2, nullptr);
    EXPECT_EQ(n2, 0u);
    ASSERT_EQ(buffer->Unlock(p1, n1, nullptr, 0), DS_OK);
    // Offset 4096 is one past the last byte; it is refused, not wrapped to 0.
    EXPECT_EQ(buffer->Lock(4096, 4, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDPARAM);
    buffer->Release();
}

// The audio engine asks for the cursors and locks and unlocks its buffer every block, for
// as long as the program runs: the log keeps the newest calls within its limit.
TEST_F(DirectSoundTest, CallLogOfALongRunStaysBoundedAndKeepsTheNewestCalls)
{
    WAVEFORMATEX f = Pcm(2, 48000);
    IDirectSoundBuffer* buffer = Secondary(&f, 24064);
    ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    uint32_t play = 0, write = 0;
    // 10000 blocks of 5 ms are 50 seconds, about a hundred turns of the 501 ms ring.
    for (int block = 0; block < 10000; ++block) {
        mClock.AdvanceMilliseconds(5);
        ASSERT_EQ(buffer->GetCurrentPosition(&play, &write), DS_OK);
    }
    ASSERT_EQ(buffer->Stop(), DS_OK);
    const std::vector<Call> log = CallLog();
    EXPECT_LE(log.size(), kCallLogLimit);
    // The lower bound leaves the log free to drop old calls in large batches, but not to keep just
    // a few.
    EXPECT_GE(log.size(), kCallLogLimit / 2);
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log.back().name, "Stop");
    EXPECT_EQ(log[log.size() - 2].name, "GetCurrentPosition");
    buffer->Release();
}

TEST_F(DirectSoundTest, CursorsFollowTheClockAndTheWriteGap)
{
    WAVEFORMATEX f = Pcm(2, 48000);
    IDirectSoundBuffer* buffer = Secondary(&f, 24064);
    // Start values other than 0 prove that both cursors are written.
    uint32_t play = 1, write = 1;
    ASSERT_EQ(buffer->GetCurrentPosition(&play, &write), DS_OK);
    EXPECT_EQ(play, 0u);
    EXPECT_EQ(write, 0u); // stopped: both at the play position
    ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    mClock.AdvanceMilliseconds(20); // 960 frames
    ASSERT_EQ(buffer->GetCurrentPosition(&play, &write), DS_OK);
    EXPECT_EQ(play, 960u * 4);
    EXPECT_EQ(write, (960u + 480u) * 4); // 10 ms ahead
    mClock.AdvanceMilliseconds(500); // 24000 frames more: 24960 wraps to 896
    ASSERT_EQ(buffer->GetCurrentPosition(&play, &write), DS_OK);
    EXPECT_EQ(play, 896u * 4);
    // The new gap shows at the very next query, without playing the buffer again.
    GetConfig().writeGapMilliseconds = 0;
    ASSERT_EQ(buffer->GetCurrentPosition(&play, &write), DS_OK);
    EXPECT_EQ(write, play);
    ASSERT_EQ(buffer->Stop(), DS_OK);
    mClock.AdvanceMilliseconds(100);
    ASSERT_EQ(buffer->GetCurrentPosition(&play, nullptr), DS_OK);
    EXPECT_EQ(play, 896u * 4); // a stopped buffer holds its position
    buffer->Release();
}

// Counts episodes, not starved frames: after an under-run the count rises again only once new data
// has been written and used up. The ring holds 4800 frames, so 1 ms is 48 frames.
TEST_F(DirectSoundTest, UnderrunCountsEachTimeThePlayCursorPassesTheWrittenData)
{
    WAVEFORMATEX f = Pcm(1, 48000);
    IDirectSoundBuffer* buffer = Secondary(&f, 4800); // 100 ms
    Fill(buffer, 0, 4800 * 2, 0);
    ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    mClock.AdvanceMilliseconds(50);
    BufferState s;
    ASSERT_TRUE(ReadBuffer(buffer, &s));
    EXPECT_EQ(s.underruns, 0u);
    Fill(buffer, 0, 2400 * 2, 0); // the half already played is written again
    // The cursor reaches frame 7200, exactly the end of what was written (4800 + 2400). Reaching
    // the end is not yet an under-run; passing it is.
    mClock.AdvanceMilliseconds(100); // through the second half (written once) and the first (rewritten)
    ASSERT_TRUE(ReadBuffer(buffer, &s));
    EXPECT_EQ(s.underruns, 0u);
    mClock.AdvanceMilliseconds(30); // into frames not written since they were played
    ASSERT_TRUE(ReadBuffer(buffer, &s));
    EXPECT_EQ(s.underruns, 1u);
    mClock.AdvanceMilliseconds(200); // still starved: the same underrun
    ASSERT_TRUE(ReadBuffer(buffer, &s));
    EXPECT_EQ(s.underruns, 1u);
    EXPECT_EQ(s.framesPlayed, 18240u); // 380 ms
    // The refill covers 4800 frames, and the 150 ms that follow play 7200, so the data runs out a
    // second time.
    Fill(buffer, 0, 4800 * 2, 0); // fed again, then starved again
    mClock.AdvanceMilliseconds(150);
    ASSERT_TRUE(ReadBuffer(buffer, &s));
    EXPECT_EQ(s.underruns, 2u);
    buffer->Release();
}

TEST_F(DirectSoundTest, ScriptedFailuresHitTheNthCallAndTheLogKeepsOrder)
{
    WAVEFORMATEX f = Pcm(2, 48000);
    IDirectSoundBuffer* buffer = Secondary(&f, 256);
    ClearCallLog();
    // The script fires once: the second call fails and the third works again. The failed call is
    // logged too, which makes four entries with Play.
    FailNth("GetCurrentPosition", 2);
    uint32_t play, write;
    EXPECT_EQ(buffer->GetCurrentPosition(&play, &write), DS_OK);
    EXPECT_EQ(buffer->GetCurrentPosition(&play, &write), DSERR_GENERIC);
    EXPECT_EQ(buffer->GetCurrentPosition(&play, &write), DS_OK);
    EXPECT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    const auto log = CallLog();
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[3].name, "Play");
    EXPECT_EQ(log[3].args.back(), DSBPLAY_LOOPING);
    buffer->Release();
}

TEST_F(DirectSoundTest, WavSinkHoldsExactlyTheFramesThePlayCursorPassed)
{
    const Zo::Test::ScratchDirectory folder;
    const std::string path = folder / "sink_stereo.wav";
    GetConfig().wavPath = path;
    WAVEFORMATEX f = Pcm(2, 48000);
    IDirectSoundBuffer* buffer = Secondary(&f, 1024);
    Fill(buffer, 0, 512 * 4, 1000);
    Fill(buffer, 512 * 4, 512 * 4, -2000);
    ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    // The clock takes nanoseconds here, so this is 30 ms. Nothing queries the buffer before
    // Release, which therefore has to bring the played frames up to date itself before the file is
    // closed.
    mClock.Advance(30'000'000); // 1440 frames: the whole ring, then 416 frames of the first half
    buffer->Release();          // patches the sizes
    const auto bytes = ReadWholeFile(path);
    ASSERT_EQ(bytes.size(), 44u + 1440 * 4);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
    EXPECT_EQ(Le32(bytes, 4), 36u + 1440 * 4);
    EXPECT_EQ(Le32(bytes, 16), 16u); // plain PCM fmt up to two channels
    EXPECT_EQ(Le32(bytes, 40), 1440u * 4);
    int16_t sample;
    // Frames 511 and 512 lie on either side of the change of value, the second read from its right
    // channel. Frame 1439 is ring frame 415 on the second turn, so it holds the first value again.
    std::memcpy(&sample, &bytes[44 + 511 * 4], 2);
    EXPECT_EQ(sample, 1000);
    std::memcpy(&sample, &bytes[44 + 512 * 4 + 2], 2);
    EXPECT_EQ(sample, -2000);
    std::memcpy(&sample, &bytes[44 + 1439 * 4], 2);
    EXPECT_EQ(sample, 1000);
    // sox reads the file as the player wrote it.
    EXPECT_EQ(RunCommand("soxi -s '" + path + "' 2>&1"), "1440\n");
    EXPECT_EQ(RunCommand("soxi -c '" + path + "' 2>&1"), "2\n");
    std::filesystem::remove(path);
}

TEST_F(DirectSoundTest, WavSinkWritesExtensibleFormatWithTheChannelMask)
{
    const Zo::Test::ScratchDirectory folder;
    const std::string path = folder / "sink_51.wav";
    GetConfig().wavPath = path;
    WAVEFORMATEXTENSIBLE f = Extensible(6, 48000, KSAUDIO_SPEAKER_5POINT1);
    // The descriptor carries only a WAVEFORMATEX pointer; the mask is found behind it because f is
    // the full extensible record, as its tag and cbSize say.
    IDirectSoundBuffer* buffer = Secondary(&f.Format, 2048);
    ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    mClock.AdvanceMilliseconds(10); // 480 frames
    ASSERT_EQ(buffer->Stop(), DS_OK);
    // The buffer is still alive here, so Stop alone must have left a complete file.
    const auto bytes = ReadWholeFile(path);
    // The fmt chunk is 24 bytes longer than the plain one, so the header grows from 44 to 68; a
    // frame of six 16-bit samples takes 12 bytes.
    ASSERT_EQ(bytes.size(), 68u + 480 * 12);
    EXPECT_EQ(Le32(bytes, 16), 40u);
    EXPECT_EQ(bytes[20] | bytes[21] << 8, 0xFFFE);
    // Offset 40 is the channel mask in this layout, where a plain file has its data size: 20 bytes
    // precede the fmt fields and 20 more precede the mask. 0x3F sets all six speaker bits.
    EXPECT_EQ(Le32(bytes, 40), 0x3Fu);
    const std::string info = RunCommand("sndfile-info '" + path + "' 2>&1");
    EXPECT_NE(info.find("Channels    : 6"), std::string::npos) << info;
    EXPECT_NE(info.find("0x3F"), std::string::npos) << info;
    EXPECT_EQ(RunCommand("soxi -s '" + path + "' 2>&1"), "480\n");
    buffer->Release();
    std::filesystem::remove(path);
}

} // namespace
