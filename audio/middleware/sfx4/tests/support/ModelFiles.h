#pragma once
// Runs the Python models beside this header (Debian's python3 with numpy) on files in a
// temporary folder: little-endian float32 samples in, float32 samples or bytes out.

#include "Core/AxlKernel/tests/ScratchDirectory.h"
#include "compat/dsound/tests/support/ReferenceTools.h"
#include "testing/paths/TestPaths.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace tz::audio::test {

class ModelFolder
{
public:
    std::string Path(const std::string& name) const { return mFolder / name; }

private:
    Zo::Test::ScratchDirectory mFolder;
};

inline std::string ModelScript(const std::string& name)
{
    return QmTest::TestPath("QM_SFX4_TEST_SUPPORT") + "/" + name;
}

// The model's standard output (and error) for the given arguments.
inline std::string RunModel(const std::string& script, const std::string& arguments)
{
    return compat::dsound::test::RunCommand("/usr/bin/python3 '" + ModelScript(script) + "' " + arguments + " 2>&1");
}

inline void WriteBytes(const std::string& path, const void* data, size_t size)
{
    std::ofstream out(path, std::ios::binary);
    out.write(static_cast<const char*>(data), std::streamsize(size));
}

inline void WriteFloats(const std::string& path, const std::vector<float>& values)
{
    WriteBytes(path, values.data(), values.size() * sizeof(float));
}

inline std::vector<float> ReadFloats(const std::string& path)
{
    const std::vector<uint8_t> bytes = compat::dsound::test::ReadWholeFile(path);
    std::vector<float> values(bytes.size() / sizeof(float));
    std::memcpy(values.data(), bytes.data(), values.size() * sizeof(float));
    return values;
}

// Noise in 16-bit scale from a fixed linear congruential sequence.
inline std::vector<float> Noise(size_t count, uint32_t seed, float amplitude = 12000.0f)
{
    std::vector<float> values(count);
    for (float& v : values) {
        seed = seed * 1664525u + 1013904223u;
        v = (float(seed >> 8) / float(1u << 24) * 2.0f - 1.0f) * amplitude;
    }
    return values;
}

} // namespace tz::audio::test
