/*
 * Hashes the type names on the first call and hands out the same table by reference from then on.
 */
#include "simulator/assets/FieldTypeIds.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"

namespace OV {

const FieldTypeIds& GetFieldTypeIds()
{
    // A static local is initialised once, even with several threads calling. Since t starts out
    // uninitialised, a member added to the struct must also be assigned here.
    static const FieldTypeIds ids = [] {
        auto id = [](const char* name) { return Zo::StdC::FNV1HashString8NoCase(name); };
        FieldTypeIds t;
        t.mInt = id("int");
        t.mUint32 = id("uint32_t");
        t.mObjId = id("tObjID");
        t.mGuid = id("guid");
        t.mUint64 = id("uint64_t");
        t.mFloat = id("float");
        t.mBool = id("bool");
        t.mEnum = id("enum");
        t.mVector2 = id("cOVVector2");
        t.mVector3 = id("cOVVector3");
        t.mVector4 = id("cOVVector4");
        t.mQuaternion = id("cOVQuaternion");
        t.mChar = id("char");
        t.mText = id("char*");
        t.mKey = id("Key");
        t.mLocalized = id("cLocalizedAssetString");
        t.mArray = id("array");
        t.mNullable = id("nullable");
        t.mAsset = id("asset");
        return t;
    }();
    return ids;
}

} // namespace OV
