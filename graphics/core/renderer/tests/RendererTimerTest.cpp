/*
 * Checks through the call log that Initialize asks for the 1 ms timer period once and that
 * Shutdown gives it back; the log is fetched again after Shutdown because the first one is a copy.
 */
#include "graphics/core/renderer/Renderer.h"

#include "compat/win32/Win32Layer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

TEST(RendererTimer, TheTimerPeriodIsRaisedWhileTheRendererRuns)
{
    Win32Layer::Reset();
    cRenderer renderer;
    ASSERT_TRUE(renderer.Initialize());
    std::vector<std::string> calls = Win32Layer::CallLog();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "timeBeginPeriod 1"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "timeEndPeriod 1"), 0);
    EXPECT_TRUE(renderer.Shutdown());
    calls = Win32Layer::CallLog();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "timeEndPeriod 1"), 1);
}

} // namespace
