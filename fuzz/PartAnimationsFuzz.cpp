// Fuzz target: a stored part animation resource read as the part information folder hands it
// over. A form that reads must write back to the same bytes; one that does not must say why.
#include "bake/stages/animations/PartAnimationsResource.h"

#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The bytes in a buffer of their own size, so that any read past the end is caught.
    const std::vector<uint8_t> bytes(data, data + size);
    auto* resource = new BakeStagesPath::cPartAnimationsResource;
    resource->AddRef();
    std::string error;
    if (resource->Parse(bytes, error))
    {
        if (resource->Serialise() != bytes)
            __builtin_trap();
    }
    else if (error.empty() || !resource->GetStreams().empty())
        __builtin_trap();
    resource->Release();
    return 0;
}
