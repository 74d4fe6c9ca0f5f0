/*
 * Moves pictures between pixel memory, encoded bytes, files and an outside Python script, so that
 * codec tests can compare independent results. Encode and Decode work on memory streams and
 * register the codecs themselves, so a test may call either one first. Failures come back as
 * values (an empty vector, a false ok, a non-zero status) for the tests to assert on. The script
 * is reached through Run: PilMake has it write a file, PilDecode has it dump one to a raw file
 * that is then read back.
 */
#include "PixorTestSupport.h"

#include "graphics/core/pixor/CodecRegistry.h"
#include "graphics/core/pixor/ImageReader.h"
#include "graphics/core/pixor/ImageWriter.h"

#include "Core/AxlKernel/io/MemoryStream.h"
#include "testing/paths/TestPaths.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include <unistd.h>

namespace PixorTest {

Bytes::Bytes(std::vector<uint8_t> data) : bytes(std::move(data))
{
    // The stream gets the member's storage because the parameter is empty after the move. The
    // destructor releases the stream before the vector is destroyed.
    stream = new Zo::IO::MemoryStream(bytes.data(), uint32_t(bytes.size()), true, false);
    stream->AddRef();
}

Bytes::~Bytes() { stream->Release(); }

Pixor::ImageInfo BlankInfo(int32_t width, int32_t height, int32_t bitsPerPixel)
{
    Pixor::ImageInfo info;
    // Fields not set below, such as alpha bits, compression flag and palette count, start at 0.
    std::memset(&info, 0, sizeof(info));
    info.mSize = Pixor::kImageInfoSize;
    info.mVersion = Pixor::kPixorLibraryVersion;
    info.mWidth = width;
    info.mHeight = height;
    info.mBitsPerPixel = bitsPerPixel;
    info.mFileBitsPerPixel = bitsPerPixel;
    info.mRedBits = info.mGreenBits = info.mBlueBits = 8;
    return info;
}

std::vector<uint8_t> Encode(uint32_t codec, const std::vector<Frame>& frames, int32_t argument)
{
    Pixor::RegisterBuiltInCodecs();
    auto* stream = new Zo::IO::MemoryStream();
    stream->AddRef();
    stream->SetOption(Zo::IO::MemoryStream::kOptionResizable, 1.0f);
    std::vector<uint8_t> bytes;
    bool ok;
    {
        // The inner scope destroys the writer while the stream it is attached to is still
        // referenced.
        Pixor::ImageWriter writer;
        ok = writer.AttachStream(stream) && writer.Open(codec, argument);
        for (const Frame& frame : frames)
            ok = ok && writer.WriteImage(frame.info, frame.pixels, frame.pitch);
        // Close stands first so that it runs even after a failed frame; with ok first, the short
        // circuit would skip it.
        ok = writer.Close() && ok;
    }
    if (ok)
    {
        const auto* data = static_cast<const uint8_t*>(stream->GetData());
        // Copied out before the Release below, which may free the stream's buffer.
        bytes.assign(data, data + stream->GetSize());
    }
    stream->Release();
    return bytes;
}

Decoded Decode(const std::vector<uint8_t>& bytes, uint32_t format, int32_t index)
{
    Pixor::RegisterBuiltInCodecs();
    Decoded out;
    // Declared before the reader, so the reader is destroyed first, while the stream still exists.
    Bytes data(bytes);
    Pixor::ImageReader reader;
    if (!reader.AttachStream(data.stream) || !reader.Open(format, &out.imageCount))
        return out;
    Pixor::ImageInfo* info = reader.ReadInfo(index);
    if (!info)
        return out;
    out.info = *info;
    reader.FreeInfo(info);
    // Rows are packed without padding: 37 pixels take 148 bytes at 32 bits and 37 at 8 bits.
    const int32_t pitch = out.info.mWidth * out.info.mBitsPerPixel / 8;
    // The non-zero fill makes bytes that ReadImage leaves unwritten stand out, where zeros could
    // pass for black.
    out.pixels.assign(size_t(pitch) * size_t(out.info.mHeight), 0xCD);
    out.ok = reader.ReadImage(&out.info, out.pixels.data(), pitch);
    return out;
}

std::vector<uint8_t> ToBGRA(const Decoded& image)
{
    // 32-bit pixels are taken to be in blue, green, red, alpha order already; any other depth is
    // read as one palette index per byte.
    if (image.info.mBitsPerPixel == 32)
        return image.pixels;
    std::vector<uint8_t> out;
    for (uint8_t index : image.pixels)
    {
        const Pixor::PaletteEntry& e = image.info.mPalette[index];
        out.insert(out.end(), {e.mBlue, e.mGreen, e.mRed, e.mAlpha});
    }
    return out;
}

Scratch::Scratch()
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && tmp[0] ? tmp : "/tmp") + "/qm-pixor-XXXXXX";
    // mkdtemp replaces the X's in place. On failure mPath stays empty and the destructor removes
    // nothing.
    if (::mkdtemp(pattern.data()))
        mPath = pattern;
}

Scratch::~Scratch()
{
    std::error_code error;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    if (!mPath.empty())
        std::filesystem::remove_all(mPath, error);
}

std::vector<uint8_t> ReadFile(const std::string& path)
{
    // A file that cannot be opened reads as an empty vector.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

int Run(const std::string& command, std::string* output)
{
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return -1;
    std::string text;
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        text.append(buffer, got);
    // pclose waits for the command and returns a wait status, not the exit code: exit 3 is
    // unpacked to 3, while death by a signal gives -1.
    const int status = ::pclose(pipe);
    if (output)
        *output = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string PilTool()
{
    // CTest names the data folder; run by hand, the source tree the build's paths file names.
    if (const char* folder = std::getenv("QM_TEST_DATA"))
        return std::string(folder) + "/pil_tool.py";
    return QmTest::TestPath("QM_SOURCE_DIR") + "/graphics/core/pixor/tests/data/pil_tool.py";
}

bool PilMake(const std::string& kind, const std::string& path)
{
    return Run("/usr/bin/python3 '" + PilTool() + "' make " + kind + " '" + path + "'") == 0;
}

PilImage PilDecode(const std::string& path, int32_t frame)
{
    PilImage image;
    std::string output;
    // Pixels travel through path + ".raw"; the captured output carries the width, height and mode.
    // On failure the image keeps its zero size and empty pixels.
    if (Run("/usr/bin/python3 '" + PilTool() + "' dump '" + path + "' '" + path + ".raw' " + std::to_string(frame),
            &output) != 0)
        return image;
    std::istringstream in(output);
    in >> image.width >> image.height >> image.mode;
    image.bgra = ReadFile(path + ".raw");
    return image;
}

} // namespace PixorTest
