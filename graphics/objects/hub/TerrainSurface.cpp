/*
 * Fills the per-component frame of a level surface in a block handed in by the caller, taking at
 * most one of the two transforms.
 */
#include "graphics/objects/hub/TerrainSurface.h"

#include "effects/core/SurfaceReference.h"

#include <new>

void cTerrainSurface::Setup(const Plexa::SurfaceReference* reference, const Transform* local, const Transform* parent,
                            void* data)
{
    if (!data)
        return;
    // The block must hold DataSize() bytes. When both flags are set, a local transform that is
    // present wins.
    auto* frame = new (data) cFrame{};
    const uint32_t flags = reference ? reference->mFlags : 0;
    if ((flags & kUseLocalInverse) && local)
    {
        frame->mTransform = *local;
        frame->mTransform.Invert();
    }
    else if ((flags & kUseParent) && parent)
        frame->mTransform = *parent;
    if (reference && !reference->mPoints.empty())
    {
        frame->mPoint[0] = reference->mPoints[0][0];
        frame->mPoint[1] = reference->mPoints[0][1];
        frame->mPoint[2] = reference->mPoints[0][2];
    }
}
