// The effect plug-ins against two outside references fed the same blocks: a plain Python model
// written from the formulas (tests/ref/effect_plugins.py), and Debian's Pure Data in batch mode
// (tests/ref/*.pd) rendering the same signals into 32-bit float WAV files.
//
// Expected differences: the model computes the chorus and the ring modulator in double
// precision (within 1e-6); Pure Data's [osc~] interpolates a cosine table of its own where the
// ring modulator reads a 4096-entry sine without interpolation (within 2e-3).
#include "audio/game/layer/plugins/BitCrusher.h"
#include "audio/game/layer/plugins/Chorus.h"
#include "audio/game/layer/plugins/LevelMeter.h"
#include "audio/game/layer/plugins/RingModulator.h"
#include "audio/game/layer/plugins/StereoDelay.h"

#include "audio/game/tests/support/FakeAudioCore.h"
#include "testing/paths/TestPaths.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace Audio::Plugins;
using Audio::Testing::cFakeAudioCore;
using tz::audio::core::kBlockFrames;

namespace
{

namespace fs = std::filesystem;
using Block = cFakeAudioCore::Block;
using Signal = std::vector<std::vector<float>>; // per channel, whole blocks

// The model's command line and Pure Data's -r option spell out the same 48000, so a change here
// has to be made there as well.
constexpr float kRate = 48000.0f;

// The folder of the reference scripts and patches.
fs::path RefFolder() { return QmTest::TestPath("QM_AUDIO_LAYER_REF"); }

// Scratch folder for the files exchanged with one reference run, removed with its contents at the
// end of the scope. The name is fixed, so two of these alive at once would share the folder and
// the first to go would delete the other's files.
struct Folder
{
    Folder() : mPath(Zo::Test::ProcessScratchDirectory() / "qm_fx") { fs::create_directories(mPath); }
    ~Folder() { fs::remove_all(mPath); }
    fs::path mPath;
};

// A test signal: two sines, a burst of pseudo-random noise and some samples beyond full scale.
Signal MakeSignal(uint32_t channels, uint32_t blocks)
{
    Signal s(channels, std::vector<float>(size_t(blocks) * kBlockFrames));
    // The fixed seed makes the signal the same on each run. It is not reset between channels, so
    // their noise bursts differ.
    uint32_t seed = 12345;
    for (uint32_t c = 0; c < channels; ++c)
        for (size_t i = 0; i < s[c].size(); ++i)
        {
            seed = seed * 1103515245u + 12345u;
            // The modulo leaves 0 to 65535, so the noise lies in [0, 1) and lasts for the first
            // 300 samples. The generator still steps on every sample.
            const float noise = i < 300 ? float(int32_t(seed >> 9) % 65536) / 65536.0f : 0.0f;
            s[c][i] = 0.6f * std::sin(float(i) * 0.031f * float(c + 1)) + 0.3f * std::sin(float(i) * 0.4f) + noise;
            // Hits samples 13, 1010, 2007 and so on, which puts isolated peaks beyond full scale
            // after the burst as well.
            if (i % 997 == 13)
                s[c][i] = 1.25f;
        }
    return s;
}

// Runs one plug-in over the signal block by block on the stand-in core.
Signal RunOurs(const tz::audio::core::PluginDescriptor& descriptor, const Signal& input,
               const std::vector<float>& parameters, std::vector<float>* meterValues = nullptr)
{
    // A core of its own for each run keeps delay lines and oscillator phases of one case out of
    // the next.
    cFakeAudioCore core;
    core.SetSampleRate(kRate);
    const uint32_t channels = uint32_t(input.size());
    const tz::audio::core::VoiceGraphEntry entry{nullptr, &descriptor, channels};
    tz::audio::core::PluginRef* plugin = nullptr;
    tz::audio::core::VoiceGraphRef* voice = core.CreateVoiceGraph(0, 1, &entry, &plugin);
    EXPECT_NE(voice, nullptr);
    // Position in the vector is the parameter index. A shorter vector leaves the remaining
    // parameters as the plug-in set them up. This comes before the first block so that the whole
    // output is rendered with these values.
    for (uint32_t i = 0; i < parameters.size(); ++i)
        core.SetPluginParameter(plugin, i, parameters[i]);
    Signal output(channels);
    // Relies on the length being a multiple of kBlockFrames, as MakeSignal guarantees; a partial
    // last block would read past the channel's end.
    for (size_t start = 0; start < input[0].size(); start += kBlockFrames)
    {
        Block block(channels);
        for (uint32_t c = 0; c < channels; ++c)
            block[c].assign(input[c].begin() + long(start), input[c].begin() + long(start + kBlockFrames));
        const Block out = core.ProcessBlock(voice, block);
        for (uint32_t c = 0; c < channels; ++c)
            output[c].insert(output[c].end(), out[c].begin(), out[c].end());
        // Appends the first 18 parameters after every block, block by block in one flat list,
        // which is the order the meter comparison expects from the model.
        if (meterValues != nullptr)
            for (uint32_t i = 0; i < 18; ++i)
            {
                float value = 0.0f;
                core.GetPluginParameter(plugin, i, value);
                meterValues->push_back(value);
            }
    }
    core.DestroyVoiceGraph(voice);
    core.MixBlock();
    return output;
}

// Writes the exchange format shared with the model: a 32-bit channel count, then one whole channel
// after the other as 32-bit floats. Bytes are taken out by shifts, lowest first, so the file does
// not depend on the byte order of the host.
void WriteChannels(const fs::path& path, const Signal& s)
{
    std::ofstream out(path, std::ios::binary);
    const uint32_t count = uint32_t(s.size());
    const uint8_t head[4] = {uint8_t(count), uint8_t(count >> 8), uint8_t(count >> 16), uint8_t(count >> 24)};
    out.write(reinterpret_cast<const char*>(head), 4);
    for (const auto& channel : s)
        for (float x : channel)
        {
            uint32_t bits;
            std::memcpy(&bits, &x, 4);
            const uint8_t b[4] = {uint8_t(bits), uint8_t(bits >> 8), uint8_t(bits >> 16), uint8_t(bits >> 24)};
            out.write(reinterpret_cast<const char*>(b), 4);
        }
}

// The bytes are widened before shifting; a plain uint8_t would become a signed int, and p[3] << 24
// could run into its sign bit.
uint32_t U32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

float F32(const uint8_t* p)
{
    const uint32_t bits = U32(p);
    float x;
    std::memcpy(&x, &bits, 4);
    return x;
}

// Reverse of WriteChannels. A missing or too short file gives an empty signal, which ExpectSame
// then reports as a wrong channel count.
Signal ReadChannels(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    if (bytes.size() < 4)
        return {};
    const uint32_t count = U32(bytes.data());
    // The file does not store the length, so it is derived: 28 bytes with 2 channels give (28 - 4)
    // / 4 / 2 = 3 frames. A count of 0 must not reach the division.
    const size_t frames = count ? (bytes.size() - 4) / 4 / count : 0;
    Signal s(count, std::vector<float>(frames));
    for (uint32_t c = 0; c < count; ++c)
        for (size_t i = 0; i < frames; ++i)
            s[c][i] = F32(bytes.data() + 4 + (c * frames + i) * 4);
    return s;
}

Signal RunModel(const std::string& kind, const Signal& input, const std::vector<float>& parameters)
{
    Folder folder;
    WriteChannels(folder.mPath / "in", input);
    std::string list;
    // std::to_string writes six decimals, so 0.0123 travels as 0.012300. A parameter that needs
    // more digits would reach the model rounded and could break an exact comparison.
    for (float p : parameters)
        list += (list.empty() ? "" : ",") + std::to_string(p);
    // The quotes around the list matter for the meter, which has no parameters: an empty pair
    // keeps the argument in place, so the two file paths do not move up.
    const std::string command = "/usr/bin/python3 '" + (RefFolder() / "effect_plugins.py").string() + "' " + kind + " 48000 1 '" +
                                list + "' '" + (folder.mPath / "in").string() + "' '" + (folder.mPath / "out").string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    // The result is read before folder is destroyed and takes the file with it.
    return ReadChannels(folder.mPath / "out");
}

// ---- Pure Data

bool HavePureData() { return std::system("command -v pd > /dev/null 2>&1") == 0; }

void WriteWav(const fs::path& path, const std::vector<float>& samples)
{
    std::vector<uint8_t> b;
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b.push_back(uint8_t(v >> (8 * i)));
    };
    auto put16 = [&](uint16_t v) {
        b.push_back(uint8_t(v));
        b.push_back(uint8_t(v >> 8));
    };
    const uint32_t data = uint32_t(samples.size() * 4);
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the format chunk and 8
    // for the data chunk's header make 36, plus the samples.
    put32(36 + data);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(16);
    put16(3); // IEEE float
    // One channel. The fields after it follow from that: 48000 * 4 = 192000 bytes a second, 4
    // bytes a frame and 32 bits a sample.
    put16(1);
    put32(uint32_t(kRate));
    put32(uint32_t(kRate) * 4);
    put16(4);
    put16(32);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    put32(data);
    for (float x : samples)
    {
        uint32_t bits;
        std::memcpy(&bits, &x, 4);
        put32(bits);
    }
    // The temporary stream closes at the end of this statement, so the file is complete before
    // Pure Data is started on it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

// The samples of a 32-bit float WAV file's data chunk; empty when there is none.
std::vector<float> ReadWav(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), {});
    // Starts behind the 12 bytes of RIFF, size and WAVE and walks chunk by chunk, since other
    // chunks may come before the samples. The condition keeps a chunk's name and size inside the
    // file.
    for (size_t at = 12; at + 8 <= b.size();)
    {
        const uint32_t size = U32(&b[at + 4]);
        if (std::memcmp(&b[at], "data", 4) == 0)
        {
            std::vector<float> samples;
            // Bounded by the file's end as well as by the stated size, so a cut-off file yields
            // the whole samples it has.
            for (size_t i = at + 8; i + 4 <= b.size() && i + 4 <= at + 8 + size; i += 4)
                samples.push_back(F32(&b[i]));
            return samples;
        }
        // Chunks start at even offsets: one of 5 bytes is followed by a padding byte, and the step
        // is 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    return {};
}

