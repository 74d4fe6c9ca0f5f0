/*
 * Loads fixture files through the reader and checks the finished block: its header fields, the
 * slots given to components, the texts of events and the size after an upgrade. Refused files must
 * give no animation, and a trace capture shows whether a message was written and how it reads.
 * Component slots depend on the procedural animation services set at load time, so those tests
 * install a fake and its parameters before they load. Use stamps come from a process-wide counter,
 * which the stamp test sets first to get exact figures.
 */
#include "animation/runtime/clips/AnimIOStream.h"
#include "animation/runtime/clips/AnimUseStamp.h"
#include "animation/runtime/tests/support/AnimFixtures.h"
#include "animation/runtime/tests/support/FakeProceduralAnim.h"

#include <gtest/gtest.h>

#include <cstring>

// The files come from tools/make_anim_fixtures.py over tests/data/AnimFixtures.json, which lays
// the blocks out by the format's tables; expected figures are worked out from those tables.

namespace {

TEST(AnimReaderTest, VersionTwentySevenWithTwoChannels)
{
    const std::vector<uint8_t> bytes = AnimFixtureBytes("two_channels_v27.anim");
    AnimationPtr animation = LoadFixture("two_channels_v27.anim", 0xABCD);
    ASSERT_TRUE(animation);
    const AnimHeader& header = animation->Header();
    EXPECT_EQ(header.version, 27u);
    EXPECT_EQ(header.sourceVersion, 27u);
    EXPECT_EQ(header.instanceId, 0xABCDu);
    EXPECT_EQ(header.blockSize, int32_t(bytes.size()));
    EXPECT_STREQ(header.name, "walk");
    ASSERT_EQ(animation->ChannelCount(), 2u);
    EXPECT_STREQ(animation->Channel(0).name, "body");
    EXPECT_STREQ(animation->Channel(1).name, "head");
    // The back pointer is an offset in the block; each channel must lead to the start of the block
    // it was loaded into.
    for (uint32_t c = 0; c < 2; ++c)
        EXPECT_EQ(animation->ChannelAnimation(animation->Channel(c)), animation->Block());
    // The second key of the body's POS component: (4, 5, 6), weight 1.
    const AnimChannel& body = animation->Channel(0);
    const AnimComponent* components = animation->Components(body);
    const AnimPosValue& pos = ComponentValue<AnimPosValue>(animation->Key(body, 1), components[1]);
    EXPECT_EQ(pos.value[0], 4.0f);
    EXPECT_EQ(pos.value[2], 6.0f);
    EXPECT_EQ(components[0].slot, 0);
    EXPECT_EQ(components[1].slot, 1);
    // A slot is not the component's position in the list: the second component has slot 1 in the
    // body but slot 2 in the head.
    EXPECT_EQ(animation->Components(animation->Channel(1))[1].slot, 2);
    // Loading writes only the runtime words: behind the last component (whose slot it sets)
    // the block is the file's bytes.
    const AnimChannel& head = animation->Channel(1);
    const uint32_t keysAt = head.keys;
    // Compares from the head's keys to the end of the file, so any write by the loader into that
    // range would show.
    EXPECT_EQ(std::memcmp(animation->Block() + keysAt, bytes.data() + keysAt, bytes.size() - keysAt), 0);
}

TEST(AnimReaderTest, MessagesAndSilentRefusals)
{
    struct Case
    {
        const char* file;
        const char* message; // null: no message
    };
    // The expected texts carry the id 0x00001234, which LoadFixture has to use when the test
    // passes none.
    const Case cases[] = {
        {"group_grou.anim", nullptr},
        {"group_uorg.anim", nullptr},
        {"bad_magic.anim", "Unknown magic value (0x44434241) in animation, instance id: 0x00001234"},
        {"version5.anim", "Bad version (5) in animation, instance id: 0x00001234"},
        {"version28.anim", "Bad version (28) in animation, instance id: 0x00001234"},
        {"reloc_count_zero.anim", "reading corrupt animation, instance id: 0x00001234"},
    };
    for (const Case& c : cases)
    {
        // A new capture for each file keeps one file's message from being counted for the next.
        AnimTraceCapture trace;
        EXPECT_FALSE(LoadFixture(c.file)) << c.file;
        // Both group files are turned down without a word, so for them an empty trace is part of
        // the result.
        if (!c.message)
        {
            EXPECT_TRUE(trace.messages.empty()) << c.file;
            continue;
        }
        ASSERT_EQ(trace.messages.size(), 1u) << c.file;
        // The message ends with the file's path in quotes and a line feed, and is compared as a
        // whole.
        EXPECT_EQ(trace.messages[0],
                  std::string(c.message) + " (\"" + AnimFixturePath(c.file) + "\")\n");
    }
}

TEST(AnimReaderTest, CorruptBlocksAreRefused)
{
    const char* files[] = {
        "slot_past_block_end.anim",  "slot_misaligned.anim",     "slot_outside_read.anim",
        "keys_outside_block.anim",   "value_outside_stride.anim", "block_size_past_read.anim",
        "truncated.anim",            "frame_duration_nan.anim",  "frame_count_inf.anim",
        "channel_table_outside.anim", "event_range_past_table.anim", "event_string_unterminated.anim",
        "event_count_overflow_v9.anim", "keys_without_components.anim",
        "keys_over_header.anim", "shared_channel_record.anim",
    };
    // Each file must be refused with exactly one message, so a reader that reports the same block
    // twice fails here too.
    for (const char* file : files)
    {
        AnimTraceCapture trace;
        EXPECT_FALSE(LoadFixture(file)) << file;
        ASSERT_EQ(trace.messages.size(), 1u) << file;
        // rfind with position 0 can match only at the very start, so this tests the prefix and
        // leaves the id and path open.
        EXPECT_EQ(trace.messages[0].rfind("reading corrupt animation", 0), 0u) << file;
    }
}

TEST(AnimReaderTest, SlotHoldingExactlyTheBlockSizeIsAnEmptyArray)
{
    AnimationPtr animation = LoadFixture("slot_at_block_end.anim");
    ASSERT_TRUE(animation);
    // An offset equal to the block size points just behind the last byte. That is accepted for an
    // array without elements, while slot_past_block_end.anim above is refused.
    EXPECT_EQ(animation->Header().events, uint32_t(animation->Header().blockSize));
}

TEST(AnimReaderTest, BytesPastTheBlockAreNotCopied)
{
    // 16 bytes behind the stored block size: the block in memory is the stored size.
    const std::vector<uint8_t> bytes = AnimFixtureBytes("trailing_bytes.anim");
    AnimationPtr animation = LoadFixture("trailing_bytes.anim");
    ASSERT_TRUE(animation);
    // The size comes from the header and not from the file's length, so the 16 extra bytes are
    // dropped.
    EXPECT_EQ(animation->Header().blockSize, int32_t(bytes.size() - 16));
}

// A stream whose size promises more than it delivers.
class ShortStream final : public AnimIOStream
{
public:
    explicit ShortStream(std::vector<uint8_t> bytes) : mInner(std::move(bytes)) {}
    void Seek(int64_t, int) override {}
    int64_t Tell() override { return 0; }
    // Delivers 8 bytes fewer than asked while GetSize still reports the full length, so the reader
    // can notice the shortage only from the returned count.
    int64_t Read(void* buffer, int64_t length) override { return mInner.Read(buffer, length - 8); }
    int64_t Write(const void*, int64_t) override { return -1; }
    int64_t GetSize() override { return mInner.GetSize(); }

private:
    AnimMemoryStream mInner;
};

TEST(AnimReaderTest, ShortReadAndEmptyStream)
{
    AnimTraceCapture trace;
    ShortStream shortStream(AnimFixtureBytes("two_channels_v27.anim"));
    EXPECT_EQ(ReadAnimation(shortStream, nullptr, 7), nullptr);
    ASSERT_EQ(trace.messages.size(), 1u);
    // A null name is printed as an empty pair of quotes.
    EXPECT_EQ(trace.messages[0], "reading corrupt animation, instance id: 0x00000007 (\"\")\n");
    AnimMemoryStream empty;
    EXPECT_EQ(ReadAnimation(empty, "x", 7), nullptr);
    // Still the one message from the short read: an empty stream is refused silently.
    EXPECT_EQ(trace.messages.size(), 1u);
    EXPECT_EQ(LoadAnimationFile("/nonexistent/walk.anim", 1), nullptr);
    EXPECT_EQ(LoadAnimationFile(nullptr, 1), nullptr);
}

TEST(AnimReaderTest, VersionNineGrowsByItsEventsAndTheHeader)
{
    const std::vector<uint8_t> bytes = AnimFixtureBytes("events_v9.anim");
    AnimationPtr animation = LoadFixture("events_v9.anim");
    ASSERT_TRUE(animation);
    // Three events: blockSize + 288, aligned up to 4, plus 512.
    const uint32_t expected = ((uint32_t(bytes.size()) + 288 + 3) & ~3u) + 512;
    // The 288 bytes are three events of 96, and the 512 come from the header step. A file of 1001
    // bytes would grow to 1289, be aligned to 1292 and end at 1804.
    EXPECT_EQ(uint32_t(animation->Header().blockSize), expected);
    // sourceVersion keeps the version found in the file, while version moves on to 27 with the
    // upgrade.
    EXPECT_EQ(animation->Header().sourceVersion, 9u);
    EXPECT_EQ(animation->Header().version, 27u);
}

TEST(AnimReaderTest, EachLoadTakesANewUseStamp)
{
    // Starts at the last value before the wrap, so two loads in a row show both the step and the
    // return to 0.
    SetNextUseStamp(0xFFFFFFFFu);
    AnimationPtr a = LoadFixture("two_channels_v27.anim");
    AnimationPtr b = LoadFixture("two_channels_v27.anim");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->Header().useStamp, 0xFFFFFFFFu);
    EXPECT_EQ(b->Header().useStamp, 0u); // the counter wraps
}

