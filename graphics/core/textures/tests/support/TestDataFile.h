#pragma once
// The bytes of a file in the texture tests' data folder: the folder QM_TEST_DATA names (CTest
// sets it), else tests/data beside these tests in the source tree the build's paths file
// names, so that the executable also runs by hand.

#include "testing/paths/TestPaths.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace TextureTest {

inline std::string TestDataFolder()
{
    if (const char* folder = std::getenv("QM_TEST_DATA"))
        return folder;
    return QmTest::TestPath("QM_SOURCE_DIR") + "/graphics/core/textures/tests/data";
}

// The file's bytes; empty when it cannot be read.
inline std::vector<uint8_t> ReadTestDataFile(const std::string& name)
{
    std::ifstream file(TestDataFolder() + "/" + name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
}

} // namespace TextureTest