// Renders one channel through a patch of tests/ref: "in.wav" in, "out.wav" out, `frames` long.
std::vector<float> RunPureData(const std::string& patch, const std::vector<float>& input)
{
    Folder folder;
    WriteWav(folder.mPath / "in.wav", input);
    fs::copy_file(RefFolder() / patch, folder.mPath / "render.pd");
    // The input's duration plus 50 ms of margin, so 48000 samples ask for 1050 ms. What is
    // rendered beyond the input is cut off below.
    const double milliseconds = double(input.size()) / double(kRate) * 1000.0 + 50.0;
    // Changing into the folder lets the patch find its WAV files by bare name. The timeout ends a
    // patch that does not quit by itself, and its exit status then fails the check.
    const std::string command = "cd '" + folder.mPath.string() +
                                "' && timeout 60 pd -batch -nosound -nomidi -noprefs -r 48000 -open render.pd -send "
                                "'frames " +
                                std::to_string(input.size()) + "; length " + std::to_string(milliseconds) +
                                "' > pd.log 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::vector<float> out = ReadWav(folder.mPath / "out.wav");
    // Trims a surplus but does not pad: output that is too short keeps its length and fails in
    // ExpectSame.
    if (out.size() > input.size())
        out.resize(input.size());
    return out;
}

