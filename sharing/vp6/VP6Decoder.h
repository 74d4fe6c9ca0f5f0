#pragma once
// The VP6 video decoder: a handle, process-wide memory hooks and routine table, and the
// picture description the player copies out.
//
// A compressed frame is a raw-bit header, a first boolean-coded partition (the rest of the
// header, model updates, macroblock modes and vectors) and a coefficient partition at the
// header's offset, boolean- or Huffman-coded. Pictures are planar 4:2:0 with 8-bit samples,
// each plane surrounded by a replicated border of 48 (luma) and 24 (chroma) samples.
//
// Calling order: VP6_SetAllocator, VP6_Initialize, VP6_Create, then VP6_DecodeFrame and
// VP6_GetFrame per frame, then VP6_Destroy. One decoder is used by one thread at a time.

#include <cstddef>
#include <cstdint>

namespace Zo {
class ICoreAllocator;
}

struct VP6Decoder;

// Ten fields in this order; the pointers refer to the decoder's own buffer and stay valid
// until the next VP6_DecodeFrame or VP6_Destroy.
struct VP6FrameInfo
{
    int32_t mWidth;
    int32_t mHeight;
    int32_t mLumaStride;
    int32_t mChromaWidth;
    int32_t mChromaHeight;
    int32_t mChromaStride;
    uint8_t* mpY;
    uint8_t* mpU;
    uint8_t* mpV;
    uint8_t* mpBase;
};
static_assert(sizeof(VP6FrameInfo) == 6 * 4 + 4 * sizeof(void*), "VP6FrameInfo keeps its ten fields packed");

// Results of VP6_DecodeFrame. 0 is a decoded frame, which becomes the picture VP6_GetFrame
// describes; every other result leaves the previous picture in place. After a key frame that
// is refused, undecodable or out of memory, and after any undecodable frame, inter frames wait
// for the next key frame.
enum eVP6Result : int32_t
{
    kVP6Decoded = 0,
    kVP6Damaged = 1,        // a read ran past the end of the frame; the frame is not shown
    kVP6Refused = 2,        // a header that cannot be decoded (partition offset beyond the
                            // frame, a key frame of zero rows or columns); size kept
    kVP6WaitingForKey = 3,  // an inter frame before the first key frame (or the next one,
                            // see above), skipped
    kVP6Undecodable = 4,    // the frame selects format data this decoder does not hold
    kVP6OutOfMemory = 5,    // the buffers of a new size could not be obtained; size kept
};

// Counts kept by each decoder, for the player's log and the tests.
struct VP6Statistics
{
    uint32_t mDecoded = 0;
    uint32_t mDamaged = 0;
    uint32_t mRefused = 0;
    uint32_t mWaitingForKey = 0;
    uint32_t mUndecodable = 0;
    uint32_t mOutOfMemory = 0;
};

// The allocator for every later allocation of every decoder (null: malloc and free). Blocks
// are taken with (size, "VP6", 1).
void VP6_SetAllocator(Zo::ICoreAllocator* allocator);
// Process-wide set-up: the routine set for this processor, its coefficient layout and the
// transform constants. Repeating it writes the same values.
void VP6_Initialize();
// 1 on success, 0 on failure (the handle is then null): no memory, or a size outside 1 to
// 4080 samples a side (the largest a frame header can announce).
int32_t VP6_Create(VP6Decoder** handle, uint32_t width, uint32_t height);
// Decodes one compressed frame of size bytes; see eVP6Result.
int32_t VP6_DecodeFrame(VP6Decoder* decoder, const uint8_t* data, size_t size);
// Describes the most recently decoded picture.
void VP6_GetFrame(VP6Decoder* decoder, VP6FrameInfo* info);
// Frees everything and nulls the handle; a null handle is accepted. Returns 1.
int32_t VP6_Destroy(VP6Decoder** handle);
// The decoder's counts of decoded, damaged, refused and skipped frames.
VP6Statistics VP6_GetStatistics(const VP6Decoder* decoder);
