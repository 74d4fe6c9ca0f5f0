// Fuzz target of the heat2 decoder: any bytes decode into every declared class (and through
// the skip paths) without reading outside the input; what decodes re-encodes, and decoding
// that again gives the same bytes. The first byte picks the class.
#include "Core/VardaSDK/include/VardaSDK/CoreTypes.h"
#include "Core/VardaSDK/include/VardaSDK/Heat2Decoder.h"
#include "Core/VardaSDK/include/VardaSDK/Heat2Encoder.h"
#include "Core/VardaSDK/include/VardaSDK/RawBuffer.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Varda;
    if (size < 1)
        return 0;
    const auto& classes = TdfClassCatalog::all();
    if (classes.empty())
        return 0;
    const TdfClassInfo* info = classes[data[0] % classes.size()];
    Tdf* first = info->mCreate(kMemoryGroupSdk);
    Heat2Decoder decoder(data[0] & 0x80);
    if (decoder.decode(data + 1, size - 1, *first) == 0) {
        RawBuffer once(size_t(64));
        Heat2Encoder encoder;
        if (!encoder.encode(once, *first))
            std::abort();
        Tdf* second = info->mCreate(kMemoryGroupSdk);
        Heat2Decoder again;
        if (again.decode(once.data(), once.datasize(), *second) != 0)
            std::abort();
        RawBuffer twice(size_t(64));
        if (!encoder.encode(twice, *second) || once.datasize() != twice.datasize() ||
            std::vector<uint8_t>(once.data(), once.tail()) != std::vector<uint8_t>(twice.data(), twice.tail()))
            std::abort();
        DestroyTdf(second);
    }
    DestroyTdf(first);
    return 0;
}
