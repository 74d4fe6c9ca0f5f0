/*
 * Starts the model builds that write baked meshes to the graphics cache, saves property lists
 * there, and reads finished models back for the log. StartMeshWrite notes each level-of-detail
 * model whose build it starts; AfterWrites later uses and removes that note to decide whether a
 * second model is read back. The read-back must wait for the saves, so it runs inside the callback
 * given to Resource::AfterSaves. Database, graphics system and property manager are fetched afresh
 * by each method.
 */
#include "bake/stages/targets/BakedModelWriter.h"

#include "app/kernel/AppLog.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/PropertyList.h"
#include "bake/blockdata/BakeCompletion.h"
#include "app/resources/AppDatabases.h"
#include "app/resources/AsyncSave.h"
#include "app/resources/IDatabase.h"
#include "app/kernel/AppServiceTables.h"
#include "graphics/core/system/services/GraphicsSystem.h"
#include "graphics/core/textures/GameModel.h"
#include "graphics/core/textures/GraphicsFactory.h"
#include "graphics/core/textures/MITextureSet.h"
#include "graphics/core/textures/MaterialInfo.h"
#include "graphics/core/textures/TextureManager.h"
#include "platform/src/graphics/core/device/target/dx9/VertexBuffer.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include "graphics/mesh/MeshVertexId.h"
#include "graphics/mesh/build/ModelBuild.h"
#include "graphics/mesh/build/ModelSave.h"

namespace BakeTextures {
namespace {

// The model record of the key read from the graphics cache by the graphics factory, logged.
void LogReadBack(const Zo::ResourceKey& key)
{
    IDatabase* cache = GetAppDatabase(kAppDatabaseGraphicsCache);
    cGraphicsSystem* graphics = GetGraphicsSystem();
    cGraphicsFactory* factory = graphics ? graphics->GetGraphicsFactory() : nullptr;
    IDatabaseRecord* record = nullptr;
    IResourceObject* object = nullptr;
    // The steps depend on one another from left to right, so the first failure stops the rest. The
    // record may already be open when the resource creation fails, which is why the failure path
    // still releases it.
    if (!cache || !factory || !cache->OpenRecord(key, &record, 1, 6, false, nullptr) || !record ||
        !factory->CreateResource(record, &object, nullptr, kGameModelResourceType) || !object)
    {
        if (record)
            record->Release();
        AppLog("bake writes: 0x%08x!0x%08x does not read back", key.mGroup, key.mInstance);
        return;
    }
    record->Release();
    // An object of another class gives null here; the log then shows 0 geometries, 0 vertices and
    // no texture set.
    auto* model = dynamic_cast<cGameModel*>(object);
    uint32_t vertices = 0;
    std::string maps;
    if (model)
    {
        for (const tz::graphics::VertexBuffer* buffer : model->mVertexBuffers)
            vertices += buffer ? buffer->count : 0;
        cTextureManager* textures = graphics->GetTextureManager();
        // The maps are taken from the first material info alone.
        const cMaterialInfo* info = model->mMaterialInfo.empty() ? nullptr : model->mMaterialInfo[0];
        for (const cMaterialInfoData* entry : info ? info->GetEntries() : std::vector<cMaterialInfoData*>{})
        {
            if (entry->mId != kShaderDataTextureSet)
                continue;
            const cMITextureSet& set = static_cast<const cMITextureSetData*>(entry)->mSet;
            // The count is also held to kTextureSetSlots, so a larger stored count cannot run past
            // the slot array.
            for (uint32_t s = 0; s < set.mCount && s < kTextureSetSlots; ++s)
            {
                Zo::ResourceKey map{};
                if (set.mSlots[s].mTexture && textures)
                    textures->GetTextureKey(map, set.mSlots[s].mTexture);
                // A space and 0x with eight digits take 11 characters and the terminator, well
                // within 24. Slots without a texture are printed too, so the position in the log
                // tells the slot.
                char text[24];
                std::snprintf(text, sizeof text, "%s0x%08x", maps.empty() ? "" : " ", map.mGroup);
                maps += text;
            }
        }
    }
    AppLog("bake writes: 0x%08x!0x%08x read back, %zu geometries, %u vertices, texture set %s", key.mGroup,
           key.mInstance, model ? model->mGeometries.size() : size_t(0), vertices, maps.empty() ? "none" : maps.c_str());
    object->Release();
}

} // namespace

void cBakedModelWriter::AfterWrites(const Zo::ResourceKey& model, std::function<void()> done)
{
    // The type is 0, as in the keys StartMeshWrite notes; with another type the search would find
    // nothing.
    const Zo::ResourceKey lod{model.mInstance, 0, LodModelGroup(model.mGroup)};
    const auto found = std::find(mLodWrites.begin(), mLodWrites.end(), lod);
    const bool lodWritten = found != mLodWrites.end();
    // The note is used up now, not in the callback, so a write started later is noted anew and
    // belongs to the next call.
    if (lodWritten)
        mLodWrites.erase(found);
    // The callback runs later, so it holds its own copies of the key, the flag and the done
    // function and does not refer to the writer.
    Resource::AfterSaves([model, lodWritten, done = std::move(done)]() {
        LogReadBack({model.mInstance, kGameModelResourceType, model.mGroup});
        if (lodWritten)
            LogReadBack({model.mInstance, kGameModelResourceType, LodModelGroup(model.mGroup)});
        // Called whether or not the read-backs worked; their failures go to the log only.
        done();
    });
}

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
    // A build that does not start leaves no note, so AfterWrites does not look for its model.
    if (!StartModelBuild(write.mMeshes, write.mInstance, write.mGroup, &request))
        return false;
    const Zo::ResourceKey key{write.mInstance, 0, write.mGroup};
    // A group that LodModelGroup maps to itself is taken as a level-of-detail group. A model
    // written twice before the read-back is noted once, since AfterWrites erases just one entry.
    if (write.mGroup == LodModelGroup(write.mGroup) &&
        std::find(mLodWrites.begin(), mLodWrites.end(), key) == mLodWrites.end())
        mLodWrites.push_back(key);
    return true;
}

bool cBakedModelWriter::SaveList(cPropertyList* list, uint32_t instance, uint32_t group)
{
    IDatabase* cache = GetAppDatabase(kAppDatabaseGraphicsCache);
    // False without a list or a cache database, before any save is tried.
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
    // Either list may still be null here, when it was not found or there is no property manager.
    const bool copied = BlockData::CopyHighDetailResults(model, partSet);
    // The change is announced only after results were really copied.
    if (copied)
        BlockData::SendModelPropertiesChanged(instance, group);
    // The lists came with a reference each, which is given back on both outcomes.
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
