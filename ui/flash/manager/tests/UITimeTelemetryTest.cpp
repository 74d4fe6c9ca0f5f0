/*
 * Checks the events that RecordUITime sends to the published web services when a screen is shown.
 * A stop event always comes first, and a start event with the screen's name follows only for
 * screens that have one. The tests swap the global service pointer for a fake, or for null, and
 * put the saved one back at the end.
 */
#include "ui/flash/manager/UITimeTelemetry.h"

#include "app/kernel/NeighbourServices.h"
#include "app/shell/states/tests/support/FakeWebServices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(UITimeTelemetryTest, EachScreenRecordsTheStopThenItsStartWhenItHasAName)
{
    // Screen 0 expects the stop and then "TARN_local_UI_TIME_START TARN_UI_TIME_FRIENDSLOBBY".
    // Screens without a name, including the out-of-range -1 and 400, expect the stop alone.
    const struct
    {
        int32_t mScreen;
        const char* mStart; // null: only the stop event
    } kCases[] = {
        {0, "TARN_UI_TIME_FRIENDSLOBBY"}, {2, "TARN_UI_TIME_INVENTORY"},   {5, "TARN_UI_TIME_VADIR"},
        {6, "TARN_UI_TIME_PROFILE"},      {7, "TARN_UI_TIME_OPTIONS"},     {10, "TARN_UI_TIME_LEADERBOARD"},
        {11, "TARN_UI_TIME_WIKI"},        {14, "TARN_UI_TIME_CREATUREPROFILE"}, {15, "TARN_UI_TIME_SETTINGS"},
        {16, "TARN_UI_TIME_RESULTS"},     {17, nullptr}, {18, nullptr}, {1, nullptr}, {3, nullptr}, {4, nullptr},
        {8, nullptr}, {9, nullptr}, {12, nullptr}, {13, nullptr}, {-1, nullptr}, {400, nullptr},
    };
    cFakeWebServices web;
    IWebServices* saved = gNeighbourServices.mWebServices;
    gNeighbourServices.mWebServices = &web;
    for (const auto& c : kCases)
    {
        // Emptied for each screen, so the comparison also catches an extra event.
        web.mEvents.clear();
        RecordUITime(c.mScreen);
        std::vector<std::string> expected = {"TARN_local_UI_TIME_STOP"};
        if (c.mStart)
            expected.push_back(std::string("TARN_local_UI_TIME_START ") + c.mStart);
        EXPECT_EQ(web.mEvents, expected) << c.mScreen;
    }
    gNeighbourServices.mWebServices = saved;
}

TEST(UITimeTelemetryTest, NothingWithoutATelemetrySender)
{
    IWebServices* saved = gNeighbourServices.mWebServices;
    gNeighbourServices.mWebServices = nullptr;
    RecordUITime(5);
    // A sender that comes later gets nothing of that screen: no event was kept back for it.
    cFakeWebServices web;
    gNeighbourServices.mWebServices = &web;
    EXPECT_TRUE(web.mEvents.empty());
    RecordUITime(17);
    EXPECT_EQ(web.mEvents, std::vector<std::string>{"TARN_local_UI_TIME_STOP"});
    gNeighbourServices.mWebServices = saved;
}

} // namespace
