// The GIF codec: reads GIF87a and GIF89a files as 8-bit indexed images composited on the
// logical screen, and writes looping animated GIF89a files frame by frame.
#include "graphics/core/pixor/BuiltInCodecs.h"
#include "graphics/core/pixor/GIFDecoder.h"
#include "graphics/core/pixor/PixorStream.h"
#include "graphics/core/pixor/PixorTypes.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>

namespace Pixor {

namespace {

constexpr uint32_t kGIFType = 0x2E474946;
// Both disposal values are kept in place within the packed control byte, as RunPass masks it with
// 0x1C without shifting: method 1 reads as 4 and method 2 as 8.
constexpr int32_t kDisposalLeaveInPlace = 4;
constexpr int32_t kDisposalRestoreBackground = 8;

CodecDescription* GIFAbout()
{
    CodecDescription* about = NewCodecDescription({kGIFType, 0x0201B4D7, 100, 0x47494666, {".gif"}, "1.20", "GIF",
                                                   "GIF", "Compuserve GIF"});
    if (about)
    {
        about->mGIFFlag = 1;
        about->mGIFBits[0] = about->mGIFBits[1] = about->mGIFBits[2] = 8;
    }
    return about;
}

uint16_t Get16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// ---------------------------------------------------------------------------------------
// Reading

struct GIFPass;
struct Walks;

// The reading handle. It keeps the last walk of each kind (counting and information, and
// compositing), so that images read in order each cost a step from the one before instead of
// a walk from the first image.
struct GIFReaderHandle
{
    uint32_t mType;
    int32_t mSize;
    int32_t mImageCount;
    int32_t mMinusOne;
    // Borrowed: GIFClose frees the handle and its walks but leaves the stream alone. Both walks
    // move its position, so neither may count on finding it where it was left.
    Zo::IO::IStream* mStream;
    Walks* mWalks; // null until an image is asked for
};

// One decoding pass over the file. A pass stops after the image it was run to and can be run
// on to a later image: it keeps the stream position after that image and, when it composites,
// the screen as the images after it start from.
struct GIFPass
{
    Zo::IO::IStream* mStream = nullptr;
    GIFDecoder* mDecoder = nullptr;
    int32_t mScreenWidth = 0;
    int32_t mScreenHeight = 0;
    int32_t mGlobalBits = 0; // 0: no global table
    int32_t mBackground = 0;
    PaletteEntry mGlobal[256] = {};
    // The transparent index (-1 for none), the disposal and the delay come from control blocks
    // that precede an image. They live in the pass, so running on from a kept pass sees the same
    // values as a walk from the first image.
    int32_t mTransparent = -1;
    int32_t mDisposal = 0;
    int32_t mDelay = 0;
    bool mInterlaced = false; // of the last image read
    int32_t mImagesSeen = 0;
    // With a buffer: the screen size the buffer was made for.
    int32_t mExpectWidth = 0;
    int32_t mExpectHeight = 0;
    uint8_t mSuffix[GIFDecoder::kTableSize] = {};
    // One entry longer than the code table: DecodeImage may push kTableSize suffixes and then
    // still pushes the root character.
    uint8_t mStack[GIFDecoder::kTableSize + 1] = {};
    // Where the pass stands: started (the header read), the next image's number and the
    // stream position of what follows the last image read.
    bool mStarted = false;
    int32_t mNextImage = 0;
    int64_t mResume = 0;
    // Compositing: the screen (width x height bytes) before the next image is drawn, and
    // whether it has been filled yet.
    uint8_t* mCanvas = nullptr;
    // The fill waits for the first image, because its value may be a transparent index that a
    // control block after the header supplies.
    bool mFilled = false;
};

struct Walks
{
    // mInfo runs without pixels and has no canvas, while mRead composites. StartPass settles which
    // kind a pass is, so one cannot stand in for the other.
    GIFPass* mInfo = nullptr;
    GIFPass* mRead = nullptr;
};

// Where an image lands on the screen: moved inside, never cropped. False when it cannot fit.
bool PlaceImage(const GIFPass& pass, int32_t& left, int32_t& top, int32_t width, int32_t height)
{
    left = std::max(left, 0);
    top = std::max(top, 0);
    // On a screen 100 wide, an image 40 wide at left 80 moves to 60. One 120 wide ends at -20 and
    // is refused, which keeps the drawing code inside the buffer.
    if (top + height > pass.mScreenHeight)
        top = pass.mScreenHeight - height;
    if (left + width > pass.mScreenWidth)
        left = pass.mScreenWidth - width;
    return top >= 0 && left >= 0;
}

bool SkipImageData(GIFPass& pass)
{
    // The stream must stand just after the image descriptor and its local table, if there is one.
    // Afterwards it stands on the next introducer, the same place a successful DecodeImage is
    // meant to leave it.
    uint8_t minimumCodeSize = 0;
    return StreamRead(pass.mStream, &minimumCodeSize, 1) == 1 && GIFSkipSubBlocks(pass.mStream) == 1;
}

// Reads LZW codes least significant bit first from the data sub-blocks.
struct CodeReader
{
    GIFDecoder* mDecoder;
    // Points at the count byte of the current sub-block, so data occupies positions 1 to
    // mBlock[0]; codes may straddle two sub-blocks, as the leftover bits stay in mBits.
    const uint8_t* mBlock = nullptr;
    int32_t mPosition = 0;
    uint32_t mBits = 0;
    int32_t mBitCount = 0;
    bool mEnded = false; // the zero-length block was read

