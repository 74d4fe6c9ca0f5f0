#include "AnimationTestData.h"

#include "platform/src/animation/Interpolator.h"
#include "platform/src/animation/SkeletonEvaluator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using namespace tz::anim;
using tz::collision::V4;
using tz::collision::Vec4;

namespace {

void ExpectVec(const Vec4& v, float x, float y, float z, float tol = 1e-5f)
{
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
    EXPECT_NEAR(v.z, z, tol);
}

// Output blocks of n bones: identity rotations and a translation of (1, 0, 0).
std::vector<float> Blocks(uint32_t n)
{
    std::vector<float> b(8 * n, 0);
    for (uint32_t i = 0; i < n; ++i) {
        b[8 * i + 3] = 1;
        b[8 * i + 4] = 1;
    }
    return b;
}

std::map<const void*, Matrix4> gSet;
void SeamSet(void* block, uint32_t kind, const Matrix4& m)
{
    EXPECT_EQ(kind, kWorldMatrixKind);
    gSet[block] = m;
}
bool SeamGet(const void*, uint32_t, Matrix4* m)
{
    *m = Matrix4::Identity();
    m->r[3] = V4(0, 10, 0, 1);
    return true;
}
const RenderStateBlockSeam kSeam{SeamSet, SeamGet};

} // namespace

TEST(SkeletonEvaluatorTest, LocalMatrixIsTheRowVectorRotation)
{
    const float s = std::sqrt(0.5f);
    const float block[8] = {0, 0, s, s, 1, 2, 3, 0};
    const Matrix4 m = BoneLocalMatrix(block);
    ExpectVec(m.r[0], 0, 1, 0); // x turns to y
    ExpectVec(m.r[1], -1, 0, 0);
    ExpectVec(m.r[2], 0, 0, 1);
    ExpectVec(m.r[3], 1, 2, 3);
    const float q[8] = {0.2f, 0.4f, 0.4f, 0.8f};
    const Matrix4 g = BoneLocalMatrix(q);
    ExpectVec(g.r[2], 2 * (0.2f * 0.4f + 0.8f * 0.4f), 2 * (0.4f * 0.4f - 0.8f * 0.2f), 1 - 2 * (0.04f + 0.16f));
}

TEST(SkeletonEvaluatorTest, FlagsDriveTheParentStack)
{
    const std::vector<float> b = Blocks(4);
    const uint32_t flags[4] = {2, 0, 1, 0};
    Matrix4 world[4];
    ASSERT_TRUE(EvaluateBoneMatrices(reinterpret_cast<const uint8_t*>(b.data()), 32, 4, flags, nullptr, world));
    ExpectVec(world[0].r[3], 1, 0, 0);
    ExpectVec(world[1].r[3], 2, 0, 0); // parent: bone 0
    ExpectVec(world[2].r[3], 3, 0, 0); // parent: bone 1
    ExpectVec(world[3].r[3], 1, 0, 0); // the pop restored the root
    Matrix4 root = Matrix4::Identity();
    root.r[3] = V4(0, 5, 0, 1);
    ASSERT_TRUE(EvaluateBoneMatrices(reinterpret_cast<const uint8_t*>(b.data()), 32, 4, flags, &root, world));
    ExpectVec(world[3].r[3], 1, 5, 0);
    // Palette: the x, y and z columns of offset x world as rows.
    std::vector<Matrix4> offsets(4, Matrix4::Identity());
    offsets[1].r[3] = V4(-2, 0, 0, 1);
    float palette[48];
    ASSERT_TRUE(EvaluatePalette(reinterpret_cast<const uint8_t*>(b.data()), 32, 4, flags, offsets.data(), palette));
    EXPECT_FLOAT_EQ(palette[0], 1);
    EXPECT_FLOAT_EQ(palette[3], 1);      // x translation of bone 0
    EXPECT_FLOAT_EQ(palette[12 + 3], 0); // bone 1: offset cancels its 2 units
    EXPECT_FLOAT_EQ(palette[24 + 3], 3);
    EXPECT_FLOAT_EQ(palette[24 + 5], 1); // row y holds the y column
}

TEST(SkeletonEvaluatorTest, StackMisuseFailsCleanly)
{
    const std::vector<float> b = Blocks(70);
    std::vector<uint32_t> flags(70, 2);
    std::vector<Matrix4> world(70), offsets(70, Matrix4::Identity());
    std::vector<float> palette(12 * 70);
    const auto* out = reinterpret_cast<const uint8_t*>(b.data());
    EXPECT_FALSE(EvaluateBoneMatrices(out, 32, 70, flags.data(), nullptr, world.data()));
    EXPECT_FALSE(EvaluatePalette(out, 32, 70, flags.data(), offsets.data(), palette.data()));
    EXPECT_TRUE(EvaluateBoneMatrices(out, 32, kParentStackSize, flags.data(), nullptr, world.data()));
    flags[0] = 1; // a pop with nothing pushed
    EXPECT_FALSE(EvaluateBoneMatrices(out, 32, 3, flags.data(), nullptr, world.data()));
}

