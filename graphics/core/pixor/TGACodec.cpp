// The TGA codec: reads colour-mapped, true-colour and greyscale Truevision files, raw or
// run-length, with 8-, 15-, 16-, 24- and 32-bit pixels; writes them bottom-up.
#include "graphics/core/pixor/BuiltInCodecs.h"
#include "graphics/core/pixor/PixorStream.h"
#include "graphics/core/pixor/PixorTypes.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Pixor {

namespace {

constexpr uint32_t kTGAType = 0x2E544741;

CodecDescription* TGAAbout()
{
    return NewCodecDescription({kTGAType, 0x000093D7, 100, 0x54504943, {".tga", ".vda", ".icb", ".vst"}, "1.38",
                                "TGA", "Targa", "Targa"});
}

// The 18 header bytes widened to integers, in file order. ReadHeader fills the struct by position,
// so moving a field here means moving its value there.
struct TGAHeader
{
    int32_t mIdLength;
    int32_t mMapType;
    int32_t mImageType;
    int32_t mMapFirst;
    int32_t mMapLength;
    int32_t mMapEntryBits;
    int32_t mOriginX;
    int32_t mOriginY;
    int32_t mWidth;
    int32_t mHeight;
    int32_t mPixelBits;
    int32_t mDescriptor;

    // The descriptor byte packs three things: the low four bits count attribute bits, 0x10
    // reverses the columns and 0x20 puts the top row first.
    int32_t AttributeBits() const { return mDescriptor & 0x0F; }
    bool RightToLeft() const { return (mDescriptor & 0x10) != 0; }
    bool TopToBottom() const { return (mDescriptor & 0x20) != 0; }
    // The low three bits give the kind and 8 adds run-length packing: type 9 is colour-mapped and
    // packed, type 11 greyscale and packed.
    bool ColourMapped() const { return (mImageType & 7) == 1; }
    bool Greyscale() const { return (mImageType & 7) == 3; }
    bool RunLength() const { return (mImageType & 8) != 0; }
};

// Goes back to the start itself, so callers may come from any position; on success the stream
// stands at byte 18.
bool ReadHeader(Zo::IO::IStream* stream, TGAHeader& h)
{
    uint8_t b[18];
    if (!StreamSeek(stream, 0) || StreamRead(stream, b, 18) != 18)
        return false;
    // Two-byte fields are stored low byte first: 0x40, 0x01 reads as 320.
    auto get16 = [&](int i) { return int32_t(b[i] | b[i + 1] << 8); };
    h = {b[0], b[1], b[2], get16(3), get16(5), b[7], get16(8), get16(10), get16(12), get16(14), b[16], b[17]};
    return true;
}

// Limits the depths to 8, 15, 16, 24 and 32 bits. The later code relies on this: a pixel takes 1
// to 4 bytes, and a depth below 15 can only be 8.
bool Supported(const TGAHeader& h)
{
    const int32_t t = h.mImageType;
    return (h.mMapType == 0 || h.mMapType == 1) && (t == 1 || t == 2 || t == 3 || t == 9 || t == 10 || t == 11) &&
           (h.mPixelBits == 8 || h.mPixelBits == 15 || h.mPixelBits == 16 || h.mPixelBits == 24 ||
            h.mPixelBits == 32);
}

// The format has no signature at its start, so the header's plausibility is scored: 0 for an
// unsupported one, 100 for modest sizes, map and origin, 60 for the rest. An image 5000 pixels
// wide gets 60.
int32_t TGADetect(Zo::IO::IStream* stream)
{
    TGAHeader h;
    if (!ReadHeader(stream, h) || !Supported(h))
        return 0;
    const bool plain = h.mWidth >= 1 && h.mWidth <= 4096 && h.mHeight >= 1 && h.mHeight <= 2048 &&
                       h.mMapFirst <= 255 && h.mMapLength <= 256 && h.mMapEntryBits <= 32 && h.mOriginX <= 4096 &&
                       h.mOriginY <= 2048;
    return plain ? 100 : 60;
}

// Only stores the stream in a new handle. The header is first examined by TGAInfo and TGARead,
// each of which reads it again.
int32_t TGAOpen(void** out, Zo::IO::IStream* stream, int32_t, int32_t)
{
    if (!out)
        return 0;
    *out = NewReaderHandle(kTGAType, stream);
    return *out ? 1 : 0;
}

// Stretches 0..31 over the whole 0..255 range, rounding down: 16 gives 131 and 31 gives 255.
uint8_t Expand5(int32_t value) { return uint8_t(value * 255 / 31); }

// Builds the information block from the header and, for 8-bit files, the colour map. Checks that
// need only the header come before the block is allocated, so they can simply return null. A file
// holds one image, hence only index 0.
ImageInfo* TGAInfo(void* opaque, int32_t index)
{
    auto* handle = static_cast<ReaderHandle*>(opaque);
    if (!handle || index != 0)
        return nullptr;
    Zo::IO::IStream* stream = handle->mStream;
    const uint32_t fileSize = StreamGetSize(stream);
    TGAHeader h;
    // The id text after the header has variable length; skipping it puts the stream at the colour
    // map, which is read further down.
    if (!ReadHeader(stream, h) || !Supported(h) || !StreamSeek(stream, 18 + h.mIdLength))
        return nullptr;
    // Covers greyscale as well as mapped files: both are handed over as 8-bit indices with a
    // palette, everything deeper as 32-bit pixels.
    const bool indexed = h.mPixelBits < 15;
    if (!ImageSizeAllowed(h.mWidth, h.mHeight, indexed ? 8 : 32))
        return nullptr;
    const bool hasMap = h.mMapType == 1;
    // The map is stored from its first entry on: it must end within the 256-entry palette.
    if (indexed && hasMap && h.mMapFirst + h.mMapLength > 256)
        return nullptr;
    const int32_t mapBits = h.mMapEntryBits;
    // The unpacking below knows entries of 2, 3 and 4 bytes only, and its last branch reads four
    // bytes whatever the size.
    if (indexed && hasMap && mapBits != 15 && mapBits != 16 && mapBits != 24 && mapBits != 32)
        return nullptr;

    ImageInfo* info = NewImageInfo(kTGAType);
    if (!info)
        return nullptr;
    info->mWidth = h.mWidth;
    info->mHeight = h.mHeight;
    // The sign carries the direction. A bottom-up file with vertical origin 10 reports -10;
    // TGAWrite, which stores rows bottom-up, negates it again and writes 10.
    info->mOriginX = h.RightToLeft() ? -h.mOriginX : h.mOriginX;
    info->mOriginY = h.TopToBottom() ? h.mOriginY : -h.mOriginY;
    info->mCompressionFlag = h.RunLength() ? 1 : 0;
    info->mQuality = 100;
    info->mFileSize = int32_t(fileSize);
    int32_t alphaBits = 0;
    if (h.mPixelBits == 24 || h.mPixelBits == 32)
        alphaBits = h.mPixelBits - 24;
    else if (h.mPixelBits == 15 || h.mPixelBits == 16 || (indexed && (mapBits == 15 || mapBits == 16)))
        alphaBits = h.AttributeBits() == 1 ? 1 : 0;
    info->mAlphaBits = std::clamp(alphaBits, 0, 8);
    info->mRedBits = info->mGreenBits = info->mBlueBits = 8;

    if (indexed)
    {
        info->mBitsPerPixel = 8;
        info->mFileBitsPerPixel = h.mPixelBits ? h.mPixelBits : 8;
        // Without a map the length field says nothing; the palette never passes 256.
        info->mPaletteCount = std::min(h.ColourMapped() ? h.mMapLength : h.Greyscale() ? 256 : 1 << h.mPixelBits, 256);
        info->mFirstPaletteEntry = h.mMapFirst & 0xFF;
        if (hasMap)
        {
            const int32_t entryBytes = (mapBits + 7) / 8;
            std::vector<uint8_t> map(size_t(h.mMapLength) * size_t(entryBytes));
            // An empty map passes without a read, because StreamRead answers 0 for a zero count
            // anyway. A short read is the one failure after the block exists, so the block must be
            // freed here.
            if (!map.empty() && StreamRead(stream, map.data(), int32_t(map.size())) != int32_t(map.size()))
            {
                Free(info);
                return nullptr;
            }
            for (int32_t i = 0; i < h.mMapLength; ++i)
            {
                const uint8_t* e = map.data() + i * entryBytes;
                // Entries land at their own index, so pixel values need no shifting: a map of 4
                // entries starting at 16 fills 16 to 19. The earlier check on first plus length
                // keeps this inside the palette.
                PaletteEntry& p = info->mPalette[h.mMapFirst + i];
                if (entryBytes == 2)
                {
                    // Five bits per channel with blue lowest: 0x7C00 becomes pure red. The top bit
                    // counts as alpha only if the header declares one attribute bit; otherwise the
                    // entry is opaque.
                    const int32_t v = e[0] | e[1] << 8;
                    p = {Expand5(v & 31), Expand5((v >> 5) & 31), Expand5((v >> 10) & 31),
                         uint8_t(h.AttributeBits() == 1 ? ((v & 0x8000) ? 255 : 0) : 255)};
                }
                else if (entryBytes == 3)
                {
                    p = {e[0], e[1], e[2], 255};
                }
                else
                {
                    p = {e[0], e[1], e[2], e[3]};
                }
            }
            if (entryBytes == 2)
            {
                // Reporting 5 bits per channel lets TGAWrite choose 16-bit map entries again when
                // this block is passed on to it.
                info->mRedBits = info->mGreenBits = info->mBlueBits = 5;
                info->mAlphaBits = 0;
            }
            else
            {
                info->mAlphaBits = entryBytes == 4 ? 8 : 0;
            }
        }
        else
        {
            // With no map in the file, index and grey level are the same, so an even ramp makes
            // the palette show the stored values.
            for (int32_t i = 0; i < 256; ++i)
                info->mPalette[i] = {uint8_t(i), uint8_t(i), uint8_t(i), 255};
            info->mAlphaBits = 0;
        }
    }
    else
    {
        info->mBitsPerPixel = 32;
        info->mFileBitsPerPixel = h.mPixelBits == 16 ? 15 : h.mPixelBits;
        // With alpha at 0 as well, these are the values from which TGAWrite picks a 16-bit file.
        if (h.mPixelBits <= 16)
            info->mRedBits = info->mGreenBits = info->mBlueBits = 5;
        if (h.mPixelBits < 32)
            info->mAlphaBits = 0;
    }
    return info;
}

// Reads row pixels of bytesPerPixel into out (width pixels), raw or run-length.
struct RowDecoder
{
    Zo::IO::IStream* mStream;
    int32_t mBytes;
    bool mRunLength;
    std::vector<uint8_t> mRaw; // width pixels as in the file

