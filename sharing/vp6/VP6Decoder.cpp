/*
 * Manages the life of a decoder handle and turns one compressed frame at a time into a picture.
 * VP6_DecodeFrame reads the raw header, opens the boolean and coefficient partitions, and lets
 * VP6_DecodeMacroblocks write into mpCurrent. If that succeeds, the frame pointers rotate so that
 * mpPrevious names the new picture, which VP6_GetFrame then describes. Buffers that depend on the
 * picture size travel together in one SizedBuffers, so a key frame of another size swaps the whole
 * set.
 */
#include "sharing/vp6/VP6Decoder.h"

#include "sharing/vp6/VP6Macroblocks.h"
#include "sharing/vp6/VP6Models.h"
#include "sharing/vp6/VP6Routines.h"
#include "sharing/vp6/VP6State.h"
#include "sharing/vp6/VP6Tables.h"

#include "Core/AxlKernel/memory/ICoreAllocator.h"
#include "Core/AxlKernel/trace/TraceHelper.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// A block goes back through whichever allocator is set when it is freed, so this must not change
// while a decoder is alive.
Zo::ICoreAllocator* gpAllocator = nullptr;

// The largest picture a frame header can announce is 255 macroblocks a side.
constexpr uint32_t kMaxDimension = 255 * 16;

void* Alloc(size_t size)
{
    return gpAllocator ? gpAllocator->Alloc(size, "VP6", 1) : std::malloc(size);
}

void Free(void* block)
{
    if (!block)
        return;
    if (gpAllocator)
        gpAllocator->Free(block, 0);
    else
        std::free(block);
}

// Takes 32 spare bytes so the address can be rounded up to a multiple of 32: a block at 0x1009
// gives data at 0x1020. mpBlock keeps the address that has to be freed.
bool AllocAligned(vp6::AlignedBlock& block, size_t size)
{
    block.mpBlock = Alloc(size + 32);
    if (!block.mpBlock)
    {
        block.mpData = nullptr;
        return false;
    }
    const uintptr_t address = reinterpret_cast<uintptr_t>(block.mpBlock);
    block.mpData = reinterpret_cast<uint8_t*>((address + 31) & ~uintptr_t{31});
    return true;
}

void FreeAligned(vp6::AlignedBlock& block)
{
    Free(block.mpBlock);
    block = vp6::AlignedBlock{};
}

void FreeSized(vp6::SizedBuffers& sized)
{
    FreeAligned(sized.mCoefficients);
    for (auto& above : sized.mAbove)
        FreeAligned(above);
    FreeAligned(sized.mModes);
    FreeAligned(sized.mVectors);
    for (auto& frame : sized.mFrames)
        FreeAligned(frame);
}

// The grid has a cell per macroblock plus three on every side, and the strides include the plane
// borders. For 320x240: luma stride 416, chroma stride 208, luma size 416 * 336 = 139776, and a
// grid of 26 by 21 cells.
vp6::Geometry MakeGeometry(uint32_t width, uint32_t height)
{
    vp6::Geometry g;
    g.mWidth = width;
    g.mHeight = height;
    g.mLumaStride = width + 96;
    g.mChromaStride = (width + 96) / 2;
    g.mBlockColumns = width / 8;
    g.mBlockRows = height / 8;
    g.mGridColumns = ((width - 1) >> 4) + 7;
    g.mGridRows = ((height - 1) >> 4) + 7;
    g.mGridCount = g.mGridColumns * g.mGridRows;
    g.mLumaSize = static_cast<size_t>(width + 96) * (height + 96);
    g.mBufferSize = g.mLumaSize + 2 * (g.mLumaSize / 4) + 32 + g.mLumaStride;
    for (int i = 0; i < 12; ++i)
        g.mNeighbourOffset[i] = vp6::kNeighbours[i][0] * static_cast<int32_t>(g.mGridColumns) + vp6::kNeighbours[i][1];
    return g;
}

