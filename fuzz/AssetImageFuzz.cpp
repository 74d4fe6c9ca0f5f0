// Fuzz target: binary asset images loaded and fixed up. The first byte picks the record type;
// the rest is the image. A loaded image is written back and freed.
#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "data/descriptors/TypeRegistry.h"
#include "simulator/assets/AssetBinary.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 1 << 20)
        return 0;
    static const bool ready = [] {
        OV::InitTypeDescriptors();
        return true;
    }();
    (void)ready;
    static const char* const kTypes[] = {"Catalog", "NavPowerTuning", "TestAsset", "EditorPrefs", "LootPrefix",
                                         "TestProcessedAsset", "MagicNumbers"};
    const uint32_t type = Zo::StdC::FNV1HashString8NoCase(kTypes[data[0] % std::size(kTypes)]);
    void* record = OV::LoadAssetImage(data + 1, size - 1, type);
    if (record)
    {
        std::vector<uint8_t> image;
        OV::BuildAssetImage(record, type, image);
        OV::FreeAssetImage(record, size - 1, type);
    }
    return 0;
}
