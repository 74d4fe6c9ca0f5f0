/*
 * Finds the model data record behind a resource by asking its Cast for the record's id, and sets
 * up new block records with their non-zero defaults.
 */
#include "editor/model/files/EditorModelData.h"

void* cEditorModelData::Cast(uint32_t id)
{
    if (id == ModelResourceId::kModelData)
        return this;
    return cModelFileResource::Cast(id);
}

cEditorModelData* cEditorModelData::From(IResourceObject* resource)
{
    cModelFileResource* file = dynamic_cast<cModelFileResource*>(resource);
    return file ? static_cast<cEditorModelData*>(file->Cast(ModelResourceId::kModelData)) : nullptr;
}

void InitNewBlockRecord(ModelBlockRecord& block)
{
    using namespace ModelRecordField;
    block.Clear();
    block.SetI32(kBlockGroupId, -1);
    block.SetI32(kBlockInstanceId, -1);
    block.SetI32(kParentIndex, -1);
    block.SetI32(kSymmetricIndex, -1);
    // Steps of 16 bytes, one row plus one float, hit the diagonal of the 3x3 matrix: offsets 92,
    // 108 and 124.
    for (uint32_t row = 0; row < 3; ++row)
        block.SetF32(kUserOrientation + row * 16, 1.0f);
    block.SetU32(kLimbType, kLimbTypeNone);
}
