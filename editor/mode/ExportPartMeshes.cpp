/*
 * Collects a part's meshes for an export and answers what its draw batches are painted with.
 * MeshesOf takes the instance's objects from the part's model world, keeps those that carry a mesh
 * and stores the list in mLists with one reference per mesh. FirstMeshOf goes through the same
 * path, so it too adds a list and counts as a request. The pointers handed out stay valid until
 * the cExportPartMeshes object is destroyed.
 */
#include "editor/mode/ExportPartMeshes.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/render/MeshData.h"
#include "editor/parts/EditorRigblock.h"
#include "graphics/core/materials/MaterialManager.h"
#include "graphics/mesh/instance/ModelInstance.h"
#include "graphics/world/IEditorModelWorld.h"

#include <cstring>

cExportPartMeshes::~cExportPartMeshes()
{
    for (std::vector<cMeshData*>* list : mLists)
    {
        for (cMeshData* mesh : *list)
            mesh->Release();
        delete list;
    }
}

const std::vector<cMeshData*>* cExportPartMeshes::MeshesOf(const cEditorRigblock* part)
{
    // Counted before any test, so null and skin-covered parts are included.
    ++mAsked;
    // The skin carries a part it covers: never a rigid piece of its own, with a skin or
    // without one (then it stands as its box or its joint).
    if (part && part->HasFlag(cEditorRigblock::kFlagOwnSkin))
        return nullptr;
    IEditorModelWorld* world = part ? part->mpModelWorld : nullptr;
    std::vector<Zo::COM::IRefCount*> objects;
    if (!world || !part->mpModelInstance || !world->GetInstanceObjects(part->mpModelInstance, objects))
        return nullptr;
    auto* meshes = new std::vector<cMeshData*>;
    for (Zo::COM::IRefCount* object : objects)
    {
        if (!object)
            continue;
        if (auto* listed = dynamic_cast<IEditorInstanceMesh*>(object); listed && listed->GetMesh())
        {
            // Taken before the object is released below, since that release may drop the last
            // other hold on the mesh.
            listed->GetMesh()->AddRef();
            meshes->push_back(listed->GetMesh());
        }
        object->Release();
    }
    // An empty list is never stored, so FirstMeshOf can call front() unchecked and GetListedCount
    // counts only calls that found a mesh.
    if (meshes->empty())
    {
        delete meshes;
        return nullptr;
    }
    mLists.push_back(meshes);
    return meshes;
}

const cMeshData* cExportPartMeshes::FirstMeshOf(const cEditorRigblock* part)
{
    const std::vector<cMeshData*>* meshes = MeshesOf(part);
    return meshes ? meshes->front() : nullptr;
}

const Materials::cMaterial* cPartBatchMaterials::GetMaterial(uint32_t materialId)
{
    auto* manager = static_cast<Materials::cMaterialManager*>(::GetMaterialManager());
    return manager && materialId != Materials::kNoMaterial ? manager->GetMaterial(materialId) : nullptr;
}

int32_t cPartBatchMaterials::GetTypeCode(const Materials::cMaterial* material)
{
    const void* item = MaterialKeyItem(material);
    // -1 stands for a material without a key item.
    int32_t code = -1;
    if (item)
        std::memcpy(&code, item, sizeof code);
    return code;
}

bool cPartBatchMaterials::GetPartPaint(int32_t typeCode, uint32_t& paint, float colour1[3], float colour2[3])
{
    if (!mpPart)
        return false;
    const RigblockPaint found = mpPart->GetPaintOrDefault(typeCode);
    paint = found.mPaintId;
    // The size comes from the source array, because colour1 is a pointer here and its sizeof would
    // be a pointer's.
    std::memcpy(colour1, found.mColor1, sizeof found.mColor1);
    std::memcpy(colour2, found.mColor2, sizeof found.mColor2);
    return true;
}
