// Fuzz target: plain field values parsed from asset data text. The first byte picks the
// field type (and an inline text's count); the rest is the text.
#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "data/descriptors/TypeDescriptor.h"
#include "simulator/assets/FieldValueText.h"

#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 4096)
        return 0;
    static const char* const kTypes[] = {"int",        "uint32_t",   "tObjID",     "guid",          "uint64_t",
                                         "float",      "bool",       "enum",       "cOVVector2",    "cOVVector3",
                                         "cOVVector4", "cOVQuaternion", "char",    "uint16_t"};
    static const OV::EnumPair kEnum[] = {{0, "Free Camera"}, {2, "Maya Camera"}};
    const char* type = kTypes[data[0] % std::size(kTypes)];
    OV::FieldDescriptor field{};
    field.mTypeName = type;
    field.mTypeId = Zo::StdC::FNV1HashString8NoCase(type);
    field.mCount = std::strcmp(type, "char") == 0 ? 1u + data[0] % 32u : 1u;
    field.mEnumValues = kEnum;
    field.mEnumCount = 2;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    // Exactly the field's bytes, so that a write past them is caught.
    const size_t bytes = std::strcmp(type, "char") == 0 ? field.mCount : 16;
    uint8_t* value = new uint8_t[bytes]();
    OV::ParseFieldValueText(text.c_str(), field, value);
    delete[] value;
    return 0;
}
