/*
 * Runs the decoder on frames made by the test encoder and checks return codes, statistics,
 * pictures and the roles of the frame buffers. The encoder mirrors the decoder's models, so the
 * frames of one encoder form a stream that normally has to be decoded in coding order; a separate
 * encoder is used where a frame must not disturb that stream. Several tests keep a copy of the
 * picture and compare it after a rejected frame, to show that such a frame changes nothing
 * visible.
 */
#include "sharing/vp6/VP6State.h"
#include "sharing/vp6/tests/support/VP6TestDecoding.h"

#include "Core/AxlKernel/memory/ICoreAllocator.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

using namespace vp6;
using namespace vp6test;

namespace {

// Fills the first 20 coefficients of each block with values from -15 to 15. The fixed seed makes
// the picture repeatable, and different seeds give pictures that can be told apart. The cast to
// int comes before the subtraction, which would wrap in unsigned arithmetic.
FrameDescription Textured(uint32_t rows, uint32_t columns, uint32_t seed)
{
    FrameDescription f = KeyFrame(rows, columns);
    std::mt19937 random(seed);
    for (auto& mb : f.mMacroblocks)
        for (auto& b : mb.mBlocks)
            for (int i = 0; i < 20; ++i)
                b.mCoefficients[i] = static_cast<int16_t>(static_cast<int>(random() % 31) - 15);
    return f;
}

// Serves from malloc, refusing blocks above a limit; records the names and flags it saw.
class cLimitedAllocator : public Zo::ICoreAllocator
{
public:
    size_t mLimit = ~size_t{0};
    bool mOnlyVP6 = true;
    // The two extra sizes are ignored, so a block has only malloc's alignment.
    void* Alloc(size_t size, const char* name, int flags, size_t, size_t) override { return Alloc(size, name, flags); }
    void* Alloc(size_t size, const char* name, int flags) override
    {
        // Once false, the flag stays false, so one check at the end covers every allocation.
        mOnlyVP6 = mOnlyVP6 && std::string(name) == "VP6" && flags == 1;
        return size > mLimit ? nullptr : std::malloc(size);
    }
    void Free(void* block, size_t) override { std::free(block); }
};

} // namespace

TEST(VP6Decoder, KeyFrameOfTheSameSizeKeepsTheBuffers)
{
    cTestDecoder decoder(32, 32);
    cVP6Encoder encoder;
    VP6Decoder* d = decoder.Get();
    // Taken before the first frame, so a reallocation by either key frame would show.
    uint8_t* frames[3] = {d->mSized.mFrames[0].mpData, d->mSized.mFrames[1].mpData, d->mSized.mFrames[2].mpData};
    ASSERT_EQ(decoder.Decode(encoder.EncodeFrame(Textured(2, 2, 1))), kVP6Decoded);
    const Planes first = decoder.Picture();
    uint8_t* firstBuffer = decoder.Info().mpBase;
    ASSERT_EQ(decoder.Decode(encoder.EncodeFrame(Textured(2, 2, 2))), kVP6Decoded);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(d->mSized.mFrames[i].mpData, frames[i]);
    // The first picture is still in its buffer, now the spare.
    EXPECT_EQ(d->mpSpare, firstBuffer);
    // The stride is 32 + 2 * 48 = 128, so this offset skips 48 border rows and 48 border columns.
    // The 32 bytes compared are the first visible luma row.
    EXPECT_EQ(0, std::memcmp(firstBuffer + 48 * 128 + 48, first.mY.data(), 32));
    // Shows that the second key frame really changed the picture, without which the checks on the
    // old buffer would prove little.
    EXPECT_FALSE(decoder.Picture() == first);
}

TEST(VP6Decoder, KeyFrameSizes)
{
    struct Case
    {
        uint32_t width, height, rows, columns;
        int32_t expectedWidth, expectedHeight;
    };
    // The picture size comes from the frame's macroblock counts times 16, not from the size given
    // at creation: 23 rows make 368 lines although 360 were asked for.
    const Case cases[] = {
        {32, 32, 2, 3, 48, 32},     // columns differ, rows match
        {640, 360, 23, 40, 640, 368},  // 46 block rows differ from 45
        {48, 32, 2, 3, 48, 32},     // the same counts
    };
    for (const Case& c : cases)
    {
        cTestDecoder decoder(c.width, c.height);
        uint8_t* before = decoder.Get()->mSized.mFrames[0].mpData;
        cVP6Encoder encoder;
        ASSERT_EQ(decoder.Decode(encoder.EncodeFrame(KeyFrame(c.rows, c.columns))), kVP6Decoded);
        const VP6FrameInfo info = decoder.Info();
        EXPECT_EQ(info.mWidth, c.expectedWidth);
        EXPECT_EQ(info.mHeight, c.expectedHeight);
        // A border of 48 samples on each side adds 96 to the luma stride, so a width of 48 gives
        // 144, and chroma has half of that.
        EXPECT_EQ(info.mLumaStride, c.expectedWidth + 96);
        EXPECT_EQ(info.mChromaStride, (c.expectedWidth + 96) / 2);
        EXPECT_EQ(info.mChromaHeight, c.expectedHeight / 2);
        // The buffer may stay only when both dimensions match; a change in either one must bring a
        // new one.
        EXPECT_EQ(decoder.Get()->mSized.mFrames[0].mpData == before,
                  static_cast<int32_t>(c.width) == c.expectedWidth && static_cast<int32_t>(c.height) == c.expectedHeight);
        EXPECT_EQ(info.mpY, info.mpBase + 48 * info.mLumaStride + 48);
    }
}

