/*
 * Checks that a pose can be carried from an instance skeleton to a resource skeleton that has only
 * some of its bones. A fixture makes both skeletons at random from a fixed seed; the transfer
 * state is initialised with the bone map, computed from the pose and inverse binds, and turned
 * into offset records. The skin palette code then places both skeletons, and a callback collects
 * world matrices in a global list for comparison. Smaller tests cover the records themselves, a
 * singular bind matrix, bone mapping, hierarchy matching and the record holder.
 */
#include "graphics/world/BoneOffsetHolder.h"
#include "graphics/world/PoseMaths.h"
#include "graphics/world/PoseTransfer.h"
#include "graphics/world/SkinPalette.h"

#include <Eigen/Geometry>
#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

using Quat = Eigen::Quaternionf;
using Vec3 = Eigen::Vector3f;

// Hierarchy codes of a depth-first tree: the next bone's parent is this bone (2 when this
// bone's parent still has children to come, else 0), its parent (3) or the nearest ancestor
// with children to come (1).
std::vector<uint32_t> CodesFromParents(const std::vector<int32_t>& parents)
{
    // Bones must be in depth-first order with parents before children. Parents {-1, 0, 1, 0} give
    // {0, 2, 1, 3}: bone 1 opens a branch while bone 3 still waits under bone 0, and bone 2 goes
    // back to bone 0.
    const size_t n = parents.size();
    // The last bone has no successor, so it keeps the 3 set here.
    std::vector<uint32_t> codes(n, 3);
    auto laterSibling = [&](size_t k) {
        for (size_t m = k + 1; m < n; ++m)
            if (parents[m] == parents[k])
                return true;
        return false;
    };
    for (size_t k = 0; k + 1 < n; ++k) {
        const int32_t next = parents[k + 1];
        if (next == int32_t(k))
            codes[k] = laterSibling(k) ? 2 : 0;
        else if (next == parents[k])
            codes[k] = 3;
        else
            codes[k] = 1;
    }
    return codes;
}

// A row-vector matrix: rows 0-2 the rotation's rows (images of the axes) times the scale
// per row, row 3 the position.
Matrix4 RowMatrix(const Quat& q, const Vec3& p, const Vec3& s = Vec3(1, 1, 1))
{
    // Eigen rotates column vectors, while these matrices multiply row vectors, hence the
    // transpose.
    const Eigen::Matrix3f rows = q.toRotationMatrix().transpose();
    Matrix4 m;
    for (int r = 0; r < 3; ++r) {
        // Scaling a whole row stretches the image of one axis, so scale acts before rotation and a
        // row's length is that axis's scale.
        for (int c = 0; c < 3; ++c)
            m[4 * r + c] = rows(r, c) * s[r];
        m[4 * r + 3] = 0;
    }
    for (int c = 0; c < 3; ++c)
        m[12 + c] = p[c];
    m[15] = 1;
    return m;
}

// A random skeleton with a rigid bind pose and a scaled pose; a resource made of the
// mapped bones with the same binds.
struct Fixture
{
    // Index of the parent, -1 for the root; a parent always has a smaller index than its child.
    std::vector<int32_t> parents;
    std::vector<uint32_t> codes, ids;
    std::vector<Quat> bindWorldQ;
    std::vector<Vec3> bindWorldP;
    std::vector<Matrix4> inverseBind;
    std::vector<float> pose; // 12 floats per bone: q, t, pad, s, pad
    // This and the three other views point into the vectors of this object. The vectors must not
    // grow once the views are set, and a copied fixture would still point into the original.
    SkeletonData skeleton;
    PoseBuffer poseBuffer;

    // Both go from instance bone to resource bone, with -1 for a bone the resource lacks.
    std::vector<int32_t> map, resourceOf;
    std::vector<int32_t> resourceParents;
    std::vector<uint32_t> resourceCodes, resourceIds;
    std::vector<Matrix4> resourceInverseBind;
    std::vector<float> resourceBindPose; // 8 floats per bone: q, t, pad
    SkeletonData resourceSkeleton;
    PoseBuffer resourcePose;

