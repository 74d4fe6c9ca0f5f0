/*
 * Checks ComputeSkinPalette, which walks a pose bone by bone, finds each parent from hierarchy
 * codes, multiplies the bind matrix by the bone's world matrix and writes 12 floats per bone. A
 * Rig owns the pose, skeleton, bind matrices and palette of one evaluation. Root, mesh, offsets
 * and callback take another route: setters put them into a shared context before the call, and the
 * call resets the last three. Expected matrices come from Eigen products or are worked out by
 * hand.
 */
#include "graphics/core/maths/Transform.h"
#include "graphics/world/PoseMaths.h"
#include "graphics/world/SkinPalette.h"

#include <Eigen/Geometry>
#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using RowMatrix = Eigen::Matrix<float, 4, 4, Eigen::RowMajor>;

// Eigen stores columns first by default; the RowMajor type reads m as it lies in memory, with the
// translation in floats 12 to 14.
RowMatrix ToEigen(const Matrix4& m) { return Eigen::Map<const RowMatrix>(m.m); }

// A pose of n bones (stride 32 or 48), one palette and the skeleton words.
struct Rig
{
    // stride is in bytes, so 32 gives 8 floats per bone and 48 gives 12. Both layouts start with a
    // quaternion, w last, and a translation; the longer one has a scale in floats 7 to 9. Each
    // bone starts at identity with code 3, which makes them all children of the root, and the
    // palette is filled with -7 to reveal floats that were not written.
    Rig(uint32_t n, uint32_t stride)
        : entries(n * stride / 4, 0), hierarchy(n, 3), ids(n), bind(n), palette(12 * n, -7)
    {
        pose.layout = stride == 48 ? 0x601 : 0x301;
        pose.stride = stride;
        pose.count = n;
        pose.entries = reinterpret_cast<uint8_t*>(entries.data());
        for (uint32_t i = 0; i < n; ++i) {
            ids[i] = 100 + i;
            float* e = pose.Entry(i);
            e[3] = 1;
            if (stride == 48)
                e[7] = e[8] = e[9] = 1;
        }
        skeleton = {hierarchy.data(), ids.data(), n};
        output = palette.data();
        // These pointers lead into this object, so a copied Rig would still refer to the original.
        source = {&pose, &skeleton, bind.data(), &output};
    }
    float* Entry(uint32_t i) { return pose.Entry(i); }
    // Row r of the matrix whose columns palette entry i holds.
    Eigen::RowVector4f Row(uint32_t i, int r) const
    {
        const float* e = palette.data() + 12 * i;
        return Eigen::RowVector4f(e[r], e[4 + r], e[8 + r], r == 3 ? 1.0f : 0.0f);
    }

    std::vector<float> entries;
    std::vector<uint32_t> hierarchy, ids;
    std::vector<Matrix4> bind;
    std::vector<float> palette;
    PoseBuffer pose;
    SkeletonData skeleton;
    float* output = nullptr;
    SkinPaletteSource source;
};

// Float 4 * c + r of a bone's 12 holds row r of column c, so the translation sits at 3, 7 and 11.
void ExpectPalette(const Rig& rig, uint32_t i, const RowMatrix& s, float tolerance = 1e-4f)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(rig.palette[12 * i + 4 * c + r], s(r, c), tolerance) << "bone " << i << " (" << r << "," << c << ")";
}

RowMatrix RandomAffine(std::mt19937& rng)
{
    std::uniform_real_distribution<float> u(-1, 1);
    RowMatrix m = RowMatrix::Identity();
    // The last column stays 0, 0, 0, 1, because the palette has no room for any other.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            m(r, c) = u(rng) + (r == c ? 1.5f : 0.0f);
    return m;
}

