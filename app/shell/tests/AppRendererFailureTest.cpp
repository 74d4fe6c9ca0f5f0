// A start-up whose graphics device cannot be made: the renderer's alert (1001) and nothing of
// the graphics left published. Apart from the other start-up tests: the Direct3D 9 layer's
// control header and the window layer's cannot share a source.

#include "app/shell/App.h"
#include "app/kernel/AppLog.h"
#include "app/shell/DefaultData.h"
#include "app/shell/tests/ShellTestSupport.h"
#include "app/kernel/AppDirectories.h"
#include "app/kernel/AppServiceTables.h"
#include "Core/AxlKernel/trace/AssertDialog.h"
#include "compat/d3d9/D3D9Control.h"
#include "graphics/core/materials/DefaultMaterials.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Collects the text of each alert box the handler below receives. The list is global because the
// handler is a plain function; the test empties it before installing the handler, so its size
// counts the alerts of this one start-up.
std::vector<std::string> gAlerts;
Zo::Trace::AlertAnswer RecordAlert(const char*, const char* text, void*)
{
    gAlerts.emplace_back(text);
    return Zo::Trace::AlertAnswer::kIgnore;
}

TEST(AppRendererFailureTest, ARendererThatCannotStartStopsWithAlert1001)
{
    ScratchFolder scratch("renderer_failure");
    ClearAppDirectories();
    const char* home = std::getenv("XDG_DATA_HOME");
    // Copied into a string, as the setenv that follows may change what getenv's pointer refers to.
    const std::string savedHome = home ? home : "";
    ::setenv("XDG_DATA_HOME", (scratch.Path() / "share").c_str(), 1);
    std::filesystem::create_directories(scratch.Path() / "Data/Config");
    std::filesystem::create_directories(scratch.Path() / "Bin");
    std::ofstream(scratch.Path() / "app.txt") << "prop int32 44 25\n";
    std::ofstream(scratch.Path() / "prefs.txt") << "prop uint32 0x04754439 5\n";
    std::string error;
    ASSERT_TRUE(BuildAppPropertiesPackage((scratch.Path() / "app.txt").string(), (scratch.Path() / "prefs.txt").string(),
                                          (scratch.Path() / "Data" / kAppPropertiesPackageName).string(), error))
        << error;
    ASSERT_TRUE(Materials::BuildDefaultMaterialPackage(
        (scratch.Path() / "Data" / Materials::kDefaultMaterialPackageName).string(), error))
        << error;

    gAlerts.clear();
    Zo::Trace::SetAlertHandler(RecordAlert, nullptr);
    compat::d3d9::ResetConfig();
    // Set after ResetConfig, so the first CreateDevice call from here on fails, and it is the one
    // the start-up makes.
    compat::d3d9::FailNth("CreateDevice", 1, D3DERR_NOTAVAILABLE);
    CommandLine commandLine =
        MakeCommandLine({(scratch.Path() / "Bin/quillmoor").string(), "-headless", "-noBackground",
                         "-userDataDir:" + scratch.Str() + "/User", "-dataDir:" + scratch.Str() + "/Data"});
    bool started = false;
    {
        // The inner scope destroys the App while the alert handler, the device settings and the
        // folders are still those of the test.
        App app;
        started = app.Init(commandLine);
    }
    Zo::Trace::SetAlertHandler(nullptr, nullptr);
    // The start-up keeps no device call log (a running program reads none); the scripted
    // failure hit the device all the same.
    const size_t callLogLimit = compat::d3d9::GetConfig().callLogLimit;
    // Read before the reset below, which would put a fresh configuration in place of the one the
    // start-up left.
    const bool callLogEmpty = compat::d3d9::CallLog().empty();
    compat::d3d9::ResetConfig();
    if (savedHome.empty())
        ::unsetenv("XDG_DATA_HOME");
    else
        ::setenv("XDG_DATA_HOME", savedHome.c_str(), 1);
    ClearAppDirectories();

    // The checks come after everything process-wide has been put back: a failing ASSERT returns
    // from the function at once and would skip any restoring that stood below it.
    EXPECT_FALSE(started);
    // Asserted rather than expected, since the first element is read next.
    ASSERT_EQ(gAlerts.size(), 1u);
    EXPECT_NE(gAlerts[0].find("Could not start the renderer.\nPlease ensure your display is set to 32 bits."),
              std::string::npos)
        << gAlerts[0];
    EXPECT_NE(gAlerts[0].find("[1001]"), std::string::npos) << gAlerts[0];
    EXPECT_EQ(GetRenderer(), nullptr);
    EXPECT_EQ(GetGraphicsSystem(), nullptr);
    EXPECT_EQ(callLogLimit, 0u);
    EXPECT_TRUE(callLogEmpty);
}

} // namespace
