#pragma once
// A database record over bytes in memory: reads come from the bytes, writes go to the same
// growing stream, whose bytes can be read back.

#include "app/resources/IDatabase.h"

#include "Core/AxlKernel/io/MemoryStream.h"

#include <cstdint>
#include <vector>

namespace TextureTest {

class cMemoryRecord final : public IDatabaseRecord
{
public:
    cMemoryRecord(const Zo::ResourceKey& key, const std::vector<uint8_t>& bytes) : mKey(key)
    {
        mStream = new Zo::IO::MemoryStream;
        mStream->AddRef();
        mStream->SetOption(Zo::IO::MemoryStream::kOptionResizable, 1.0f);
        if (!bytes.empty())
            mStream->Write(bytes.data(), uint32_t(bytes.size()));
        mStream->SetPosition(0);
    }
    ~cMemoryRecord() override { mStream->Release(); }
    int32_t AddRef() override { return ++mRefs; }
    int32_t Release() override { return --mRefs; } // lives in the test
    int32_t GetRefCount() override { return mRefs; }
    const Zo::ResourceKey& GetKey() override { return mKey; }
    void SetKey(const Zo::ResourceKey& key) override { mKey = key; }
    Zo::IO::IStream* GetStream() override { return mStream; }
    IDatabase* GetDatabase() override { return nullptr; }
    bool Reopen() override { return true; }
    bool Close() override { return true; }
    void Detach() override {}
    std::vector<uint8_t> Bytes() const
    {
        const auto* data = static_cast<const uint8_t*>(mStream->GetData());
        return data ? std::vector<uint8_t>(data, data + mStream->GetSize()) : std::vector<uint8_t>();
    }

private:
    Zo::ResourceKey mKey;
    Zo::IO::MemoryStream* mStream;
    int32_t mRefs = 1;
};

} // namespace TextureTest
