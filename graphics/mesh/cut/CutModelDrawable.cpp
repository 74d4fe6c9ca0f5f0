/*
 * Cuts an instance's meshes on the first draw and dispatches the resulting geometry on that draw
 * and later ones. The cutter and placement set are held by reference from construction to
 * destruction, while the cut lists belong to the drawable. When a placement set exists, list i is
 * paired with pool i and drawn once for each in-use record.
 */
#include "graphics/mesh/cut/CutModelDrawable.h"

#include "app/kernel/render/MeshData.h"

#include "graphics/mesh/cut/PlacementPool.h"
#include "graphics/mesh/instance/MeshDrawContext.h"
#include "graphics/mesh/instance/ModelInstance.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"

#include <algorithm>
#include <new>

namespace OV {

namespace {

constexpr uint32_t kCullNone = 1;

} // namespace

CutModelDrawable::CutModelDrawable(MeshCutter* cutter, PlacementSet* placements)
    : mCutter(cutter), mPlacements(placements)
{
    if (mCutter)
        mCutter->AddRef();
    if (mPlacements)
        mPlacements->AddRef();
}

CutModelDrawable::~CutModelDrawable()
{
    DestroyGeometryLists(mLists);
    if (mPlacements)
        mPlacements->Release();
    if (mCutter)
        mCutter->Release();
}

int32_t CutModelDrawable::Release()
{
    const int32_t left = --mRefCount;
    if (left == 0)
        delete this;
    return left;
}

void CutModelDrawable::Draw(cModelInstance& instance, MeshDrawContext& context, void* drawArgument)
{
    // A filled mLists marks the cut as done, so later changes to the instance's meshes do not
    // reach it.
    if (mLists.empty() && mCutter) {
        std::vector<cMeshData*> meshes;
        instance.CollectSourceMeshes(meshes);
        mCutter->CutMeshesToGeometry(meshes, mLists);
        // Collecting hands over references, which are dropped once the geometry lists have been
        // built.
        for (cMeshData* mesh : meshes)
            mesh->Release();
    }

    tz::graphics::SetRenderState(D3DRS_CULLMODE, kCullNone);
    tz::graphics::Driver().changed |= tz::graphics::kChangedRenderStates;

    if (!mPlacements) {
        for (const GeometryList& list : mLists)
            for (const auto& [geometry, tag] : list)
                instance.DispatchMesh(geometry, tag, drawArgument, context);
        return;
    }
    // Indices missing on either side are not drawn: with three pools and two lists, the third pool
    // is ignored.
    const size_t lists = std::min(mPlacements->mPools.size(), mLists.size());
    for (size_t i = 0; i < lists; ++i)
        for (const PlacementRecord& record : mPlacements->mPools[i].Records()) {
            if (record.mLink != PlacementRecord::kInUse)
                continue;
            SetDrawWorldTransform(record.mPair.mWorld, context);
            for (const auto& [geometry, tag] : mLists[i])
                instance.DispatchMesh(geometry, tag, drawArgument, context);
        }
}

CutModelDrawable* CreateCutModelDrawable(MeshCutter* cutter, PlacementSet* placements)
{
    if (!cutter)
        return nullptr;
    auto* drawable = new (std::nothrow) CutModelDrawable(cutter, placements); // "OV_Graphics"
    // The count starts at 0, so this gives the caller the first reference.
    if (drawable)
        drawable->AddRef();
    return drawable;
}

} // namespace OV