// Obtains every buffer of a size; on failure frees what it obtained.
bool VP6_SetupSize(vp6::SizedBuffers& sized, uint32_t width, uint32_t height)
{
    sized = vp6::SizedBuffers{};
    sized.mGeometry = MakeGeometry(width, height);
    const vp6::Geometry& g = sized.mGeometry;
    // The chain stops at the first failure and the later blocks stay empty, which FreeSized
    // accepts. 768 bytes hold six blocks of 64 two-byte coefficients.
    bool ok = AllocAligned(sized.mCoefficients, 768) &&
              AllocAligned(sized.mAbove[0], (g.mBlockColumns + 10) * 16) &&
              AllocAligned(sized.mAbove[1], (g.mBlockColumns / 2 + 10) * 16) &&
              AllocAligned(sized.mAbove[2], (g.mBlockColumns / 2 + 10) * 16) &&
              AllocAligned(sized.mModes, g.mGridCount) && AllocAligned(sized.mVectors, g.mGridCount * 4);
    for (auto& frame : sized.mFrames)
        ok = ok && AllocAligned(frame, g.mBufferSize);
    if (!ok)
    {
        FreeSized(sized);
        return false;
    }
    std::memset(sized.mModes.mpData, 1, g.mGridCount);
    std::memset(sized.mVectors.mpData, 0, g.mGridCount * 4);
    // Until a key frame is decoded a picture is black, never memory of another use.
    for (auto& frame : sized.mFrames)
    {
        std::memset(frame.mpData, 0, g.mLumaSize);
        std::memset(frame.mpData + g.mLumaSize, 128, g.mBufferSize - g.mLumaSize);
    }
    return true;
}

// Takes over the blocks named by sized, so the caller must not free them afterwards. The three
// frames start out distinct, hence no spare.
void AdoptSize(VP6Decoder& d, vp6::SizedBuffers& sized)
{
    FreeSized(d.mSized);
    d.mSized = sized;
    d.mpCurrent = d.mSized.mFrames[0].mpData;
    d.mpPrevious = d.mSized.mFrames[1].mpData;
    d.mpGolden = d.mSized.mFrames[2].mpData;
    d.mpSpare = nullptr;
}

// The sides are filled first, then whole rows are copied up and down, so the corners get the
// corner samples. This needs stride to equal width + 2 * border, as in 416 = 320 + 2 * 48.
void ExtendPlane(uint8_t* visible, uint32_t width, uint32_t height, uint32_t stride, uint32_t border)
{
    for (uint32_t y = 0; y < height; ++y)
    {
        uint8_t* row = visible + static_cast<size_t>(y) * stride;
        std::memset(row - border, row[0], border);
        std::memset(row + width, row[width - 1], border);
    }
    uint8_t* first = visible - border;
    uint8_t* last = first + static_cast<size_t>(height - 1) * stride;
    for (uint32_t y = 1; y <= border; ++y)
    {
        std::memcpy(first - static_cast<size_t>(y) * stride, first, stride);
        std::memcpy(last + static_cast<size_t>(y) * stride, last, stride);
    }
}

void VP6_ExtendBorders(VP6Decoder& d, uint8_t* frame)
{
    const vp6::Geometry& g = d.mSized.mGeometry;
    const size_t L = g.mLumaSize;
    ExtendPlane(frame + 48 * g.mLumaStride + 48, g.mWidth, g.mHeight, g.mLumaStride, 48);
    const size_t chromaOffset = 24 * g.mChromaStride + 24;
    ExtendPlane(frame + L + chromaOffset, g.mWidth / 2, g.mHeight / 2, g.mChromaStride, 24);
    ExtendPlane(frame + L + L / 4 + chromaOffset, g.mWidth / 2, g.mHeight / 2, g.mChromaStride, 24);
}

// A key frame that cannot be decoded, or a frame whose models cannot be followed, leaves the
// decoder out of step with the stream: the inter frames after it wait for the next key frame
// instead of being decoded from references and models that are not theirs.
eVP6Result LoseStream(VP6Decoder& d, eVP6Result result)
{
    d.mHaveKeyFrame = false;
    return result;
}

int32_t Count(VP6Decoder& d, eVP6Result result)
{
    switch (result)
    {
    case kVP6Decoded: ++d.mStats.mDecoded; break;
    case kVP6Damaged: ++d.mStats.mDamaged; break;
    case kVP6Refused: ++d.mStats.mRefused; break;
    case kVP6WaitingForKey: ++d.mStats.mWaitingForKey; break;
    case kVP6Undecodable:
        ++d.mStats.mUndecodable;
        if (!d.mLoggedUndecodable)
        {
            d.mLoggedUndecodable = true;
            ZO_TRACE("VP6", Zo::Trace::kLevelWarn,
                     "VP6: a frame needs format data this decoder does not hold; such frames are not decoded\n");
        }
        break;
    case kVP6OutOfMemory: ++d.mStats.mOutOfMemory; break;
    }
    return result;
}

} // namespace

void VP6_SetAllocator(Zo::ICoreAllocator* allocator)
{
    gpAllocator = allocator;
}

