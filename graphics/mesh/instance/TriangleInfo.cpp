/*
 * Computes the corners of one triangle of a model instance, in local space or moved by the
 * instance's placement. GetWorldCorners asks the subclass for local corners and then transforms
 * them in place. The static kind returns stored positions, while the skinned and drawable kinds
 * pose their animation part anew on each call and blend through SkinCorner, so their answers
 * follow the current animation.
 */
#include "graphics/mesh/instance/TriangleInfo.h"

#include "app/kernel/render/MeshData.h"
#include "graphics/mesh/instance/CustomDrawable.h"
#include "graphics/mesh/instance/MeshPrimitiveAccess.h"
#include "graphics/mesh/instance/ModelAnimationState.h"
#include "graphics/mesh/instance/ModelInstance.h"

#include <cstring>

void SkinCorner(const float p[3], const int32_t bones[4], const float weights[4], const float* palette,
                uint32_t paletteEntries, float out[3])
{
    // Skipped influences add nothing, so a corner with no usable bone stays at the origin.
    out[0] = out[1] = out[2] = 0.0f;
    for (int k = 0; k < 4; ++k) {
        if (bones[k] < 0 || uint32_t(bones[k]) >= paletteEntries || !palette)
            continue;
        // Each bone takes twelve floats, so bone 2 starts at float 24. The fourth float of each
        // row is the translation, and it is weighted along with the rest. Weights are used as
        // given, without being normalized.
        const float* m = palette + size_t(bones[k]) * 12;
        for (int r = 0; r < 3; ++r)
            out[r] += weights[k] * (m[4 * r] * p[0] + m[4 * r + 1] * p[1] + m[4 * r + 2] * p[2] + m[4 * r + 3]);
    }
}

TriangleInfo::TriangleInfo(cModelInstance* instance, int32_t primitive) : mInstance(instance), mPrimitive(primitive)
{
    if (mInstance)
        mInstance->AddRef();
}

TriangleInfo::~TriangleInfo()
{
    if (mInstance)
        mInstance->Release();
}

int32_t TriangleInfo::Release()
{
    const int32_t left = --mRefCount;
    // The count starts at zero, so a creator has to call AddRef before a matching Release; a
    // Release with no reference held deletes the object too.
    if (left <= 0) {
        delete this;
        return 0;
    }
    return left;
}

bool TriangleInfo::GetWorldCorners(float out[9])
{
    if (!GetLocalCorners(out))
        return false;
    // With no instance there is no placement, and the local corners are the answer.
    if (!mInstance)
        return true;
    const Transform& t = mInstance->transform;
    for (int c = 0; c < 3; ++c) {
        float* p = out + 3 * c;
        // The copy starts as the unrotated corner and keeps p intact while all three rotated
        // components are computed from it.
        float q[3] = {p[0], p[1], p[2]};
        if (t.mFlags & Transform::kFlagRotation)
            for (int k = 0; k < 3; ++k)
                q[k] = p[0] * t.mRotation.m[k] + p[1] * t.mRotation.m[3 + k] + p[2] * t.mRotation.m[6 + k];
        // Scale comes before position, and both apply whatever the rotation flag says: a component
        // of 3 with scale 2 and position 10 becomes 16.
        for (int k = 0; k < 3; ++k)
            p[k] = q[k] * t.mScale + t.mPosition[k];
    }
    return true;
}

TriangleInfoStatic::TriangleInfoStatic(cModelInstance* instance, int32_t primitive, const float corners[9])
    : TriangleInfo(instance, primitive)
{
    std::memcpy(mCorners, corners, sizeof mCorners);
}

bool TriangleInfoStatic::GetLocalCorners(float out[9])
{
    std::memcpy(out, mCorners, sizeof mCorners);
    return true;
}

TriangleInfoSkinned::TriangleInfoSkinned(cModelInstance* instance, int32_t primitive, const Corner corners[3],
                                         cModelAnimationPart* part)
    : TriangleInfo(instance, primitive), mPart(part)
{
    std::memcpy(mCorners, corners, sizeof mCorners);
}

bool TriangleInfoSkinned::GetLocalCorners(float out[9])
{
    const float* palette = nullptr;
    uint32_t entries = 0;
    // Posing comes first because the output array is read straight after it; its float count
    // divided by the floats per entry gives the bone limit for SkinCorner.
    if (mPart && cModelAnimationState::EvaluatePartPose(*mPart, nullptr)) {
        palette = mPart->output.data();
        entries = uint32_t(mPart->output.size() / cModelAnimationState::kEntryFloats);
    }
    for (int c = 0; c < 3; ++c)
        SkinCorner(mCorners[c].position, mCorners[c].bones, mCorners[c].weights, palette, entries, out + 3 * c);
    return true;
}

TriangleInfoDrawable::TriangleInfoDrawable(cModelInstance* instance, int32_t primitive,
                                           ITrianglePrimitiveSource* source, cModelAnimationPart* part)
    : TriangleInfo(instance, primitive), mSource(source), mPart(part)
{
}

TriangleInfoDrawable::~TriangleInfoDrawable()
{
    if (mSource)
        mSource->Release();
}

bool TriangleInfoDrawable::GetLocalCorners(float out[9])
{
    const float* palette = nullptr;
    uint32_t entries = 0;
    if (mPart && cModelAnimationState::EvaluatePartPose(*mPart, nullptr)) {
        palette = mPart->output.data();
        entries = uint32_t(mPart->output.size() / cModelAnimationState::kEntryFloats);
    }
    MeshPrimitiveIterator it;
    // The iterator has to be positioned on the primitive before any corner is read, and a
    // primitive of another class is refused because exactly three corners are written.
    if (!mSource || !mSource->PositionPrimitive(it, GetPrimitive()) || it.mPrimitiveClass != 3)
        return false;
    for (int c = 0; c < 3; ++c) {
        float p[3];
        // A failure here can leave earlier corners already written, so out is meaningful only when
        // the result is true.
        if (!OV::GetCornerVector3(it, p, kTypeVector3, c, kUsagePosition, -1))
            return false;
        int32_t bones[4];
        float weights[4];
        // Without a pose or skinning data the corner keeps its unskinned position; this is decided
        // for each corner separately.
        if (palette && OV::GetCornerSkinning(it, c, bones, weights))
            SkinCorner(p, bones, weights, palette, entries, out + 3 * c);
        else
            std::memcpy(out + 3 * c, p, sizeof p);
    }
    return true;
}
