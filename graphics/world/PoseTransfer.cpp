/*
 * Carries the pose of an instance skeleton over to a resource skeleton through a bone map. The
 * state is initialised with the skeleton and map first; the callback then runs the kernel on the
 * shared state, and the offset records are built from what the kernel left there. The kernel goes
 * through the bones parent first, handing a Level from each bone to its children with the world
 * matrix, the scales and the data of the nearest mapped ancestor. Unmapped bones are gathered in a
 * chain that the next mapped bone below them takes into its record.
 */
#include "graphics/world/PoseTransfer.h"

#include "graphics/world/PoseMaths.h"
#include "platform/src/animation/ParentStack.h"
#include "graphics/core/maths/Vector.h"

#include <algorithm>
#include <cstring>

namespace {

const Matrix4 kIdentity{};

// Rows 0-2: the rotation rows of q, row k times s[k]; row 3 = t.
Matrix4 LocalMatrix(const float q[4], const float t[3], const float s[3])
{
    float rows[12];
    QuaternionToRotationRows(rows, q);
    Matrix4 m;
    for (int k = 0; k < 3; ++k) {
        for (int c = 0; c < 3; ++c)
            m[4 * k + c] = rows[4 * k + c] * s[k];
        m[4 * k + 3] = 0;
    }
    m[12] = t[0];
    m[13] = t[1];
    m[14] = t[2];
    m[15] = 1;
    return m;
}

// What a walk carries from a bone to its children.
struct Level
{
    Matrix4 world;                    // the instance bone's world matrix
    // One over the bone's pose scale; a child multiplies it into its local matrix to cancel the
    // scale that it would inherit.
    float inverseScale[3] = {1, 1, 1};
    float scale[3] = {1, 1, 1};       // the bone's pose scale
    Matrix4 mappedInverseBind;        // of the nearest mapped ancestor
    float mappedScale[3] = {1, 1, 1}; // its pose scale
    bool hasMapped = false;
    // The unmapped bones since that ancestor: the product of their local matrices and of
    // their rotations alone; identity when there are none.
    Matrix4 chain;
    Matrix4 chainRotation;
    bool chainEmpty = true;
};

} // namespace

PoseTransferState& GetPoseTransferState()
{
    // The callback has no parameter for the state, so it reaches the state through this single
    // instance, which must be filled before the callback runs.
    static PoseTransferState sState;
    return sState;
}

void InitPoseTransferState(PoseTransferState& state, const SkeletonData& instance, const std::vector<int32_t>& boneMap,
                           uint32_t resourceBoneCount)
{
    // Just the address is kept: the instance skeleton must stay alive and in place for as long as
    // the state is used.
    state.instanceSkeleton = &instance;
    state.instanceBoneCount = instance.count;
    state.resourceBoneCount = resourceBoneCount;
    state.boneMap = boneMap;
    // A short map is padded with -1 so that the missing bones count as unmapped; a longer one is
    // cut.
    state.boneMap.resize(instance.count, -1);
    state.instanceSkin.assign(size_t(instance.count) * 12, 0.0f);
    state.resourcePose.assign(resourceBoneCount, PoseTransferEntry{});
    state.records.assign(resourceBoneCount, PoseTransferRecord{});
    state.runs = 0;
}

