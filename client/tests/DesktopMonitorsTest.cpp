// The game-start report's monitor count: the monitors attached to the desktop on every adapter.

#include "client/telemetry/DesktopMonitors.h"

#include "compat/win32/Win32Layer.h"

#include <gtest/gtest.h>

namespace {

TEST(DesktopMonitorsTest, OnlyMonitorsAttachedToTheDesktopCountOnEveryAdapter)
{
    const struct
    {
        std::vector<std::vector<DWORD>> monitors;
        int32_t count;
    } cases[] = {
        {{{DISPLAY_DEVICE_ATTACHED_TO_DESKTOP}}, 1},
        {{{DISPLAY_DEVICE_ATTACHED_TO_DESKTOP, 0}, {1, 1 | DISPLAY_DEVICE_PRIMARY_DEVICE}}, 3},
        {{{0}, {}}, 0},
        {{}, 0},
    };
    for (const auto& c : cases)
    {
        Win32Layer::SetDisplayMonitors(c.monitors);
        EXPECT_EQ(CountDesktopMonitors(), c.count);
    }
    Win32Layer::Reset();
}

} // namespace