// Compares sample by sample; a tolerance of 0 demands equal floats instead of near ones. The
// assertions return from this function at the first mismatch, so a bad case prints one sample
// rather than thousands, and the caller's loop goes on to the next case.
void ExpectSame(const Signal& ours, const Signal& reference, float tolerance, const char* what)
{
    ASSERT_EQ(ours.size(), reference.size()) << what;
    for (size_t c = 0; c < ours.size(); ++c)
    {
        ASSERT_EQ(ours[c].size(), reference[c].size()) << what;
        for (size_t i = 0; i < ours[c].size(); ++i)
        {
            if (tolerance == 0.0f)
                ASSERT_EQ(ours[c][i], reference[c][i]) << what << " channel " << c << " sample " << i;
            else
                ASSERT_NEAR(ours[c][i], reference[c][i], tolerance) << what << " channel " << c << " sample " << i;
        }
    }
}

} // namespace

TEST(EffectPluginsModel, OutputsMatchThePythonModel)
{
    const Signal input = MakeSignal(2, 24);
    struct Case
    {
        const char* kind;
        const tz::audio::core::PluginDescriptor* descriptor;
        std::vector<float> parameters;
        float tolerance;
    };
    // The numbers in braces go by position to both the plug-in and the model, so their order has
    // to match on both sides.
    const Case cases[] = {
        {"crusher", &BitCrusher::kDescriptor, {8.0f, 1.0f}, 0.0f},
        {"crusher", &BitCrusher::kDescriptor, {5.0f, 0.3f}, 0.0f},
        {"delay", &StereoDelay::kDescriptor, {1.0f, 0.05f, 0.5f, 0.0123f, 0.7f}, 0.0f},
        {"delay", &StereoDelay::kDescriptor, {0.25f, 0.02f, 0.9f, 0.0f, 0.0f}, 0.0f},
        {"chorus", &Chorus::kDescriptor, {0.5f, 0.01f, 0.4f, 3.0f, 20.0f, 1.0f, 0.02f, 0.3f, 0.7f, 7.5f}, 1e-6f},
        {"chorus", &Chorus::kDescriptor, {1.0f, 0.004f, 0.6f, 0.0f, 0.0f, 0.3f, 0.006f, 0.2f, 11.0f, 0.0f}, 1e-6f},
        {"ring", &RingModulator::kDescriptor, {441.3f, 1.0f}, 1e-6f},
        {"ring", &RingModulator::kDescriptor, {1234.5f, 0.35f}, 1e-6f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.kind);
        const Signal ours = RunOurs(*c.descriptor, input, c.parameters);
        ExpectSame(ours, RunModel(c.kind, input, c.parameters), c.tolerance, c.kind);
    }

    std::vector<float> values;
    // RunOurs writes these before the first block, so all 19 indices start at zero except the
    // switch set on the next line.
    std::vector<float> parameters(19, 0.0f);
    parameters[LevelMeter::kEnable] = 1.0f;
    // The audio output is dropped here. The readings, 24 blocks * 18 = 432 numbers, are then
    // compared as if they were a single channel.
    RunOurs(LevelMeter::kDescriptor, input, parameters, &values);
    ExpectSame(Signal{values}, RunModel("meter", input, {}), 0.0f, "meter");
}