Matrix4 InvertAffineOrIdentity(const Matrix4& m)
{
    auto a = [&](int r, int c) { return m[4 * r + c]; };
    const float c00 = a(1, 1) * a(2, 2) - a(1, 2) * a(2, 1);
    const float c01 = a(1, 2) * a(2, 0) - a(1, 0) * a(2, 2);
    const float c02 = a(1, 0) * a(2, 1) - a(1, 1) * a(2, 0);
    const float det = a(0, 0) * c00 + a(0, 1) * c01 + a(0, 2) * c02;
    // Without this test a flattened matrix, such as one with a zero scale on an axis, would fill
    // the result with infinities or NaNs.
    if (det == 0.0f)
        return Matrix4{};
    Matrix4 out;
    out[0] = c00 / det;
    out[1] = (a(0, 2) * a(2, 1) - a(0, 1) * a(2, 2)) / det;
    out[2] = (a(0, 1) * a(1, 2) - a(0, 2) * a(1, 1)) / det;
    out[4] = c01 / det;
    out[5] = (a(0, 0) * a(2, 2) - a(0, 2) * a(2, 0)) / det;
    out[6] = (a(0, 2) * a(1, 0) - a(0, 0) * a(1, 2)) / det;
    out[8] = c02 / det;
    out[9] = (a(0, 1) * a(2, 0) - a(0, 0) * a(2, 1)) / det;
    out[10] = (a(0, 0) * a(1, 1) - a(0, 1) * a(1, 0)) / det;
    out[3] = out[7] = out[11] = 0;
    // The new translation is the old one, negated and taken through the inverted 3x3 part. A scale
    // of 2 with translation (4, 0, 0) inverts to a scale of 0.5 with translation (-2, 0, 0).
    for (int c = 0; c < 3; ++c)
        out[12 + c] = -(a(3, 0) * out[c] + a(3, 1) * out[4 + c] + a(3, 2) * out[8 + c]);
    out[15] = 1;
    return out;
}

void SkeletonParents(const SkeletonData& skeleton, std::vector<int32_t>& out)
{
    out.assign(skeleton.count, -1);
    tz::anim::tParentStack<int32_t, kSkinPaletteStackDepth> stack;
    int32_t parent = -1;
    for (uint32_t i = 0; i < skeleton.count; ++i) {
        // The parent is recorded before Step, since a bone's hierarchy code decides the parent of
        // the bone after it. Without hierarchy words each bone stays a root.
        out[i] = parent;
        if (skeleton.hierarchy)
            stack.Step(skeleton.hierarchy[i], int32_t(i), &parent);
    }
}

std::vector<int32_t> MapBones(const SkeletonData& instance, const SkeletonData* resource)
{
    std::vector<int32_t> map(instance.count, -1);
    if (!resource || !instance.ids || !resource->ids)
        return map;
    // The inner loop doesn't stop at a match, so the last one wins: instance ids {1, 5} against
    // resource ids {5, 1, 5} give {1, 2}.
    for (uint32_t i = 0; i < instance.count; ++i)
        for (uint32_t j = 0; j < resource->count; ++j)
            if (resource->ids[j] == instance.ids[i])
                map[i] = int32_t(j);
    return map;
}

bool SameBoneHierarchy(const SkeletonData& instance, const SkeletonData& resource, const std::vector<int32_t>& boneMap)
{
    std::vector<int32_t> instanceParents, resourceParents;
    SkeletonParents(instance, instanceParents);
    SkeletonParents(resource, resourceParents);
    bool any = false;
    for (uint32_t i = 0; i < instance.count && i < boneMap.size(); ++i) {
        const int32_t m = boneMap[i];
        if (m < 0 || uint32_t(m) >= resource.count)
            continue;
        any = true;
        int32_t ancestor = instanceParents[i];
        if (ancestor < 0) {
            if (resourceParents[size_t(m)] != -1)
                return false;
            continue;
        }
        // Unmapped ancestors are skipped. With parents 0, 1, 2 in a line and the map {0, -1, 1},
        // instance bone 2 finds bone 0, so resource bone 1 must have resource bone 0 as its
        // parent. The lookup stays in range because a parent comes before its children.
        while (ancestor >= 0 && boneMap[size_t(ancestor)] < 0)
            ancestor = instanceParents[size_t(ancestor)];
        if (ancestor < 0 || resourceParents[size_t(m)] != boneMap[size_t(ancestor)])
            return false;
    }
    return any;
}

