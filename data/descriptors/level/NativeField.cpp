/*
 * Builds a field record in code, hashing the type and member names so that it can be matched by id
 * like any other field.
 */
#include "data/descriptors/level/NativeField.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"

namespace OV {

FieldDescriptor NativeField(const char* typeName, uint32_t size, const char* name, size_t offset, uint32_t kind,
                            uint32_t defaultBits)
{
    FieldDescriptor f{};
    f.mTypeName = typeName;
    f.mTypeId = Zo::StdC::FNV1HashString8NoCase(typeName);
    f.mElementSize = size;
    f.mName = name;
    f.mNameId = Zo::StdC::FNV1HashString8NoCase(name);
    f.mOffset = static_cast<uint32_t>(offset);
    f.mCount = 1;
    f.mDefault = {defaultBits, nullptr, 0};
    // The id is hashed from the same "0" text, so name and id agree.
    f.mSubTypeName = "0";
    f.mSubTypeId = Zo::StdC::FNV1HashString8NoCase("0");
    f.mKind = kind;
    return f;
}

} // namespace OV
