// Fuzz target: the raw sound data load over any stream, with and without the header flag (the
// first byte chooses). A load keeps exactly the stream's bytes after the header, and a failed
// one holds no buffer.
#include "bake/RawRecord.h"

#include "app/resources/IDatabase.h"
#include "Core/AxlKernel/io/MemoryStream.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Wraps the input after its first byte as a database record, loads it into a resource and compares
// that resource with the same bytes. Both outcomes are checked: a success against the contents, a
// failure against the length that would justify it.
class cFuzzRecord final : public IDatabaseRecord
{
public:
    explicit cFuzzRecord(std::vector<uint8_t>& bytes)
        : mStream(bytes.data(), uint32_t(bytes.size()), true, false)
    {
    }
    // The counts are fixed because the record lives on the stack: Release must not delete it.
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
    int32_t GetRefCount() override { return 1; }
    const Zo::ResourceKey& GetKey() override { return mKey; }
    void SetKey(const Zo::ResourceKey& key) override { mKey = key; }
    Zo::IO::IStream* GetStream() override { return &mStream; }
    IDatabase* GetDatabase() override { return nullptr; }
    bool Reopen() override { return true; }
    bool Close() override { return true; }
    void Detach() override {}

private:
    Zo::ResourceKey mKey{1, 2, 3};
    Zo::IO::MemoryStream mStream;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 65536)
        return 0;
    const bool withHeader = (data[0] & 1) != 0;
    // A one-byte input leaves this empty, which exercises the load of an empty stream.
    std::vector<uint8_t> bytes(data + 1, data + size);
    cFuzzRecord record(bytes);
    RawRecordResource* resource = new RawRecordResource;
    resource->AddRef();
    uint32_t header = 0;
    const bool loaded = LoadRawSoundData(&record, resource, withHeader ? "h" : nullptr, &header);
    const size_t skip = withHeader ? 4 : 0;
    if (loaded) {
        // The length test comes first so the subtraction cannot wrap. Four bytes with a header
        // must give size 0 yet still a buffer.
        if (bytes.size() < skip || resource->GetSize() != bytes.size() - skip || resource->GetBuffer() == nullptr ||
            (resource->GetSize() && std::memcmp(resource->GetBuffer(), bytes.data() + skip, resource->GetSize()) != 0))
            __builtin_trap();
        // The header is big-endian: 00 00 01 02 reads as 258. The check above guarantees the four
        // bytes.
        if (withHeader && header != (uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3]))
            __builtin_trap();
    } else if (resource->GetBuffer() != nullptr || resource->GetSize() != 0 || bytes.size() >= skip) {
        // Failure is accepted only for a header cut short, under four bytes. Without a header skip
        // is 0, so any failure traps.
        __builtin_trap();
    }
    resource->Release();
    return 0;
}