TEST(SkeletonEvaluatorTest, EvaluatorRecordsUpdateAndServeTheirTargets)
{
    RegisterBuiltInSchemes();
    TestArena arena;
    const float s = std::sqrt(0.5f);
    Animation* anim = arena.MakeAnimation(
        {1, 2, 3},
        {{TestKey{0, {0, 0, 0, 1}, {1, 0, 0}}, TestKey{1, {0, 0, 0, 1}, {1, 0, 0}}},
         {TestKey{0, {0, 0, s, s}, {1, 0, 0}}, TestKey{1, {0, 0, s, s}, {1, 0, 0}}},
         {TestKey{0, {0, 0, 0, 1}, {0, 2, 0}}, TestKey{1, {0, 0, 0, 1}, {0, 2, 0}}}},
        1);
    const uint32_t layout = MakeLayout(1, 3);
    Interpolator* p = Interpolator::Init(arena.Take(Interpolator::GetStorageSize(3, layout, false, false)), 3, layout,
                                         false, false);
    ASSERT_EQ(p->SetScheme(kGenericScheme), 1);
    ASSERT_EQ(p->Bind(anim), 1);
    auto* flagWords = static_cast<uint32_t*>(arena.Take(12));
    flagWords[0] = flagWords[1] = flagWords[2] = 0;
    auto* offsets = static_cast<Matrix4*>(arena.Take(3 * sizeof(Matrix4)));
    for (int i = 0; i < 3; ++i)
        offsets[i] = Matrix4::Identity();
    auto* palette = static_cast<float*>(arena.Take(36 * 4));
    auto* flagRecord = static_cast<PointerRecord*>(arena.Take(4));
    auto* offsetRecord = static_cast<PointerRecord*>(arena.Take(4));
    auto* paletteRecord = static_cast<PointerRecord*>(arena.Take(4));
    ASSERT_TRUE(flagRecord->target.Set(flagWords) && offsetRecord->target.Set(offsets) &&
                paletteRecord->target.Set(palette));
    auto* pr = static_cast<SkeletonToPalette*>(arena.Take(sizeof(SkeletonToPalette)));
    ASSERT_TRUE(pr->interpolator.Set(p) && pr->output.Set(paletteRecord) && pr->flags.Set(flagRecord) &&
                pr->offsets.Set(offsetRecord));
    pr->evaluate = kEvaluatePalette;
    ASSERT_EQ(Evaluate(pr), 1);
    EXPECT_TRUE(p->IsValid());
    // Bone 2 (up 2 in its parent) under bone 1 (a quarter turn, 1 along x) under bone 0 (1 along x).
    EXPECT_NEAR(palette[24 + 3], 0, 1e-5f); // its 2 units turned a quarter cancel the 2 along x
    EXPECT_NEAR(palette[24 + 7], 0, 1e-5f);

    // The blocks form through the render-state seam: targets by bone, the root's matrix first.
    SetRenderStateBlockSeam(&kSeam);
    gSet.clear();
    auto* blockA = arena.Take(16);
    auto* blockB = arena.Take(16);
    auto* root = arena.Take(16);
    auto* br = static_cast<SkeletonToBlocks*>(arena.Take(sizeof(SkeletonToBlocks) + 2 * sizeof(BoneTarget)));
    auto* targets = reinterpret_cast<BoneTarget*>(br + 1);
    ASSERT_TRUE(targets[0].block.Set(blockA) && targets[1].block.Set(blockB));
    targets[0].bone = 0;
    targets[1].bone = 2;
    ASSERT_TRUE(br->interpolator.Set(p) && br->targets.Set(targets) && br->root.Set(root) &&
                br->flags.Set(flagRecord));
    br->targetCount = 2;
    br->evaluate = kEvaluateBlocks;
    ASSERT_EQ(Evaluate(br), 1);
    ASSERT_EQ(gSet.size(), 2u);
    ExpectVec(gSet[blockA].r[3], 1, 10, 0);
    ExpectVec(gSet[blockB].r[3], 0, 10, 0);
    SetRenderStateBlockSeam(nullptr);
    br->evaluate = 9;
    EXPECT_EQ(Evaluate(br), 0);
    EXPECT_EQ(Evaluate(nullptr), 0);
}

TEST(SkeletonEvaluatorTest, BlocksFormRefusesSkeletonsBeyondItsWorkingStorage)
{
    RegisterBuiltInSchemes();
    TestArena arena(1 << 20);
    const uint32_t n = kMaxBlockBones + 1, layout = MakeLayout(1, 3);
    Interpolator* p = Interpolator::Init(arena.Take(Interpolator::GetStorageSize(n, layout, false, false)), n, layout,
                                         false, false);
    ASSERT_NE(p, nullptr);
    auto* flagWords = static_cast<uint32_t*>(arena.Take(4 * n));
    std::memset(flagWords, 0, 4 * n);
    auto* flagRecord = static_cast<PointerRecord*>(arena.Take(4));
    ASSERT_TRUE(flagRecord->target.Set(flagWords));
    auto* br = static_cast<SkeletonToBlocks*>(arena.Take(sizeof(SkeletonToBlocks)));
    ASSERT_TRUE(br->interpolator.Set(p) && br->flags.Set(flagRecord));
    br->evaluate = kEvaluateBlocks;
    EXPECT_EQ(Evaluate(br), 0);
}
