// The sound-card back end on SDL's "disk" audio driver, which plays in real time into a raw
// file: what a DirectSound buffer holds comes out of the card, checked with numpy (the
// spectrum's peak), and the play cursor follows what the card took. Without a device the
// clock-driven ring plays, with one log line.

#include "compat/dsound/DSoundControl.h"
#include "compat/dsound/SoundCard.h"
#include "compat/dsound/dsound.h"
#include "compat/dsound/tests/support/ReferenceTools.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using namespace compat::dsound;
using compat::dsound::test::RunCommand;

namespace {

std::vector<std::string> gLines;
void Keep(const char* line)
{
    gLines.push_back(line);
}

WAVEFORMATEX Pcm(uint16_t channels, uint32_t rate)
{
    const uint16_t align = uint16_t(channels * 2);
    return {WAVE_FORMAT_PCM, channels, rate, rate * align, align, 16, 0};
}

class SoundCardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetConfig();
        gLines.clear();
        SetLogSink(&Keep);
        mFolder = Zo::Test::ProcessScratchDirectory() / "qm_card";
        std::filesystem::create_directories(mFolder);
        mRaw = (mFolder / "card.raw").string();
        ::setenv("SDL_AUDIODRIVER", "disk", 1);
        ::setenv("SDL_DISKAUDIOFILE", mRaw.c_str(), 1);
    }
    void TearDown() override
    {
        StopSoundCard();
        if (mDevice)
            mDevice->Release();
        EXPECT_EQ(LiveObjects(), 0u);
        SetLogSink(nullptr);
        ResetConfig();
        ::unsetenv("SDL_AUDIODRIVER");
        ::unsetenv("SDL_DISKAUDIOFILE");
        std::filesystem::remove_all(mFolder);
    }

    void Open(const WAVEFORMATEX& primaryFormat)
    {
        ASSERT_EQ(DirectSoundCreate(nullptr, &mDevice, nullptr), DS_OK);
        ASSERT_EQ(mDevice->SetCooperativeLevel(nullptr, DSSCL_PRIORITY), DS_OK);
        DSBUFFERDESC primary{sizeof(DSBUFFERDESC), DSBCAPS_PRIMARYBUFFER, 0, 0, nullptr, {}};
        IDirectSoundBuffer* buffer = nullptr;
        ASSERT_EQ(mDevice->CreateSoundBuffer(&primary, &buffer, nullptr), DS_OK);
        WAVEFORMATEX format = primaryFormat;
        ASSERT_EQ(buffer->SetFormat(&format), DS_OK);
        buffer->Release();
    }

    // A buffer of the format holding a tone of the frequency on every channel, amplitude 0.5.
    IDirectSoundBuffer* Tone(uint16_t channels, uint32_t rate, uint32_t frames, double hertz)
    {
        WAVEFORMATEX format = Pcm(channels, rate);
        DSBUFFERDESC desc{sizeof(DSBUFFERDESC), DSBCAPS_GETCURRENTPOSITION2, frames * format.nBlockAlign, 0, &format,
                          {}};
        IDirectSoundBuffer* buffer = nullptr;
        EXPECT_EQ(mDevice->CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);
        if (!buffer)
            return nullptr;
        void* region = nullptr;
        uint32_t bytes = 0;
        EXPECT_EQ(buffer->Lock(0, 0, &region, &bytes, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), DS_OK);
        auto* samples = static_cast<int16_t*>(region);
        for (uint32_t k = 0; k < frames; ++k)
            for (uint16_t c = 0; c < channels; ++c)
                samples[k * channels + c] = int16_t(std::lround(16383.0 * std::sin(2 * M_PI * hertz * k / rate)));
        EXPECT_EQ(buffer->Unlock(region, bytes, nullptr, 0), DS_OK);
        return buffer;
    }

    // numpy on the card's raw output (16-bit, interleaved): the channel's spectral peak in
    // Hz and the count of frames louder than a quarter of the tone's amplitude.
    void Analyse(uint32_t channels, uint32_t rate, uint32_t channel, double* peak, long* loud)
    {
        const std::string out = RunCommand(
            "/usr/bin/python3 -c \"import numpy as np; x = np.fromfile('" + mRaw + "', dtype='<i2').astype(float);"
            " x = x[: len(x) // " + std::to_string(channels) + " * " + std::to_string(channels) + "].reshape(-1, " +
            std::to_string(channels) + ")[:, " + std::to_string(channel) + "];"
            " print(np.argmax(np.abs(np.fft.rfft(x))) * " + std::to_string(rate) +
            " / len(x), int(np.sum(np.abs(x) > 4096)))\" 2>&1");
        ASSERT_EQ(std::sscanf(out.c_str(), "%lf %ld", peak, loud), 2) << out;
    }

    IDirectSound* mDevice = nullptr;
    std::filesystem::path mFolder;
    std::string mRaw;
};

