/*
 * Checks and writes a TGA image in one forward pass: little-endian header fields, then id, colour
 * map, pixels and footer. WriteTgaFile creates the temporary file and calls WriteTga, which wraps
 * the stream in a cOut, runs WriteImage and flushes last; the run-length types pass through
 * WriteRow one row at a time. The checks sit between the writes, so a refused header can leave its
 * first bytes in the stream. WriteTgaFile removes its file on such a result, while a direct caller
 * of WriteTga is left with those bytes.
 */
#include "graphics/core/system/TgaWriter.h"

#include "Core/AxlKernel/io/FileReplacement.h"

#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace GraphicsCore {

namespace {

constexpr char kFooterSignature[] = "TRUEVISION-XFILE."; // written with its zero byte

// The bytes of a file gathered in one buffer and handed to the stream in large writes.
class cOut
{
public:
    explicit cOut(std::FILE* file) : mFile(file), mBuffer(kBufferSize) {}
    // Flushes first when the block would not fit behind the gathered bytes. For a small block,
    // true means only that it was gathered: a disk error can surface at a later Flush, so the last
    // Flush decides the outcome.
    bool Bytes(const void* data, size_t size)
    {
        if (mUsed + size > kBufferSize && !Flush())
            return false;
        // A block as large as the buffer goes straight out after what is gathered.
        if (size >= kBufferSize) {
            mOk = std::fwrite(data, 1, size, mFile) == size;
            return mOk;
        }
        std::memcpy(mBuffer.data() + mUsed, data, size);
        mUsed += size;
        return true;
    }
    bool U8(uint8_t v) { return Bytes(&v, 1); }
    bool U16(uint16_t v)
    {
        const uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
        return Bytes(b, 2);
    }
    bool U32(uint32_t v)
    {
        const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
        return Bytes(b, 4);
    }
    // Writes what is gathered; false once any write fell short.
    bool Flush()
    {
        if (mUsed != 0 && mOk)
            mOk = std::fwrite(mBuffer.data(), 1, mUsed, mFile) == mUsed;
        // The buffer is emptied after a failed write too, while mOk stays false, so later flushes
        // drop their bytes instead of writing them after a gap.
        mUsed = 0;
        return mOk;
    }

private:
    static constexpr size_t kBufferSize = size_t(1) << 16;
    std::FILE* mFile;
    std::vector<uint8_t> mBuffer;
    size_t mUsed = 0;
    bool mOk = true;
};

bool IsColorMapped(uint8_t type) { return type == 1 || type == 9; }

// A pixel of kSize bytes as one integer, so two pixels compare in one step.
template <uint32_t kSize>
uint32_t PixelAt(const uint8_t* row, uint32_t index)
{
    // Starts at zero because kSize may be below 4: the bytes memcpy leaves alone must be equal in
    // both values being compared.
    uint32_t v = 0;
    std::memcpy(&v, row + size_t(index) * kSize, kSize);
    return v;
}

// One row run-length encoded: two pixels are the same when all their bytes are.
template <uint32_t kSize>
bool WriteRow(cOut& out, const uint8_t* row, uint32_t width)
{
    auto same = [&](uint32_t a, uint32_t b) { return PixelAt<kSize>(row, a) == PixelAt<kSize>(row, b); };
    // Two equal pixels start a run; one-byte pixels need three.
    auto runStarts = [&](uint32_t q) {
        if (q + 1 >= width || !same(q, q + 1))
            return false;
        // A run packet takes 1 + kSize bytes. Two equal one-byte pixels would need 2 bytes either
        // way, so they gain nothing, while two equal three-byte pixels shrink from 6 bytes to 4.
        return kSize != 1 || (q + 2 < width && same(q, q + 2));
    };
    uint32_t p = 0;
    while (p < width) {
        const uint32_t left = width - p;
        if (runStarts(p)) {
            const uint32_t pixel = PixelAt<kSize>(row, p);
            uint32_t count = 2;
            // The low seven bits of the packet header hold count - 1, which caps a packet at 128
            // pixels: 300 equal pixels become runs of 128, 128 and 44 with headers 0xFF, 0xFF and
            // 0xAB.
            while (p + count < width && count < 128 && PixelAt<kSize>(row, p + count) == pixel)
                ++count;
            if (!out.U8(uint8_t(0x80 | (count - 1))) || !out.Bytes(row + size_t(p) * kSize, kSize))
                return false;
            p += count;
            continue;
        }
        // No run starts at p, so the literal packet takes two pixels without testing the second,
        // then grows until a run starts. Three-byte pixels A B C C C give header 0x01 with A B,
        // then header 0x82 with one C.
        uint32_t count = left < 2 ? left : 2;
        if (left > 2)
            while (p + count < width && count < 128 && !runStarts(p + count))
                ++count;
        if (!out.U8(uint8_t(count - 1)) || !out.Bytes(row + size_t(p) * kSize, size_t(count) * kSize))
            return false;
        p += count;
    }
    return true;
}

bool WriteRow(cOut& out, const uint8_t* row, uint32_t width, uint32_t size)
{
    switch (size) {
    case 1: return WriteRow<1>(out, row, width);
    case 2: return WriteRow<2>(out, row, width);
    case 3: return WriteRow<3>(out, row, width);
    default: return WriteRow<4>(out, row, width);
    }
}

int32_t WriteImage(cOut& out, const TgaHeader& h);

} // namespace

