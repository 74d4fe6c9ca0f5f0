#pragma once
// A drawable a model supplies for each of its instances (morph drawing, cut models): it
// draws after the instance's meshes, may supply the meshes the instance's geometry queries
// read, and may answer triangle questions itself.

#include "Core/AxlKernel/memory/IRefCount.h"

#include <cstdint>
#include <vector>

class cMeshData;
class cModelInstance;
struct MeshDrawContext;
struct MeshPrimitiveIterator;
namespace Materials {
struct cMaterial;
}

// What a drawable hands back for a triangle question: it positions an iterator on a
// primitive of its own meshes.
class ITrianglePrimitiveSource : public Zo::COM::IRefCount
{
public:
    virtual bool PositionPrimitive(MeshPrimitiveIterator& iterator, int32_t primitive) = 0;
};

class ICustomDrawable : public Zo::COM::IRefCount
{
public:
    virtual void Draw(cModelInstance& instance, MeshDrawContext& context, void* drawArgument) = 0;
    // The instance's per-mesh compiled materials; the vector outlives the drawable.
    virtual void SetMaterials(std::vector<Materials::cMaterial*>* materials) = 0;
    // Appends its meshes (one reference each) and returns true when it supplies them.
    virtual bool CollectMeshes(std::vector<cMeshData*>& out) = 0;
    // A source for the primitive with one reference in out; false when it has none.
    virtual bool FillTriangleInfo(int32_t primitive, ITrianglePrimitiveSource*& out) = 0;
    // This instance's own morph weights, one per morph channel, standing over the ones its
    // material carries (count 0: the material's again); false for a drawable that morphs nothing.
    virtual bool SetOwnMorphWeights(const float* weights, uint32_t count)
    {
        (void)weights;
        (void)count;
        return false;
    }
};

class ICustomDrawableFactory
{
public:
    // A new drawable with no reference taken yet, or null.
    virtual ICustomDrawable* CreateDrawable() = 0;

protected:
    ~ICustomDrawableFactory() = default;
};