// Fills a random pose and hierarchy; the parents follow from the codes through a stack of
// bone indices (-1 is the root) and the reference is an Eigen product per bone.
std::vector<RowMatrix> RandomReference(Rig& rig, std::mt19937& rng, const RowMatrix& root, const RowMatrix* mesh)
{
    std::uniform_real_distribution<float> u(-1, 1);
    std::uniform_int_distribution<int> code(0, 3);
    const uint32_t n = rig.pose.count;
    std::vector<int> parentOf(n), stack;
    int parent = -1;
    for (uint32_t i = 0; i < n; ++i) {
        // The parent is noted before the bone's own code is applied, because a code affects the
        // bones after it: 0 descends to this bone, 2 does so after saving the current parent, 1
        // returns to the saved one and 3 changes nothing. With {2, 1, 3}, bone 1 hangs from bone 0
        // and bone 2 from the root.
        parentOf[i] = parent;
        int c = code(rng);
        // ComputeSkinPalette fails on a pop from an empty stack, so such a draw becomes a 3.
        if (c == 1 && stack.empty())
            c = 3;
        rig.hierarchy[i] = static_cast<uint32_t>(c) | 0x40u; // higher bits are not codes
        if (c == 0)
            parent = static_cast<int>(i);
        else if (c == 1) {
            parent = stack.back();
            stack.pop_back();
        } else if (c == 2) {
            stack.push_back(parent);
            parent = static_cast<int>(i);
        }
    }
    std::vector<RowMatrix> world(n), skin(n);
    for (uint32_t i = 0; i < n; ++i) {
        // Eigen's constructor takes w first, while the pose stores it last.
        const Eigen::Quaternionf q = Eigen::Quaternionf(u(rng), u(rng), u(rng), u(rng)).normalized();
        float* e = rig.Entry(i);
        e[0] = q.x();
        e[1] = q.y();
        e[2] = q.z();
        e[3] = q.w();
        RowMatrix local = RowMatrix::Identity();
        // Eigen builds rotations for column vectors; the transpose suits the row vectors used
        // here.
        local.topLeftCorner<3, 3>() = q.toRotationMatrix().transpose();
        for (int k = 0; k < 3; ++k)
            local(3, k) = e[4 + k] = 2 * u(rng);
        // With row vectors the left factor acts first, so the bone moves within its parent. A
        // parent has a lower index than its child, so its world matrix is already there.
        world[i] = local * (parentOf[i] < 0 ? root : world[parentOf[i]]);
        const RowMatrix bind = RandomAffine(rng);
        Eigen::Map<RowMatrix>(rig.bind[i].m) = bind;
        skin[i] = bind * world[i];
        if (mesh)
            skin[i] = *mesh * skin[i];
    }
    return skin;
}

Transform MakeTransform(float scale, float x, float y, float z)
{
    Transform t;
    t.SetScale(scale);
    const float p[3] = {x, y, z};
    t.SetPosition(p);
    return t;
}

class SkinPaletteTest : public ::testing::Test
{
protected:
    // The context is shared by all evaluations, so settings from an earlier test must not reach
    // this one.
    void SetUp() override { InitSkinPaletteContext(); }
    void TearDown() override { InitSkinPaletteContext(); }
};

TEST_F(SkinPaletteTest, RandomSkeletonsMatchAPerBoneReference)
{
    std::mt19937 rng(11);
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        Rig rig(24, 32);
        // Rounds with and without a mesh alternate, so a mesh matrix left over from one round
        // would spoil the next.
        const bool withMesh = round % 2 == 1;
        const Transform rootTransform = MakeTransform(1.5f, 1, 2, 3);
        const Transform meshTransform = MakeTransform(0.5f, -4, 0, 1);
        Matrix4 root, mesh;
        rootTransform.ToMatrix4(root);
        meshTransform.ToMatrix4(mesh);
        const RowMatrix meshE = ToEigen(mesh);
        const auto skin = RandomReference(rig, rng, ToEigen(root), withMesh ? &meshE : nullptr);
        SetSkinRootTransform(rootTransform);
        if (withMesh)
            SetSkinMeshTransform(meshTransform);
        ASSERT_EQ(ComputeSkinPalette(nullptr, rig.source), 1);
        for (uint32_t i = 0; i < 24; ++i)
            ExpectPalette(rig, i, skin[i]);
    }
}

TEST_F(SkinPaletteTest, IdentityOffsetsLeaveThePaletteAsItWas)
{
    std::mt19937 rng(5);
    Rig rig(16, 32);
    const auto skin = RandomReference(rig, rng, RowMatrix::Identity(), nullptr);
    const std::vector<BoneOffsetRecord> table(16);
    const BoneOffsetHolder holder{table.data(), 9};
    SetSkinBoneOffsets(&holder);
    ASSERT_EQ(ComputeSkinPalette(nullptr, rig.source), 1);
    for (uint32_t i = 0; i < 16; ++i)
        ExpectPalette(rig, i, skin[i]);
    EXPECT_EQ(GetSkinPaletteContext().offsets, nullptr);
}