    // The next code; -1 at the end of the data, -2 on a read error.
    int32_t Next(int32_t codeSize)
    {
        // Fewer than 12 bits are held when a byte is added, so 32 bits are ample. With 3-bit
        // codes, the byte 0x8C yields 4, then 1, and leaves two bits that wait for the next byte.
        while (mBitCount < codeSize)
        {
            if (!mBlock || mPosition > mBlock[0])
            {
                if (mEnded)
                    return -1;
                if (GIFReadSubBlock(mDecoder, &mBlock) != 1)
                    return -2;
                mPosition = 1;
                if (!mBlock)
                {
                    mEnded = true;
                    return -1;
                }
            }
            mBits |= uint32_t(mBlock[mPosition++]) << mBitCount;
            mBitCount += 8;
        }
        const int32_t code = int32_t(mBits & ((1u << codeSize) - 1));
        mBits >>= codeSize;
        mBitCount -= codeSize;
        return code;
    }
};

// Decodes one image's LZW data into its rectangle of the screen buffer.
bool DecodeImage(GIFPass& pass, int32_t left, int32_t top, int32_t width, int32_t height, bool interlaced,
                 uint8_t* pixels, int32_t pitch)
{
    GIFDecoder* d = pass.mDecoder;
    d->mStream = pass.mStream;
    if (GIFInitDecoder(d) != 1)
        return false;
    // The reader starts with no bits held, since each image's codes begin on a fresh byte.
    CodeReader reader{d};
    int32_t x = 0;
    int32_t row = 0; // rows done
    int32_t interlacePass = 0;
    int32_t y = 0; // the image row being written
    static constexpr int32_t kPassStart[4] = {0, 4, 2, 1};
    static constexpr int32_t kPassStep[4] = {8, 8, 4, 2};
    const int32_t transparent = pass.mTransparent;
    // Stores one decoded pixel and advances the position. Transparent pixels advance without a
    // write, so what lies beneath shows through; a transparent index of -1 equals no byte value.
    // Pixels beyond the last row are dropped, so overlong data cannot write past the rectangle.
    auto put = [&](uint8_t value) {
        if (row >= height)
            return;
        if (value != transparent)
            pixels[int64_t(top + y) * pitch + left + x] = value;
        if (++x < width)
            return;
        x = 0;
        ++row;
        if (!interlaced)
        {
            y = row;
            return;
        }
        // An interlaced image of height 5 gets its rows in the order 0, 4, 2, 1, 3. The loop,
        // rather than a single test, handles passes with no rows: at height 2 the starts 4 and 2
        // are skipped and row 1 follows row 0.
        y += kPassStep[interlacePass];
        while (y >= height && interlacePass < 3)
            y = kPassStart[++interlacePass];
    };
    // With no columns, put would store a pixel before noticing that the row is full; marking all
    // rows as done makes it drop everything.
    if (width == 0)
        row = height;

    int32_t previous = -1;
    for (;;)
    {
        const int32_t code = reader.Next(d->mCodeSize);
        if (code == -2)
            return false;
        if (code == -1)
            return true; // the data ended without an end code
        if (code == d->mClearCode)
        {
            // The two codes from mClearCode on are the clear and end codes, so new strings start
            // two past it.
            d->mNextCode = d->mClearCode + 2;
            d->mCodeSize = d->mMinCodeSize + 1;
            d->mCodeLimit = 1 << d->mCodeSize;
            previous = -1;
            continue;
        }
        // The sub-blocks left after the end code, including the zero-length one, must be consumed,
        // or RunPass would take their bytes for an introducer.
        if (code == d->mEndCode)
            return reader.mEnded || GIFSkipSubBlocks(pass.mStream) == 1;
        // The first code after a clear has no predecessor to extend, so it must be a plain
        // character and adds no table entry.
        if (previous < 0)
        {
            if (code > d->mClearCode)
                return false;
            put(uint8_t(code));
            previous = code;
            continue;
        }
        // A code past the next free one, or a full table's next code, is damaged data.
        if (code > d->mNextCode || (code == d->mNextCode && d->mNextCode >= GIFDecoder::kTableSize))
            return false;
        if (d->mNextCode < GIFDecoder::kTableSize)
        {
            // A code equal to mNextCode names the string about to be added: the previous string
            // plus its own first character. If the previous string is "A", that code stands for
            // "AA". The entry has to be stored before the unwinding below, which may read it.
            const int32_t first = GIFFirstCharacter(code == d->mNextCode ? previous : code, d->mClearCode, d->mPrefix);
            if (first < 0)
                return false;
            d->mPrefix[d->mNextCode] = uint16_t(previous);
            pass.mSuffix[d->mNextCode] = uint8_t(first);
            ++d->mNextCode;
            // With a minimum code size of 2, new codes start at 6 and 3 bits wide; once 6 and 7
            // are stored, mNextCode is 8 and codes become 4 bits wide. At 12 bits the width stays,
            // and a full table is used as it is until a clear code.
            if (d->mNextCode >= d->mCodeLimit && d->mCodeSize < 12)
            {
                ++d->mCodeSize;
                d->mCodeLimit <<= 1;
            }
        }
        // Unwind the string of code onto the stack, last character first.
        int32_t depth = 0;
        int32_t walk = code;
        while (walk > d->mClearCode)
        {
            // Limits both the table index and the stack depth, so a damaged prefix chain that
            // loops ends in failure instead of running on.
            if (walk >= GIFDecoder::kTableSize || depth >= GIFDecoder::kTableSize)
                return false;
            pass.mStack[depth++] = pass.mSuffix[walk];
            walk = d->mPrefix[walk];
        }
        if (walk == d->mClearCode)
            return false;
        pass.mStack[depth++] = uint8_t(walk);
        while (depth > 0)
            put(pass.mStack[--depth]);
        // The next code extends this one, so it is remembered only after the whole string has been
        // written.
        previous = code;
    }
}

// Fills the rectangle of rows of pitch bytes with value.
void FillRect(uint8_t* pixels, int32_t pitch, int32_t left, int32_t top, int32_t width, int32_t height, uint8_t value)
{
    for (int32_t y = 0; y < height; ++y)
        std::memset(pixels + int64_t(top + y) * pitch + left, value, size_t(width));
}

void CopyRect(uint8_t* to, int32_t toPitch, const uint8_t* from, int32_t fromPitch, int32_t left, int32_t top,
              int32_t width, int32_t height)
{
    // Source and target use the same left and top, as both are whole screens; only their pitches
    // differ. The two buffers must not overlap, since memcpy does the work.
    for (int32_t y = 0; y < height; ++y)
        std::memcpy(to + int64_t(top + y) * toPitch + left, from + int64_t(top + y) * fromPitch + left,
                    size_t(width));
}

// Reads the header and the global table. With compositing, the screen must be the size the
// buffer was made for, and the pass gets its canvas.
bool StartPass(GIFPass& pass, bool composite)
{
    // The 13 bytes are the signature (6), width (2), height (2), a packed byte, the background
    // index and the pixel aspect ratio, which is not used here.
    uint8_t header[13];
    if (!StreamSeek(pass.mStream, 0) || StreamRead(pass.mStream, header, 13) != 13)
        return false;
    if (std::memcmp(header, "GIF87a", 6) != 0 && std::memcmp(header, "GIF89a", 6) != 0)
        return false;
    pass.mScreenWidth = Get16(header + 6);
    pass.mScreenHeight = Get16(header + 8);
    // The low three bits hold the table's size exponent less one: a packed byte of 0xF7 gives 8
    // bits and 256 entries.
    pass.mGlobalBits = (header[10] & 0x80) ? (header[10] & 7) + 1 : 0;
    pass.mBackground = header[11];
    if (pass.mGlobalBits)
    {
        uint8_t table[768];
        const int32_t entries = 1 << pass.mGlobalBits;
        if (StreamRead(pass.mStream, table, entries * 3) != entries * 3)
            return false;
        // The file stores red, green, blue, whereas PaletteEntry starts with blue.
        for (int32_t i = 0; i < entries; ++i)
            pass.mGlobal[i] = {table[i * 3 + 2], table[i * 3 + 1], table[i * 3], 255};
    }
    if (composite)
    {
        if (pass.mScreenWidth != pass.mExpectWidth || pass.mScreenHeight != pass.mExpectHeight ||
            !ImageSizeAllowed(pass.mScreenWidth, pass.mScreenHeight, 8))
            return false;
        // The pass owns the canvas from here on; if a later step fails, DropWalk releases it
        // through DeletePass.
        pass.mCanvas = static_cast<uint8_t*>(Alloc(size_t(pass.mScreenWidth) * size_t(pass.mScreenHeight)));
        if (!pass.mCanvas)
            return false;
    }
    pass.mStarted = true;
    pass.mResume = StreamTell(pass.mStream);
    return true;
}

// Runs a pass on to image target (-1: to the trailer, counting images); the pass must not
// have passed it. With pixels (pitch bytes a row, at least the screen's width), the pass
// composites and the screen as image target shows it is written there. A pass that failed
// is not run again.
bool RunPass(GIFPass& pass, int32_t target, uint8_t* pixels, int32_t pitch)
{
    // A started pass seeks to its own position first, because the other walk may have moved the
    // shared stream in the meantime.
    if (!pass.mStarted ? !StartPass(pass, pixels != nullptr) : !StreamSeek(pass.mStream, pass.mResume))
        return false;
    if (pixels && pitch < pass.mScreenWidth)
        return false;
    uint8_t* canvas = pass.mCanvas;
    const int32_t canvasPitch = pass.mScreenWidth;

    int32_t index = pass.mNextImage;
    for (;;)
    {
        uint8_t introducer = 0;
        if (StreamRead(pass.mStream, &introducer, 1) != 1)
            return false;
        if (introducer == ';')
        {
            // Only a run with target -1 may reach the trailer; for a real target it means that the
            // image is not there.
            pass.mImagesSeen = index;
            return target < 0;
        }
        if (introducer == '!')
        {
            uint8_t label = 0;
            if (StreamRead(pass.mStream, &label, 1) != 1)
                return false;
            if (label != 0xF9)
            {
                // Other extensions, such as comments or loop counts, are passed over whole.
                if (GIFSkipSubBlocks(pass.mStream) != 1)
                    return false;
                continue;
            }
            const uint8_t* block = nullptr;
            pass.mDecoder->mStream = pass.mStream;
            if (GIFReadSubBlock(pass.mDecoder, &block) != 1)
                return false;
            // The zero-length block that ends the extension has just been read, so skipping once
            // more would eat into what follows.
            if (!block)
                continue;
            if (block[0] >= 4)
            {
                // Byte 0 is the block's count, 1 the packed flags, 2 and 3 the delay in hundredths
                // of a second, and 4 the transparent index, which counts only when flag bit 0 is
                // set.
                pass.mDisposal = block[1] & 0x1C;
                pass.mDelay = Get16(block + 2);
                if (block[1] & 1)
                    pass.mTransparent = block[4];
            }
            if (GIFSkipSubBlocks(pass.mStream) != 1)
                return false;
            continue;
        }
        if (introducer != ',')
            return false;

        uint8_t descriptor[9];
        if (StreamRead(pass.mStream, descriptor, 9) != 9)
            return false;
        int32_t left = Get16(descriptor);
        int32_t top = Get16(descriptor + 2);
        const int32_t width = Get16(descriptor + 4);
        const int32_t height = Get16(descriptor + 6);
        pass.mInterlaced = (descriptor[8] & 0x40) != 0;
        if (descriptor[8] & 0x80)
        {
            // A local table replaces the previous one; output keeps the global colours.
            uint8_t table[768];
            // A size field of 7 gives 3 << 8 = 768 bytes, which is exactly the buffer. The table
            // has to be read even though its colours are dropped, because the image data comes
            // after it.
            const int32_t bytes = 3 << ((descriptor[8] & 7) + 1);
            if (StreamRead(pass.mStream, table, bytes) != bytes)
                return false;
        }
        if (pixels)
        {
            const uint8_t fill = uint8_t(pass.mTransparent >= 0 ? pass.mTransparent : pass.mBackground);
            if (!pass.mFilled)
            {
                FillRect(canvas, canvasPitch, 0, 0, pass.mScreenWidth, pass.mScreenHeight, fill);
                pass.mFilled = true;
            }
            // Earlier images show only when left in place; one restored to the background
            // clears its rectangle.
            const bool leave = pass.mDisposal == kDisposalLeaveInPlace;
            const bool clear = pass.mDisposal == kDisposalRestoreBackground;
            // An earlier image with another disposal touches neither buffer, so its rectangle is
            // not checked and cannot fail the run.
            if (index == target || leave || clear)
            {
                if (!PlaceImage(pass, left, top, width, height))
                    return false;
            }
            if (index == target)
            {
                // The target is drawn on a copy of the screen, not on the canvas, as whether it
                // stays visible for later images depends on its disposal. The canvas is brought up
                // to date only afterwards: its rectangle is copied back, cleared or left as it
                // was.
                CopyRect(pixels, pitch, canvas, canvasPitch, 0, 0, pass.mScreenWidth, pass.mScreenHeight);
                if (!DecodeImage(pass, left, top, width, height, pass.mInterlaced, pixels, pitch))
                    return false;
                if (leave)
                    CopyRect(canvas, canvasPitch, pixels, pitch, left, top, width, height);
                else if (clear)
                    FillRect(canvas, canvasPitch, left, top, width, height, fill);
            }
            else if (leave)
            {
                // Drawn straight onto the canvas, since nobody sees this intermediate screen.
                if (!DecodeImage(pass, left, top, width, height, pass.mInterlaced, canvas, canvasPitch))
                    return false;
            }
            else
            {
                // The rectangle ends up as background whatever the image held, so its data is
                // skipped without decoding.
                if (clear)
                    FillRect(canvas, canvasPitch, left, top, width, height, fill);
                if (!SkipImageData(pass))
                    return false;
            }
        }
        else if (!SkipImageData(pass))
        {
            return false;
        }
        if (index == target)
        {
            // The pass stops before reading further, so mTransparent, mDelay and mInterlaced still
            // describe the target when GIFInfo looks at them.
            pass.mNextImage = index + 1;
            pass.mResume = StreamTell(pass.mStream);
            return true;
        }
        ++index;
    }
}

// A pass with its decoder; null when out of memory.
GIFPass* NewPass(Zo::IO::IStream* stream)
{
    auto* pass = new (std::nothrow) GIFPass();
    if (!pass)
        return nullptr;
    pass->mStream = stream;
    // The pass owns its decoder, whose size tables make it costly, but only borrows the stream.
    pass->mDecoder = GIFNewDecoder(stream);
    if (!pass->mDecoder)
    {
        delete pass;
        return nullptr;
    }
    return pass;
}

void DeletePass(GIFPass* pass)
{
    if (!pass)
        return;
    GIFFreeDecoder(pass->mDecoder);
    Free(pass->mCanvas);
    delete pass;
}

// The walk of kind (info or read) of handle that can run on to image index, made afresh
// when the kept one has passed it or failed; null when out of memory.
GIFPass* WalkTo(GIFReaderHandle& handle, GIFPass* Walks::*kind, int32_t index)
{
    if (!handle.mWalks)
        handle.mWalks = new (std::nothrow) Walks();
    if (!handle.mWalks)
        return nullptr;
    GIFPass*& pass = handle.mWalks->*kind;
    // After image 4 the pass has mNextImage 5: index 5 or 7 runs on from there, while asking for 4
    // again starts over from the header.
    if (pass && pass->mNextImage > index)
    {
        DeletePass(pass);
        pass = nullptr;
    }
    if (!pass)
        pass = NewPass(handle.mStream);
    return pass;
}

// Forgets the walk of kind (after a failure: it cannot be run on).
void DropWalk(GIFReaderHandle& handle, GIFPass* Walks::*kind)
{
    if (handle.mWalks)
    {
        DeletePass(handle.mWalks->*kind);
        handle.mWalks->*kind = nullptr;
    }
}

int32_t GIFDetect(Zo::IO::IStream* stream)
{
    char signature[6];
    if (!StreamSeek(stream, 0) || StreamRead(stream, signature, 6) != 6)
        return 0;
    return std::memcmp(signature, "GIF87a", 6) == 0 || std::memcmp(signature, "GIF89a", 6) == 0 ? 100 : 0;
}

// Counts the images by walking the whole file once with a temporary pass, without decoding pixels.
// A walk that fails before the trailer leaves the count at 0. The handle is stored in *out even
// then, and GIFClose is what releases it.
int32_t GIFOpen(void** out, Zo::IO::IStream* stream, int32_t, int32_t)
{
    if (!out)
        return 0;
    auto* handle = static_cast<GIFReaderHandle*>(Alloc(sizeof(GIFReaderHandle)));
    *out = handle;
    if (!handle)
        return 0;
    *handle = {kGIFType, 24, 0, -1, stream, nullptr};
    GIFPass* pass = NewPass(stream);
    if (pass && RunPass(*pass, -1, nullptr, 0))
        handle->mImageCount = pass->mImagesSeen;
    DeletePass(pass);
    return handle->mImageCount;
}

// Describes an image by running the info walk up to it. The size reported is that of the whole
// screen, not of the image's own rectangle, because GIFRead delivers complete composited screens.
// The caller gets a new ImageInfo, or null for a bad index, damaged data or a size that is not
// allowed.
ImageInfo* GIFInfo(void* opaque, int32_t index)
{
    auto* handle = static_cast<GIFReaderHandle*>(opaque);
    if (!handle || index < 0 || index >= handle->mImageCount)
        return nullptr;
    GIFPass* pass = WalkTo(*handle, &Walks::mInfo, index);
    if (!pass)
        return nullptr;
    if (!RunPass(*pass, index, nullptr, 0))
    {
        DropWalk(*handle, &Walks::mInfo);
        return nullptr;
    }
    ImageInfo* info = nullptr;
    if (ImageSizeAllowed(pass->mScreenWidth, pass->mScreenHeight, 8))
        info = NewImageInfo(kGIFType);
    if (info)
    {
        info->mImageIndex = index;
        info->mWidth = pass->mScreenWidth;
        info->mHeight = pass->mScreenHeight;
        info->mBitsPerPixel = 8;
        // Without a global table the image is presented as 8-bit with a grey ramp, where index i
        // has the colour i, i, i.
        const int32_t bits = pass->mGlobalBits ? pass->mGlobalBits : 8;
        info->mFileBitsPerPixel = bits;
        info->mPaletteCount = std::min(1 << bits, 256);
        for (int32_t i = 0; i < 256; ++i)
            info->mPalette[i] = pass->mGlobalBits ? pass->mGlobal[i]
                                                  : PaletteEntry{uint8_t(i), uint8_t(i), uint8_t(i), 255};
        if (pass->mTransparent >= 0)
            info->mPalette[pass->mTransparent].mAlpha = 0;
        info->mFormatFlag = pass->mInterlaced ? 1 : 0;
        info->mCompressionFlag = 1;
        info->mQuality = 100;
        info->mAlphaBits = pass->mTransparent >= 0 ? 1 : 0;
        info->mRedBits = info->mGreenBits = info->mBlueBits = 8;
        // The delay is in hundredths of a second, so 4 gives 25 frames a second; a delay of 0 is
        // reported as 15.
        info->mFrameRate = pass->mDelay ? 100.0f / float(pass->mDelay) : 15.0f;
    }
    return info;
}

// Writes the screen as image mImageIndex shows it. The buffer needs mHeight rows of pitch bytes,
// with pitch at least mWidth; a size that differs from the file's screen is refused by StartPass.
int32_t GIFRead(void* opaque, const ImageInfo* info, void* pixels, int32_t pitch)
{
    auto* handle = static_cast<GIFReaderHandle*>(opaque);
    if (!handle || !info || !pixels || info->mImageIndex < 0 || info->mImageIndex >= handle->mImageCount)
        return 0;
    // A kept walk composites for one screen size: another size starts a new one.
    if (handle->mWalks && handle->mWalks->mRead &&
        (handle->mWalks->mRead->mExpectWidth != info->mWidth || handle->mWalks->mRead->mExpectHeight != info->mHeight))
        DropWalk(*handle, &Walks::mRead);
    GIFPass* pass = WalkTo(*handle, &Walks::mRead, info->mImageIndex);
    if (!pass)
        return 0;
    // Must be set before RunPass, since a new pass compares its header with these. A pass that is
    // already started was made for the same values.
    pass->mExpectWidth = info->mWidth;
    pass->mExpectHeight = info->mHeight;
    if (RunPass(*pass, info->mImageIndex, static_cast<uint8_t*>(pixels), pitch))
        return 1;
    DropWalk(*handle, &Walks::mRead);
    return 0;
}

int32_t GIFClose(void* opaque)
{
    auto* handle = static_cast<GIFReaderHandle*>(opaque);
    if (handle && handle->mWalks)
    {
        // DeletePass accepts null, so a walk that was never needed takes no special care.
        DeletePass(handle->mWalks->mInfo);
        DeletePass(handle->mWalks->mRead);
        delete handle->mWalks;
    }
    return Free(handle);
}

// ---------------------------------------------------------------------------------------
// Writing

constexpr int32_t kHashSize = 8192;
// Cannot be mistaken for a real entry: the low 12 bits of an entry are its code, and GIFWrite
// assigns none above 4094 (0xFFE).
constexpr uint32_t kHashEmpty = 0xFFFFFFFFu;

struct GIFEncoder
{
    int32_t mMinCodeSize = 0;
    int32_t mClearCode = 0;
    int32_t mEndCode = 0;
    int32_t mNextCode = 0;
    int32_t mCodeSize = 0;
    uint32_t mBits = 0;
    int32_t mBitCount = 0;
    uint8_t mBlock[256] = {}; // the byte count, then the data
    // An entry holds the key (prefix code and next pixel, 20 bits) above the 12-bit code of that
    // string. There are fewer than 4096 codes for 8192 slots, so a probe finds an empty slot in
    // the end.
    uint32_t mHash[kHashSize] = {};
};

struct GIFWriterState
{
    // Where the logical screen size is stored, just after the signature; GIFWrite returns here
    // when a later frame is larger than those before.
    int64_t mScreenPosition = 0;
    int32_t mMaxWidth = 0;
    int32_t mMaxHeight = 0;
    // Chosen from the first frame's palette and then kept for the whole file.
    int32_t mTransparent = -1;
    int64_t mEndPosition = 0;
    GIFEncoder mEncoder;
};

struct GIFWriterHandle
{
    int32_t mZero[3];
    // Negative until the first frame has been written, which is how GIFWrite knows that the screen
    // header and the colour table are still due.
    int32_t mFrame; // frames written - 1
    Zo::IO::IStream* mStream;
    GIFWriterState* mState;
};

struct Encoding
{
    GIFEncoder& mEncoder;
    Zo::IO::IStream* mStream;
    // Once a block fails to write this stays false, so GIFWrite can test it per row and at the end
    // instead of after each code.
    bool mOk = true;

