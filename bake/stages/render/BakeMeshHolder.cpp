/*
 * Holds counted references on a bake's meshes and render objects from construction to destruction,
 * so the raw pointers in its copied lists stay valid while jobs use them. The setters swap one
 * mesh at a time, and the destructor gives back whatever the slots hold by then. Null entries keep
 * their place, because the index is the part.
 */
#include "bake/stages/render/BakeMeshHolder.h"

#include "Core/AxlKernel/messaging/MessageServer.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/render/MeshData.h"

namespace BakeRender {

cBakeMeshHolder::cBakeMeshHolder(const Zo::ResourceKey& model, float scale, const sBakeGeometryLists& lists)
    : mModel(model), mScale(scale), mLists(lists)
{
    for (cMeshData* mesh : mLists.mMeshes)
        if (mesh)
            mesh->AddRef();
    for (cMeshData* mesh : mLists.mHiresMeshes)
        if (mesh)
            mesh->AddRef();
    for (Zo::COM::IRefCount* object : mLists.mRenderObjects)
        if (object)
            object->AddRef();
}

cBakeMeshHolder::~cBakeMeshHolder()
{
    // Nobody else will tell the waiters: the render never began.
    if (!IsStarted())
        if (Zo::Messaging::MessageServer* server = GetMessageManager())
            server->Post(kMsgBakeThumbnailStarted, nullptr, 0);
    SetCombinedMesh(nullptr);
    for (cMeshData* mesh : mLists.mMeshes)
        if (mesh)
            mesh->Release();
    for (cMeshData* mesh : mLists.mHiresMeshes)
        if (mesh)
            mesh->Release();
    for (Zo::COM::IRefCount* object : mLists.mRenderObjects)
        if (object)
            object->Release();
}

void cBakeMeshHolder::SetCombinedMesh(cMeshData* mesh)
{
    // The new reference is taken before the old one goes, so setting the mesh already held cannot
    // destroy it in between.
    if (mesh)
        mesh->AddRef();
    if (mpCombined)
        mpCombined->Release();
    mpCombined = mesh;
}

void cBakeMeshHolder::SetHighDetailMesh(size_t part, cMeshData* mesh)
{
    if (part >= mLists.mHiresMeshes.size())
    {
        if (!mesh)
            return;
        // With 2 entries, part 4 grows the list to 5; slots 2 and 3 stay null and the destructor
        // skips them.
        mLists.mHiresMeshes.resize(part + 1, nullptr);
    }
    if (mesh)
        mesh->AddRef();
    if (mLists.mHiresMeshes[part])
        mLists.mHiresMeshes[part]->Release();
    mLists.mHiresMeshes[part] = mesh;
}

} // namespace BakeRender