TgaHeader& InitTgaHeader(TgaHeader& header, const void* pixels, uint16_t width, uint16_t height, uint8_t depth)
{
    // The whole header is reset first, so a reused one loses its id and colour map pointers along
    // with its old sizes.
    header = TgaHeader{};
    header.mWidth = width;
    header.mHeight = height;
    header.mPixelDepth = depth;
    header.mPixels = pixels;
    return header;
}

int32_t WriteTga(std::FILE* file, const TgaHeader& h)
{
    if (!file)
        return kTgaWriteFailed;
    cOut out(file);
    // What was gathered before a refusal is written too, as each field went out before.
    const int32_t result = WriteImage(out, h);
    return out.Flush() ? result : kTgaWriteFailed;
}

namespace {

int32_t WriteImage(cOut& out, const TgaHeader& h)
{
    if (!out.U8(h.mIdLength) || !out.U8(h.mColorMapType))
        return kTgaWriteFailed;
    if (h.mColorMapType > 1)
        return kTgaBadColorMapType;
    if (!out.U8(h.mImageType))
        return kTgaWriteFailed;
    switch (h.mImageType) {
    case 0:
        return kTgaNoImageType;
    case 1: case 2: case 3: case 9: case 10: case 11:
        break;
    default:
        return kTgaUnsupportedImageType;
    }
    const bool mapped = IsColorMapped(h.mImageType);
    if (mapped) {
        if (h.mColorMapType != 1)
            return kTgaMissingColorMap;
        if (h.mColorMapLength == 0)
            return kTgaEmptyColorMap;
        if (h.mColorMapEntrySize != 16 && h.mColorMapEntrySize != 24 && h.mColorMapEntrySize != 32)
            return kTgaBadColorMapEntrySize;
    } else if (h.mColorMapType != 0) {
        return kTgaUnexpectedColorMap;
    }
    if (!out.U16(h.mColorMapFirst) || !out.U16(h.mColorMapLength) || !out.U8(h.mColorMapEntrySize) ||
        !out.U16(h.mOriginX) || !out.U16(h.mOriginY) || !out.U16(h.mWidth) || !out.U16(h.mHeight))
        return kTgaWriteFailed;
    if (h.mWidth == 0 || h.mHeight == 0)
        return kTgaEmptyImage;
    const uint8_t depth = h.mPixelDepth;
    // Colour-mapped pixels are one-byte indices, so 8 is their only accepted depth, whatever the
    // size of a map entry.
    if ((depth != 8 && depth != 16 && depth != 24 && depth != 32) || (mapped && depth != 8))
        return kTgaBadPixelDepth;
    if (!out.U8(depth) || !out.U8(h.mDescriptor))
        return kTgaWriteFailed;
    if (h.mIdLength != 0 && (!h.mIdData || !out.Bytes(h.mIdData, h.mIdLength)))
        return kTgaWriteFailed;
    if (h.mColorMapType == 1) {
        const size_t entry = h.mColorMapEntrySize / 8;
        // mColorMap points at entry 0 of the whole map, and the entries before mColorMapFirst are
        // skipped: first 16, length 240 and 24 bits write 720 bytes starting at byte 48.
        if (!h.mColorMap ||
            !out.Bytes(static_cast<const uint8_t*>(h.mColorMap) + entry * h.mColorMapFirst, entry * h.mColorMapLength))
            return kTgaWriteFailed;
    }
    if (!h.mPixels)
        return kTgaWriteFailed;
    const uint32_t size = depth / 8;
    const auto* pixels = static_cast<const uint8_t*>(h.mPixels);
    // Rows must follow each other without padding. Pixel bytes go out in memory order, so the
    // caller supplies them in the channel and row order the file is to have.
    const size_t rowBytes = size_t(h.mWidth) * size;
    if (h.mImageType >= 9) {
        for (uint32_t y = 0; y < h.mHeight; ++y)
            if (!WriteRow(out, pixels + size_t(y) * rowBytes, h.mWidth, size))
                return kTgaWriteFailed;
    } else if (!out.Bytes(pixels, rowBytes * h.mHeight)) {
        return kTgaWriteFailed;
    }
    // Two zero offsets tell a reader that there is no extension area and no developer directory;
    // with the 18 signature bytes they make up the 26-byte footer.
    if (!out.U32(0) || !out.U32(0) || !out.Bytes(kFooterSignature, sizeof kFooterSignature))
        return kTgaWriteFailed;
    return kTgaOk;
}

} // namespace

int32_t WriteTgaFile(const char* path, const TgaHeader& header)
{
    if (!path || !*path)
        return kTgaOpenFailed;
    // Written beside its place, then flushed and renamed over it (Zo::IO::CommitReplacement).
    const std::string temporary = Zo::IO::ReplacementPath(path);
    // O_EXCL makes the open fail when the temporary name already exists, so a file that is already
    // there is not truncated.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return kTgaOpenFailed;
    std::FILE* file = ::fdopen(fd, "wb");
    if (!file) {
        ::close(fd);
        ::unlink(temporary.c_str());
        return kTgaOpenFailed;
    }
    int32_t result = WriteTga(file, header);
    // fclose writes out what stdio still holds, so its failure counts as a failed write and has to
    // be known before the rename. An earlier error code is kept.
    if (std::fclose(file) != 0 && result == kTgaOk)
        result = kTgaWriteFailed;
    if (result == kTgaOk && !Zo::IO::CommitReplacement(temporary, path))
        return kTgaWriteFailed; // the temporary file is already gone
    if (result != kTgaOk)
        ::unlink(temporary.c_str());
    return result;
}

} // namespace GraphicsCore
