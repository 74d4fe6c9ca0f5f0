/*
 * Checks compaction by building a second animation from a loaded fixture and comparing counts,
 * offsets and values with figures worked out from the layout. Some tests build the compact block
 * in memory, while others save it to a stream and read it back, which also sends the written bytes
 * through the reader's layout check. The flag onlyUsed decides whether inactive components and
 * disabled channels are left out.
 */
#include "animation/runtime/clips/AnimCompaction.h"
#include "animation/runtime/clips/AnimIOStream.h"
#include "animation/runtime/tests/support/AnimFixtures.h"

#include <gtest/gtest.h>

#include <cstring>

// Sizes and counts follow the compact layout: 512 header bytes, 232 per channel (record and
// table entry), 32 per component plus its value size per key, 96 per event, texts packed
// behind the events, 2 + 4 per channel + 1 per in-block text relocation entries.

namespace {

// Takes the reference that the returned AnimationPtr then holds. A failed build passes through as
// null, for the caller's ASSERT_TRUE to catch.
AnimationPtr Compact(const cAnimation& source, bool onlyUsed)
{
    cAnimation* compact = BuildCompactAnimation(source, onlyUsed);
    if (compact)
        compact->AddRef();
    return AnimationPtr(compact);
}

TEST(AnimCompactionTest, OnlyUsedDropsInactiveComponents)
{
    AnimationPtr source = LoadFixture("compact_info_pos.anim");
    ASSERT_TRUE(source);
    AnimationPtr used = Compact(*source, true);
    ASSERT_TRUE(used);
    const AnimChannel& channel = used->Channel(0);
    ASSERT_EQ(channel.componentCount, 1u);
    // With the inactive component gone, a key shrinks from 100 bytes to the 20 of the INFO value.
    EXPECT_EQ(used->Components(channel)[0].stride, 20u);
    EXPECT_EQ(used->Components(channel)[0].valueOffset, 0u);
    // One channel and no texts make 2 + 4 = 6 entries of 4 bytes each, the 24 in the size below.
    EXPECT_EQ(used->Header().relocCount, 6u);
    // 512 + 232 + 32 + 2 keys of 20, then 6 relocation entries.
    EXPECT_EQ(used->Header().blockSize, 512 + 232 + 32 + 40 + 24);
    EXPECT_EQ(ComponentValue<AnimInfoValue>(used->Key(channel, 1), used->Components(channel)[0]).frame, 10u);

    AnimationPtr all = Compact(*source, false);
    ASSERT_TRUE(all);
    const AnimChannel& both = all->Channel(0);
    ASSERT_EQ(both.componentCount, 2u);
    // The INFO value takes 20 bytes and the POS value 80, so both components together make 100 per
    // key and POS starts at 20.
    EXPECT_EQ(all->Components(both)[1].stride, 100u);
    EXPECT_EQ(all->Components(both)[1].valueOffset, 20u);
    EXPECT_EQ(ComponentValue<AnimPosValue>(all->Key(both, 1), all->Components(both)[1]).value[2], 6.0f);
    // The back pointer must lead to the new block; one carried over from the source would give a
    // wrong address after the source is freed.
    EXPECT_EQ(all->ChannelAnimation(both), all->Block());
    // The source is untouched.
    EXPECT_EQ(source->Components(source->Channel(0))[1].valueOffset, 20u);
}

TEST(AnimCompactionTest, DisabledChannel)
{
    AnimationPtr source = LoadFixture("compact_disabled.anim");
    ASSERT_TRUE(source);
    AnimationPtr used = Compact(*source, true);
    AnimationPtr all = Compact(*source, false);
    ASSERT_TRUE(used && all);
    // A disabled channel counts as unused even though its record is intact, so only the full copy
    // keeps it, in its old place.
    EXPECT_EQ(used->ChannelCount(), 1u);
    ASSERT_EQ(all->ChannelCount(), 2u);
    EXPECT_STREQ(all->Channel(1).name, "off");
}

TEST(AnimCompactionTest, EventsSharingATextGetACopyEach)
{
    AnimationPtr source = LoadFixture("shared_text.anim");
    ASSERT_TRUE(source);
    // Makes sure the fixture really shares one text between events 0 and 2; otherwise the
    // EXPECT_NE below would prove nothing.
    ASSERT_EQ(source->Events()[0].string, source->Events()[2].string);
    AnimationPtr compact = Compact(*source, true);
    ASSERT_TRUE(compact);
    const AnimEvent* events = compact->Events();
    EXPECT_NE(events[0].string, events[2].string);
    EXPECT_STREQ(compact->EventString(events[0]), "step");
    EXPECT_STREQ(compact->EventString(events[2]), "step");
    // Two for the block, four for the one channel and one for each of the two events with a text.
    // The count follows events, not distinct texts.
    EXPECT_EQ(compact->Header().relocCount, 2u + 4u + 2u);
    // Event 0 has a positive value.
    EXPECT_NE(compact->Header().flags & kAnimFlagPositiveEvent, 0u);
}

TEST(AnimCompactionTest, OutsideTextIsNeverRead)
{
    AnimationPtr source = LoadFixture("event_kind2.anim");
    ASSERT_TRUE(source);
    EXPECT_EQ(source->EventString(source->Events()[0]), nullptr);
    AnimationPtr compact = Compact(*source, true);
    ASSERT_TRUE(compact);
    const AnimEvent* events = compact->Events();
    // An event whose text lies outside the block is kept, but its string kind and offset are
    // cleared, so no pointer to foreign memory reaches the copy. It also gets no relocation entry:
    // only the text of event 1 adds to the 2 + 4 below.
    EXPECT_EQ(events[0].StringKind(), kEventStringNone);
    EXPECT_EQ(events[0].string, 0u);
    EXPECT_STREQ(compact->EventString(events[1]), "a");
    EXPECT_EQ(compact->Header().relocCount, 2u + 4u + 1u);
    EXPECT_NE(compact->Header().flags & kAnimFlagPositiveEvent, 0u); // 0.5
}

TEST(AnimCompactionTest, SavedFileReadsBack)
{
    AnimationPtr source = LoadFixture("events_v26.anim");
    ASSERT_TRUE(source);
    AnimationPtr built = Compact(*source, true);
    ASSERT_TRUE(built);
    EXPECT_EQ(built->Header().sourceVersion, 26u); // the source's
    // Building takes a stamp of its own instead of copying the source's, and so does reading the
    // saved file further down.
    EXPECT_NE(built->Header().useStamp, source->Header().useStamp);
    AnimMemoryStream stream;
    ASSERT_TRUE(SaveCompactAnimation(*source, true, stream));
    // Reading has to start at the first byte, not behind what was just written.
    stream.Seek(0, SEEK_SET);
    cAnimation* raw = ReadAnimation(stream, "saved", 9);
    ASSERT_NE(raw, nullptr);
    raw->AddRef();
    AnimationPtr back(raw);
    // A version 27 file needs no growing upgrade step, so the block in memory is exactly as long
    // as the file.
    EXPECT_EQ(back->Header().blockSize, int32_t(stream.Bytes().size()));
    EXPECT_NE(back->Header().useStamp, built->Header().useStamp);
    const AnimChannel& a = source->Channel(0);
    const AnimChannel& b = back->Channel(0);
    ASSERT_EQ(a.keyCount, b.keyCount);
    for (uint32_t k = 0; k < a.keyCount; ++k)
        EXPECT_EQ(std::memcmp(source->Key(a, k), back->Key(b, k), 100), 0) << k;
    EXPECT_STREQ(back->EventString(back->Events()[2]), "step");
    // The file holds the source's sourceVersion; reading it records the version read, 27.
    uint32_t stored;
    // The stored word is taken straight from the stream, at byte 304 of the header, because the
    // reader puts the version it read into the loaded block.
    std::memcpy(&stored, stream.Bytes().data() + 304, sizeof(stored));
    EXPECT_EQ(stored, 26u);
    EXPECT_EQ(back->Header().sourceVersion, 27u);
}

TEST(AnimCompactionTest, NearZeroQuaternionsBecomeIdentity)
{
    AnimationPtr source = LoadFixture("zero_quat_v27.anim");
    ASSERT_TRUE(source);
    const AnimChannel& from = source->Channel(0);
    // Loading alone leaves the zero quaternion as it is, so the identity found below comes from
    // the compaction.
    EXPECT_EQ(ComponentValue<AnimRotValue>(source->Key(from, 0), source->Components(from)[1]).quat[3], 0.0f);
    AnimationPtr compact = Compact(*source, false);
    ASSERT_TRUE(compact);
    const AnimChannel& channel = compact->Channel(0);
    const AnimComponent& rot = compact->Components(channel)[1];
    EXPECT_EQ(ComponentValue<AnimRotValue>(compact->Key(channel, 0), rot).quat[3], 1.0f);
    // A quaternion with a component of 0.001 is not near enough to zero to be replaced.
    EXPECT_EQ(ComponentValue<AnimRotValue>(compact->Key(channel, 1), rot).quat[0], 0.001f);
}

TEST(AnimCompactionTest, ChannelKeptWithoutComponentsKeepsNoKeys)
{
    // Channel flag 3 keeps the channel; its one component is inactive and dropped.
    AnimationPtr source = LoadFixture("compact_flag_only.anim");
    ASSERT_TRUE(source);
    AnimMemoryStream stream;
    ASSERT_TRUE(SaveCompactAnimation(*source, true, stream));
    stream.Seek(0, SEEK_SET);
    cAnimation* back = ReadAnimation(stream, "saved", 1);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Channel(0).componentCount, 0u);
    // Keys without a component would have no stride, and the reader refuses such a block, so the
    // key count has to drop to 0 along with the last component.
    EXPECT_EQ(back->Channel(0).keyCount, 0u);
    back->AddRef();
    back->Release();
}