TEST(VP6Decoder, GoldenAndPreviousShareABufferAfterAKeyFrame)
{
    cTestDecoder decoder(32, 32);
    cVP6Encoder encoder;
    VP6Decoder* d = decoder.Get();
    // The roles are noted before decoding, because the key frame moves the pointers between the
    // buffers.
    uint8_t* oldGolden = d->mpGolden;
    uint8_t* target = d->mpCurrent;
    ASSERT_EQ(decoder.Decode(encoder.EncodeFrame(Textured(2, 2, 3))), kVP6Decoded);
    EXPECT_EQ(d->mpPrevious, target);
    EXPECT_EQ(d->mpGolden, d->mpPrevious);
    EXPECT_EQ(d->mpSpare, oldGolden);
    // This frame does not refresh golden, which stays on the key frame's buffer. With three
    // buffers for current, previous and golden, none is left as a spare.
    ASSERT_EQ(decoder.Decode(encoder.EncodeFrame(InterFrame(2, 2, 0))), kVP6Decoded);
    // The spare is the target after that frame; the three roles stay apart.
    EXPECT_EQ(d->mpCurrent, oldGolden);
    EXPECT_EQ(d->mpSpare, nullptr);
    EXPECT_NE(d->mpCurrent, d->mpPrevious);
    EXPECT_NE(d->mpCurrent, d->mpGolden);
    EXPECT_EQ(d->mpGolden, target);
}

TEST(VP6Decoder, DestroyAcceptsNull)
{
    VP6Decoder* none = nullptr;
    EXPECT_EQ(VP6_Destroy(&none), 1);
    EXPECT_EQ(VP6_Destroy(nullptr), 1);
    VP6Decoder* d = nullptr;
    ASSERT_EQ(VP6_Create(&d, 16, 16), 1);
    EXPECT_EQ(VP6_Destroy(&d), 1);
    // Destroying also resets the caller's pointer, which the failed creation below must then leave
    // null.
    EXPECT_EQ(d, nullptr);
    EXPECT_EQ(VP6_Create(&d, 0, 16), 0);
    EXPECT_EQ(d, nullptr);
    // 4081 samples round up to 256 macroblocks; 4080 would be exactly 255.
    EXPECT_EQ(VP6_Create(&d, 4081, 16), 0);  // more than 255 macroblocks a side

    // A picture before any frame is black; the smallest size keeps its buffers apart.
    ASSERT_EQ(VP6_Create(&d, 1, 1), 1);
    VP6FrameInfo info{};
    VP6_GetFrame(d, &info);
    EXPECT_EQ(info.mpY[0], 0);
    // Half of a one-sample width rounds down to 0. The key frame below then raises the width to a
    // whole macroblock, 16.
    EXPECT_EQ(info.mChromaWidth, 0);
    const std::vector<uint8_t> key = cVP6Encoder().EncodeFrame(Textured(1, 1, 1));
    EXPECT_EQ(VP6_DecodeFrame(d, key.data(), key.size()), kVP6Decoded);
    VP6_GetFrame(d, &info);
    EXPECT_EQ(info.mWidth, 16);
    VP6_Destroy(&d);
}

TEST(VP6Decoder, BordersRepeatTheEdgeSamples)
{
    cTestDecoder decoder(32, 16);
    cVP6Encoder encoder;
    ASSERT_EQ(decoder.Decode(encoder.EncodeFrame(Textured(1, 2, 4))), kVP6Decoded);
    const VP6FrameInfo info = decoder.Info();
    struct Plane
    {
        const uint8_t* visible;
        int32_t width, height, stride, border;
    };
    const Plane planes[3] = {{info.mpY, 32, 16, info.mLumaStride, 48},
                             {info.mpU, 16, 8, info.mChromaStride, 24},
                             {info.mpV, 16, 8, info.mChromaStride, 24}};
    for (const Plane& p : planes)
        for (int32_t y = -p.border; y < p.height + p.border; ++y)
            for (int32_t x = -p.border; x < p.width + p.border; ++x)
            {
                // Clamping the position gives the nearest visible sample: luma (-5, 20) must equal
                // (0, 15). The loops include the corners, where both coordinates are clamped.
                const int32_t cx = std::clamp(x, 0, p.width - 1);
                const int32_t cy = std::clamp(y, 0, p.height - 1);
                ASSERT_EQ(p.visible[y * p.stride + x], p.visible[cy * p.stride + cx]) << x << "," << y;
            }
}

