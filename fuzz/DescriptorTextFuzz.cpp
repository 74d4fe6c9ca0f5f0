// Fuzz target: field values read from asset text through the primitive converters and enum
// names, then written back as text. The first byte picks the type; the rest is the text.
#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "data/descriptors/PrimitiveTextConverter.h"
#include "data/descriptors/RecordArena.h"
#include "data/descriptors/TypeRegistry.h"
#include "data/descriptors/tArenaPointer.h"

#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 4096)
        return 0;
    static const char* const kTypes[] = {"int", "uint32_t", "float", "bool", "char*", "cOVVector2"};
    static const OV::EnumPair kEnum[] = {{0, "Free Camera"}, {2, "Maya Camera"}, {2, "maya"}};
    OV::cTypeRegistry& registry = OV::GetTypeRegistry();
    if (registry.Converters().empty())
        registry.RegisterPrimitiveTypeParsers();
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    const char* type = kTypes[data[0] % std::size(kTypes)];
    const OV::PrimitiveTextConverter* converter =
        registry.Converters().at(Zo::StdC::FNV1HashString8NoCase(type));
    uint8_t value[8] = {};
    converter->FromText(value, text.c_str());
    char out[64];
    converter->ToText(out, size % sizeof out, value);
    if (std::strcmp(type, "char*") == 0) {
        OV::tArenaPointer<char> slot;
        std::memcpy(&slot, value, sizeof slot);
        OV::cRecordArena::Global().Free(slot.Offset());
    }
    int32_t e = 0;
    OV::EnumValueOfName(text.c_str(), kEnum, 3, &e);
    return 0;
}
