#include "bake/stages/targets/BakedModelWriter.h"

#include "app/kernel/IPropertyManager.h"
#include "app/kernel/PropertyList.h"
#include "bake/blockdata/BakeCompletion.h"
#include "app/resources/AppDatabases.h"
#include "app/kernel/AppServiceTables.h"
#include "graphics/core/system/services/GraphicsSystem.h"
#include "graphics/core/textures/GameModel.h"
#include "graphics/mesh/MeshVertexId.h"
#include "graphics/mesh/build/ModelBuild.h"
#include "graphics/mesh/build/ModelSave.h"

namespace BakeTextures {

bool cBakedModelWriter::MarkMesh(cMeshData& mesh, uint32_t id)
{
    return SetMeshVertexId(mesh, id);
}

bool cBakedModelWriter::StartMeshWrite(const sBakedMeshWrite& write, cJob* after, cJob** first)
{
    ModelBuildRequest request;
    request.mMeshSet = write.mTextureSet;
    request.mHasKDTreeKey = write.mHasSecondKey;
    request.mKDTreeKey = write.mSecondKey;
    request.mSaveTarget = GetAppDatabase(kAppDatabaseGraphicsCache);
    request.mJobAfter = after;
    request.mJobHolder = first;
    return StartModelBuild(write.mMeshes, write.mInstance, write.mGroup, &request);
}

bool cBakedModelWriter::SaveList(cPropertyList* list, uint32_t instance, uint32_t group)
{
    IDatabase* cache = GetAppDatabase(kAppDatabaseGraphicsCache);
    return list && cache && SavePropertyList(list, {instance, kPropertyListTypeId, group}, cache, true);
}

bool cBakedModelWriter::CopyHiresResults(uint32_t instance, uint32_t group)
{
    IPropertyManager* properties = GetPropertyManager();
    cPropertyList* model = nullptr;
    cPropertyList* partSet = nullptr;
    if (properties)
    {
        properties->GetPropertyList(instance, group, model);
        properties->GetPropertyList(instance, PartSetGroup(group), partSet);
    }
    const bool copied = BlockData::CopyHighDetailResults(model, partSet);
    if (copied)
        BlockData::SendModelPropertiesChanged(instance, group);
    if (model)
        model->Release();
    if (partSet)
        partSet->Release();
    return copied;
}

cTextureManager* cBakedModelWriter::GetTextureManager()
{
    cGraphicsSystem* graphics = GetGraphicsSystem();
    return graphics ? graphics->GetTextureManager() : nullptr;
}

} // namespace BakeTextures