TEST(AnimCompactionTest, KeysWithoutEventsPointInsideTheNewTable)
{
    // Channel a's first key has no events but names event 3; channel b (disabled) holds the
    // three events and is dropped with onlyUsed.
    AnimationPtr source = LoadFixture("compact_stale_first_event.anim");
    ASSERT_TRUE(source);
    AnimMemoryStream stream;
    ASSERT_TRUE(SaveCompactAnimation(*source, true, stream));
    stream.Seek(0, SEEK_SET);
    cAnimation* back = ReadAnimation(stream, "saved", 1);
    ASSERT_NE(back, nullptr);
    // The events belonged to the dropped channel, so the new table is empty and a first event of 3
    // would lie outside it. The index is therefore reset to 0, although the key has no events to
    // look up.
    EXPECT_EQ(back->Header().eventCount, 0u);
    const AnimChannel& channel = back->Channel(0);
    EXPECT_EQ(ComponentValue<AnimInfoValue>(back->Key(channel, 0), back->Components(channel)[0]).firstEvent, 0u);
    // Takes and drops the test's own reference, which frees the animation once no other is held.
    back->AddRef();
    back->Release();
}

// A stream that takes fewer bytes than it is given.
class ShortWriteStream final : public AnimIOStream
{
public:
    void Seek(int64_t, int) override {}
    int64_t Tell() override { return 0; }
    int64_t Read(void*, int64_t) override { return -1; }
    // One byte short is the smallest shortfall, so a writer that only tests for a negative or zero
    // result would miss it.
    int64_t Write(const void*, int64_t length) override { return length - 1; }
    int64_t GetSize() override { return 0; }
};

TEST(AnimCompactionTest, ShortWriteFails)
{
    AnimationPtr source = LoadFixture("two_channels_v27.anim");
    ASSERT_TRUE(source);
    ShortWriteStream stream;
    EXPECT_FALSE(SaveCompactAnimation(*source, false, stream));
}

} // namespace