void VP6_Initialize()
{
    vp6::SelectRoutineSet(vp6::VP6_DetectSse2() ? vp6::eRoutineSet::kSse2 : vp6::eRoutineSet::kPortable);
}

int32_t VP6_Create(VP6Decoder** handle, uint32_t width, uint32_t height)
{
    if (!handle)
        return 0;
    *handle = nullptr;
    if (width == 0 || height == 0 || width > kMaxDimension || height > kMaxDimension)
        return 0;
    void* memory = Alloc(sizeof(VP6Decoder));
    if (!memory)
        return 0;
    VP6Decoder* d = new (memory) VP6Decoder();
    d->mpFormat = &vp6::DefaultFormatData();
    bool ok = AllocAligned(d->mWork[0], 128) && AllocAligned(d->mWork[1], 128);
    if (ok)
    {
        d->mpDequantBlock = Alloc(sizeof(vp6::DequantRecord) + 32);
        ok = d->mpDequantBlock != nullptr;
    }
    vp6::SizedBuffers sized;
    // When an earlier allocation failed this is skipped; when it fails itself it has already
    // released its own buffers, so the clean-up below leaves sized alone.
    ok = ok && VP6_SetupSize(sized, width, height);
    if (!ok)
    {
        Free(d->mpDequantBlock);
        FreeAligned(d->mWork[0]);
        FreeAligned(d->mWork[1]);
        d->~VP6Decoder();
        Free(memory);
        return 0;
    }
    const uintptr_t address = (reinterpret_cast<uintptr_t>(d->mpDequantBlock) + 31) & ~uintptr_t{31};
    d->mpDequant = new (reinterpret_cast<void*>(address)) vp6::DequantRecord();
    AdoptSize(*d, sized);
    *handle = d;
    return 1;
}

int32_t VP6_DecodeFrame(VP6Decoder* d, const uint8_t* data, size_t size)
{
    if (!d || !data)
        return kVP6Damaged;
    if (!d->mpFormat->AcTableConfirmed())
        return Count(*d, LoseStream(*d, kVP6Undecodable));

    vp6::RawBitReader raw;
    raw.Start(data, size);
    const bool key = raw.Read(1) == 0;
    const uint32_t quantizer = raw.Read(6);
    raw.Read(1);
    // Kept in a local until the key frame's size has been accepted, so a refused header does not
    // change the decoder's mode.
    bool interlaced = d->mInterlaced;
    size_t boolStart;
    if (key)
    {
        raw.Read(5);
        raw.Read(2);
        interlaced = raw.Read(1) != 0;
        d->mPartitionOffset = raw.Read(16);
        // The bits read so far are 1 + 6 + 1 + 5 + 2 + 1 + 16 = 32, so the boolean partition
        // starts at byte 4; an inter frame's 1 + 6 + 1 + 16 = 24 bits give 3.
        boolStart = 4;
    }
    else
    {
        d->mPartitionOffset = raw.Read(16);
        boolStart = 3;
    }
    if (raw.RanPastEnd())
        return Count(*d, kVP6Damaged);
    // An offset equal to size passes and gives an empty coefficient partition. A refused inter
    // frame does not lose the stream, since no model has been touched yet.
    if (d->mPartitionOffset > size)
        return Count(*d, key ? LoseStream(*d, kVP6Refused) : kVP6Refused);
    if (!key && !d->mHaveKeyFrame)
        return Count(*d, kVP6WaitingForKey);

    vp6::BoolDecoder& b = d->mBool;
    b.Start(data + boolStart, size - boolStart);
    if (key)
    {
        // Dimensions come in macroblocks, rows first: 15 and 20 mean 320x240. The values read next
        // are dropped, but they must be consumed to keep the reader in step.
        const uint32_t rows = b.DecodeBits(8);
        const uint32_t columns = b.DecodeBits(8);
        b.DecodeBits(8);
        b.DecodeBits(8);
        b.DecodeBits(2);
        if (rows == 0 || columns == 0)
            return Count(*d, LoseStream(*d, kVP6Refused));
        const vp6::Geometry& g = d->mSized.mGeometry;
        // Compares in blocks of 8 samples. A decoder created with height 1080 has 135 block rows,
        // so a key frame of 68 macroblock rows (136) replaces its buffers with ones 1088 high.
        if (rows * 2 != g.mBlockRows || columns * 2 != g.mBlockColumns)
        {
            // The new set is obtained before the old one is released, so a failure keeps the old
            // picture.
            vp6::SizedBuffers sized;
            if (!VP6_SetupSize(sized, columns * 16, rows * 16))
                return Count(*d, LoseStream(*d, kVP6OutOfMemory));
            AdoptSize(*d, sized);
            // The new buffers hold no decoded picture, so inter frames have to wait if this key
            // frame fails further on.
            d->mHaveKeyFrame = false;
        }
        d->mInterlaced = interlaced;
        d->mGoldenRefresh = false;
    }
    else
    {
        d->mGoldenRefresh = b.DecodeBool(128) != 0;
    }
    d->mKeyFrame = key;
    d->mHuffman = b.DecodeBool(128) != 0;
    vp6::VP6_SetQuantizer(*d->mpDequant, quantizer);

    const uint8_t* partition = data + d->mPartitionOffset;
    const size_t partitionSize = size - d->mPartitionOffset;
    if (d->mHuffman)
        d->mHuff.Start(partition, partitionSize);
    else
        d->mCoeffBool.Start(partition, partitionSize);

    if (!vp6::VP6_DecodeMacroblocks(*d))
        return Count(*d, LoseStream(*d, kVP6Undecodable));
    // Overruns are checked once, after the last macroblock. The damaged picture sits in mpCurrent,
    // which the next decoded frame overwrites.
    const bool ranPast = b.RanPastEnd() || (d->mHuffman ? d->mHuff.RanPastEnd() : d->mCoeffBool.RanPastEnd());
    if (ranPast)
        return Count(*d, kVP6Damaged);

    // Take buffers A (current), B (previous) and C (golden): a key frame decoded into A becomes
    // previous and golden, B becomes current and C spare. The next plain inter frame is decoded
    // into B and takes C as current, because the old previous, A, is still golden. The spare is
    // thus set whenever previous and golden are the same buffer.
    uint8_t* decoded = d->mpCurrent;
    uint8_t* oldPrevious = d->mpPrevious;
    d->mpPrevious = decoded;
    d->mpCurrent = d->mpSpare ? d->mpSpare : oldPrevious;
    d->mpSpare = nullptr;
    VP6_ExtendBorders(*d, decoded);
    if (key || d->mGoldenRefresh)
    {
        d->mpSpare = d->mpGolden;
        d->mpGolden = decoded;
    }
    if (key)
        d->mHaveKeyFrame = true;
    vp6::ActiveRoutines().mClearState();
    return Count(*d, kVP6Decoded);
}

