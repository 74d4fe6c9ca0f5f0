/*
 * Checks how CreateDecoder allocates, lays out and frees a decoder, which requests it refuses, and
 * how a decoder walks its chunk ring. The memory tests note the recording allocator's call or live
 * count first and compare against it afterwards. Decoders made directly with CreateDecoder are
 * destroyed by the test itself, while the one from Make is left to the harness.
 */
#include "CodecTestSupport.h"

#include "audio/middleware/codecs/DecoderInstance.h"
#include "audio/middleware/core/System.h"

#include <gtest/gtest.h>

#include <utility>

#include <cstdint>
#include <string>

namespace tz::audio::codecs {
namespace {

using test::CodecHarness;

TEST(DecoderInstance, AFrameCodecGetsAnAlignedBlockStoreOfOneFramePerChannel)
{
    CodecHarness harness;
    // The harness has already created its System with this allocator, so the decoder's own calls
    // are indexed from this mark.
    const size_t before = harness.Allocator().Calls().size();
    DecoderInstance* decoder = CreateDecoder(FindBuiltInCodec(MakeTag("Xas1")), 3, 2, harness.System());
    ASSERT_NE(decoder, nullptr);
    const auto calls = harness.Allocator().Calls();
    ASSERT_EQ(calls.size(), before + 2);
    EXPECT_EQ(calls[before].size, decoder->mTotalSize);
    EXPECT_GE(calls[before].alignment, 16u);
    EXPECT_EQ(calls[before + 1].name, "Decoder block storage");
    EXPECT_EQ(calls[before + 1].alignment, 128u);
    // One codec frame of 128 samples for 3 channels at 4 bytes each: 1,536 bytes.
    EXPECT_EQ(calls[before + 1].size, 128u * 3 * sizeof(float));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(decoder->mpBlockStore) % 128, 0u);

    EXPECT_EQ(decoder->mpSelf, decoder);
    EXPECT_EQ(decoder->mTag, MakeTag("Xas1"));
    EXPECT_EQ(decoder->mSlotCount, 2);
    EXPECT_EQ(decoder->mHasBlockStore, 1);
    EXPECT_EQ(decoder->mCleared, 0u);
    BlockStoreRecord* record = decoder->BlockRecord();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(record) % 16, 0u);
    EXPECT_EQ(record->mpData, decoder->mpBlockStore);
    EXPECT_EQ(record->mFramesPerCodecFrame, 128u);
    EXPECT_EQ(record->mChannels, 3u);
    EXPECT_EQ(record->mpSystem, harness.System());
    // Everything lies inside the one allocation.
    EXPECT_LE(decoder->mBlockRecordOffset + sizeof(BlockStoreRecord), decoder->mTotalSize);
    // The output slots come before the block record, so both of them must end at or before its
    // offset; an overlap would let a slot write damage the record.
    EXPECT_LE(decoder->mSlotsOffset + 2 * sizeof(DecoderOutputSlot), decoder->mBlockRecordOffset);
    EXPECT_EQ(decoder->Slots()[1].mFrames, 0u);
    EXPECT_EQ(decoder->State()->mChannels, 3);

    // Taken while the decoder is alive: destroying it must give back exactly two blocks, the
    // instance and the block store.
    const size_t live = harness.Allocator().LiveCount();
    DestroyDecoder(decoder);
    EXPECT_EQ(harness.Allocator().LiveCount(), live - 2);
    EXPECT_EQ(harness.Allocator().BadFrees(), 0u);
}

TEST(DecoderInstance, APcmCodecHasNoBlockStore)
{
    CodecHarness harness;
    const size_t before = harness.Allocator().Calls().size();
    DecoderInstance* decoder = CreateDecoder(FindBuiltInCodec(MakeTag("P6B0")), 2, 1, harness.System());
    ASSERT_NE(decoder, nullptr);
    // The single call is the instance itself.
    EXPECT_EQ(harness.Allocator().Calls().size(), before + 1);
    EXPECT_EQ(decoder->mpBlockStore, nullptr);
    EXPECT_EQ(decoder->BlockRecord(), nullptr);
    DestroyDecoder(decoder);
}