TEST(VP6Decoder, FrameRunningPastItsEndIsDamagedAndNotShown)
{
    // Both coefficient coders are covered, since each has its own reader that must notice the end
    // of the data.
    for (bool huffman : {false, true})
    {
        cTestDecoder decoder(32, 32);
        cVP6Encoder encoder;
        ASSERT_EQ(decoder.Decode(encoder.EncodeFrame(Textured(2, 2, 5))), kVP6Decoded);
        const Planes before = decoder.Picture();
        FrameDescription f = Textured(2, 2, 6);
        f.mKey = false;
        f.mHuffman = huffman;
        for (auto& mb : f.mMacroblocks)
            mb.mMode = 2;
        std::vector<uint8_t> frame = encoder.EncodeFrame(f);
        // Half of the frame keeps the header intact, so the shortage appears only while the
        // contents are being decoded.
        frame.resize(frame.size() / 2);
        EXPECT_EQ(decoder.Decode(frame), kVP6Damaged);
        EXPECT_TRUE(decoder.Picture() == before);
        EXPECT_EQ(VP6_GetStatistics(decoder.Get()).mDamaged, 1u);
        // Two bytes are too few for a frame. The result must be damaged, not a wait for a key
        // frame.
        std::vector<uint8_t> tiny = {0x80, 0x00};
        EXPECT_EQ(decoder.Decode(tiny), kVP6Damaged);
        EXPECT_TRUE(decoder.Picture() == before);
    }
}

TEST(VP6Decoder, HeadersThatCannotBeDecodedAreRefusedAndTheSizeKept)
{
    cTestDecoder decoder(32, 32);
    cVP6Encoder encoder;
    ASSERT_EQ(decoder.Decode(encoder.EncodeFrame(Textured(2, 2, 7))), kVP6Decoded);
    const Planes before = decoder.Picture();

    // Coded by a separate encoder, so that the models of the main stream stay as the decoder knows
    // them.
    std::vector<uint8_t> beyond = cVP6Encoder().EncodeFrame(KeyFrame(3, 3));
    beyond[2] = 0xFF;  // partition offset 0xFFxx
    EXPECT_EQ(decoder.Decode(beyond), kVP6Refused);

    FrameDescription empty = KeyFrame(0, 2);
    EXPECT_EQ(decoder.Decode(cVP6Encoder().EncodeFrame(empty)), kVP6Refused);
    empty = KeyFrame(2, 0);
    EXPECT_EQ(decoder.Decode(cVP6Encoder().EncodeFrame(empty)), kVP6Refused);

    EXPECT_EQ(decoder.Info().mWidth, 32);
    EXPECT_EQ(decoder.Info().mHeight, 32);
    EXPECT_TRUE(decoder.Picture() == before);
    EXPECT_EQ(VP6_GetStatistics(decoder.Get()).mRefused, 3u);
    // An inter frame whose partition lies beyond it is refused too; the stream goes on.
    ASSERT_EQ(decoder.Decode(encoder.EncodeFrame(Textured(2, 2, 7))), kVP6Decoded);
    std::vector<uint8_t> inter = encoder.EncodeFrame(InterFrame(2, 2, 0));
    // Coded before the first inter frame is altered and after it in the stream. Only its status is
    // checked, to show that the refusal did not stop the stream.
    const std::vector<uint8_t> next = encoder.EncodeFrame(InterFrame(2, 2, 0));
    // The partition offset starts at byte 1 in an inter frame, one byte earlier than in the key
    // frame above.
    inter[1] = 0xFF;
    EXPECT_EQ(decoder.Decode(inter), kVP6Refused);
    EXPECT_EQ(decoder.Decode(next), kVP6Decoded);
}

TEST(VP6Decoder, InterFramesWaitForTheFirstKeyFrame)
{
    cTestDecoder decoder(32, 32);
    cVP6Encoder encoder;
    const std::vector<uint8_t> key = encoder.EncodeFrame(Textured(2, 2, 8));
    const std::vector<uint8_t> inter = encoder.EncodeFrame(InterFrame(2, 2, 0));
    // The inter frame was coded after the key frame but arrives first. The same bytes decode below
    // once the key frame is in, so waiting did no lasting harm.
    EXPECT_EQ(decoder.Decode(inter), kVP6WaitingForKey);
    EXPECT_EQ(decoder.Decode(inter), kVP6WaitingForKey);
    EXPECT_EQ(VP6_GetStatistics(decoder.Get()).mWaitingForKey, 2u);
    EXPECT_EQ(decoder.Decode(key), kVP6Decoded);
    EXPECT_EQ(decoder.Decode(inter), kVP6Decoded);
}

