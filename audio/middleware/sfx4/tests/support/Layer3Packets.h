#pragma once
// Layer-3 test streams from real tools: sox makes the signal, lame encodes it, the codec
// tests' converter repacks the frames into granule records and mpg123 decodes the reference.
// Packets: a lead byte and one granule record per granule.

#include "audio/middleware/codecs/ZoLayer3Format.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"
#include "compat/dsound/tests/support/ReferenceTools.h"
#include "testing/paths/TestPaths.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace tz::audio::sfx4::layer3test {

struct Layer3Stream
{
    std::vector<uint8_t> packets;
    std::vector<size_t> granuleAt; // where each granule's lead byte sits in packets
    std::vector<float> reference;  // mpg123's decode, interleaved, full scale 1.0
};

// sox's synthesis arguments (after "synth"), lame's mode and bit rate; empty on failure.
inline Layer3Stream MakeLayer3Stream(const std::string& synth, uint32_t rate, uint32_t channels, const char* mode,
                                     uint32_t kbits)
{
    using compat::dsound::test::ReadWholeFile;
    using compat::dsound::test::RunCommand;
    Layer3Stream stream;
    const Zo::Test::ScratchDirectory scratch; // removed with its files on every way out
    if (scratch.Path().empty())
        return stream;
    const std::string& folder = scratch.Path();
    const std::string wav = folder + "/s.wav", mp3 = folder + "/s.mp3", bin = folder + "/s.bin", raw = folder + "/s.raw";
    const bool made =
        RunCommand("sox -D -n -r " + std::to_string(rate) + " -c " + std::to_string(channels) + " -b 16 '" + wav +
                   "' synth " + synth + " 2>&1") == "" &&
        RunCommand("lame --quiet --nores -t -m " + std::string(mode) + " -b " + std::to_string(kbits) + " '" + wav +
                   "' '" + mp3 + "' 2>&1") == "";
    if (made) {
        // The converter prints the granule count.
        RunCommand("/usr/bin/python3 '" + QmTest::TestPath("QM_CODECS_TEST_DATA") + "/zolayer3_convert.py' '" + mp3 + "' '" +
                   bin + "' records 2>&1");
        RunCommand("mpg123 -q --no-gapless -e f32 -s '" + mp3 + "' > '" + raw + "' 2>/dev/null");
        const std::vector<uint8_t> records = ReadWholeFile(bin);
        for (size_t at = 0; at < records.size();) {
            codecs::GranuleHeader header;
            if (codecs::ReadGranuleHeader(records.data() + at, records.size() - at, header) != codecs::GranuleError::None)
                break;
            stream.granuleAt.push_back(stream.packets.size());
            stream.packets.push_back(0x00);
            stream.packets.insert(stream.packets.end(), records.begin() + long(at), records.begin() + long(at + header.mBytes));
            at += header.mBytes;
        }
        const std::vector<uint8_t> floats = ReadWholeFile(raw);
        stream.reference.resize(floats.size() / 4);
        std::memcpy(stream.reference.data(), floats.data(), stream.reference.size() * 4);
    }
    return stream;
}

} // namespace tz::audio::sfx4::layer3test
