/*
 * Derives a world transform from a local one and a parent, one part at a time, and stores it in
 * mWorld once complete.
 */
#include "graphics/mesh/cut/TransformPair.h"

namespace OV {

void TransformPair::Update(const Transform& parent)
{
    const Transform& local = mLocal;
    Transform world;
    uint16_t changes = 1;

    // Without kInheritScale the parent's scale is still taken, but it is neither flagged nor
    // counted.
    world.mScale = parent.mScale;
    if (mInherit & kInheritScale) {
        world.mScale = local.mScale * parent.mScale;
        world.mFlags |= Transform::kFlagScale;
        ++changes;
    }

    if (local.mFlags & Transform::kFlagPosition) {
        for (int i = 0; i < 3; ++i)
            world.mPosition[i] = local.mPosition[i];
        world.mFlags |= Transform::kFlagPosition;
        ++changes;
    }
    // Positions are simply added, without the parent's rotation or scale: local (1, 0, 0) under
    // parent (5, 0, 0) gives (6, 0, 0). Both position steps count, so the change count can reach
    // 5.
    if ((mInherit & kInheritPosition) && (parent.mFlags & Transform::kFlagPosition)) {
        for (int i = 0; i < 3; ++i)
            world.mPosition[i] += parent.mPosition[i];
        world.mFlags |= Transform::kFlagPosition;
        ++changes;
    }

    const bool localRotation = local.mFlags & Transform::kFlagRotation;
    const bool parentRotation = parent.mFlags & Transform::kFlagRotation;
    if (localRotation) {
        world.mRotation = local.mRotation;
        if (parentRotation)
            world.mRotation *= parent.mRotation;
    } else if (parentRotation) {
        world.mRotation = parent.mRotation;
    }
    if (localRotation || parentRotation) {
        world.mFlags |= Transform::kFlagRotation;
        ++changes;
    }

    world.mChangeCount = changes;
    mWorld.Copy(world);
}

} // namespace OV
