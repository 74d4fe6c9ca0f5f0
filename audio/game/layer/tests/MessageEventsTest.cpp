/*
 * Checks how a message with numbered parameters is turned into an event with records that are
 * found by id. Each test fills a message, writes it as one event into a buffer, reads the event
 * back and compares its id, record count and values. Optional parameters that are not set leave no
 * record, and a message id without an event opens nothing.
 */
#include "audio/game/layer/MessageEvents.h"

#include "audio/game/layer/EventBuffer.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"

#include <gtest/gtest.h>

using namespace Audio;

namespace
{

// Writes one message as an event and returns the view of it. BeginMessageEvent leaves the event
// open, so EndEvent must close it before NextEvent can read it. Reset discards what an earlier
// call wrote, and the caller keeps the buffer for as long as it reads the view.
EventView Sent(EventBuffer& buffer, uint32_t messageId, const OV::MessageBasicRC& parameters)
{
    buffer.Reset(256);
    EXPECT_TRUE(BeginMessageEvent(buffer, messageId, parameters));
    buffer.EndEvent();
    EXPECT_TRUE(buffer.NextEvent());
    return buffer.View();
}

} // namespace

TEST(MessageEvents, StartSoundCarriesAPositionOnlyWhenAllThreeCoordinatesAreSet)
{
    EventBuffer buffer;
    OV::MessageBasicRC p(0x00FF0EC1, 9);
    p.SetInt32(1, 0x1234);
    p.SetInt32(2, 1001);
    p.SetFloat(5, 1.0f);
    p.SetFloat(6, 2.0f); // parameter 7 missing
    EventView view = Sent(buffer, 0x00FF0EC1, p);
    EXPECT_EQ(view.mEventId, 0x03475365u);
    // Parameters 1 and 2 give the two records. The coordinates 5 and 6 are dropped because 7 is
    // not set.
    EXPECT_EQ(view.mCount, 2u);
    EXPECT_FALSE(view.Has(0x03475391));
    EXPECT_FALSE(view.Has(0x0347537E)); // no name given

    // The message keeps its earlier values, so these three complete it: two records from before,
    // the name, three coordinates and the user word make seven.
    p.SetFloat(7, 3.0f);
    p.SetStringParam(0, "door_creak");
    p.SetUInt64(8, 0x0000123456789ABCull); // a pointer-wide user word in the ninth slot
    view = Sent(buffer, 0x00FF0EC1, p);
    EXPECT_EQ(view.mCount, 7u);
    uintptr_t word = 0;
    EXPECT_TRUE(view.GetWord(0x0347539C, word));
    EXPECT_EQ(word, uintptr_t(0x0000123456789ABCull));
    float x = 0, y = 0, z = 0;
    EXPECT_TRUE(view.GetFloat(0x03475391, x));
    EXPECT_TRUE(view.GetFloat(0x03475395, y));
    EXPECT_TRUE(view.GetFloat(0x03475398, z));
    EXPECT_EQ(x, 1.0f);
    EXPECT_EQ(y, 2.0f);
    EXPECT_EQ(z, 3.0f);
    EXPECT_STREQ(view.GetString(0x0347537E), "door_creak");
    int32_t handle = 0;
    EXPECT_TRUE(view.GetInt(0x03475385, handle));
    EXPECT_EQ(handle, 1001);
}

TEST(MessageEvents, EachHandledMessageHasItsEventAndRecords)
{
    const uint8_t data[3] = {1, 2, 3};
    struct Case
    {
        uint32_t message, event, count, lastRecord;
    };
    const Case cases[] = {
        {0x00FF0ED1, 0x0347536B, 2, 0x034753A0}, {0x00FF0F2C, 0x0347536F, 2, 0x034753A4},
        {0x00FF0F31, 0x03475373, 4, 0x03475398}, {0x01956125, 0x03475376, 4, 0x034753AD},
        {0x019AA8AB, 0x03475331, 2, 0x03475385}, {0x024255A9, 0x0347537A, 3, 0x034753B0},
    };
    // The same four parameters are set for each message, and the counts differ because each event
    // takes only the ones it uses.
    for (const Case& c : cases)
    {
        OV::MessageBasicRC p(c.message);
        p.SetInt32(0, 7);
        p.SetInt32(1, 8);
        p.SetPointer(2, const_cast<uint8_t*>(data));
        p.SetInt32(3, 3);
        EventBuffer buffer;
        const EventView view = Sent(buffer, c.message, p);
        EXPECT_EQ(view.mEventId, c.event) << std::hex << c.message;
        EXPECT_EQ(view.mCount, c.count) << std::hex << c.message;
        uint32_t cursor = 0, id = 0;
        // Walks exactly the expected number of records, so id ends up holding the last one and
        // checks their order as well as their count.
        for (uint32_t i = 0; i < c.count; ++i)
            ASSERT_NE(view.NextRecord(cursor, &id), nullptr);
        EXPECT_EQ(id, c.lastRecord) << std::hex << c.message;
    }
    // Parameter 1 is left out this time. The blob still arrives, with its bytes from the pointer
    // in 2 and its size from 3.
    OV::MessageBasicRC p(0x024255A9);
    p.SetInt32(0, 9);
    p.SetPointer(2, const_cast<uint8_t*>(data));
    p.SetInt32(3, 3);
    EventBuffer buffer;
    const EventView view = Sent(buffer, 0x024255A9, p);
    uint32_t size = 0;
    const uint8_t* bytes = view.GetBlob(0x034753B0, size);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(size, 3u);
    EXPECT_EQ(bytes[2], 3);

    EventBuffer other;
    other.Reset(64);
    // An unknown message must fail before an event is opened; otherwise the buffer would be left
    // with an event nobody ends.
    EXPECT_FALSE(BeginMessageEvent(other, 0x12345678, p));
    EXPECT_FALSE(other.HasOpenEvent());
}
