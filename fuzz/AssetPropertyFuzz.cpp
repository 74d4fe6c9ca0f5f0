// Fuzz target: a property record as stored data gives it (any bytes, texts possibly without
// their terminator), through the parse step, a read as a core variant and the text step.
#include "Core/AxlKernel/text/ZoVariant.h"
#include "data/descriptors/level/AssetProperty.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 4096)
        return 0;
    static const uint32_t kTypes[] = {OV::kPropertyTypeInt,   OV::kPropertyTypeUInt32, OV::kPropertyTypeGuid,
                                      OV::kPropertyTypeFloat, OV::kPropertyTypeBool,   OV::kPropertyTypeChar,
                                      0x12345678u};
    // A heap copy of exactly one record, so that a read past it is caught.
    auto* property = new OV::cAssetProperty;
    std::memset(property, 0, sizeof *property);
    std::memcpy(property, data + 1, size - 1 < sizeof *property ? size - 1 : sizeof *property);
    property->mType = kTypes[data[0] % std::size(kTypes)];
    OV::ParseAssetProperty(*property);
    ZoVariant value;
    OV::ReadAssetPropertyValue(*property, value);
    OV::AssetPropertyToText(*property);
    delete property;
    return 0;
}
