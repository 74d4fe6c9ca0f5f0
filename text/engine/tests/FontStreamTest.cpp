/*
 * Checks the engine's streams over memory and over a read function: positions relative to an
 * origin, big-endian values, read-ahead caching, range checks and release. The callback tests use
 * a source that logs each request, so they can state exactly which bytes were asked for and when.
 * Calls without an error output run inside Run, which arms the context, turns a failure into a
 * code and clears mMem, because the context is then gone. Where several failures are tried in a
 * row, Fresh supplies a new context for the next one.
 */
#include "text/engine/FontEngineExit.h"
#include "text/engine/FontMemory.h"
#include "text/engine/FontStream.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace ZoText;

namespace {

// A read function over a byte pattern (byte i is i & 0xFF) that logs every call.
struct Source
{
    // Position and count of each request, in order. Positions are those of the whole source, not
    // of a sub-stream.
    std::vector<std::pair<uint32_t, int32_t>> calls;
    bool fail = false;
};

int32_t ReadPattern(void* client, void* destination, uint32_t position, int32_t count)
{
    auto* source = static_cast<Source*>(client);
    // The request is logged before the failure check, so failed reads appear in the list too.
    source->calls.emplace_back(position, count);
    if (source->fail)
        return -1;
    // Each byte is the low 8 bits of its position, so a value shows where it was read from:
    // position 1512 gives 232.
    for (int32_t i = 0; i < count; ++i)
        static_cast<uint8_t*>(destination)[i] = uint8_t(position + uint32_t(i));
    return count;
}

class FontStreamTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        int error = -1;
        mMem = FontMemory_Create(&error, 32);
        ASSERT_EQ(error, 0);
    }
    void TearDown() override { FontMemory_Destroy(mMem); }
    void Fresh()
    {
        // After a failed Run the pointer is already null; otherwise the old context is given back
        // before SetUp replaces it.
        FontMemory_Destroy(mMem);
        SetUp();
    }

    // Runs body armed on the context; the code it ended with (the context is then gone).
    template <class tBody>
    int Run(tBody&& body)
    {
        int error = -1;
        FontEngine_ArmedVoid(mMem, &error, body);
        // The failure destroyed the context. Clearing the pointer keeps TearDown and Fresh from
        // destroying it a second time.
        if (error)
            mMem = nullptr;
        return error;
    }

    FontMemory* mMem = nullptr;
};

} // namespace

TEST_F(FontStreamTest, SmallSubStreamAsksOnceForItsBytesAtItsOrigin)
{
    Source source;
    EXPECT_EQ(Run([&] {
                  FontStream* top = FontStream_NewCallback(mMem, &source, &ReadPattern, 5000, nullptr);
                  // A stream over the whole source asks for nothing when it is made; reading
                  // starts with the first need.
                  EXPECT_TRUE(source.calls.empty());
                  FontStream* sub = FontStream_NewSub(mMem, top, 100, 10, false, nullptr);
                  // Making the sub-stream fetches its 10 bytes at once, at position 100 + 0. The
                  // reads below are then answered from the cache.
                  ASSERT_EQ(source.calls.size(), 1u);
                  EXPECT_EQ(source.calls[0], std::make_pair(100u, 10));
                  EXPECT_EQ(sub->preloadLeft, 0);
                  EXPECT_EQ(FontStream_ReadUInt16(sub), 0x6465); // bytes 100, 101
                  EXPECT_EQ(FontStream_ReadUInt32(sub), 0x66676869u);
                  EXPECT_EQ(source.calls.size(), 1u);
                  FontStream_Release(sub, nullptr);
                  FontStream_Release(top, nullptr);
              }),
              0);
}

TEST_F(FontStreamTest, LargeSubStreamReadsAheadInPiecesOf512)
{
    Source source;
    EXPECT_EQ(Run([&] {
                  FontStream* top = FontStream_NewCallback(mMem, &source, &ReadPattern, 5000, nullptr);
                  FontStream* sub = FontStream_NewSub(mMem, top, 1000, 2000, false, nullptr);
                  ASSERT_EQ(source.calls.size(), 1u);
                  EXPECT_EQ(source.calls[0], std::make_pair(1000u, 512));
                  // 2000 bytes less the 512 already read.
                  EXPECT_EQ(sub->preloadLeft, 1488);
                  // 128 reads of 4 bytes use up the 512 cached bytes exactly, without a second
                  // request.
                  for (int i = 0; i < 128; ++i)
                      FontStream_ReadUInt32(sub);
                  EXPECT_EQ(source.calls.size(), 1u);
                  // The next read passes the cache: min(max(8, 1488), 1488) capped at 512.
                  EXPECT_EQ(FontStream_ReadUInt8(sub), uint8_t(1512));
                  ASSERT_EQ(source.calls.size(), 2u);
                  EXPECT_EQ(source.calls[1], std::make_pair(1512u, 512));
                  // 1488 - 512 = 976 bytes are still to be read ahead.
                  EXPECT_EQ(sub->preloadLeft, 976);
                  // Backwards before the cache: emptied, refilled at the new position.
                  FontStream_Seek(sub, 4);
                  // Seeking back only empties the cache. The request follows with the next read,
                  // at 1000 + 4 = 1004.
                  EXPECT_EQ(sub->cacheCount, 0u);
                  EXPECT_EQ(FontStream_ReadUInt8(sub), uint8_t(1004));
                  ASSERT_EQ(source.calls.size(), 3u);
                  EXPECT_EQ(source.calls[2], std::make_pair(1004u, 512));
                  // Bulk reads go straight to the read function.
                  uint8_t bytes[3];
                  // The cache holds these bytes already, yet a bulk read asks again, for exactly 3
                  // bytes at 1005, right after the single byte read above.
                  FontStream_ReadBytes(sub, bytes, 3);
                  ASSERT_EQ(source.calls.size(), 4u);
                  EXPECT_EQ(source.calls[3], std::make_pair(1005u, 3));
                  FontStream_Release(sub, nullptr);
                  FontStream_Release(top, nullptr);
              }),
              0);
}

