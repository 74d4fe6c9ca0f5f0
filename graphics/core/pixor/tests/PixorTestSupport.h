#pragma once
// What the image library's tests share: memory streams over bytes, encoding and decoding
// through the reader and writer, files, and the outside programs used as references.

#include "graphics/core/pixor/PixorTypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Zo::IO {
class MemoryStream;
}

namespace PixorTest {

// A memory stream over a copy of bytes, released at the end.
struct Bytes
{
    explicit Bytes(std::vector<uint8_t> data);
    ~Bytes();
    Bytes(const Bytes&) = delete;
    Bytes& operator=(const Bytes&) = delete;
    std::vector<uint8_t> bytes;
    Zo::IO::MemoryStream* stream;
};

// A zero-filled information block.
Pixor::ImageInfo BlankInfo(int32_t width, int32_t height, int32_t bitsPerPixel);

struct Frame
{
    const Pixor::ImageInfo* info;
    const void* pixels;
    int32_t pitch;
};
// The file a writer of codec makes of the frames; empty when any step fails.
std::vector<uint8_t> Encode(uint32_t codec, const std::vector<Frame>& frames, int32_t argument = 1);

struct Decoded
{
    bool ok = false;
    int32_t imageCount = 0;
    Pixor::ImageInfo info = {};
    std::vector<uint8_t> pixels; // rows of width * bits / 8 bytes
};
// Opens bytes with format (a codec id or format code) and reads image index.
Decoded Decode(const std::vector<uint8_t>& bytes, uint32_t format, int32_t index = 0);
// The decoded pixels as blue, green, red, alpha (palette images through their palette).
std::vector<uint8_t> ToBGRA(const Decoded& image);

// A fresh folder for one test, removed at the end.
class Scratch
{
public:
    Scratch();
    ~Scratch();
    std::string File(const std::string& name) const { return mPath + "/" + name; }

private:
    std::string mPath;
};

std::vector<uint8_t> ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);
// Runs a shell command with fixed text; its exit status, its output (stdout and stderr).
int Run(const std::string& command, std::string* output = nullptr);

// The test helper script pil_tool.py (beside the tests).
std::string PilTool();
// Writes a reference fixture of kind to path; false when the tool failed.
bool PilMake(const std::string& kind, const std::string& path);
struct PilImage
{
    int32_t width = 0;
    int32_t height = 0;
    std::string mode;
    std::vector<uint8_t> bgra; // CMYK images: the stored C, M, Y, K samples
};
PilImage PilDecode(const std::string& path, int32_t frame = 0);

} // namespace PixorTest