TEST(DecoderInstance, AFailedAllocationLeavesNothingBehind)
{
    // Xas0: the instance and the block store; ZL31 also its cores between them, ZL30 its
    // pair decoders and channel buffers.
    const std::pair<const char*, uint32_t> codecs[] = {{"Xas0", 2u}, {"ZL31", 3u}, {"ZL30", 3u}};
    // Three channels make (3 + 1) / 2 = 2 pairs in ZL31, but its cores share one allocation, so
    // its count stays at three. Failing the third call there means the cores already exist and
    // must be released along with the instance.
    for (const auto& [tag, allocations] : codecs)
        for (uint32_t failing = 1; failing <= allocations; ++failing) {
            // A new harness for each round restarts the failure count and keeps one round's
            // leftovers out of the next.
            CodecHarness harness;
            const size_t live = harness.Allocator().LiveCount();
            harness.Allocator().FailNth(failing);
            EXPECT_EQ(CreateDecoder(FindBuiltInCodec(test::TagOf(tag)), 3, 1, harness.System()), nullptr)
                << tag << " " << failing;
            EXPECT_EQ(harness.Allocator().LiveCount(), live) << tag << " " << failing;
            EXPECT_EQ(harness.Allocator().BadFrees(), 0u);
        }
}

TEST(DecoderInstance, AFailingInitFreesTheInstance)
{
    CodecHarness harness;
    // A copy is changed so that the built-in record keeps its own mInit for the other tests. No
    // allocation fails here: the false from mInit alone must make CreateDecoder undo its work.
    CodecRecord refusing = *FindBuiltInCodec(MakeTag("Xas1"));
    refusing.mInit = [](DecoderInstance*) { return false; };
    const size_t live = harness.Allocator().LiveCount();
    EXPECT_EQ(CreateDecoder(&refusing, 2, 1, harness.System()), nullptr);
    EXPECT_EQ(harness.Allocator().LiveCount(), live);
}

TEST(DecoderInstance, BadRequestsAreRefused)
{
    CodecHarness harness;
    const CodecRecord* codec = FindBuiltInCodec(MakeTag("P8U0"));
    // Each request spoils one argument and leaves the others usable: no codec, no channels, 256
    // channels (one more than eight bits can count) and no System.
    EXPECT_EQ(CreateDecoder(nullptr, 2, 1, harness.System()), nullptr);
    EXPECT_EQ(CreateDecoder(codec, 0, 1, harness.System()), nullptr);
    EXPECT_EQ(CreateDecoder(codec, 256, 1, harness.System()), nullptr);
    EXPECT_EQ(CreateDecoder(codec, 2, 1, nullptr), nullptr);
}

TEST(DecoderInstance, TheChunkRingIsReadInOrderAndEndsAtAnEmptyEntry)
{
    CodecHarness harness;
    // Unsigned 8-bit samples decode as (byte - 128) / 128: 0x00 gives -1.0, 0x40 gives -0.5 and
    // 0xC0 gives 0.5.
    const uint8_t a[2] = {0x00, 0x40}, b[2] = {0xC0, 0x00};
    // Each chunk holds 2 frames, and the final 1 marks b as continuing the stream of a.
    DecoderInstance* decoder = harness.Make("P8U0", 1, {{a, nullptr, 0, 2, 0}, {b, nullptr, 0, 2, 1}});
    ASSERT_NE(decoder, nullptr);
    std::vector<std::vector<float>> out;
    ASSERT_EQ(harness.Decode(decoder, 2, 4, out), 2);
    EXPECT_EQ(out[0], (std::vector<float>{-1.0f, -0.5f}));
    ASSERT_EQ(harness.Decode(decoder, 2, 4, out), 2);
    EXPECT_EQ(out[0], (std::vector<float>{0.5f, -1.0f}));
    // Both chunks are used up, so this call meets the empty entry that Make appended and yields no
    // frames, not an error.
    EXPECT_EQ(harness.Decode(decoder, 2, 4, out), 0);
}

} // namespace
} // namespace tz::audio::codecs
