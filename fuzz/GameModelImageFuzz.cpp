// Relocatable game models from arbitrary bytes, on the headless device without a material or
// texture manager.

#include "fuzz/FuzzHeadlessDevice.h"

#include "graphics/core/textures/GameModel.h"
#include "graphics/renderers/resources/GameModelReader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20) || !OpenFuzzDevice())
        return 0;
    auto* asset = new cGameModelAsset;
    asset->AddRef();
    GameModelReader::ReadGameModelImage(data, size, *asset, {});
    asset->Release();
    return 0;
}
