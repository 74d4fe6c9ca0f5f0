/*
 * Checks VideoDecoder_Vp6, which takes chunks from a stream, decodes them and copies the picture
 * into a caller's renderable. Frames are made by a test encoder, wrapped in chunk headers by a
 * fake stream, and the copied bytes are compared with what a separate test decoder yields for the
 * same frames. The cases cover a new picture, a repeated one, the end of the stream, undecodable
 * data and pictures that do not fit. They differ in which renderable fields change and whether the
 * frame counter advances.
 */
#include "sharing/movie/VideoDecoderVp6.h"

#include "sharing/vp6/tests/support/VP6TestDecoding.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

namespace {

using namespace Movie;
using Bytes = std::vector<uint8_t>;

// Hands out queued chunks (each given its 8-byte "MV0F" header) and checks every release.
class cQueuedChunks : public IMovieChunkStream
{
public:
    void Add(const Bytes& payload)
    {
        // The four bytes after the tag hold the chunk's size, low byte first, with the 8 header
        // bytes included: a 3-byte payload gives 11, stored as 0B 00 00 00.
        Bytes chunk = {'M', 'V', '0', 'F'};
        const uint32_t size = static_cast<uint32_t>(payload.size() + 8);
        for (int i = 0; i < 4; ++i)
            chunk.push_back(static_cast<uint8_t>(size >> (8 * i)));
        chunk.insert(chunk.end(), payload.begin(), payload.end());
        mChunks.push_back(chunk);
    }
    bool NextChunk(MovieChunk& chunk) override
    {
        if (mChunks.empty())
            return false;
        // Chunks handed out are kept here for the life of the stream. Adding to the end of a deque
        // does not move its elements, so earlier data pointers and handles stay valid.
        mOut.push_back(mChunks.front());
        mChunks.pop_front();
        chunk.mpData = mOut.back().data();
        chunk.mSize = static_cast<uint32_t>(mOut.back().size());
        chunk.mpHandle = &mOut.back();
        ++mHandedOut;
        return true;
    }
    void ReleaseChunk(const MovieChunk& chunk) override
    {
        // Only the newest chunk may be released, so the decoder must give each one back before it
        // takes the next.
        EXPECT_EQ(chunk.mpHandle, &mOut.back());
        ++mReleased;
    }
    std::deque<Bytes> mChunks;
    std::deque<Bytes> mOut;
    int mHandedOut = 0;
    int mReleased = 0;
};

// Builds a key frame whose blocks differ, so that a misplaced block or plane shows up. The first
// coefficient runs on across macroblocks: with step 40 it goes 0, 40, -20, 10, -5, 2, -1 and then
// starts again at 0. The second is half the step in every block. Rows and columns count 16-pixel
// macroblocks.
vp6test::FrameDescription Picture(uint32_t rows, uint32_t columns, int16_t step)
{
    vp6test::FrameDescription f = vp6test::KeyFrame(rows, columns);
    int16_t dc = 0;
    for (auto& mb : f.mMacroblocks)
        for (auto& block : mb.mBlocks)
        {
            block.mCoefficients[0] = dc;
            block.mCoefficients[1] = static_cast<int16_t>(step / 2);
            dc = static_cast<int16_t>(dc == 0 ? step : -dc / 2);
        }
    return f;
}

// The planes a reference decoder gives for the frames, one after the other.
vp6test::Planes Reference(uint32_t width, uint32_t height, const std::vector<Bytes>& frames)
{
    // One decoder takes the whole list because a frame may build on those before it; the planes
    // returned are those after the last frame.
    vp6test::cTestDecoder decoder(width, height);
    for (const Bytes& frame : frames)
        EXPECT_EQ(decoder.Decode(frame), kVP6Decoded);
    return decoder.Picture();
}

// Memory for one renderable, as a single buffer or as one buffer per plane. For 64 x 48 that is
// 4608 bytes, or 3072 + 768 + 768. The filler bytes let a test tell an untouched buffer from a
// written one. mRenderable points into mPlanes, so a plain copy of this struct would still point
// at the original's memory.
struct cRenderableBuffers
{
    explicit cRenderableBuffers(bool threeBuffers, uint32_t width = 64, uint32_t height = 48)
    {
        const uint32_t luma = width * height;
        if (threeBuffers)
        {
            mPlanes = {Bytes(luma, 0x5A), Bytes(luma / 4, 0x5B), Bytes(luma / 4, 0x5C)};
            for (int i = 0; i < 3; ++i)
            {
                mRenderable.mpData[i] = mPlanes[i].data();
                mRenderable.mCapacity[i] = mRenderable.mDataSize[i] = static_cast<uint32_t>(mPlanes[i].size());
            }
        }
        else
        {
            mPlanes = {Bytes(luma * 3 / 2, 0x5A)};
            mRenderable.mpData[0] = mPlanes[0].data();
            mRenderable.mCapacity[0] = mRenderable.mDataSize[0] = static_cast<uint32_t>(mPlanes[0].size());
        }
        mRenderable.mWidth = width;
        mRenderable.mHeight = height;
        mRenderable.mFormat = kFormatYuv420;
    }
    Bytes All() const
    {
        Bytes all;
        for (const Bytes& plane : mPlanes)
            all.insert(all.end(), plane.begin(), plane.end());
        return all;
    }
    std::vector<Bytes> mPlanes;
    VideoRenderable mRenderable;
};

// Y, then U, then V: the same order as All gives for either buffer layout, so one comparison
// serves both.
Bytes Joined(const vp6test::Planes& p)
{
    Bytes all = p.mY;
    all.insert(all.end(), p.mU.begin(), p.mU.end());
    all.insert(all.end(), p.mV.begin(), p.mV.end());
    return all;
}

TEST(VideoDecoderVp6Test, DecodesRepeatsAndRunsOut)
{
    for (bool threeBuffers : {false, true})
    {
        SCOPED_TRACE(threeBuffers ? "three buffers" : "one buffer");
        vp6test::cVP6Encoder encoder;
        const Bytes key = encoder.EncodeFrame(Picture(3, 4, 40));
        const Bytes second = encoder.EncodeFrame(Picture(3, 4, -24));
        cQueuedChunks chunks;
        chunks.Add(key);
        // The payload is empty, so the chunk is 8 bytes long.
        chunks.Add({});  // a header-only chunk: the picture repeats
        chunks.Add(second);
        VideoDecoder_Vp6 adapter;
        ASSERT_TRUE(adapter.Open(nullptr, 64, 48));
        adapter.SetStream(&chunks);
        cRenderableBuffers buffers(threeBuffers);
        VideoRenderable& r = buffers.mRenderable;

        adapter.DecodeFrame(0, &r);
        const Bytes first = Joined(Reference(64, 48, {key}));
        EXPECT_EQ(buffers.All(), first);
        EXPECT_EQ(r.mFrameNumber, 0u);
        EXPECT_EQ(r.mDone, 1);
        EXPECT_EQ(r.mRepeat, 0);
        EXPECT_EQ(r.mBottomUp, 1);
        EXPECT_EQ(r.mFormat, kFormatYuv420);
        if (threeBuffers)
        {
            EXPECT_EQ(r.mDataSize[0], 64u * 48u);
            EXPECT_EQ(r.mDataSize[1], 64u * 48u / 4);
        }
        else
        {
            EXPECT_EQ(r.mDataSize[0], 64u * 48u * 3 / 2);
        }

        // Cleared so that the 1 seen below must come from this call. A repeat still counts as a
        // frame and takes its number, but leaves the picture bytes alone.
        r.mDone = 0;
        adapter.DecodeFrame(1, &r);
        EXPECT_EQ(r.mRepeat, 1);
        EXPECT_EQ(r.mFrameNumber, 1u);
        EXPECT_EQ(r.mDone, 1);
        EXPECT_EQ(buffers.All(), first);

        adapter.DecodeFrame(2, &r);
        EXPECT_EQ(r.mRepeat, 0);
        EXPECT_EQ(r.mFrameNumber, 2u);
        EXPECT_EQ(buffers.All(), Joined(Reference(64, 48, {key, second})));
        // Guards the test itself: if both pictures were equal, a decoder stuck on the first would
        // pass.
        EXPECT_NE(buffers.All(), first);

        // The stream is now empty. The call still completes the renderable, but reports it with
        // data size 0, and the counter stays at 3.
        r.mDone = 0;
        adapter.DecodeFrame(3, &r);
        EXPECT_EQ(r.mDataSize[0], 0u);
        EXPECT_EQ(r.mDone, 1);
        EXPECT_EQ(adapter.FrameCounter(), 3u);
        EXPECT_EQ(chunks.mReleased, chunks.mHandedOut);
        EXPECT_EQ(chunks.mHandedOut, 3);
    }
}

TEST(VideoDecoderVp6Test, FailedFrameKeepsPreviousContents)
{
    vp6test::cVP6Encoder encoder;
    // The key frame is encoded and dropped: the encoder needs it to make the inter frame, but the
    // decoder must never see it.
    encoder.EncodeFrame(Picture(3, 4, 40));
    const Bytes inter = encoder.EncodeFrame(vp6test::InterFrame(3, 4, 0));
    cQueuedChunks chunks;
    chunks.Add(inter);                // before any key frame: not decoded
    chunks.Add({0xFF, 0xFF, 0xFF});   // not a frame
    VideoDecoder_Vp6 adapter;
    ASSERT_TRUE(adapter.Open(nullptr, 64, 48));
    adapter.SetStream(&chunks);
    cRenderableBuffers buffers(false);
    VideoRenderable& r = buffers.mRenderable;
    // An arbitrary number that no decoded frame here would give, to show that a failed decode
    // leaves the field alone.
    r.mFrameNumber = 41;
    const Bytes before = buffers.All();
    for (int i = 0; i < 2; ++i)
    {
        r.mDone = 0;
        adapter.DecodeFrame(static_cast<uint32_t>(i), &r);
        EXPECT_EQ(buffers.All(), before) << i;
        // The size stays at the full 4608, which sets a failed frame apart from the end of the
        // stream, where it becomes 0.
        EXPECT_EQ(r.mDataSize[0], 64u * 48u * 3 / 2) << i;
        EXPECT_EQ(r.mFrameNumber, 41u) << i;
        EXPECT_EQ(r.mDone, 1) << i;
        EXPECT_EQ(adapter.FrameCounter(), 0u) << i;
    }
}

TEST(VideoDecoderVp6Test, PictureOfAnotherSizeIsNotCopied)
{
    vp6test::cVP6Encoder encoder;
    const Bytes larger = encoder.EncodeFrame(Picture(4, 5, 40));  // 80 x 64 on a 64 x 48 movie
    cQueuedChunks chunks;
    chunks.Add(larger);
    VideoDecoder_Vp6 adapter;
    ASSERT_TRUE(adapter.Open(nullptr, 64, 48));
    adapter.SetStream(&chunks);
    cRenderableBuffers buffers(false);
    VideoRenderable& r = buffers.mRenderable;
    const Bytes before = buffers.All();
    adapter.DecodeFrame(0, &r);
    EXPECT_EQ(buffers.All(), before);
    // Unlike undecodable data, a frame that decodes but has the wrong size is reported as a repeat
    // and uses up a number.
    EXPECT_EQ(r.mRepeat, 1);
    EXPECT_EQ(r.mFrameNumber, 0u);
    EXPECT_EQ(adapter.FrameCounter(), 1u);  // numbering goes on
    EXPECT_EQ(r.mWidth, 64u);

    // Buffers smaller than the picture are not written either.
    cQueuedChunks more;
    // Picture makes a key frame, so a new decoder can start with it although the encoder has
    // already produced another frame.
    more.Add(encoder.EncodeFrame(Picture(3, 4, 16)));
    VideoDecoder_Vp6 sized;
    ASSERT_TRUE(sized.Open(nullptr, 64, 48));
    sized.SetStream(&more);
    // A 32 x 32 renderable holds 1536 bytes, while the 64 x 48 picture needs 4608. The size given
    // to Open matches the picture here, so the refusal comes from the renderable.
    cRenderableBuffers small(false, 32, 32);
    const Bytes smallBefore = small.All();
    sized.DecodeFrame(0, &small.mRenderable);
    EXPECT_EQ(small.All(), smallBefore);
    EXPECT_EQ(small.mRenderable.mRepeat, 1);
}

TEST(VideoDecoderVp6Test, OpenRefusesEmptySize)
{
    VideoDecoder_Vp6 adapter;
    EXPECT_FALSE(adapter.Open(nullptr, 0, 48));
    EXPECT_FALSE(adapter.Open(nullptr, 64, 0));
    // Earlier refusals do not spoil the object: it opens once both sides are nonzero.
    EXPECT_TRUE(adapter.Open(nullptr, 64, 48));
}

} // namespace
