/*
 * Exercises the block of messages that carries audio events, from writing through reading to
 * handing over. A message is built between BeginEvent and EndEvent, then NextEvent moves the view
 * to it and the view finds records by id or walks them with a cursor. Reading consumes messages
 * until Rewind makes them unread again, and Swap exchanges the contents of two buffers. The tests
 * pin the byte layout, growth and in-place edits, and end with hand-built blocks whose sizes do
 * not add up, which have to stop the reader.
 */
#include "audio/game/layer/EventBuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Audio;

namespace
{

// Returns a copy, so a snapshot keeps its bytes when the buffer is written to or grows later.
std::vector<uint8_t> Used(const EventBuffer& buffer)
{
    return std::vector<uint8_t>(buffer.Data(), buffer.Data() + buffer.UsedSize());
}

} // namespace

TEST(EventBuffer, StartSoundEventHasTheBytesOfTheRecordTable)
{
    EventBuffer buffer;
    buffer.Reset(5000);
    buffer.BeginEvent(0x03475365);
    // Each Add returns the number of records in the open message so far. A record is 12 bytes of
    // header plus its data, so three 4-byte values make the message size 3 x 16 = 48; the
    // message's own 12-byte header is not counted in it.
    EXPECT_EQ(buffer.AddInt(0x03475381, 0x1234), 1u);
    EXPECT_EQ(buffer.AddInt(0x03475385, 1001), 2u);
    EXPECT_EQ(buffer.AddFloat(0x034753A4, 1.0f), 3u);
    buffer.EndEvent();
    // Little-endian words: event id, size 48, count 3; then id, size 4, type, data per record.
    const std::vector<uint8_t> expected = {
        0x65, 0x53, 0x47, 0x03, 0x30, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00,
        0x81, 0x53, 0x47, 0x03, 0x04, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x34, 0x12, 0x00, 0x00,
        0x85, 0x53, 0x47, 0x03, 0x04, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0xE9, 0x03, 0x00, 0x00,
        0xA4, 0x53, 0x47, 0x03, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3F,
    };
    EXPECT_EQ(Used(buffer), expected);
    EXPECT_EQ(buffer.UnreadCount(), 1u);
}

TEST(EventBuffer, SecondBeginWithoutEndLeavesOnlyTheSecondMessage)
{
    EventBuffer buffer;
    buffer.Reset(5000);
    buffer.BeginEvent(0x111);
    buffer.AddInt(1, 5);
    buffer.BeginEvent(0x222);
    buffer.AddInt(2, 6);
    buffer.EndEvent();
    // 12 bytes of message header and one 16-byte record; nothing of the first message remains.
    EXPECT_EQ(buffer.UsedSize(), 28u);
    ASSERT_TRUE(buffer.NextEvent());
    EXPECT_EQ(buffer.View().mEventId, 0x222u);
    EXPECT_EQ(buffer.View().mCount, 1u);
    EXPECT_FALSE(buffer.View().Has(1));
    EXPECT_FALSE(buffer.NextEvent());
}

TEST(EventBuffer, WideStringSizeCountsBytesAndLaterRecordsAreReached)
{
    EventBuffer buffer;
    buffer.Reset(64);
    buffer.BeginEvent(7);
    buffer.AddWideString(10, u"h\u00e9");
    buffer.AddInt(11, -3);
    buffer.EndEvent();
    ASSERT_TRUE(buffer.NextEvent());
    const EventView& view = buffer.View();
    uint32_t cursor = 0, id = 0, type = 0, size = 0;
    const uint8_t* data = view.NextRecord(cursor, &id, &type, &size);
    ASSERT_NE(data, nullptr);
    // Two characters and the closing zero, 2 bytes each. The size keeps the unpadded length, while
    // the cursor moves by the padded one.
    EXPECT_EQ(size, 6u);
    EXPECT_EQ(type, uint32_t(kRecordWideString));
    EXPECT_EQ(cursor, 20u); // 12 bytes of header and 6 bytes padded to 8
    EXPECT_EQ(std::u16string(view.GetWideString(10)), u"h\u00e9");
    ASSERT_NE(view.NextRecord(cursor, &id), nullptr);
    EXPECT_EQ(id, 11u);
    int32_t value = 0;
    EXPECT_TRUE(view.GetInt(11, value));
    EXPECT_EQ(value, -3);
    EXPECT_EQ(view.NextRecord(cursor), nullptr);
}