int ComputePoseTransfer(PoseTransferState& state, const PoseBuffer& pose, const Matrix4* inverseBind)
{
    const SkeletonData* skeleton = state.instanceSkeleton;
    if (!skeleton || !pose.entries || !inverseBind)
        return 1;
    // The smallest count bounds the walk; inverseBind must hold at least that many matrices.
    const uint32_t count = std::min({state.instanceBoneCount, pose.count, skeleton->count});
    // 48 bytes is the stride of one quaternion plus six floats, so the scale sits at floats 7 to
    // 9, behind the rotation and translation.
    const bool scaled = pose.stride == 48;
    tz::anim::tParentStack<Level, kSkinPaletteStackDepth> stack;
    Level parent;
    for (uint32_t i = 0; i < count; ++i) {
        const float* e = pose.Entry(i);
        const float* q = e;
        const float* t = e + 4;
        const float one[3] = {1, 1, 1};
        const float* s = scaled ? e + 7 : one;

        // The instance: local matrix under the parent's inverse scale, world, skin matrix.
        Matrix4 local = LocalMatrix(q, t, s);
        // Scaling the columns cancels the parent's scale for the child's own axes. The translation
        // row is left out, so distances still grow with the parent: under a parent scale of 2, a
        // child at 3 lands 6 away but isn't enlarged.
        for (int k = 0; k < 3; ++k)
            for (int c = 0; c < 3; ++c)
                local[4 * k + c] *= parent.inverseScale[c];
        // Copying the parent's level lets an unmapped bone pass on the mapped ancestor's data
        // unchanged.
        Level bone = parent;
        AffineMultiply(bone.world, local, parent.world);
        Matrix4 skin;
        AffineMultiply(skin, inverseBind[i], bone.world);
        float* entry = state.instanceSkin.data() + 12 * size_t(i);
        // The palette stores the matrix transposed, as three rows of four floats, so the
        // translation's x, y and z end up in floats 3, 7 and 11.
        for (int k = 0; k < 3; ++k)
            for (int r = 0; r < 4; ++r)
                entry[4 * k + r] = skin[4 * r + k];
        for (int k = 0; k < 3; ++k) {
            bone.scale[k] = s[k];
            bone.inverseScale[k] = 1.0f / s[k];
        }

        const int32_t j = i < state.boneMap.size() ? state.boneMap[i] : -1;
        // An index beyond the resource skeleton counts as unmapped, and the bone joins the chain.
        // If two instance bones map to one resource bone, the later one overwrites the earlier.
        if (j >= 0 && uint32_t(j) < state.resourceBoneCount) {
            // The bind placement relative to the nearest mapped ancestor: the resource
            // bone's own bind pose when the two skeletons share their binds.
            Matrix4 bind = InvertAffineOrIdentity(inverseBind[i]);
            Matrix4 localBind;
            // Bind placement times the ancestor's inverse bind gives the placement within that
            // ancestor. Unrotated binds at x = 5 and x = 3 give 2; a pose translation of 2.5 then
            // becomes an offset of 0.5.
            AffineMultiply(localBind, bind, parent.hasMapped ? parent.mappedInverseBind : kIdentity);
            float qb[4];
            const float threshold[4] = {0, 0, 0, 0};
            Matrix3ToQuaternionSimd(qb, localBind, threshold);
            // For a unit quaternion the conjugate is the inverse, so a bone still in its bind
            // rotation gets the offset (0, 0, 0, 1).
            const float conjugate[4] = {-qb[0], -qb[1], -qb[2], qb[3]};
            PoseTransferEntry& out = state.resourcePose[size_t(j)];
            QuaternionMultiply(out.rotation, conjugate, q);
            PoseTransferRecord record;
            if (parent.chainEmpty) {
                for (int k = 0; k < 3; ++k) {
                    out.translation[k] = t[k] - localBind[12 + k];
                    // A root's record is all zero: the root transform places it.
                    record.translationFactors[k] = parent.hasMapped ? parent.mappedScale[k] : 0.0f;
                }
            } else {
                // Matrix mode: the unmapped bones' rotations follow the pose rotation and
                // their translations come after it.
                record.mode = 1;
                record.matrixA = kIdentity;
                record.matrixB = parent.chainRotation;
                for (int k = 0; k < 3; ++k) {
                    // The direct parent's scale is multiplied in here and the mapped ancestor's in
                    // the next line, which is why the translation factors are 1 in this mode.
                    out.translation[k] = t[k] * parent.scale[k] - localBind[12 + k];
                    record.postTranslation[k] = parent.chain[12 + k] * parent.mappedScale[k];
                    record.translationFactors[k] = 1;
                    record.axisFactors[k] = 1;
                }
            }
            state.records[size_t(j)] = record;
            bone.hasMapped = true;
            bone.mappedInverseBind = inverseBind[i];
            std::copy(s, s + 3, bone.mappedScale);
            // Bones below start an empty chain, because this bone is now their nearest mapped
            // ancestor.
            bone.chain = kIdentity;
            bone.chainRotation = kIdentity;
            bone.chainEmpty = true;
        } else {
            // The bone's local matrix goes on the left, so the chain leads from this bone up to
            // the mapped ancestor.
            AffineMultiply(bone.chain, local, parent.chain);
            const Matrix4 rotation = LocalMatrix(q, one, one);
            Matrix4 rotationOnly = rotation;
            // LocalMatrix received ones as the translation too; they must be cleared, or they
            // would add up along the rotation chain.
            rotationOnly[12] = rotationOnly[13] = rotationOnly[14] = 0;
            AffineMultiply(bone.chainRotation, rotationOnly, parent.chainRotation);
            bone.chainEmpty = false;
        }
        // Step comes last because the stack and the next parent take the level as it is now, with
        // mapping and chain settled.
        stack.Step(skeleton->hierarchy ? skeleton->hierarchy[i] : 3, bone, &parent);
    }
    return 1;
}