    bool Row(int32_t width)
    {
        // The buffer holds one row and is reused for the next, so a caller must take its pixels
        // out before asking for another.
        mRaw.resize(size_t(width) * size_t(mBytes));
        if (!mRunLength)
            return StreamRead(mStream, mRaw.data(), int32_t(mRaw.size())) == int32_t(mRaw.size());
        int32_t x = 0;
        while (x < width)
        {
            uint8_t packet = 0;
            if (StreamRead(mStream, &packet, 1) != 1)
                return false;
            // The low seven bits hold the count less one and the top bit marks a repeat: 0x83 is
            // one pixel repeated 4 times, 0x03 is 4 separate pixels.
            const int32_t count = (packet & 0x7F) + 1;
            // At column 60 of a 64-pixel row, a packet of 10 keeps 4 pixels and loses 6; the next
            // row then starts with a new packet.
            const int32_t kept = std::min(count, width - x); // a packet is cut at the row end
            uint8_t* to = mRaw.data() + size_t(x) * size_t(mBytes);
            if (packet & 0x80)
            {
                uint8_t pixel[4];
                // Four bytes are enough, as the accepted depths take no more per pixel.
                if (StreamRead(mStream, pixel, mBytes) != mBytes)
                    return false;
                for (int32_t i = 0; i < kept; ++i)
                    std::memcpy(to + i * mBytes, pixel, size_t(mBytes));
            }
            else
            {
                if (StreamRead(mStream, to, kept * mBytes) != kept * mBytes)
                    return false;
                // The part past the row end is passed over.
                uint8_t skip[128 * 4];
                // At least one pixel of a packet is kept, so the rest is at most 127 pixels and
                // fits the buffer. Left unread, those bytes would be taken for the next packet's
                // header.
                const int32_t rest = (count - kept) * mBytes;
                if (rest && StreamRead(mStream, skip, rest) != rest)
                    return false;
            }
            x += kept;
        }
        return true;
    }
};

// Decodes into the caller's buffer, which must match the file: the sizes and depth in info have to
// equal what the header gives, and the pitch must hold a full row. A file that ends early returns
// 0, with the rows decoded so far already in the buffer.
int32_t TGARead(void* opaque, const ImageInfo* info, void* pixels, int32_t pitch)
{
    auto* handle = static_cast<ReaderHandle*>(opaque);
    if (!handle || !info || !pixels)
        return 0;
    Zo::IO::IStream* stream = handle->mStream;
    TGAHeader h;
    if (!ReadHeader(stream, h) || !Supported(h))
        return 0;
    const int32_t bits = h.mPixelBits < 15 ? 8 : 32;
    if (!ImageSizeAllowed(h.mWidth, h.mHeight, bits) || info->mWidth != h.mWidth || info->mHeight != h.mHeight ||
        info->mBitsPerPixel != bits || int64_t(pitch) < int64_t(h.mWidth) * (bits / 8))
        return 0;
    // The map was unpacked by TGAInfo and is only stepped over here. True-colour files may carry
    // one too, so the test looks at the map type and not at the pixel depth.
    const int64_t mapBytes = h.mMapType == 1 ? int64_t(h.mMapLength) * ((h.mMapEntryBits + 7) / 8) : 0;
    if (!StreamSeek(stream, 18 + h.mIdLength + mapBytes))
        return 0;
    RowDecoder decoder{stream, (h.mPixelBits + 7) / 8, h.RunLength(), {}};
    auto* out = static_cast<uint8_t*>(pixels);
    for (int32_t row = 0; row < h.mHeight; ++row)
    {
        if (!decoder.Row(h.mWidth))
            return 0;
        // Rows are stored from the bottom unless the descriptor says otherwise: in an image 3 rows
        // high, the first stored row goes to y = 2.
        const int32_t y = h.TopToBottom() ? row : h.mHeight - 1 - row;
        // Widened to 64 bits before multiplying, so a large pitch can't overflow the offset.
        uint8_t* to = out + int64_t(y) * pitch;
        const uint8_t* from = decoder.mRaw.data();
        for (int32_t x = 0; x < h.mWidth; ++x)
        {
            const int32_t target = h.RightToLeft() ? h.mWidth - 1 - x : x;
            switch (decoder.mBytes)
            {
            case 1: to[target] = from[x]; break;
            case 2:
            {
                // The sixteenth bit is ignored and alpha set to 255, in keeping with the 0 alpha
                // bits TGAInfo reports for this depth.
                const int32_t v = from[x * 2] | from[x * 2 + 1] << 8;
                uint8_t* p = to + target * 4;
                p[0] = Expand5(v & 31);
                p[1] = Expand5((v >> 5) & 31);
                p[2] = Expand5((v >> 10) & 31);
                p[3] = 255;
                break;
            }
            case 3:
            {
                uint8_t* p = to + target * 4;
                p[0] = from[x * 3];
                p[1] = from[x * 3 + 1];
                p[2] = from[x * 3 + 2];
                p[3] = 255;
                break;
            }
            // Four-byte pixels are already stored as blue, green, red, alpha, the order of the
            // output buffer.
            default: std::memcpy(to + target * 4, from + x * 4, 4); break;
            }
        }
    }
    return 1;
}

// Releases the handle alone; the stream is left as it is.
int32_t TGAClose(void* handle) { return Free(handle); }

// ---------------------------------------------------------------------------------------
// Writing

struct RowEncoder
{
    int32_t mDepth;       // bits per pixel in the file
    bool mGrey;           // 8-bit: write the entry's grey value
    bool mAlpha;          // 16-bit: take the alpha's top bit
    // Borrowed for its palette, so it must outlive the encoder.
    const ImageInfo* mInfo;
    std::vector<uint8_t> mOut;

