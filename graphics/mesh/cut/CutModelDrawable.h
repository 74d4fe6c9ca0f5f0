#pragma once
// The custom drawable of a model instance shown cut apart: on its first draw it collects the
// instance's meshes, cuts them with its cutter and uploads every resulting mesh list as
// geometry; every draw then shows those lists with back-face culling off (left off after
// the draw), each list at the records in use of its placement pool, or once at the
// instance's own placement without a placement set. A new cut needs a new drawable. It is
// its own factory: handing it to cModelInstance::SetCustomDrawable makes the instance hold
// it. Plain reference count; main thread only.

#include "graphics/mesh/cut/MeshCutter.h"
#include "graphics/mesh/instance/CustomDrawable.h"

#include <vector>

namespace OV {

class PlacementSet;

class CutModelDrawable final : public ICustomDrawable, public ICustomDrawableFactory
{
public:
    // Takes a reference on the cutter and on the set (which may be null).
    CutModelDrawable(MeshCutter* cutter, PlacementSet* placements);
    CutModelDrawable(const CutModelDrawable&) = delete;
    CutModelDrawable& operator=(const CutModelDrawable&) = delete;

    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override;

    void Draw(cModelInstance& instance, MeshDrawContext& context, void* drawArgument) override;
    void SetMaterials(std::vector<Materials::cMaterial*>*) override {}
    bool CollectMeshes(std::vector<cMeshData*>&) override { return false; }
    bool FillTriangleInfo(int32_t, ITrianglePrimitiveSource*&) override { return false; }
    ICustomDrawable* CreateDrawable() override { return this; }

    const std::vector<GeometryList>& GeometryLists() const { return mLists; }

private:
    ~CutModelDrawable() override;

    int32_t mRefCount = 0;
    MeshCutter* mCutter;
    std::vector<GeometryList> mLists;
    PlacementSet* mPlacements;
};

// A drawable of the cutter with one reference for the caller; null without a cutter.
CutModelDrawable* CreateCutModelDrawable(MeshCutter* cutter, PlacementSet* placements);

} // namespace OV