    void PutByte(uint8_t value)
    {
        uint8_t* block = mEncoder.mBlock;
        // The count is raised first, so data starts at position 1. At 255, the largest count one
        // byte can state, the block goes out.
        block[++block[0]] = value;
        if (block[0] == 255)
            FlushBlock();
    }
    void FlushBlock()
    {
        uint8_t* block = mEncoder.mBlock;
        // An empty block is not written: its lone zero byte would read as the end of the image
        // data.
        if (block[0] && StreamWrite(mStream, block, block[0] + 1) != block[0] + 1)
            mOk = false;
        block[0] = 0;
    }
    // Writes code, then widens the codes once the next free code needs one more bit.
    void Emit(int32_t code)
    {
        GIFEncoder& e = mEncoder;
        e.mBits |= uint32_t(code) << e.mBitCount;
        e.mBitCount += e.mCodeSize;
        while (e.mBitCount >= 8)
        {
            PutByte(uint8_t(e.mBits & 0xFF));
            e.mBits >>= 8;
            e.mBitCount -= 8;
        }
        // The caller stores its new string only after Emit, which keeps the width in step with a
        // decoder that learns each string one code later. With 3-bit codes, the third code after a
        // clear finds mNextCode at 8, so the fourth is written with 4 bits, just as DecodeImage
        // reads it.
        if (e.mNextCode >= (1 << e.mCodeSize) && e.mCodeSize < 12)
            ++e.mCodeSize;
    }
    void ResetTable()
    {
        GIFEncoder& e = mEncoder;
        std::fill(std::begin(e.mHash), std::end(e.mHash), kHashEmpty);
        e.mNextCode = e.mClearCode + 2;
        e.mCodeSize = e.mMinCodeSize + 1;
    }
};

int32_t GIFWriterOpen(void** out, Zo::IO::IStream* stream, int32_t, int32_t)
{
    if (!out)
        return 0;
    *out = nullptr;
    // The files carry GIF89a extensions (delays, transparency, looping), so they say so.
    if (StreamWrite(stream, "GIF89a", 6) != 6)
        return 0;
    auto* handle = static_cast<GIFWriterHandle*>(Alloc(sizeof(GIFWriterHandle)));
    if (!handle)
        return 0;
    *handle = {{0, 0, 0}, -1, stream, new (std::nothrow) GIFWriterState()};
    if (!handle->mState)
    {
        Free(handle);
        return 0;
    }
    // Taken from the stream, so the later seeks are right even when the file does not begin at
    // position 0.
    handle->mState->mScreenPosition = StreamTell(stream);
    *out = handle;
    return 1;
}

bool WriteLE16(Zo::IO::IStream* stream, int32_t value)
{
    const uint8_t bytes[2] = {uint8_t(value & 0xFF), uint8_t((value >> 8) & 0xFF)};
    return StreamWrite(stream, bytes, 2) == 2;
}

// Appends one 8-bit image as a frame; the first call also writes the screen, the global colour
// table and the loop extension. Frames must come in playing order. A failure returns 0 with mFrame
// unchanged, so after a failed first frame the next call writes the header again from
// mScreenPosition.
int32_t GIFWrite(void* opaque, const ImageInfo* info, const void* pixelData, int32_t pitch)
{
    auto* handle = static_cast<GIFWriterHandle*>(opaque);
    if (!handle || !handle->mState || !info || !pixelData || info->mBitsPerPixel != 8)
        return 0;
    const int32_t depth = info->mFileBitsPerPixel;
    const int32_t width = info->mWidth;
    const int32_t height = info->mHeight;
    if (depth < 1 || depth > 8 || width < 0 || height < 0 || width > 65535 || height > 65535 ||
        (width && height && !ImageSizeAllowed(width, height, 8)) || pitch < width)
        return 0;
    GIFWriterState& state = *handle->mState;
    Zo::IO::IStream* stream = handle->mStream;
    const int32_t paletteCount = std::clamp(info->mPaletteCount, 0, 256);

    if (handle->mFrame < 0)
    {
        state.mTransparent = -1;
        // The first entry with alpha below 64 becomes the transparent index. Without alpha bits
        // the alphas are ignored.
        if (info->mAlphaBits)
            for (int32_t i = 0; i < paletteCount; ++i)
                if (info->mPalette[i].mAlpha < 64)
                {
                    state.mTransparent = i;
                    break;
                }
        // The packed byte states a global table and its size: depth 8 gives 0x70 | 0x80 | 7 =
        // 0xF7.
        uint8_t screen[7] = {uint8_t(width & 0xFF), uint8_t(width >> 8), uint8_t(height & 0xFF), uint8_t(height >> 8),
                             uint8_t(((depth - 1) << 4) | 0x80 | (depth - 1)),
                             uint8_t(state.mTransparent >= 0 ? state.mTransparent : 0), 0};
        uint8_t table[768] = {};
        const int32_t entries = 1 << depth;
        // The table's length is fixed by the depth, so a palette of 200 colours at depth 8 is
        // followed by 56 black entries.
        for (int32_t i = 0; i < std::min(entries, paletteCount); ++i)
        {
            table[i * 3] = info->mPalette[i].mRed;
            table[i * 3 + 1] = info->mPalette[i].mGreen;
            table[i * 3 + 2] = info->mPalette[i].mBlue;
        }
        // The application extension that makes players loop; its last sub-block holds a repeat
        // count of 0, which stands for endless.
        static const uint8_t kLoop[19] = {0x21, 0xFF, 0x0B, 'N', 'E', 'T', 'S', 'C', 'A', 'P',
                                          'E',  '2',  '.',  '0', 3,   1,   0,   0,   0};
        if (!StreamSeek(stream, state.mScreenPosition) || StreamWrite(stream, screen, 7) != 7 ||
            StreamWrite(stream, table, entries * 3) != entries * 3 || StreamWrite(stream, kLoop, 19) != 19)
            return 0;
        state.mMaxWidth = width;
        state.mMaxHeight = height;
        state.mEndPosition = StreamTell(stream);
    }

    const float rate = info->mFrameRate;
    if (state.mTransparent >= 0 || rate != 0.0f)
    {
        int32_t delay = 10;
        if (rate != 0.0f)
        {
            const double hundredths = 100.0 / double(rate) + 0.5;
            // A rate of 30 gives 3.83 and so a delay of 3. The limits apply before the conversion:
            // a tiny rate could exceed an int32_t, and 6000 also fits the two bytes of the delay.
            delay = hundredths >= 6000.0 ? 6000 : hundredths <= 0.0 ? 0 : int32_t(hundredths);
        }
        // 0x08 is the restore-to-background disposal, which the reader knows as
        // kDisposalRestoreBackground, so a frame does not show through the next one.
        const uint8_t control[8] = {0x21, 0xF9, 0x04, uint8_t(0x08 | (state.mTransparent >= 0 ? 1 : 0)),
                                    uint8_t(delay & 0xFF), uint8_t(delay >> 8),
                                    uint8_t(state.mTransparent >= 0 ? state.mTransparent : 0), 0};
        if (StreamWrite(stream, control, 8) != 8)
            return 0;
    }
    if (width > state.mMaxWidth || height > state.mMaxHeight)
    {
        state.mMaxWidth = std::max(width, state.mMaxWidth);
        state.mMaxHeight = std::max(height, state.mMaxHeight);
        // The control block may already be out, so the position is saved and restored to let the
        // image descriptor follow it directly.
        const int64_t back = StreamTell(stream);
        if (!StreamSeek(stream, state.mScreenPosition) || !WriteLE16(stream, state.mMaxWidth) ||
            !WriteLE16(stream, state.mMaxHeight) || !StreamSeek(stream, back))
            return 0;
    }
    const int32_t left = std::max(info->mOriginX, 0);
    const int32_t top = std::max(info->mOriginY, 0);
    // The last byte leaves the local table flag clear, so this frame's indices are looked up in
    // the global table written with the first frame.
    const uint8_t descriptor[10] = {',',
                                    uint8_t(left & 0xFF),
                                    uint8_t((left >> 8) & 0xFF),
                                    uint8_t(top & 0xFF),
                                    uint8_t((top >> 8) & 0xFF),
                                    uint8_t(width & 0xFF),
                                    uint8_t(width >> 8),
                                    uint8_t(height & 0xFF),
                                    uint8_t(height >> 8),
                                    uint8_t(depth - 1)};
    if (StreamWrite(stream, descriptor, 10) != 10)
        return 0;

    GIFEncoder& e = state.mEncoder;
    // The format asks for at least 2 even for two-colour images, so depth 1 gets clear code 4, end
    // code 5 and 3-bit codes.
    e.mMinCodeSize = std::max(2, depth);
    e.mClearCode = 1 << e.mMinCodeSize;
    e.mEndCode = e.mClearCode + 1;
    e.mBits = 0;
    e.mBitCount = 0;
    e.mBlock[0] = 0;
    const uint8_t minimumCodeSize = uint8_t(e.mMinCodeSize);
    if (StreamWrite(stream, &minimumCodeSize, 1) != 1)
        return 0;
    Encoding out{e, stream};
    // The reset comes before the clear code because it sets the width in which that code is
    // written.
    out.ResetTable();
    out.Emit(e.mClearCode);

    const auto* pixels = static_cast<const uint8_t*>(pixelData);
    const uint32_t mask = (1u << e.mMinCodeSize) - 1;
    int32_t prefix = -1;
    for (int32_t y = 0; y < height && out.mOk; ++y)
    {
        const uint8_t* row = pixels + int64_t(y) * pitch;
        for (int32_t x = 0; x < width; ++x)
        {
            uint32_t pixel = row[x];
            // Each pixel that is transparent by this frame's palette is folded onto the one index
            // the control block names.
            if (state.mTransparent >= 0 && int32_t(pixel) < paletteCount && info->mPalette[pixel].mAlpha < 64)
                pixel = uint32_t(state.mTransparent);
            // Keeps pixels below the clear code: at depth 4 a stray 0x13 is written as 3 instead
            // of colliding with a control code.
            pixel &= mask;
            if (prefix < 0)
            {
                prefix = int32_t(pixel);
                continue;
            }
            // Prefix 5 and pixel 3 make key 0x503 and, with nothing above bit 12, slot 0x503. If
            // the string gets code 258, the stored entry is 0x503102.
            const uint32_t key = (uint32_t(prefix) << 8) | pixel;
            uint32_t slot = (key ^ (key >> 12)) & (kHashSize - 1);
            bool hit = false;
            // On a miss the probe stops at an empty slot, and that same slot takes the new string
            // below.
            while (e.mHash[slot] != kHashEmpty)
            {
                if ((e.mHash[slot] >> 12) == key)
                {
                    prefix = int32_t(e.mHash[slot] & 0xFFF);
                    hit = true;
                    break;
                }
                slot = (slot + 1) & (kHashSize - 1);
            }
            if (hit)
                continue;
            // The longest known string ends here: its code goes out, the string plus this pixel
            // becomes a new entry, and matching starts again from this pixel alone.
            out.Emit(prefix);
            if (e.mNextCode < 4095)
            {
                e.mHash[slot] = uint32_t(e.mNextCode) | (key << 12);
                ++e.mNextCode;
            }
            else
            {
                // The table is full. The clear code must leave in the old width, as the decoder
                // narrows its codes only after reading it, so the reset follows.
                out.Emit(e.mClearCode);
                out.ResetTable();
            }
            prefix = int32_t(pixel);
        }
    }
    // Still negative for an image without pixels, which then consists of just the clear and end
    // codes.
    if (prefix >= 0)
        out.Emit(prefix);
    out.Emit(e.mEndCode);
    // Up to 7 bits can be left over; they go out as a last byte padded with zeros.
    if (e.mBitCount > 0)
        out.PutByte(uint8_t(e.mBits & 0xFF));
    out.FlushBlock();
    const uint8_t terminator = 0;
    if (!out.mOk || StreamWrite(stream, &terminator, 1) != 1)
        return 0;
    state.mEndPosition = StreamTell(stream);
    // Counted only once the frame is complete, since the first-frame test depends on it.
    ++handle->mFrame;
    return 1;
}

// Writes the trailer that RunPass needs in order to count the images, then releases the state and
// the handle even if that write fails. The stream stays open for its owner.
int32_t GIFWriterClose(void* opaque)
{
    auto* handle = static_cast<GIFWriterHandle*>(opaque);
    if (!handle)
        return 0;
    const bool ok = StreamWrite(handle->mStream, ";", 1) == 1;
    delete handle->mState;
    Free(handle);
    return ok ? 1 : 0;
}

} // namespace

// The reader leaves the write slot null and the writer leaves detection, information and reading
// null; both answer to the same codec number.
CodecDescriptor gGIFReaderCodec{nullptr, kPixorCodecGIF, &GIFAbout, &GIFDetect, &GIFOpen, &GIFInfo, &GIFRead,
                                nullptr,  &GIFClose};
CodecDescriptor gGIFWriterCodec{nullptr, kPixorCodecGIF, &GIFAbout, nullptr, &GIFWriterOpen, nullptr, nullptr,
                                &GIFWrite, &GIFWriterClose};

} // namespace Pixor
