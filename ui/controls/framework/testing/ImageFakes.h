#pragma once
// Records of pictures for the image, texture and hit-mask tests and fuzz targets: a database
// record over a memory stream holding a file's bytes, which counts its closes.

#include <cstdint>
#include <vector>

#include "Core/AxlKernel/io/MemoryStream.h"
#include "app/resources/IDatabase.h"

namespace Zo::AxlWin::Testing {

class cMemoryRecord final : public IDatabaseRecord
{
public:
    cMemoryRecord(const Zo::ResourceKey& key, const std::vector<uint8_t>& bytes);
    ~cMemoryRecord() override;

    int32_t AddRef() override { return ++mCount; }
    int32_t Release() override { return --mCount; }
    int32_t GetRefCount() override { return mCount; }
    const Zo::ResourceKey& GetKey() override { return mKey; }
    void SetKey(const Zo::ResourceKey& key) override { mKey = key; }
    Zo::IO::IStream* GetStream() override { return mpStream; }
    IDatabase* GetDatabase() override { return nullptr; }
    bool Reopen() override { return true; }
    bool Close() override
    {
        ++mCloses;
        return true;
    }
    void Detach() override {}

    // What was written to the stream.
    std::vector<uint8_t> Bytes() const;

    int32_t mCount = 1;
    int32_t mCloses = 0;
    Zo::ResourceKey mKey;
    Zo::IO::MemoryStream* mpStream = nullptr;
};

} // namespace Zo::AxlWin::Testing
