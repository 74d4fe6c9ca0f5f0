// A database record over a bundle file of the tests' data folder (tests/data, written from the
// patch texts in tests/patches); without a stream when the file is missing.
#pragma once

#include "audio/game/sound/PatchBundles.h"

#include "app/resources/IDatabase.h"
#include "Core/AxlKernel/io/MemoryStream.h"
#include "testing/paths/TestPaths.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace SoundTesting
{

inline std::vector<uint8_t> ReadData(const std::string& name)
{
    const char* folder = std::getenv("QM_TEST_DATA"); // set by CTest; a run by hand uses the paths file
    std::ifstream in((folder ? std::string(folder) : QmTest::TestPath("QM_SOURCE_DIR") + "/audio/game/sound/tests/data") + "/" +
                         name,
                     std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

class cBundleRecord final : public IDatabaseRecord
{
public:
    explicit cBundleRecord(const char* file)
        : mBytes(ReadData(file)), mStream(mBytes.data(), uint32_t(mBytes.size()), true, false)
    {
    }
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
    int32_t GetRefCount() override { return 1; }
    const Zo::ResourceKey& GetKey() override { return mKey; }
    void SetKey(const Zo::ResourceKey& key) override { mKey = key; }
    Zo::IO::IStream* GetStream() override { return mBytes.empty() ? nullptr : &mStream; }
    IDatabase* GetDatabase() override { return nullptr; }
    bool Reopen() override { return true; }
    bool Close() override { return true; }
    void Detach() override {}

    std::vector<uint8_t> mBytes;

private:
    Zo::ResourceKey mKey{0x1234, Sound::cPatchBundleResource::kType, 0x021407EE};
    Zo::IO::MemoryStream mStream;
};

} // namespace SoundTesting