TEST(EffectPluginsPureData, DelayCrusherAndRingModulatorMatchPureData)
{
    if (!HavePureData())
        GTEST_SKIP() << "Pure Data is not installed";
    const Signal loud = MakeSignal(1, 16);
    Signal quiet = loud; // within [-1, 1], where the table's step bounds the ring modulator's error
    // The sines reach at most 0.9 and the noise stays below 1, so the loud signal stays under 1.9
    // and half of it under 0.95. One table step is 2 * pi / 4096, about 0.00153; times 0.95 that
    // is about 0.00146, inside the tolerance of 2e-3.
    for (float& x : quiet[0])
        x *= 0.5f;
    struct Case
    {
        const char* patch;
        const tz::audio::core::PluginDescriptor* descriptor;
        std::vector<float> parameters;
        float tolerance;
        // A reference, so loud and quiet have to outlive the cases; both are declared before them.
        const Signal& input;
    };
    const Case cases[] = {
        // 50 ms (2400 samples) with feedback 0.5, fully wet.
        {"stereo_delay.pd", &StereoDelay::kDescriptor, {1.0f, 0.05f, 0.5f}, 0.0f, loud},
        {"bit_crusher.pd", &BitCrusher::kDescriptor, {8.0f, 1.0f}, 0.0f, loud},
        {"ring_modulator.pd", &RingModulator::kDescriptor, {441.3f, 1.0f}, 2e-3f, quiet},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.patch);
        const Signal& input = c.input;
        const Signal ours = RunOurs(*c.descriptor, input, c.parameters);
        // The patches render one channel, which is why the signals are made with one and input[0]
        // is all there is to pass.
        ExpectSame(ours, Signal{RunPureData(c.patch, input[0])}, c.tolerance, c.patch);
    }
}
