/*
 * Builds field descriptors by hand for tests, with ids hashed from names without regard to case.
 */
#pragma once
// Field records of the tests' own small record types.

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "data/descriptors/TypeDescriptor.h"

#include <cstdint>

namespace OV::testing {

inline uint32_t Id(const char* name) { return Zo::StdC::FNV1HashString8NoCase(name); }

// Type, name and subtype ids are computed from the very strings stored beside them, so an id
// cannot disagree with its name; members not assigned here keep their state from f{}.
inline FieldDescriptor MakeField(const char* type, const char* name, uint32_t offset, uint32_t elementSize = 4,
                                 const char* subType = "0", uint32_t subSize = 0, int32_t companion = 0,
                                 uint32_t count = 1)
{
    FieldDescriptor f{};
    f.mTypeName = type;
    f.mTypeId = Id(type);
    f.mElementSize = elementSize;
    f.mName = name;
    f.mNameId = Id(name);
    f.mOffset = offset;
    f.mCount = count;
    f.mSubTypeName = subType;
    f.mSubTypeId = Id(subType);
    f.mSubElementSize = subSize;
    f.mCompanionOffset = companion;
    f.mKind = kFieldKindLocal;
    return f;
}

} // namespace OV::testing
