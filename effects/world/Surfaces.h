#pragma once
// Collision surfaces: shared, counted objects registered with the effects manager under an
// (id, group) pair, which components bind through their descriptions' surface references.
// A binding reserves room for the surface's per-component data and per-particle (aux) data in
// the component's blocks, one binding after the other.
//
// The four built-in kinds (group 0): the quad (a parallelogram from a corner and two edges),
// the sphere (centre and radius, in a frame), the twin sphere (two unit spheres at x = -0.8 and
// 0.8 in the parent's frame) and the random-level plane (a horizontal plane at a random level
// 0 to 3 per particle).

#include "effects/core/SurfaceReference.h"
#include "effects/world/CountedRef.h"

#include "graphics/core/maths/Transform.h"

#include "Core/AxlKernel/memory/IRefCount.h"

#include <cstdint>
#include <vector>

namespace Plexa
{

class cEffectsManager;
class cVisualEffect;

class ISurface : public Zo::COM::IRefCount
{
public:
    // Moving from oldPos to pos, within radius of the surface: pos moved to the contact
    // position, the normal written, true.
    virtual bool Collide(float radius, const float* oldPos, float* pos, float* outNormal, void* data, void* aux) = 0;
    // 0 for kinds without a distance.
    virtual float Distance(const float* pos, void* data, void* aux) = 0;
    // The nearest point (outPos may be pos), its normal and, when asked, the orientation
    // quaternion of the normal's frame.
    virtual bool ClosestPoint(const float* pos, float* outPos, float* outNormal, float* outOrientation, void* data,
                              void* aux) = 0;
    // pos moved onto the surface and dir turned into its tangent plane (length kept); the
    // rotation from the old dir to the new one when asked.
    virtual bool Slide(const float* from, float* pos, float* dir, float* outRotation, void* data, void* aux) = 0;
    virtual int32_t DataSize() const = 0;
    virtual void Setup(const SurfaceReference* reference, const Transform* local, const Transform* parent,
                       void* data) = 0;
    virtual void Reserved9() {}
    virtual int32_t AuxSize() const = 0;
    virtual void InitAux(const SurfaceReference* reference, void* aux, cVisualEffect* effect) = 0;
    virtual void Reserved12() {}
};

struct SurfaceBinding
{
    tCountedRef<ISurface> mSurface;
    const SurfaceReference* mReference = nullptr;
    int32_t mDataSize = 0;
    int32_t mDataOffset = 0;
    int32_t mAuxSize = 0;
    int32_t mAuxOffset = 0;
};

// The per-component data of the built-in kinds.
struct QuadSurfaceData
{
    float mNormal[3];
    float mPlane; // n . p + d = 0 on the plane
    float mCorners[4][3];
    Transform mParent;
    int32_t mDominantAxis;
};
struct SphereSurfaceData
{
    Transform mFrame;
    float mCentre[3];
    float mRadius;
};
struct TwinSphereSurfaceData
{
    Transform mFrame;
};

// New built-in surfaces, with one reference for the caller.
ISurface* MakeQuadSurface();
ISurface* MakeSphereSurface();
ISurface* MakeTwinSphereSurface();
ISurface* MakeRandomLevelSurface();

// One binding per reference whose surface is registered (the others are skipped), with the
// totals grown by each surface's sizes; anyConstraint (when given) becomes true when a bound
// reference sticks, slides or has flag 0x8.
void BuildSurfaceBindings(const cEffectsManager& manager, const std::vector<SurfaceReference>& references,
                          std::vector<SurfaceBinding>& bindings, int32_t* dataTotal, int32_t* auxTotal,
                          bool* anyConstraint);

} // namespace Plexa