    // The value by which neighbouring pixels are compared: the index or all four source bytes.
    // Pixels that differ only in alpha therefore don't join a run, even when the file stores 24
    // bits and both would be written alike.
    uint32_t Key(const uint8_t* row, int32_t x) const
    {
        if (mDepth == 8)
            return row[x];
        uint32_t v;
        std::memcpy(&v, row + x * 4, 4);
        return v;
    }
    void Put(const uint8_t* row, int32_t x)
    {
        if (mDepth == 8)
        {
            // Any colour channel would do here: TGAWrite sets the grey flag only after finding all
            // three equal in the palette entries in use.
            mOut.push_back(mGrey ? mInfo->mPalette[row[x]].mGreen : row[x]);
            return;
        }
        const uint8_t* p = row + x * 4;
        if (mDepth == 16)
        {
            const int32_t top = mAlpha ? (p[3] >> 7) : 1;
            // Each channel keeps its top five bits, and the low byte goes first. Opaque pure blue
            // becomes 0x801F, written as 1F 80.
            const int32_t v = top << 15 | (p[2] >> 3) << 10 | (p[1] >> 3) << 5 | (p[0] >> 3);
            mOut.push_back(uint8_t(v & 0xFF));
            mOut.push_back(uint8_t(v >> 8));
            return;
        }
        mOut.insert(mOut.end(), p, p + (mDepth == 32 ? 4 : 3));
    }
    // Counts the equal pixels from x on, x included. The result is 1 to 128, the most one packet
    // can hold, and stops at the row's end.
    int32_t Run(const uint8_t* row, int32_t x, int32_t width) const
    {
        int32_t n = 1;
        while (x + n < width && n < 128 && Key(row, x + n) == Key(row, x))
            ++n;
        return n;
    }
    // Replaces mOut with one encoded row. Since each call sees a single row, no packet crosses
    // into the next.
    void Encode(const uint8_t* row, int32_t width, bool runLength)
    {
        mOut.clear();
        if (!runLength)
        {
            for (int32_t x = 0; x < width; ++x)
                Put(row, x);
            return;
        }
        int32_t x = 0;
        while (x < width)
        {
            const int32_t run = Run(row, x, width);
            const int32_t after = x + run < width ? Run(row, x + run, width) : 0;
            // A repeat packet costs one byte plus one pixel. A pair in 24 bits thus takes 4 bytes
            // instead of 6, but in 8 bits it saves nothing over two raw bytes, so there a pair is
            // packed only when another run follows it.
            if (run >= 3 || (run == 2 && (after > 1 || mDepth > 8)))
            {
                mOut.push_back(uint8_t(0x80 | (run - 1)));
                Put(row, x);
                x += run;
                continue;
            }
            const int32_t start = x;
            int32_t count = 0;
            while (x < width && count < 128)
            {
                // The first pixel needs no test, as the check above has already turned down a run
                // there; later pixels end the raw packet where a worthwhile run begins.
                if (count > 0)
                {
                    const int32_t r = Run(row, x, width);
                    if (r >= 3 || (r >= 2 && mDepth > 8))
                        break;
                }
                ++x;
                ++count;
            }
            // One or two leftover pixels join the raw packet even if they are equal. With width
            // 10, a packet from 4 that stopped at 8 grows to 6 pixels. At the limit of 128 the
            // remainder waits for the next packet.
            if (width - x < 3)
            {
                count = std::min(128, width - start);
                x = start + count;
            }
            mOut.push_back(uint8_t(count - 1));
            for (int32_t i = start; i < start + count; ++i)
                Put(row, i);
        }
    }
};

// Chooses the file's depth and image type from the block, then writes header, colour map and rows
// in that order. Only 8- and 32-bit buffers are taken. A failed write gives 0, and what was
// written before it stays in the stream.
int32_t TGAWrite(void* opaque, const ImageInfo* info, const void* pixelData, int32_t pitch)
{
    auto* handle = static_cast<PlainWriterHandle*>(opaque);
    if (!handle || !info || !pixelData || (info->mBitsPerPixel != 8 && info->mBitsPerPixel != 32) ||
        !ImageSizeAllowed(info->mWidth, info->mHeight, info->mBitsPerPixel) || info->mWidth > 65535 ||
        info->mHeight > 65535 || int64_t(pitch) < int64_t(info->mWidth) * (info->mBitsPerPixel / 8))
        return 0;
    // An 8-bit buffer makes an 8-bit file; a 32-bit one a true-colour file.
    int32_t depth;
    // True colour follows the channel bits: 5 per colour without alpha gives 16, 8 per colour
    // gives 24, and 8 per colour with alpha gives 32. Bits left at zero also count as small and
    // lead to 16.
    if (info->mBitsPerPixel == 8)
        depth = 8;
    else if (info->mAlphaBits <= 1 && info->mRedBits <= 5 && info->mGreenBits <= 5 && info->mBlueBits <= 5)
        depth = 16;
    else
        depth = info->mAlphaBits ? 32 : 24;

    const int32_t first = info->mFirstPaletteEntry;
    const int32_t count = info->mPaletteCount;
    int32_t imageType = 2;
    int32_t entryBits = 32;
    bool grey = false;
    std::vector<uint8_t> map;
    if (depth == 8)
    {
        if (first < 0 || count < 0 || first + count > 256)
            return 0;
        // The palette can be left out only if each entry in use is grey and opaque; one
        // half-transparent grey forces a mapped file. A count of 0 leaves the flag true.
        grey = true;
        for (int32_t i = first; i < first + count && grey; ++i)
        {
            const PaletteEntry& e = info->mPalette[i];
            grey = e.mRed == e.mGreen && e.mGreen == e.mBlue && e.mAlpha == 255;
        }
        imageType = grey ? 3 : 1;
        if (!grey)
        {
            const bool five = info->mRedBits == 5 && info->mGreenBits == 5 && info->mBlueBits == 5 && info->mAlphaBits <= 1;
            entryBits = five ? 16 : info->mAlphaBits == 8 ? 32 : 24;
            for (int32_t i = first; i < first + count; ++i)
            {
                const PaletteEntry& e = info->mPalette[i];
                if (entryBits == 16)
                {
                    // Packed as in RowEncoder::Put. Without alpha the top bit is set, but the
                    // header then declares no attribute bits and TGAInfo takes the entry as
                    // opaque.
                    const int32_t top = info->mAlphaBits ? (e.mAlpha >> 7) : 1;
                    const int32_t v = top << 15 | (e.mRed >> 3) << 10 | (e.mGreen >> 3) << 5 | (e.mBlue >> 3);
                    map.push_back(uint8_t(v & 0xFF));
                    map.push_back(uint8_t(v >> 8));
                }
                else
                {
                    map.insert(map.end(), {e.mBlue, e.mGreen, e.mRed});
                    if (entryBits == 32)
                        map.push_back(e.mAlpha);
                }
            }
        }
    }
    // Turns types 1, 2 and 3 into their run-length forms 9, 10 and 11.
    if (info->mCompressionFlag)
        imageType |= 8;
    const bool hasMap = !map.empty() || (depth == 8 && !grey);
    const int32_t originY = -info->mOriginY;
    // No id text is written, and two-byte fields go low byte first. The clamp in the last byte
    // keeps both direction bits clear, which declares rows from bottom to top and columns from
    // left to right.
    uint8_t header[18] = {0,
                          uint8_t(hasMap ? 1 : 0),
                          uint8_t(imageType),
                          uint8_t(hasMap ? first & 0xFF : 0),
                          uint8_t(hasMap ? (first >> 8) & 0xFF : 0),
                          uint8_t(hasMap ? count & 0xFF : 0),
                          uint8_t(hasMap ? (count >> 8) & 0xFF : 0),
                          uint8_t(hasMap ? entryBits : 32),
                          uint8_t(info->mOriginX & 0xFF),
                          uint8_t((info->mOriginX >> 8) & 0xFF),
                          uint8_t(originY & 0xFF),
                          uint8_t((originY >> 8) & 0xFF),
                          uint8_t(info->mWidth & 0xFF),
                          uint8_t(info->mWidth >> 8),
                          uint8_t(info->mHeight & 0xFF),
                          uint8_t(info->mHeight >> 8),
                          uint8_t(depth),
                          uint8_t(std::clamp(info->mAlphaBits, 0, 15))};
    Zo::IO::IStream* stream = handle->mStream;
    bool ok = StreamWrite(stream, header, 18) == 18;
    if (ok && !map.empty())
        ok = StreamWrite(stream, map.data(), int32_t(map.size())) == int32_t(map.size());
    RowEncoder encoder{depth, grey, info->mAlphaBits != 0, info, {}};
    // A starting size only: 32-bit rows need more, and the vector then grows.
    encoder.mOut.reserve(size_t(info->mWidth) * 3 + 16);
    const auto* pixels = static_cast<const uint8_t*>(pixelData);
    // Goes from the last row up, to agree with the direction bits in the header, and stops at the
    // first failed write.
    for (int32_t y = info->mHeight - 1; y >= 0 && ok; --y)
    {
        encoder.Encode(pixels + int64_t(y) * pitch, info->mWidth, info->mCompressionFlag != 0);
        ok = StreamWrite(stream, encoder.mOut.data(), int32_t(encoder.mOut.size())) == int32_t(encoder.mOut.size());
    }
    if (ok)
        ++handle->mImagesWritten;
    return ok ? 1 : 0;
}

} // namespace

// Reader and writer share the codec id and description. Only the reader has a detect function; the
// writer opens and closes through the plain handle functions, as it keeps no state of its own
// between calls.
CodecDescriptor gTGAReaderCodec{nullptr, kPixorCodecTGA, &TGAAbout, &TGADetect, &TGAOpen, &TGAInfo, &TGARead,
                                nullptr,  &TGAClose};
CodecDescriptor gTGAWriterCodec{nullptr, kPixorCodecTGA, &TGAAbout, nullptr, &PlainWriterOpen, nullptr, nullptr,
                                &TGAWrite, &PlainWriterClose};

} // namespace Pixor