TEST_F(FontStreamTest, RefillNearTheEndAsksForAtLeastEightBytesWithinTheRange)
{
    Source source;
    EXPECT_EQ(Run([&] {
                  FontStream* top = FontStream_NewCallback(mMem, &source, &ReadPattern, 5000, nullptr);
                  FontStream* sub = FontStream_NewSub(mMem, top, 0, 600, false, nullptr);
                  FontStream_Seek(sub, 520); // nothing preloaded is left past the cache: 88 bytes
                  FontStream_ReadUInt8(sub);
                  // The request stops at the sub-stream's end, 520 + 80 = 600, although the parent
                  // goes on to 5000.
                  EXPECT_EQ(source.calls.back(), std::make_pair(520u, 80)); // preloadLeft 88 - 8 past 520
                  FontStream_Release(sub, nullptr);
                  FontStream_Release(top, nullptr);
              }),
              0);
}

TEST_F(FontStreamTest, TellAfterSeekIsRelativeToTheOrigin)
{
    static const uint8_t data[64] = {};
    EXPECT_EQ(Run([&] {
                  FontStream* top = FontStream_NewMemory(mMem, data, 64, nullptr);
                  FontStream* sub = FontStream_NewSub(mMem, top, 37, 20, false, nullptr);
                  for (FontStream* s : {top, sub}) {
                      // In the sub-stream this moves to 37 + 12 = 49 of the data, and Tell takes
                      // the origin off again.
                      FontStream_Seek(s, 12);
                      EXPECT_EQ(FontStream_Tell(s), 12u);
                  }
                  EXPECT_EQ(FontStream_Length(sub), 20u);
                  FontStream_Rewind(sub);
                  // The position field itself is absolute, so a rewound sub-stream stands at its
                  // origin, 37, and not at 0.
                  EXPECT_EQ(sub->position, 37u);
                  FontStream_Release(sub, nullptr);
                  FontStream_Release(top, nullptr);
              }),
              0);
}

TEST_F(FontStreamTest, ValuesAreBigEndianAndVarUIntLittleEndianBase128)
{
    static const uint8_t data[] = {0x12, 0x34, 0xDE, 0xAD, 0xBE, 0xEF, 0x96, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F};
    EXPECT_EQ(Run([&] {
                  FontStream* s = FontStream_NewMemory(mMem, data, sizeof data, nullptr);
                  EXPECT_EQ(FontStream_ReadUInt16(s), 0x1234);
                  EXPECT_EQ(FontStream_ReadUInt32(s), 0xDEADBEEFu);
                  // The lowest seven bits come first: 0x96 gives 22 and a further byte follows,
                  // 0x01 gives 1 x 128, together 150.
                  EXPECT_EQ(FontStream_ReadVarUInt(s), 150u);
                  // Four bytes of 0xFF give 28 bits, and 0x0F gives the top four.
                  EXPECT_EQ(FontStream_ReadVarUInt(s), 0xFFFFFFFFu);
                  FontStream_Release(s, nullptr);
              }),
              0);
}

TEST_F(FontStreamTest, ReadsPastTheEndFail)
{
    static const uint8_t data[8] = {};
    // Bulk, and each single-value width one byte short.
    struct Case
    {
        // Where the read starts. Together with the width each case ends at 9, one byte past the
        // data: 6 + 3, 8 + 1, 7 + 2 and 5 + 4.
        uint32_t seek;
        // The width of the value in bytes, with 0 standing for the bulk read of three.
        int kind;
    };
    for (Case c : {Case{6, 0}, Case{8, 1}, Case{7, 2}, Case{5, 4}}) {
        SCOPED_TRACE(c.kind);
        // The failure in the round before left no context.
        Fresh();
        EXPECT_EQ(Run([&] {
                      FontStream* s = FontStream_NewMemory(mMem, data, sizeof data, nullptr);
                      FontStream_Seek(s, c.seek);
                      uint8_t bytes[3];
                      switch (c.kind) {
                      case 0: FontStream_ReadBytes(s, bytes, 3); break;
                      case 1: FontStream_ReadUInt8(s); break;
                      case 2: FontStream_ReadUInt16(s); break;
                      default: FontStream_ReadUInt32(s); break;
                      }
                  }),
                  10025);
        EXPECT_EQ(mMem, nullptr);
    }
}

