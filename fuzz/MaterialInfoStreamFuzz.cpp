// Material information in its stream form from arbitrary bytes (no texture manager).

#include "Core/AxlKernel/io/MemoryStream.h"
#include "graphics/core/textures/GameModel.h"
#include "graphics/core/textures/MaterialInfo.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    std::vector<uint8_t> bytes(data, data + size);
    // The stream is counted, so it lives on the heap and is given up through Release. It works on
    // the storage of bytes, which has to outlive it; a refused read yields null and leaves nothing
    // to release.
    auto* stream = new Zo::IO::MemoryStream(bytes.data(), uint32_t(bytes.size()), true, false);
    stream->AddRef();
    if (cMaterialInfo* info = ReadMaterialInfo(stream, {}))
        info->Release();
    stream->Release();
    return 0;
}