TEST_F(SkinPaletteTest, OffsetRecordsComposeRotationTranslationAndMatrix)
{
    // Offset mode: q' = q (x) r, t' = (t + offset) * factors.
    Rig rig(1, 32);
    const Eigen::Quaternionf q(Eigen::AngleAxisf(0.7f, Eigen::Vector3f(1, 2, 3).normalized()));
    const Eigen::Quaternionf r(Eigen::AngleAxisf(-1.1f, Eigen::Vector3f(0, 1, 1).normalized()));
    float* e = rig.Entry(0);
    const float qe[7] = {q.x(), q.y(), q.z(), q.w(), 1, 2, 3};
    std::copy(qe, qe + 7, e);
    std::vector<BoneOffsetRecord> table(1);
    BoneOffsetRecord& o = table[0];
    const float ro[4] = {r.x(), r.y(), r.z(), r.w()};
    std::copy(ro, ro + 4, o.rotationOffset);
    o.translationOffset[0] = 1;
    o.translationFactors[2] = -2;
    const BoneOffsetHolder holder{table.data(), 0};
    SetSkinBoneOffsets(&holder);
    ASSERT_EQ(ComputeSkinPalette(nullptr, rig.source), 1);
    RowMatrix expect = RowMatrix::Identity();
    expect.topLeftCorner<3, 3>() = (q * r).toRotationMatrix().transpose();
    // (1, 2, 3) plus the offset (1, 0, 0) is (2, 2, 3), and the factor -2 on z makes it (2, 2,
    // -6).
    expect.row(3) << 2, 2, -6, 1;
    ExpectPalette(rig, 0, expect, 1e-5f);

    // Matrix mode: axis factors on the rotation columns, the offset matrix, then the
    // post translation.
    BoneOffsetRecord m;
    m.mode = 1;
    m.axisFactors[0] = 2;
    // Float 13 is row 3, column 1: the y translation.
    m.offsetMatrix[13] = 3;
    m.postTranslation[2] = 4;
    table[0] = m;
    const float plain[7] = {0, 0, 0, 1, 1, 0, 0};
    std::copy(plain, plain + 7, e);
    // The first evaluation cleared the offsets, so they must be set again. The holder still points
    // at table, whose record has changed.
    SetSkinBoneOffsets(&holder);
    ASSERT_EQ(ComputeSkinPalette(nullptr, rig.source), 1);
    expect = RowMatrix::Identity();
    expect(0, 0) = 2;
    // x stays 1, which shows that the axis factor of 2 leaves the translation alone.
    expect.row(3) << 1, 3, 4, 1;
    ExpectPalette(rig, 0, expect, 1e-6f);
}

TEST_F(SkinPaletteTest, ChildScaleCancelsTheParentsButItsTranslationIsScaled)
{
    Rig rig(2, 48);
    for (uint32_t i = 0; i < 2; ++i) {
        float* e = rig.Entry(i);
        e[7] = e[8] = e[9] = 2;
    }
    rig.Entry(1)[4] = 1;
    // The list must match the bone count: skeleton keeps the vector's data pointer, and a longer
    // list could move the buffer.
    rig.hierarchy = {0, 3};
    ASSERT_EQ(ComputeSkinPalette(nullptr, rig.source), 1);
    // Both bones have a scale of 2, yet the child ends at 2, not 4. Its translation of 1 along x
    // does take the parent's scale and becomes 2.
    RowMatrix expect = RowMatrix::Identity() * 2;
    expect.row(3) << 2, 0, 0, 1;
    ExpectPalette(rig, 1, expect, 1e-6f);
}

TEST_F(SkinPaletteTest, PopAfterPushRestoresParentAndInverseScale)
{
    for (const uint32_t stride : {32u, 48u}) {
        SCOPED_TRACE(stride);
        Rig rig(3, stride);
        rig.Entry(0)[4] = 1;
        rig.Entry(1)[5] = 1;
        rig.Entry(2)[6] = 1;
        if (stride == 48)
            rig.Entry(0)[7] = rig.Entry(0)[8] = rig.Entry(0)[9] = 2;
        rig.hierarchy = {2, 1, 3};
        SetSkinRootTransform(MakeTransform(1, 5, 0, 0));
        ASSERT_EQ(ComputeSkinPalette(nullptr, rig.source), 1);
        // Bone 2 hangs from the root again: (5, 0, 0) + (0, 0, 1). In the 48-byte run, an inverse
        // scale left over from bone 0 would show as 0.5 on the diagonal.
        RowMatrix expect = RowMatrix::Identity();
        expect.row(3) << 5, 0, 1, 1;
        ExpectPalette(rig, 2, expect, 1e-6f);
    }
}

struct Calls
{
    std::vector<uint32_t> ids;
    bool scaleSeen = false;
};
// The callback is a plain function with just a 32-bit user value, so its findings go into a
// global.
Calls gCalls;

void RecordAndMove(uint32_t id, Matrix4* world, float* scale, uint32_t user)
{
    gCalls.ids.push_back(id);
    gCalls.scaleSeen = scale != nullptr;
    EXPECT_EQ(user, 42u);
    (*world)[13] += 10; // children follow the change
}