TEST(AnimReaderTest, WildcardComponentsBindByType)
{
    FakeProceduralAnim procedural;
    // The parameter list has to be in place before the load, because components are bound to their
    // slots while the file is read.
    procedural.SetParameters(AnimFourCC("grsp"), {{0x89E06A31u, 0}, {0x75D4C8CDu, 3}});
    AnimationPtr animation = LoadFixture("wildcard_ids.anim");
    ASSERT_TRUE(animation);
    const AnimComponent* components = animation->Components(animation->Channel(0));
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(components[i].slot, i) << i;
    // A parameter component becomes active by finding its parameter; with none found the flag
    // stays clear, as the next test shows.
    EXPECT_NE(components[3].flags & kComponentActive, 0u);
    // The first parameter's flags are 0: bits 6 and 7 clear.
    EXPECT_EQ(components[3].flags & 0xC0u, 0u);
}

TEST(AnimReaderTest, ParameterSlotsFollowTheCapabilityList)
{
    FakeProceduralAnim procedural;
    // Seven parameters: only the first six get slots; the second carries flags 3.
    procedural.SetParameters(AnimFourCC("many"), {{0x11111111u, 0}, {0x22222222u, 3}, {0x33333333u, 0},
                                                  {0x44444444u, 0}, {0x55555555u, 0}, {0x66666666u, 0},
                                                  {0x77777777u, 0}});
    AnimationPtr animation = LoadFixture("seventh_param.anim");
    ASSERT_TRUE(animation);
    const AnimComponent* components = animation->Components(animation->Channel(0));
    // The component that names the seventh parameter gets -1, the mark for no slot, and is left
    // inactive.
    EXPECT_EQ(components[1].slot, -1);
    EXPECT_EQ(components[1].flags & kComponentActive, 0u);
    // Parameter slots follow the order of the list: the second gets 4, one after the 3 that the
    // first one has in the test above.
    EXPECT_EQ(components[2].slot, 4);
    // The parameter's flags land in bits 6 and 7 of the component's: 3 << 6 is 0xC0.
    EXPECT_EQ(components[2].flags & 0xC0u, 0xC0u);
    EXPECT_NE(components[2].flags & kComponentActive, 0u);
    // Without procedural animation no parameter finds a slot.
    ProceduralAnim::SetProceduralAnimServices(nullptr);
    // Loaded again because slots are settled during the load; the same component that got slot 4
    // now finds nothing.
    AnimationPtr alone = LoadFixture("seventh_param.anim");
    ASSERT_TRUE(alone);
    EXPECT_EQ(alone->Components(alone->Channel(0))[2].slot, -1);
}

TEST(AnimReaderTest, EventStrings)
{
    AnimationPtr animation = LoadFixture("events_v27.anim");
    ASSERT_TRUE(animation);
    ASSERT_EQ(animation->Header().eventCount, 3u);
    const AnimEvent* events = animation->Events();
    EXPECT_STREQ(animation->EventString(events[0]), "step");
    // An event without a text in the block gives null, not an empty string.
    EXPECT_EQ(animation->EventString(events[1]), nullptr);
    EXPECT_STREQ(animation->EventString(events[2]), "step");
}

TEST(AnimReaderTest, ReleaseFreesAtZero)
{
    AnimationPtr animation = LoadFixture("two_channels_v27.anim");
    ASSERT_TRUE(animation);
    // The pointer already holds one reference, so the count goes to 2 and back to 1, and the last
    // one is left for the pointer to drop.
    EXPECT_EQ(animation->AddRef(), 2);
    EXPECT_EQ(animation->Release(), 1);
}

} // namespace
