/*
 * Checks that installing navigation lets the gameplay globals start and stop the kit, and equips
 * client simulators created while it is installed. The order is install, start, step a frame,
 * create and destroy a simulator, stop, uninstall. The kit's call log is the shared evidence: it
 * is cleared before the start and read after the stop.
 */
#include "ai/INavigation.h"
#include "ai/navigation/NavPowerKit.h"
#include "ai/navigation/NavigationInstall.h"
#include "ai/navigation/ObjectNavigation.h"
#include "ai/navigation/SimulatorNavigation.h"
#include "compat/navpower/navpower.h"
#include "gameplay/rules/GameplayGlobals.h"
#include "gameplay/rules/ObjectManager.h"
#include "simulator/core/GameSimulator.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace np = compat::navpower;

namespace {

TEST(NavigationInstall, GlobalsStartAndStopTheKitAndTheFrameStepSimulatesIt)
{
    EXPECT_FALSE(Gameplay::StartNavigation()); // nothing installed yet
    InstallNavigation();
    INavigation* frameStep = NavigationFrameStep();
    ASSERT_NE(frameStep, nullptr);
    // Cleared here so that the log's first entry is the SystemCreate of this start.
    np::ClearCallLog();
    ASSERT_TRUE(Gameplay::StartNavigation());
    EXPECT_TRUE(np::SystemExists());
    EXPECT_NE(GetNavPowerAllocatorSlot(), nullptr);
    frameStep->UpdateNavigation(0.033f);
    // A client simulator made now has the object-level navigation and a navigation space.
    cGameSimulator* simulator = cGameSimulator::CreateClient(new Gameplay::cObjectManager(), 0);
    ASSERT_NE(simulator, nullptr);
    EXPECT_EQ(simulator->GetNavigation(), &Navigation::cObjectNavigation::Instance());
    EXPECT_NE(Navigation::GetSystemNavigation(simulator->GetAStarSystem()), nullptr);
    // ... and the replay writers: a recording of a simulator without a server connection is
    // its 16-byte header.
    const std::string replay = Zo::Test::ProcessScratchDirectory() / "qm_install.replay";
    ASSERT_TRUE(simulator->OpenReplay(replay.c_str(), 1, 2));
    // The level is ended before the file size is read, while the simulator itself is still alive.
    simulator->EndLevel(true);
    EXPECT_EQ(std::filesystem::file_size(replay), 16u);
    std::filesystem::remove(replay);
    // Destroyed before the kit stops, since its navigation space belongs to the running kit.
    cGameSimulator::Destroy(simulator);
    ASSERT_TRUE(Gameplay::StopNavigation());
    EXPECT_FALSE(np::SystemExists());
    const auto log = np::CallLog();
    // An ASSERT, because on an empty log front() would be invalid and size() - 2 would wrap round.
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log.front(), "SystemCreate(2.000000, 2, false)");
    EXPECT_NE(std::find(log.begin(), log.end(), "Simulate(0.033000)"), log.end());
    EXPECT_EQ(log[log.size() - 2], "Shutdown");
    EXPECT_EQ(log.back(), "SystemDestroy");
    UninstallNavigation();
    // Uninstalling affects simulators created afterwards, so a fresh one is needed to see null
    // navigation and a refused replay.
    simulator = cGameSimulator::CreateClient(new Gameplay::cObjectManager(), 0);
    EXPECT_EQ(simulator->GetNavigation(), nullptr);
    EXPECT_EQ(Navigation::GetSystemNavigation(simulator->GetAStarSystem()), nullptr);
    EXPECT_FALSE(simulator->OpenReplay(replay.c_str(), 1, 2));
    cGameSimulator::Destroy(simulator);
    EXPECT_FALSE(Gameplay::StopNavigation());
}

} // namespace
