#pragma once
// The type words (lower-case FNV-1 ids of the type names) that the record storage and the
// value text parser decide by.

#include <cstdint>

namespace OV {

struct FieldTypeIds
{
    uint32_t mInt, mUint32, mObjId, mGuid, mUint64, mFloat, mBool, mEnum;
    uint32_t mVector2, mVector3, mVector4, mQuaternion;
    uint32_t mChar, mText, mKey, mLocalized, mArray, mNullable, mAsset;
};

const FieldTypeIds& GetFieldTypeIds();

} // namespace OV