void VP6_GetFrame(VP6Decoder* d, VP6FrameInfo* info)
{
    if (!d || !info)
        return;
    const vp6::Geometry& g = d->mSized.mGeometry;
    const size_t L = g.mLumaSize;
    // The rotation has already moved the decoded picture here. At width 320 its visible luma
    // starts 48 * 416 + 48 = 20016 bytes in.
    uint8_t* base = d->mpPrevious;
    info->mWidth = static_cast<int32_t>(g.mWidth);
    info->mHeight = static_cast<int32_t>(g.mHeight);
    info->mLumaStride = static_cast<int32_t>(g.mLumaStride);
    info->mChromaWidth = static_cast<int32_t>(g.mWidth / 2);
    info->mChromaHeight = static_cast<int32_t>(g.mHeight / 2);
    info->mChromaStride = static_cast<int32_t>(g.mChromaStride);
    info->mpY = base + 48 * g.mLumaStride + 48;
    info->mpU = base + L + 24 * g.mChromaStride + 24;
    info->mpV = base + L + L / 4 + 24 * g.mChromaStride + 24;
    info->mpBase = base;
    vp6::ActiveRoutines().mClearState();
}

int32_t VP6_Destroy(VP6Decoder** handle)
{
    if (!handle || !*handle)
        return 1;
    VP6Decoder* d = *handle;
    // The members are released while the object still exists; its destructor and its own memory
    // come last.
    Free(d->mpDequantBlock);
    FreeSized(d->mSized);
    FreeAligned(d->mWork[0]);
    FreeAligned(d->mWork[1]);
    d->~VP6Decoder();
    Free(d);
    *handle = nullptr;
    return 1;
}

VP6Statistics VP6_GetStatistics(const VP6Decoder* decoder)
{
    return decoder ? decoder->mStats : VP6Statistics{};
}

void VP6_UseFormatData(VP6Decoder* decoder, const vp6::FormatData* data)
{
    if (decoder)
        decoder->mpFormat = data ? data : &vp6::DefaultFormatData();
}
