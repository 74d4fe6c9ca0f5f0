// The statistics listener: the two statistics messages are handled, others are not, and the
// pipeline id it is told is kept.

#include "graphics/renderers/stats/StatTrackingListener.h"

#include <gtest/gtest.h>

namespace {

TEST(StatTrackingListenerTest, AnswersTheTwoStatisticsMessagesAndKeepsThePipeline)
{
    cStatTrackingListener listener;
    const struct
    {
        uint32_t id;
        bool handled;
    } cases[] = {{0x044EDD9A, true}, {0x044EDD9C, true}, {0x044EDD9B, false}, {0, false}, {0xA6CA81CD, false}};
    for (const auto& c : cases)
        EXPECT_EQ(listener.HandleMessage(c.id, nullptr), c.handled) << std::hex << c.id;
    EXPECT_EQ(listener.GetPipelineId(), 0u);
    listener.SetPipelineId(0xA6CA81CD);
    EXPECT_EQ(listener.GetPipelineId(), 0xA6CA81CDu);
}

} // namespace