TEST_F(FontStreamTest, SubStreamPastItsParentFails)
{
    static const uint8_t data[100] = {};
    struct Case
    {
        uint32_t offset, length;
    };
    // 90 + 11 ends one byte too far, 101 starts past the end even with length 0, and 0xFFFFFFF0 +
    // 0x20 would wrap to 0x10 in 32 bits and look valid.
    for (Case c : {Case{90, 11}, Case{101, 0}, Case{0xFFFFFFF0u, 0x20}}) {
        Fresh();
        FontStream* top = FontStream_NewMemory(mMem, data, sizeof data, nullptr);
        int error = -1;
        // With an error output the call reports its own failure, so it needs no armed body around
        // it.
        EXPECT_EQ(FontStream_NewSub(mMem, top, c.offset, c.length, true, &error), nullptr);
        EXPECT_EQ(error, 10025);
        mMem = nullptr; // destroyed with the stream
    }
    Fresh();
    FontStream* top = FontStream_NewMemory(mMem, data, sizeof data, nullptr);
    int error = -1;
    // 90 + 10 = 100 ends exactly at the parent's end, which is allowed.
    FontStream* whole = FontStream_NewSub(mMem, top, 90, 10, true, &error);
    EXPECT_EQ(error, 0);
    EXPECT_NE(whole, nullptr);
    FontStream_Release(whole, nullptr);
    FontStream_Release(top, nullptr);
}

TEST_F(FontStreamTest, ReadFunctionFailureFails)
{
    Source source;
    source.fail = true;
    EXPECT_EQ(Run([&] {
                  // A broken source goes unnoticed here, since no byte is asked for yet. The read
                  // below is what fails, with 10024 and not the 10025 of a read past the end.
                  FontStream* top = FontStream_NewCallback(mMem, &source, &ReadPattern, 5000, nullptr);
                  FontStream_ReadUInt16(top);
              }),
              10024);
}

TEST_F(FontStreamTest, ReleasingTheSlotTwoStreamKeepsItsBlockAndFreesTheSlot)
{
    static const uint8_t data[16] = {};
    EXPECT_EQ(Run([&] {
                  FontStream* top = FontStream_NewMemory(mMem, data, sizeof data, nullptr);
                  FontStream* sub = FontStream_NewSub(mMem, top, 0, 8, true, nullptr);
                  // The true argument asks for scratch slot 2, and the stream object is that
                  // slot's block.
                  EXPECT_EQ(static_cast<void*>(sub), mMem->scratchBlock[2]);
                  FontStream* second = FontStream_NewSub(mMem, top, 0, 8, true, nullptr); // a plain block
                  EXPECT_NE(static_cast<void*>(second), mMem->scratchBlock[2]);
                  // Counted while both sub-streams exist. Releasing the plain one lowers the count
                  // by 1; releasing the one in the slot changes only the slot's free mark.
                  const int32_t live = mMem->liveBlocks;
                  FontStream_Release(second, nullptr);
                  EXPECT_EQ(mMem->liveBlocks, live - 1);
                  int error = -1;
                  EXPECT_EQ(FontStream_Release(sub, &error), 0);
                  EXPECT_EQ(error, 0);
                  EXPECT_EQ(mMem->liveBlocks, live - 1);
                  EXPECT_EQ(mMem->scratchFree[2], 1);
                  // Releasing a null stream does nothing and answers success.
                  EXPECT_EQ(FontStream_Release(nullptr, nullptr), 0);
                  FontStream_Release(top, nullptr);
              }),
              0);
}

TEST_F(FontStreamTest, WholeContentsOfACallbackStreamAreReadOnceAndOwned)
{
    Source source;
    EXPECT_EQ(Run([&] {
                  FontStream* top = FontStream_NewCallback(mMem, &source, &ReadPattern, 300, nullptr);
                  const uint8_t* bytes = FontStream_GetWholeContents(top);
                  ASSERT_EQ(source.calls.size(), 1u);
                  EXPECT_EQ(source.calls[0], std::make_pair(0u, 300));
                  EXPECT_EQ(bytes[299], uint8_t(299));
                  // The stream now owns the buffer, which goes when the stream is released. The
                  // caller must not free it or use it after that.
                  EXPECT_EQ(top->ownership, 1);
                  FontStream_Seek(top, 258);
                  // Bytes 258 and 259 of the pattern are 2 and 3. They come from the buffer, so
                  // the number of requests stays at 1.
                  EXPECT_EQ(FontStream_ReadUInt16(top), 0x0203);
                  EXPECT_EQ(source.calls.size(), 1u);
                  FontStream_Release(top, nullptr);
              }),
              0);
}