    Fixture(std::mt19937& rng, uint32_t n, float mappedChance, bool identityPose)
    {
        // Scales stay well above zero, so rows can later be divided by their length.
        std::uniform_real_distribution<float> u(-1, 1), scale(0.6f, 1.6f), chance(0, 1);
        // The shift keeps w at 0.5 or more, so the quaternion is never near zero when normalised.
        auto randomQ = [&] { return Quat(u(rng), u(rng), u(rng), u(rng) + 1.5f).normalized(); };
        std::vector<int32_t> path;
        for (uint32_t i = 0; i < n; ++i) {
            if (i > 0) {
                // Both ends can be drawn. With path {0, 1, 2}, a draw of 3 makes the new bone a
                // child of bone 2, 1 a child of bone 0, and 0 leaves it without a parent for now.
                std::uniform_int_distribution<size_t> pick(0, path.size());
                path.resize(pick(rng)); // keep a prefix of the previous bone's ancestors
            }
            parents.push_back(path.empty() ? (i == 0 ? -1 : -1) : path.back());
            path.push_back(int32_t(i));
            // Ids differ from indices (bone 3 has 1021), so mixing up the two can't pass
            // unnoticed.
            ids.push_back(1000 + 7 * i);
        }
        // One root: every later top-level bone hangs under bone 0.
        for (uint32_t i = 1; i < n; ++i)
            if (parents[i] == -1)
                parents[i] = 0;
        // The codes depend on the final parents, so they can only be made after stray top-level
        // bones were hung under bone 0. That move keeps the depth-first order.
        codes = CodesFromParents(parents);
        for (uint32_t i = 0; i < n; ++i) {
            const Quat lq = randomQ();
            const Vec3 lt(u(rng), u(rng), u(rng));
            const int32_t p = parents[i];
            // The parent's world values are already in the list because its index is smaller.
            bindWorldQ.push_back(p < 0 ? lq : bindWorldQ[size_t(p)] * lq);
            bindWorldP.push_back(p < 0 ? lt : Vec3(bindWorldQ[size_t(p)] * lt + bindWorldP[size_t(p)]));
            const Quat inv = bindWorldQ[i].conjugate();
            // The inverse of a rigid transform: the rotation conjugated, the position turned by it
            // and negated. No general matrix inverse is needed because binds have no scale.
            inverseBind.push_back(RowMatrix(inv, -(inv * bindWorldP[i])));
            // With identityPose the pose repeats the bind pose at scale 1, so the transfer should
            // find no difference between them.
            Quat q = identityPose ? lq : randomQ();
            const Vec3 t = identityPose ? lt : Vec3(u(rng), u(rng), u(rng));
            const Vec3 s = identityPose ? Vec3(1, 1, 1) : Vec3(scale(rng), scale(rng), scale(rng));
            // Scale follows translation directly: rotation in floats 0 to 3, translation in 4 to
            // 6, scale in 7 to 9, then two fillers up to the stride of 48 bytes.
            const float e[12] = {q.x(), q.y(), q.z(), q.w(), t[0], t[1], t[2], s[0], s[1], s[2], 0, 0};
            pose.insert(pose.end(), e, e + 12);
        }
        skeleton = {codes.data(), ids.data(), n};
        poseBuffer = {0, 48, n, reinterpret_cast<uint8_t*>(pose.data())};

        // The resource: the root and each other bone by chance, in the same order.
        resourceOf.assign(n, -1);
        // The root is always taken, so the climb to a mapped ancestor below ends at bone 0 at the
        // latest.
        for (uint32_t i = 0; i < n; ++i)
            if (i == 0 || chance(rng) < mappedChance) {
                // The index is the list's size before the push, so resource bones are numbered
                // without gaps.
                resourceOf[i] = int32_t(resourceIds.size());
                resourceIds.push_back(ids[i]);
            }
        for (uint32_t i = 0; i < n; ++i) {
            if (resourceOf[i] < 0)
                continue;
            // Unmapped ancestors are skipped. In a chain 0, 1, 2 without bone 1, bone 2 gets bone
            // 0 as its resource parent.
            int32_t a = parents[i];
            while (a >= 0 && resourceOf[size_t(a)] < 0)
                a = parents[size_t(a)];
            resourceParents.push_back(a < 0 ? -1 : resourceOf[size_t(a)]);
            resourceInverseBind.push_back(inverseBind[i]);
            // Bind pose relative to the mapped ancestor.
            Quat q = bindWorldQ[i];
            Vec3 t = bindWorldP[i];
            if (a >= 0) {
                // Own world transform seen from the ancestor's: the skipped bones between them are
                // folded into one step. A root keeps its world values.
                const Quat inv = bindWorldQ[size_t(a)].conjugate();
                q = inv * bindWorldQ[i];
                t = inv * (bindWorldP[i] - bindWorldP[size_t(a)]);
            }
            const float e[8] = {q.x(), q.y(), q.z(), q.w(), t[0], t[1], t[2], 0};
            resourceBindPose.insert(resourceBindPose.end(), e, e + 8);
        }
        map.assign(resourceOf.begin(), resourceOf.end());
        // Leaving bones out keeps the rest in depth-first order, so the same function can make the
        // codes.
        resourceCodes = CodesFromParents(resourceParents);
        const uint32_t m = uint32_t(resourceIds.size());
        resourceSkeleton = {resourceCodes.data(), resourceIds.data(), m};
        resourcePose = {0, 32, m, reinterpret_cast<uint8_t*>(resourceBindPose.data())};
    }
};

