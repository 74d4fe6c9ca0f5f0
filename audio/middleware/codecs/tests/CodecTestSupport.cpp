/*
 * Gives the codec tests their decoders, temporary folders and file access. A harness creates its
 * System first; Make then builds a decoder, gives it a ring and keeps both until the harness ends.
 * Decode runs one call and splits the planar result by channel.
 */
#include "CodecTestSupport.h"

#include "audio/middleware/core/System.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"
#include "compat/dsound/tests/support/ReferenceTools.h"
#include "testing/paths/TestPaths.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace tz::audio::codecs::test {

CodecHarness::CodecHarness() { mpSystem = core::System::Create(&mAllocator, 4096); }

CodecHarness::~CodecHarness()
{
    // Decoders go before the System they were made in. A test must not destroy a decoder from Make
    // itself, or it would be destroyed twice.
    for (DecoderInstance* d : mDecoders)
        DestroyDecoder(d);
    if (mpSystem)
        mpSystem->Release();
}

DecoderInstance* CodecHarness::Make(const char* tag, uint32_t channels, std::vector<ChunkEntry> chunks)
{
    const CodecRecord* codec = FindBuiltInCodec(TagOf(tag));
    if (!codec)
        return nullptr;
    DecoderInstance* decoder = CreateDecoder(codec, channels, 1, mpSystem);
    if (!decoder)
        return nullptr;
    chunks.push_back(ChunkEntry{nullptr, nullptr, 0, 0, 0});
    // The decoder gets a pointer into this ring, so the harness keeps it. When mRings grows, the
    // inner vectors are moved with their buffers, and earlier decoders' pointers stay valid.
    mRings.push_back(std::move(chunks));
    decoder->SetChunkRing(mRings.back().data(), uint32_t(mRings.back().size()));
    mDecoders.push_back(decoder);
    return decoder;
}

int32_t CodecHarness::Decode(DecoderInstance* decoder, uint32_t count, uint32_t capacity,
                             std::vector<std::vector<float>>& out)
{
    const uint32_t channels = decoder->mChannels;
    // The fill value makes frames that are reported but never written stand out from silence.
    std::vector<float> planar(size_t(capacity) * channels, -99.0f);
    const int32_t frames = decoder->Decode(DecodeOutput{planar.data(), capacity}, count);
    out.assign(channels, {});
    // Channels lie capacity apart, whatever the frame count: with a capacity of 4 and 2 frames,
    // channel 1 is read from 4 and 5. A result of -1 gives empty channels.
    for (uint32_t c = 0; c < channels; ++c)
        out[c].assign(planar.begin() + c * capacity, planar.begin() + c * capacity + std::max(frames, 0));
    return frames;
}

TempFolder::TempFolder() : mPath(Zo::Test::MakeTemporaryFolder("qm_codecs_")) {}

TempFolder::~TempFolder()
{
    // With an error code, a failed removal does not throw out of the destructor.
    std::error_code ignored;
    if (!mPath.empty())
        std::filesystem::remove_all(mPath, ignored);
}

uint32_t TagOf(const char* text)
{
    // The cast to uint8_t comes first because a signed char above 0x7F would otherwise spread its
    // sign over the higher bytes.
    return uint32_t(uint8_t(text[0])) << 24 | uint32_t(uint8_t(text[1])) << 16 | uint32_t(uint8_t(text[2])) << 8 |
           uint32_t(uint8_t(text[3]));
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<float> ReadFloats(const std::string& path)
{
    const std::vector<uint8_t> bytes = compat::dsound::test::ReadWholeFile(path);
    // Bytes after the last whole float are dropped: 10 bytes give 2 floats.
    std::vector<float> floats(bytes.size() / 4);
    std::memcpy(floats.data(), bytes.data(), floats.size() * 4);
    return floats;
}

std::string DataFolder()
{
    // CTest names the folder; a run by hand finds it through the build's paths file.
    if (const char* data = std::getenv("QM_TEST_DATA"))
        return data;
    return QmTest::TestPath("QM_CODECS_TEST_DATA");
}

} // namespace tz::audio::codecs::test
