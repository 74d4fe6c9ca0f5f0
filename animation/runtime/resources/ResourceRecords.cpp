#include "animation/runtime/resources/ResourceRecords.h"

#include "Core/AxlKernel/io/IStream.h"
#include "Core/AxlKernel/io/TimeSince2005.h"
#include "Core/AxlKernel/time/ClockSource.h"
#include "app/resources/IDatabase.h"
#include "app/resources/ResourceManager.h"

namespace {

class TypeFilter final : public IDatabaseKeyFilter
{
public:
    explicit TypeFilter(uint32_t type) : mType(type) {}
    bool Accept(const Zo::ResourceKey& key, const RecordInfo&) override { return key.mType == mType; }

private:
    uint32_t mType;
};

constexpr uint32_t kOpenRetryMs = 200;
constexpr int kOpenRetries = 5;

} // namespace

void ListResourceKeys(uint32_t type, std::vector<Zo::ResourceKey>& keys, std::vector<IDatabase*>* databases)
{
    ResourceManager* manager = ResourceManager::Get();
    if (!manager)
        return;
    TypeFilter filter(type);
    manager->GetUniqueKeys(&keys, &filter, databases);
}

IDatabaseRecord* OpenResource(const Zo::ResourceKey& key)
{
    ResourceManager* manager = ResourceManager::Get();
    IDatabase* database = manager ? manager->FindDatabase(key) : nullptr;
    IDatabaseRecord* record = nullptr;
    if (!database || !database->OpenRecord(key, &record, 1, 3, true, nullptr))
        return nullptr;
    return record;
}

IDatabaseRecord* OpenResourceWithRetries(const Zo::ResourceKey& key)
{
    for (int attempt = 0;; ++attempt)
    {
        if (IDatabaseRecord* record = OpenResource(key))
            return record;
        if (attempt == kOpenRetries)
            return nullptr;
        Zo::Time::Sleep(kOpenRetryMs);
    }
}

void CloseResource(IDatabaseRecord* record)
{
    if (!record)
        return;
    record->Close();
    record->Release();
}

std::vector<uint8_t> ReadWholeStream(Zo::IO::IStream* stream)
{
    std::vector<uint8_t> bytes;
    if (!stream)
        return bytes;
    const uint32_t size = stream->GetSize();
    if (size == Zo::IO::kSizeTypeError)
        return bytes;
    stream->SetPosition(0);
    bytes.resize(size);
    uint32_t done = 0;
    while (done < size)
    {
        const uint32_t read = stream->Read(bytes.data() + done, size - done);
        if (read == 0 || read == Zo::IO::kSizeTypeError)
            break;
        done += read;
    }
    bytes.resize(done);
    return bytes;
}

Zo::ResourceKey FreshResourceKey(uint32_t type)
{
    uint64_t microseconds = 0;
    MicrosecondsSince2005(&microseconds);
    return {uint32_t(microseconds), type, uint32_t(microseconds >> 32) & 0x0FFFFFFFu};
}