int PoseTransferCallback(float* output, const SkinPaletteSource& source)
{
    (void)output;
    PoseTransferState& state = GetPoseTransferState();
    // A source that is too short leaves the state and runs untouched, so runs shows whether the
    // kernel was reached.
    if (!source.pose || !source.bind || !source.skeleton || source.pose->count < state.instanceBoneCount ||
        source.skeleton->count < state.instanceBoneCount)
        return 1;
    ComputePoseTransfer(state, *source.pose, source.bind);
    ++state.runs;
    return 1;
}

std::vector<BoneOffsetRecord> BuildBoneOffsetRecords(const PoseTransferState& state)
{
    // The loop indexes both state vectors up to resourceBoneCount, which relies on
    // InitPoseTransferState having sized them. Resource bones without a partner keep their reset
    // values: no rotation or translation offset, scale 1, mode 0.
    std::vector<BoneOffsetRecord> out(state.resourceBoneCount);
    for (uint32_t j = 0; j < state.resourceBoneCount; ++j) {
        const PoseTransferEntry& p = state.resourcePose[j];
        const PoseTransferRecord& t = state.records[j];
        BoneOffsetRecord& r = out[j];
        std::copy(p.translation, p.translation + 3, r.translationOffset);
        std::copy(p.rotation, p.rotation + 4, r.rotationOffset);
        std::copy(p.scale, p.scale + 3, r.scaleFactors);
        std::copy(t.translationFactors, t.translationFactors + 3, r.translationFactors);
        r.mode = t.mode;
        std::copy(t.postTranslation, t.postTranslation + 3, r.postTranslation);
        // In matrix mode matrixA is the identity, so the product is the chain's rotation; in
        // offset mode both matrices are zero, and so is the result.
        AffineMultiply(r.offsetMatrix, t.matrixA, t.matrixB);
        std::copy(t.axisFactors, t.axisFactors + 3, r.axisFactors);
    }
    return out;
}