TEST(EventBuffer, CopyStringReportsTheRoomItNeeds)
{
    EventBuffer buffer;
    buffer.Reset(64);
    buffer.BeginEvent(1);
    buffer.AddString(5, "abcd"); // size 5 with its zero
    buffer.AddString(6, "xyz123", 3);
    buffer.EndEvent();
    ASSERT_TRUE(buffer.NextEvent());
    const EventView& view = buffer.View();
    char text[16] = {};
    // The room asked for is one more than the stored size: 5 bytes with the zero need a capacity
    // of 6. A call that fails writes the needed capacity back and leaves the text alone, and a
    // null text serves to ask for the size. The last call succeeds because capacity already holds
    // the 6 from the one before.
    uint32_t capacity = 5;
    EXPECT_FALSE(view.CopyString(5, text, &capacity));
    EXPECT_EQ(capacity, 6u);
    EXPECT_EQ(text[0], 0);
    capacity = 3;
    EXPECT_FALSE(view.CopyString(5, nullptr, &capacity));
    EXPECT_EQ(capacity, 6u);
    EXPECT_TRUE(view.CopyString(5, text, &capacity));
    EXPECT_STREQ(text, "abcd");
    EXPECT_STREQ(view.GetString(6), "xyz");
}

TEST(EventBuffer, RemovedRecordIsSkippedByFindButSteppedOverByNext)
{
    EventBuffer buffer;
    buffer.Reset(64);
    buffer.BeginEvent(1);
    buffer.AddFloat(20, 1.5f);
    buffer.AddFloat(20, 2.5f);
    buffer.AddInt(21, 9);
    buffer.EndEvent();
    ASSERT_TRUE(buffer.NextEvent());
    EventView& view = buffer.View();
    // Removing overwrites the id of the first match and leaves its size and the message's count as
    // they were, so a cursor can still step across it to the records behind. Looking up the marker
    // id itself finds nothing.
    ASSERT_NE(view.Remove(20), nullptr);
    float value = 0.0f;
    EXPECT_TRUE(view.GetFloat(20, value));
    EXPECT_EQ(value, 2.5f); // the second record of that id is found now
    EXPECT_EQ(view.mCount, 3u);
    uint32_t cursor = 0, id = 0;
    ASSERT_NE(view.NextRecord(cursor, &id), nullptr);
    EXPECT_EQ(id, kRemovedRecordId);
    ASSERT_NE(view.NextRecord(cursor, &id), nullptr);
    EXPECT_EQ(id, 20u);
    EXPECT_FALSE(view.Has(kRemovedRecordId));
}

TEST(EventBuffer, GettersCheckTheTypeAndSettersWriteInPlace)
{
    EventBuffer buffer;
    // The start size is smaller than the message written below, so the buffer has to grow while a
    // message is open.
    buffer.Reset(16);
    const uint32_t vector[3] = {1, 2, 3};
    uint32_t matrix[9];
    for (uint32_t i = 0; i < 9; ++i)
        matrix[i] = 100 + i;
    const uint8_t blob[5] = {9, 8, 7, 6, 5};
    int marker = 0;
    buffer.BeginEvent(1);
    buffer.AddInt(1, 42);
    buffer.AddVector(2, vector);
    buffer.AddMatrix(3, matrix);
    buffer.AddKey(4, 0xAA, 0xBB, 0xCC);
    buffer.AddBlob(5, blob, 5);
    buffer.AddWord(6, reinterpret_cast<uintptr_t>(&marker));
    buffer.EndEvent();
    ASSERT_TRUE(buffer.NextEvent());
    EventView& view = buffer.View();

    float asFloat = -1.0f;
    // A getter that refuses the type leaves its output argument untouched, which the -1 shows.
    EXPECT_FALSE(view.GetFloat(1, asFloat)); // an int record is not a float
    EXPECT_EQ(asFloat, -1.0f);
    EXPECT_FALSE(view.SetFloat(1, 2.0f));
    EXPECT_TRUE(view.SetInt(1, 43));
    int32_t asInt = 0;
    EXPECT_TRUE(view.GetInt(1, asInt));
    EXPECT_EQ(asInt, 43);
    uint32_t words[9] = {};
    EXPECT_TRUE(view.GetVector(2, words));
    EXPECT_EQ(words[2], 3u);
    EXPECT_TRUE(view.GetMatrix(3, words));
    EXPECT_EQ(words[8], 108u);
    EXPECT_TRUE(view.GetKey(4, words));
    EXPECT_EQ(words[0], 0xAAu);
    EXPECT_EQ(words[2], 0xCCu);
    uint32_t size = 0;
    const uint8_t* bytes = view.GetBlob(5, size);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(size, 5u);
    EXPECT_EQ(std::memcmp(bytes, blob, 5), 0);
    uintptr_t word = 0;
    EXPECT_TRUE(view.GetWord(6, word));
    EXPECT_EQ(word, reinterpret_cast<uintptr_t>(&marker));
    EXPECT_EQ(view.GetString(1), nullptr);
    EXPECT_GE(buffer.Capacity(), buffer.UsedSize());
}