TEST_F(SoundCardTest, ASecondOfA440HzToneComesOutOfTheCardAsA440HzTone)
{
    std::string error;
    ASSERT_TRUE(StartSoundCard(&error)) << error;
    EXPECT_EQ(SoundCardDriver(), "disk");
    EXPECT_TRUE(gLines.empty());
    Open(Pcm(2, 48000));
    // Two seconds written, one played: the cursor never meets unwritten frames.
    IDirectSoundBuffer* tone = Tone(2, 48000, 96000, 440.0);
    ASSERT_NE(tone, nullptr);
    ASSERT_EQ(tone->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    ASSERT_TRUE(WaitForFramesPlayed(tone, 48000, 30000));
    uint32_t play = 0, write = 0;
    ASSERT_EQ(tone->GetCurrentPosition(&play, &write), DS_OK);
    EXPECT_GE(play, 48000u * 4); // bytes: at least a second's frames of 4 bytes passed
    EXPECT_EQ(tone->Stop(), DS_OK);
    BufferState state;
    ASSERT_TRUE(ReadBuffer(tone, &state));
    EXPECT_EQ(state.underruns, 0u);
    const uint64_t played = state.framesPlayed;
    tone->Release();
    StopSoundCard(); // closes the device and its file

    for (uint32_t channel : {0u, 1u}) {
        double peak = 0;
        long loud = 0;
        Analyse(2, 48000, channel, &peak, &loud);
        EXPECT_NEAR(peak, 440.0, 1.0) << channel;
        // What the cursor passed is what the card played (less the tone's quiet samples:
        // |sin| < 0.25 a quarter of the time, give or take a block at either end).
        EXPECT_NEAR(double(loud), 0.839 * double(played), 0.02 * double(played)) << channel;
    }
}

TEST_F(SoundCardTest, AMonoBufferAtHalfTheRatePlaysOnBothChannelsAtItsPitch)
{
    std::string error;
    ASSERT_TRUE(StartSoundCard(&error)) << error;
    Open(Pcm(2, 48000));
    IDirectSoundBuffer* tone = Tone(1, 24000, 48000, 1000.0);
    ASSERT_NE(tone, nullptr);
    ASSERT_EQ(tone->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    // Half a second of the card at 48 kHz takes half a second of the buffer at 24 kHz.
    ASSERT_TRUE(WaitForFramesPlayed(tone, 12000, 30000));
    tone->Stop();
    tone->Release();
    StopSoundCard();
    for (uint32_t channel : {0u, 1u}) {
        double peak = 0;
        long loud = 0;
        Analyse(2, 48000, channel, &peak, &loud);
        EXPECT_NEAR(peak, 1000.0, 2.0) << channel;
        EXPECT_GT(loud, 0.8 * 0.839 * 24000) << channel;
    }
}

TEST_F(SoundCardTest, WithoutADeviceTheClockDrivenRingPlaysAndOneLineSaysSo)
{
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    std::string error;
    EXPECT_FALSE(StartSoundCard(&error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(SoundCardRunning());
    ASSERT_EQ(gLines.size(), 1u);
    EXPECT_NE(gLines[0].find("clock-driven"), std::string::npos) << gLines[0];

    Open(Pcm(2, 48000));
    IDirectSoundBuffer* tone = Tone(2, 48000, 4800, 440.0);
    ASSERT_NE(tone, nullptr);
    EXPECT_EQ(tone->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    uint32_t status = 0;
    EXPECT_EQ(tone->GetStatus(&status), DS_OK);
    EXPECT_EQ(status, DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    tone->Release();
    EXPECT_EQ(gLines.size(), 1u);
}

} // namespace