TEST_F(SkinPaletteTest, CallbackFilterPicksEveryBoneOrOne)
{
    Rig rig(3, 32);
    rig.hierarchy = {0, 0, 3};
    gCalls = {};
    // A filter of -1 picks every bone. A value such as 101 is matched against bone ids, not
    // indices, so below it picks bone 1.
    SetSkinBoneCallback(RecordAndMove, 42, -1);
    ASSERT_EQ(ComputeSkinPalette(nullptr, rig.source), 1);
    EXPECT_EQ(gCalls.ids, (std::vector<uint32_t>{100, 101, 102}));
    EXPECT_FALSE(gCalls.scaleSeen);
    EXPECT_FLOAT_EQ(rig.palette[12 * 2 + 4 + 3], 30.0f); // y of bone 2 went up three times

    gCalls = {};
    SetSkinBoneCallback(RecordAndMove, 42, 101);
    Rig scaled(3, 48);
    scaled.hierarchy = {0, 0, 3};
    ASSERT_EQ(ComputeSkinPalette(nullptr, scaled.source), 1);
    EXPECT_EQ(gCalls.ids, (std::vector<uint32_t>{101}));
    EXPECT_TRUE(gCalls.scaleSeen);
    // Bone 1 moves by 10 and its child follows, while its parent stays at 0.
    EXPECT_FLOAT_EQ(scaled.palette[12 * 0 + 4 + 3], 0.0f);
    EXPECT_FLOAT_EQ(scaled.palette[12 * 2 + 4 + 3], 10.0f);

    // The evaluation reset the callback: the next one calls nothing.
    gCalls = {};
    ASSERT_EQ(ComputeSkinPalette(nullptr, rig.source), 1);
    EXPECT_TRUE(gCalls.ids.empty());
    EXPECT_FLOAT_EQ(rig.palette[12 * 2 + 4 + 3], 0.0f);
}

TEST_F(SkinPaletteTest, MeshMatrixAppliesToOneEvaluationOnly)
{
    Rig rig(1, 32);
    SetSkinMeshTransform(MakeTransform(1, 0, 0, 10));
    ASSERT_EQ(ComputeSkinPalette(nullptr, rig.source), 1);
    EXPECT_FLOAT_EQ(rig.palette[8 + 3], 10.0f);
    EXPECT_EQ(GetSkinPaletteContext().meshValid, 0);
    ASSERT_EQ(ComputeSkinPalette(nullptr, rig.source), 1);
    EXPECT_FLOAT_EQ(rig.palette[8 + 3], 0.0f);
}

TEST_F(SkinPaletteTest, ZeroBonesWriteNothingAndAnExplicitOutputWins)
{
    Rig rig(0, 32);
    float sentinel = -7;
    EXPECT_EQ(ComputeSkinPalette(&sentinel, rig.source), 1);
    EXPECT_EQ(sentinel, -7);

    Rig one(1, 32);
    std::vector<float> other(12, -1);
    ASSERT_EQ(ComputeSkinPalette(other.data(), one.source), 1);
    EXPECT_EQ(other[0], 1.0f);
    // The source's own palette still holds its fill value, so nothing was written there as well.
    EXPECT_EQ(one.palette[0], -7.0f);
}

TEST_F(SkinPaletteTest, BadHierarchiesFailAndLeaveThePalette)
{
    struct Case
    {
        const char* name;
        uint32_t pushes;
        uint32_t tail;
        int result;
    };
    // 62 saved parents fit, and one more makes the evaluation fail.
    const Case cases[] = {
        {"62 deep", 62, 3, 1},
        {"63 deep", 63, 3, 0},
        {"pop empty", 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const uint32_t stride : {32u, 48u}) {
            Rig rig(c.pushes + 1, stride);
            for (uint32_t i = 0; i < c.pushes; ++i)
                rig.hierarchy[i] = 2;
            rig.hierarchy[c.pushes] = c.tail;
            // Ids start at 100, so 5 matches no bone and the callback stays silent; it is set to
            // show that a failure resets it too.
            SetSkinBoneCallback(RecordAndMove, 42, 5);
            EXPECT_EQ(ComputeSkinPalette(nullptr, rig.source), c.result);
            EXPECT_EQ(GetSkinPaletteContext().callbackBone, 0); // reset either way
            if (c.result == 0) {
                // In the 63-deep case 62 good bones come before the fault, so this also rules out
                // a partly written palette.
                for (float f : rig.palette)
                    ASSERT_EQ(f, -7.0f);
            }
        }
    }
}

} // namespace
