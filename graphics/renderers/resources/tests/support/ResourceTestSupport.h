#pragma once
// Test tools of the game graphics resources: the headless device around each test, the test
// data folder (QM_TEST_DATA) and the check that its files are what their script writes.

#include "Core/AxlKernel/tests/ScratchDirectory.h"
#include "compat/d3d9/D3D9Control.h"
#include "platform/src/graphics/core/device/target/dx9/DeviceLifetime.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

using Bytes = std::vector<uint8_t>;

inline std::string TestDataPath(const std::string& name)
{
    const char* folder = std::getenv("QM_TEST_DATA");
    return std::string(folder ? folder : ".") + "/" + name;
}

inline Bytes ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

inline Bytes ReadTestFile(const std::string& name) { return ReadFileBytes(TestDataPath(name)); }

// Runs the data folder's script into a fresh folder and compares the named files with the
// checked-in ones.
inline ::testing::AssertionResult MatchesScriptOutput(const char* script, std::initializer_list<const char*> names)
{
    if (std::system("command -v python3 >/dev/null") != 0)
        return ::testing::AssertionSuccess() << "python3 missing";
    const Zo::Test::ScratchDirectory folder;
    if (folder.Path().empty())
        return ::testing::AssertionFailure() << "no temporary folder";
    const std::string command = "python3 " + TestDataPath(script) + " " + folder.Path() + " >/dev/null";
    const bool ran = std::system(command.c_str()) == 0;
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    for (const char* name : names) {
        if (!ran || ReadFileBytes(folder / name) != ReadTestFile(name))
            result = ::testing::AssertionFailure() << name << " differs from the script's output";
    }
    return result;
}

// A headless Direct3D device for the test's buffers and rasters.
class DeviceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        compat::d3d9::ResetConfig();
        ASSERT_EQ(tz::graphics::Initialize(), 1);
        tz::graphics::DeviceSettings settings{};
        settings.InitForResolution(4);
        ASSERT_EQ(tz::graphics::CreateDevice(settings), 1);
    }
    void TearDown() override { tz::graphics::Shutdown(); }
};
