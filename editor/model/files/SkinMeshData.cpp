/*
 * Finds the skin mesh data in a resource: Cast hands out this as void*, so From must convert it
 * back to that same type.
 */
#include "editor/model/files/SkinMeshData.h"

void* cSkinMeshData::Cast(uint32_t id)
{
    if (id == ModelResourceId::kSkinMeshData)
        return this;
    return cModelFileResource::Cast(id);
}

cSkinMeshData* cSkinMeshData::From(IResourceObject* resource)
{
    cModelFileResource* file = dynamic_cast<cModelFileResource*>(resource);
    return file ? static_cast<cSkinMeshData*>(file->Cast(ModelResourceId::kSkinMeshData)) : nullptr;
}