TEST(EventBuffer, GrowingPastTheStartSizeKeepsEveryEarlierMessage)
{
    EventBuffer buffer;
    buffer.Reset(5000);
    std::vector<std::vector<uint8_t>> snapshots;
    uint32_t messages = 0;
    // A message takes 84 bytes: 12 of header, 16 for the int and 12 + 44 for the text of 41
    // characters with its zero, padded. The loop therefore ends after 131 messages at 11,004
    // bytes, more than twice the start size.
    while (buffer.UsedSize() < 11000)
    {
        buffer.BeginEvent(messages);
        buffer.AddInt(1, int32_t(messages));
        buffer.AddString(2, "a longer text that is copied byte by byte");
        buffer.EndEvent();
        ++messages;
        snapshots.push_back(Used(buffer));
    }
    const std::vector<uint8_t> all = Used(buffer);
    // Each snapshot has to be a prefix of the final bytes, so growing neither moves nor alters
    // what was written before.
    for (const std::vector<uint8_t>& before : snapshots)
        ASSERT_TRUE(std::equal(before.begin(), before.end(), all.begin()));
    for (uint32_t i = 0; i < messages; ++i)
    {
        ASSERT_TRUE(buffer.NextEvent());
        int32_t value = -1;
        EXPECT_TRUE(buffer.View().GetInt(1, value));
        EXPECT_EQ(value, int32_t(i));
    }
    EXPECT_FALSE(buffer.NextEvent());
    buffer.Rewind();
    EXPECT_EQ(buffer.UnreadCount(), messages);
}

TEST(EventBuffer, SwapHandsOverMessagesAndViewOpenEventWritesTheSize)
{
    EventBuffer game, audio;
    game.Reset(5000);
    audio.Reset(5000);
    game.BeginEvent(0x55);
    game.AddFloat(3, 0.5f);
    // Viewing fills in the size word but does not close the message: HasOpenEvent stays true, and
    // EndEvent is still called before the swap.
    const EventView& open = game.ViewOpenEvent();
    EXPECT_EQ(open.mEventId, 0x55u);
    EXPECT_EQ(open.mSize, 16u);
    EXPECT_TRUE(open.Has(3));
    EXPECT_TRUE(game.HasOpenEvent());
    game.EndEvent();
    game.Swap(audio);
    EXPECT_TRUE(game.IsEmpty());
    ASSERT_TRUE(audio.NextEvent());
    EXPECT_EQ(audio.View().mEventId, 0x55u);
    audio.Clear();
    EXPECT_TRUE(audio.IsEmpty());
    EXPECT_FALSE(audio.NextEvent());
}

// A hand-built block whose record size reaches past its message must not step into the next one.
TEST(EventBuffer, RecordSizeReachingPastTheMessageEndsTheWalk)
{
    // Trusting the 40 would put the cursor at 12 + 40 = 52, beyond the 16 bytes of records and
    // inside the next message. NextRecord returns null and leaves the cursor at 0 instead.
    // NextEvent goes by the message size, so the second message is still reached.
    const uint32_t words[] = {
        0x10, 16, 1, 0x99, 40, 1, 7,   // one record claiming 40 bytes in a 16-byte message
        0x20, 16, 1, 0x99, 4, 1, 1234, // the next message holds the id asked for
    };
    EventBuffer buffer;
    buffer.Assign(words, sizeof(words), 2);
    ASSERT_TRUE(buffer.NextEvent());
    uint32_t cursor = 0;
    EXPECT_EQ(buffer.View().NextRecord(cursor), nullptr);
    EXPECT_EQ(cursor, 0u);
    EXPECT_EQ(buffer.View().FindRecord(0x99), nullptr);
    ASSERT_TRUE(buffer.NextEvent());
    int32_t value = 0;
    EXPECT_TRUE(buffer.View().GetInt(0x99, value));
    EXPECT_EQ(value, 1234);

    const uint32_t broken[] = {0x30, 400, 0}; // message size past the block
    buffer.Assign(broken, sizeof(broken), 1);
    EXPECT_FALSE(buffer.NextEvent());

    // A size word that is no multiple of 4 would start the next message off its boundary.
    const uint32_t odd[] = {0x40, 1, 0, 0x50, 0, 0, 0, 0};
    buffer.Assign(odd, sizeof(odd), 2);
    ASSERT_TRUE(buffer.NextEvent());
    EXPECT_FALSE(buffer.NextEvent());
}
