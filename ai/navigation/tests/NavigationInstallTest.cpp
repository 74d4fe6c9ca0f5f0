#include "ai/INavigation.h"
#include "ai/navigation/NavPowerKit.h"
#include "ai/navigation/NavigationInstall.h"
#include "app/shell/states/NeighbourServices.h"
#include "compat/navpower/navpower.h"
#include "gameplay/rules/GameplayGlobals.h"

#include <gtest/gtest.h>

namespace np = compat::navpower;

namespace {

TEST(NavigationInstall, GlobalsStartAndStopTheKitAndTheFrameStepSimulatesIt)
{
    EXPECT_FALSE(Gameplay::StartNavigation()); // nothing installed yet
    InstallNavigation();
    ASSERT_NE(gNeighbourServices.mNavigation, nullptr);
    np::ClearCallLog();
    ASSERT_TRUE(Gameplay::StartNavigation());
    EXPECT_TRUE(np::SystemExists());
    EXPECT_NE(GetNavPowerAllocatorSlot(), nullptr);
    gNeighbourServices.mNavigation->UpdateNavigation(0.033f);
    ASSERT_TRUE(Gameplay::StopNavigation());
    EXPECT_FALSE(np::SystemExists());
    const auto log = np::CallLog();
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log.front(), "SystemCreate(2.000000, 2, false)");
    EXPECT_EQ(log[log.size() - 3], "Simulate(0.033000)");
    EXPECT_EQ(log.back(), "SystemDestroy");
    UninstallNavigation();
    EXPECT_EQ(gNeighbourServices.mNavigation, nullptr);
    EXPECT_FALSE(Gameplay::StopNavigation());
}

} // namespace
