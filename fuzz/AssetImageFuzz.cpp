// Fuzz target: binary asset images of every registered record type loaded and fixed up. The
// first four bytes choose the type (AssetTypeChoice.h); the rest is the image. A loaded image is
// written back and freed.
#include "fuzz/AssetTypeChoice.h"
#include "simulator/assets/AssetBinary.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    static const bool ready = [] {
        OV::InitTypeDescriptors();
        return true;
    }();
    (void)ready;
    const uint32_t type = ChooseAssetType(data, size);
    if (type == 0)
        return 0;
    const uint8_t* image = data + kAssetTypeChoiceBytes;
    const size_t length = size - kAssetTypeChoiceBytes;
    void* record = OV::LoadAssetImage(image, length, type);
    if (record)
    {
        std::vector<uint8_t> written;
        OV::BuildAssetImage(record, type, written);
        OV::FreeAssetImage(record, length, type);
    }
    return 0;
}
