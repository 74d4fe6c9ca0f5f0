#pragma once
// Impulse-response files for the reverb tests: made by ir_files.py beside this header (see
// its head for the arguments), loaded 16-byte aligned as the client hands them over.

#include "Core/AxlKernel/tests/ScratchDirectory.h"
#include "compat/dsound/tests/support/ReferenceTools.h"
#include "testing/paths/TestPaths.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace tz::audio::test {

struct AlignedDelete
{
    void operator()(uint8_t* p) const { ::operator delete[](p, std::align_val_t(16)); }
};

struct IrFile
{
    std::unique_ptr<uint8_t[], AlignedDelete> mpBytes;
    size_t mSize = 0;

    uint8_t* Data() const { return mpBytes.get(); }
    uint32_t Word(uint32_t offset) const
    {
        const uint8_t* p = mpBytes.get() + offset;
        return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
    }
    int16_t* Records() const { return reinterpret_cast<int16_t*>(mpBytes.get() + 48); }
};

inline IrFile MakeAligned(const std::vector<uint8_t>& bytes)
{
    IrFile file;
    file.mpBytes.reset(new (std::align_val_t(16)) uint8_t[bytes.size() + 16]);
    std::memcpy(file.mpBytes.get(), bytes.data(), bytes.size());
    file.mSize = bytes.size();
    return file;
}

// Runs the tool with arguments; its error output when it fails (empty when it worked).
inline std::string RunIrTool(const std::string& arguments)
{
    const std::string tool = QmTest::TestPath("QM_AUDIO_TEST_SUPPORT") + "/ir_files.py";
    return compat::dsound::test::RunCommand("/usr/bin/python3 '" + tool + "' " + arguments + " 2>&1");
}

inline IrFile LoadIrFile(const std::string& path) { return MakeAligned(compat::dsound::test::ReadWholeFile(path)); }

// A fresh temporary folder, removed with the object.
using TemporaryFolder = Zo::Test::ScratchDirectory;

template <class T> std::vector<T> ReadArray(const std::string& path)
{
    const std::vector<uint8_t> bytes = compat::dsound::test::ReadWholeFile(path);
    std::vector<T> values(bytes.size() / sizeof(T));
    std::memcpy(values.data(), bytes.data(), values.size() * sizeof(T));
    return values;
}

} // namespace tz::audio::test