// The callback is a plain function and can't carry a target of its own, so the result passes
// through this global. The bone number is ignored, so a matrix's place in the list is its call
// order.
std::vector<Matrix4> gWorlds;
void RecordWorld(uint32_t, Matrix4* world, float*, uint32_t) { gWorlds.push_back(*world); }

std::vector<Matrix4> Worlds(bool withOffsets, const Matrix4* bind, const SkeletonData& skeleton, const PoseBuffer& pose,
                            const Matrix4& root, const BoneOffsetRecord* offsets)
{
    gWorlds.clear();
    SkinPaletteContext context;
    context.root = root;
    context.callback = RecordWorld;
    // With -1 the callback is expected for each bone, not one chosen bone; the caller checks the
    // number of matrices.
    context.callbackBone = -1;
    // The palette, 12 floats per bone, is written by the builders but not looked at here.
    std::vector<float> palette(12 * size_t(pose.count));
    const int ok = withOffsets
                       ? BuildSkinPaletteWithOffsets(bind, skeleton, pose, palette.data(), context, nullptr, offsets, 0)
                       : BuildSkinPaletteScaled(bind, skeleton, pose, palette.data(), context, nullptr);
    // An ASSERT macro returns without a value, so it can't be used in a function that returns one.
    EXPECT_EQ(ok, 1);
    return gWorlds;
}

TEST(PoseTransferKernel, TheResourcePlacesEveryMappedBoneWhereTheInstanceDoes)
{
    std::mt19937 rng(94);
    for (int round = 0; round < 40; ++round) {
        // The first five rounds map every bone; the later ones drop about half, so the climb over
        // unmapped parents is used too.
        Fixture f(rng, 12, round < 5 ? 1.0f : 0.5f, false);
        PoseTransferState state;
        InitPoseTransferState(state, f.skeleton, f.map, f.resourceSkeleton.count);
        ASSERT_EQ(ComputePoseTransfer(state, f.poseBuffer, f.inverseBind.data()), 1);
        const std::vector<BoneOffsetRecord> records = BuildBoneOffsetRecords(state);

        const std::vector<Matrix4> instance =
            Worlds(false, f.inverseBind.data(), f.skeleton, f.poseBuffer, Matrix4{}, nullptr);
        // Resource roots take their place from the root transform: the instance root's.
        Matrix4 root;
        // Only the position is taken over; the rotation rows of this root stay those of the
        // identity.
        for (int c = 0; c < 3; ++c)
            root[12 + c] = instance[0][12 + c];
        const std::vector<Matrix4> resource = Worlds(true, f.resourceInverseBind.data(), f.resourceSkeleton,
                                                     f.resourcePose, root, records.data());
        ASSERT_EQ(instance.size(), f.parents.size());
        for (size_t i = 0; i < instance.size(); ++i) {
            const int32_t j = f.resourceOf[i];
            if (j < 0)
                continue;
            const Matrix4& a = instance[i];
            const Matrix4& b = resource[size_t(j)];
            for (int r = 0; r < 3; ++r) {
                // Resource bones end up without scale, so each instance row is brought to length 1
                // first: (0, 2, 0) is compared as (0, 1, 0). Positions are compared as they are,
                // since the parents' scale must show in them.
                const float length = std::sqrt(a[4 * r] * a[4 * r] + a[4 * r + 1] * a[4 * r + 1] +
                                               a[4 * r + 2] * a[4 * r + 2]);
                for (int c = 0; c < 3; ++c)
                    EXPECT_NEAR(b[4 * r + c], a[4 * r + c] / length, 1e-4) << round << " bone " << i;
            }
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(b[12 + c], a[12 + c], 1e-4) << round << " bone " << i;
        }
    }
}

