#pragma once
// Small helpers of the codec tests: a System over a recording allocator, a decoder with a
// one-chunk ring, and temporary folders for outside programs.

#include "audio/middleware/codecs/DecoderInstance.h"
#include "audio/middleware/tests/support/RecordingAllocator.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tz::audio::codecs::test {

// Owns a System (made with a RecordingAllocator) and decoders made in it.
class CodecHarness
{
public:
    CodecHarness();
    ~CodecHarness();
    core::System* System() const { return mpSystem; }
    audio::test::RecordingAllocator& Allocator() { return mAllocator; }
    // A decoder of tag over the given chunks (a ring with one empty entry after them).
    DecoderInstance* Make(const char* tag, uint32_t channels, std::vector<ChunkEntry> chunks);
    // Decodes once into planar buffers of capacity frames per channel; returns the frames.
    int32_t Decode(DecoderInstance* decoder, uint32_t count, uint32_t capacity, std::vector<std::vector<float>>& out);

private:
    audio::test::RecordingAllocator mAllocator;
    core::System* mpSystem = nullptr;
    std::vector<DecoderInstance*> mDecoders;
    std::vector<std::vector<ChunkEntry>> mRings;
};

// A fresh temporary folder, removed by the destructor.
class TempFolder
{
public:
    TempFolder();
    ~TempFolder();
    std::string Path(const std::string& name) const { return mPath + "/" + name; }

private:
    std::string mPath;
};

// The four characters of text packed big-endian.
uint32_t TagOf(const char* text);
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<float> ReadFloats(const std::string& path);
std::string DataFolder();

} // namespace tz::audio::codecs::test