TEST(VP6Decoder, SizeWhoseBuffersCannotBeObtainedKeepsThePreviousOnes)
{
    cLimitedAllocator allocator;
    // Set before the decoder exists, and the inner scope destroys the decoder before the allocator
    // is replaced, so each block returns to the allocator that served it.
    VP6_SetAllocator(&allocator);
    {
        cTestDecoder decoder(32, 32);
        cVP6Encoder encoder;
        ASSERT_EQ(decoder.Decode(encoder.EncodeFrame(Textured(2, 2, 9))), kVP6Decoded);
        const Planes before = decoder.Picture();
        // Lowered only now, so that the existing buffers are kept and just the change of size
        // fails: 200 macroblocks are 3200 samples, and one luma plane with borders takes 3296 *
        // 3296 bytes, over ten times the limit.
        allocator.mLimit = 1 << 20;
        EXPECT_EQ(decoder.Decode(cVP6Encoder().EncodeFrame(KeyFrame(200, 200))), kVP6OutOfMemory);
        EXPECT_EQ(decoder.Info().mWidth, 32);
        EXPECT_TRUE(decoder.Picture() == before);
        EXPECT_EQ(VP6_GetStatistics(decoder.Get()).mOutOfMemory, 1u);
        // The stream went on at the size that failed: its inter frames wait for a key frame.
        EXPECT_EQ(decoder.Decode(encoder.EncodeFrame(InterFrame(2, 2, 0))), kVP6WaitingForKey);
        EXPECT_EQ(decoder.Decode(encoder.EncodeFrame(Textured(2, 2, 9))), kVP6Decoded);
    }
    EXPECT_TRUE(allocator.mOnlyVP6);
    VP6Decoder* d = nullptr;
    allocator.mLimit = 1000;
    EXPECT_EQ(VP6_Create(&d, 32, 32), 0);  // a frame buffer does not fit
    EXPECT_EQ(d, nullptr);
    // The allocator is a local object, so the decoder must not keep a pointer to it after the
    // test.
    VP6_SetAllocator(nullptr);
}

TEST(VP6Decoder, FramesNeedingUnconfirmedFormatDataAreUndecodable)
{
    FormatData partial = DefaultFormatData();
    partial.mAcRowConfirmed[1][0][3] = false;
    VP6Decoder* d = nullptr;
    ASSERT_EQ(VP6_Create(&d, 32, 32), 1);
    VP6_UseFormatData(d, &partial);
    // The same bytes are decoded twice, first with a row marked unconfirmed and then with the full
    // table, so the changed result can only come from the format data.
    const std::vector<uint8_t> key = cVP6Encoder().EncodeFrame(Textured(2, 2, 10));
    EXPECT_EQ(VP6_DecodeFrame(d, key.data(), key.size()), kVP6Undecodable);
    EXPECT_EQ(VP6_GetStatistics(d).mUndecodable, 1u);
    VP6_UseFormatData(d, nullptr);  // the checked-in table holds every row
    EXPECT_EQ(VP6_DecodeFrame(d, key.data(), key.size()), kVP6Decoded);
    VP6_Destroy(&d);

    cTestDecoder decoder(32, 32);
    cVP6Encoder encoder;
    ASSERT_EQ(decoder.Decode(encoder.EncodeFrame(Textured(2, 2, 10))), kVP6Decoded);
    const Planes before = decoder.Picture();
    FrameDescription f = InterFrame(2, 2, 0);
    f.mPreset[2] = 4;  // not confirmed for context 2
    EXPECT_EQ(decoder.Decode(encoder.EncodeFrame(f)), kVP6Undecodable);
    EXPECT_TRUE(decoder.Picture() == before);
    EXPECT_EQ(VP6_GetStatistics(decoder.Get()).mUndecodable, 1u);
    // Its models are not known: the inter frames after it are not decoded from them.
    EXPECT_EQ(decoder.Decode(encoder.EncodeFrame(InterFrame(2, 2, 0))), kVP6WaitingForKey);

    // A new encoder carries nothing over from the preset that the decoder could not follow.
    cVP6Encoder fresh;
    ASSERT_EQ(decoder.Decode(fresh.EncodeFrame(Textured(2, 2, 10))), kVP6Decoded);
    f.mPreset[2] = -1;
    f.mPreset[0] = 15;  // confirmed for context 0
    EXPECT_EQ(decoder.Decode(fresh.EncodeFrame(f)), kVP6Decoded);
    // Accepting the preset is not enough; its values must have reached the decoder's models.
    EXPECT_EQ(decoder.Get()->mModels.mMbStats[0][0][0], 194);
}