TEST(PoseTransferKernel, RecordsOfAFullyMappedSkeleton)
{
    std::mt19937 rng(7);
    // The factors must hold for both poses; the identity checks further down apply only at the
    // bind pose.
    for (const bool bindPose : {true, false}) {
        Fixture f(rng, 10, 1.0f, bindPose);
        PoseTransferState state;
        InitPoseTransferState(state, f.skeleton, f.map, f.resourceSkeleton.count);
        ComputePoseTransfer(state, f.poseBuffer, f.inverseBind.data());
        for (size_t i = 0; i < f.parents.size(); ++i) {
            const PoseTransferRecord& r = state.records[size_t(f.map[i])];
            const PoseTransferEntry& e = state.resourcePose[size_t(f.map[i])];
            EXPECT_EQ(r.mode, 0);
            for (int k = 0; k < 3; ++k) {
                EXPECT_EQ(r.postTranslation[k], 0.0f);
                // The parent's pose scale; a root's record is all zero.
                const float expected = f.parents[i] < 0 ? 0.0f : f.pose[12 * size_t(f.parents[i]) + 7 + size_t(k)];
                EXPECT_EQ(r.translationFactors[k], expected) << i;
                EXPECT_EQ(e.scale[k], 1.0f);
            }
            if (bindPose) {
                // Posed at the bind pose: identity rotations and no translation differences.
                EXPECT_NEAR(std::fabs(e.rotation[3]), 1.0f, 1e-5) << i;
                for (int k = 0; k < 3; ++k) {
                    EXPECT_NEAR(e.rotation[k], 0.0f, 1e-5) << i;
                    EXPECT_NEAR(e.translation[k], 0.0f, 1e-5) << i;
                }
            }
        }
    }
}

TEST(PoseTransferKernel, UnmappedResourceBonesKeepTheirPresetEntries)
{
    std::mt19937 rng(3);
    Fixture f(rng, 6, 1.0f, false);
    std::vector<int32_t> map = f.map;
    // With all bones mapped, instance and resource indices are equal, so this takes away the
    // source of resource bone 3.
    map[3] = -1; // resource bone 3 receives nothing
    PoseTransferState state;
    // One resource bone more than the map reaches gives a second untouched entry, at index 6.
    InitPoseTransferState(state, f.skeleton, map, f.resourceSkeleton.count + 1);
    ComputePoseTransfer(state, f.poseBuffer, f.inverseBind.data());
    for (uint32_t j : {3u, f.resourceSkeleton.count}) {
        const PoseTransferRecord& r = state.records[j];
        const PoseTransferEntry& e = state.resourcePose[j];
        EXPECT_EQ(r.mode, 0);
        const float rotation[4] = {0, 0, 0, 1};
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(e.rotation[k], rotation[k]);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(e.translation[k], 0.0f);
            EXPECT_EQ(e.scale[k], 1.0f);
            // The preset factor is 1, whereas a mapped root gets 0, so this also shows that the
            // record was not written.
            EXPECT_EQ(r.translationFactors[k], 1.0f);
            EXPECT_EQ(r.postTranslation[k], 0.0f);
        }
    }
}

TEST(PoseTransferKernel, ASingularMatrixInvertsToTheIdentity)
{
    Matrix4 singular;
    singular[0] = 0; // x axis collapsed: determinant 0
    // The translation must vanish as well: the answer is the whole identity, not just a repaired
    // rotation part.
    singular[12] = 5;
    const Matrix4 inverse = InvertAffineOrIdentity(singular);
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(inverse[k], Matrix4{}[k]) << k;
    // A regular one: scale 2 on y, moved by (1, 2, 3).
    Matrix4 m;
    m[5] = 2;
    m[12] = 1, m[13] = 2, m[14] = 3;
    const Matrix4 expected_ = [] {
        Matrix4 e;
        e[5] = 0.5f;
        // The inverse moves back by the position after undoing the scale: y gives -2 * 0.5 = -1.
        e[12] = -1, e[13] = -1, e[14] = -3;
        return e;
    }();
    const Matrix4 got = InvertAffineOrIdentity(m);
    for (int k = 0; k < 16; ++k)
        EXPECT_FLOAT_EQ(got[k], expected_[k]) << k;

    // A bind of determinant 0 in a transfer gives finite entries, never NaN.
    std::mt19937 rng(11);
    Fixture f(rng, 4, 1.0f, false);
    // The bind is replaced after construction, so the rest of the fixture still belongs to a
    // regular skeleton.
    f.inverseBind[2] = singular;
    PoseTransferState state;
    InitPoseTransferState(state, f.skeleton, f.map, f.resourceSkeleton.count);
    ComputePoseTransfer(state, f.poseBuffer, f.inverseBind.data());
    for (const PoseTransferEntry& e : state.resourcePose)
        for (float v : e.translation)
            EXPECT_TRUE(std::isfinite(v));
}

TEST(PoseTransferSkeletons, BonesMapToTheLastResourceBoneOfTheirId)
{
    const uint32_t instanceCodes[3] = {0, 0, 3}, instanceIds[3] = {5, 6, 7};
    const uint32_t resourceCodes[4] = {3, 3, 3, 3}, resourceIds[4] = {6, 5, 6, 9};
    const SkeletonData instance{instanceCodes, instanceIds, 3}, resource{resourceCodes, resourceIds, 4};
    // Id 6 occurs at 0 and 2 and the later one wins; id 7 has no match. Without a resource every
    // bone is unmapped.
    EXPECT_EQ(MapBones(instance, &resource), (std::vector<int32_t>{1, 2, -1}));
    EXPECT_EQ(MapBones(instance, nullptr), (std::vector<int32_t>{-1, -1, -1}));
}

TEST(PoseTransferSkeletons, MappedBonesKeepTheirPlaceThroughUnmappedParents)
{
    // Instance chain 0 -> 1 -> 2; resource chain A(0) -> B(2).
    const uint32_t chain[3] = {0, 0, 3}, ids[3] = {1, 2, 3};
    const uint32_t resourceChain[2] = {0, 3}, resourceIds[2] = {1, 3};
    const SkeletonData instance{chain, ids, 3}, resource{resourceChain, resourceIds, 2};
    struct Case
    {
        const char* name;
        std::vector<int32_t> map;
        bool same;
    };
    // In the first case bone 2 skips bone 1 and finds bone 0, which maps to A, the parent of B.
    // The last case turns this round: bone 2 lands on A, which has no parent, so the places
    // disagree. An empty map does not count as a match.
    const Case cases[] = {
        {"parent unmapped, grandparent mapped", {0, -1, 1}, true},
        {"no ancestor mapped", {-1, -1, 1}, false},
        {"nothing mapped", {-1, -1, -1}, false},
        {"root to a child", {1, -1, -1}, false},
        {"wrong resource parent", {1, -1, 0}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SameBoneHierarchy(instance, resource, c.map), c.same) << c.name;
}

TEST(BoneOffsetHolderTest, CopiesTheRecords)
{
    BoneOffsetRecord records[2];
    records[1].mode = 1;
    records[1].translationOffset[2] = 4;
    auto* holder = new cBoneOffsetHolder(records, 2);
    // A new holder starts at 0 uses, so this first one gives 1 and the Release at the end returns
    // to 0; the test has no delete of its own.
    EXPECT_EQ(holder->AddRef(), 1);
    // Changing the source after construction shows whether the holder has its own copy: its mode
    // must still be 1.
    records[1].mode = 0;
    ASSERT_EQ(holder->Count(), 2u);
    EXPECT_EQ(holder->table, holder->Records());
    EXPECT_NE(holder->table, records);
    EXPECT_EQ(holder->table[1].mode, 1);
    EXPECT_EQ(holder->table[1].translationOffset[2], 4.0f);
    EXPECT_EQ(holder->Release(), 0);
}

} // namespace
