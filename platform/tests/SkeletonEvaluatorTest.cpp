/*
 * Checks how bone poses become matrices. Each bone's rotation and translation give a local matrix,
 * the local matrices are chained through a parent stack driven by flags per bone, and the result
 * is written as world matrices, as a packed palette or into render-state blocks. The first tests
 * call the math functions directly on hand-made blocks. The later ones build an interpolator and
 * evaluator records in a test arena and go through Evaluate, which updates the interpolator and
 * picks the output form from the record. Expected values follow the row-vector convention, with
 * the translation in the last row.
 */
#include "AnimationTestData.h"

#include "platform/src/animation/Interpolator.h"
#include "platform/src/animation/SkeletonEvaluator.h"
#include "platform/src/graphics/core/device/target/dx9/GraphicsSlot.h"
#include "platform/src/graphics/core/device/target/dx9/RenderStateBlock.h"
#include "platform/src/graphics/core/device/target/dx9/RenderStateDescription.h"

#include "compat/d3d9/d3d9types.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace tz::anim;
using tz::collision::V4;
using tz::collision::Vec4;
using tz::graphics::RenderStateBlock;
using tz::graphics::RenderStateDescription;

namespace {

// Leaves w unchecked, so the same helper serves rotation rows and translation rows.
void ExpectVec(const Vec4& v, float x, float y, float z, float tol = 1e-5f)
{
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
    EXPECT_NEAR(v.z, z, tol);
}

// Output blocks of n bones: identity rotations and a translation of (1, 0, 0).
std::vector<float> Blocks(uint32_t n)
{
    // Eight floats per bone: the rotation as x, y, z, w, then the translation. Index 3 is the
    // rotation's w and index 4 the x translation, so each link of a chain adds 1 along x.
    std::vector<float> b(8 * n, 0);
    for (uint32_t i = 0; i < n; ++i) {
        b[8 * i + 3] = 1;
        b[8 * i + 4] = 1;
    }
    return b;
}

void ExpectRow(const D3DMATRIX* m, int row, float x, float y, float z, float w, float tol = 1e-5f)
{
    // A failed ASSERT leaves only this helper. That is enough to avoid reading through a null
    // matrix, but the calling test goes on.
    ASSERT_NE(m, nullptr);
    EXPECT_NEAR(m->m[row][0], x, tol);
    EXPECT_NEAR(m->m[row][1], y, tol);
    EXPECT_NEAR(m->m[row][2], z, tol);
    EXPECT_NEAR(m->m[row][3], w, tol);
}

D3DMATRIX Translation(float x, float y, float z)
{
    D3DMATRIX m{};
    m.m[0][0] = m.m[1][1] = m.m[2][2] = m.m[3][3] = 1;
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    return m;
}

// Real render-state blocks compiled, in the arena, from descriptions with only a world
// matrix: inline (the matrix copied into the block) or as a pointer to an outside matrix.
class BlockMaker
{
public:
    // The arena is kept by reference and provides the memory of the blocks, so it must outlive the
    // maker. The test declares it first, which destroys it last.
    explicit BlockMaker(TestArena& arena) : mArena(arena)
    {
        // The 16 extra bytes let the start move up to the next 16-byte boundary, which costs at
        // most 15. The size asked of std::align is the size without them, so it still fits after
        // the move.
        mDescriptionMemory.resize(RenderStateDescription::GetSizeRequirements(0).kinds[0].size + 16);
        void* at = mDescriptionMemory.data();
        size_t room = mDescriptionMemory.size();
        mDescription = RenderStateDescription::Init(std::align(16, room - 16, at, room), 0, 0);
    }
    ~BlockMaker()
    {
        for (RenderStateBlock* b : mBlocks)
            RenderStateBlock::Release(b);
        mDescription->Clear();
    }

    RenderStateBlock* Make(const D3DMATRIX* matrix, uint32_t kind, bool pointer)
    {
        // One description serves all blocks, so the fields that differ are written again on each
        // call.
        mDescription->sections = tz::graphics::kSecWorld | (pointer ? tz::graphics::kSecMatrixPointer : 0);
        mDescription->matrix = matrix;
        mDescription->matrixKind = kind;
        // The size is asked for only after the sections are set, because it is worked out from the
        // description.
        const uint32_t size = RenderStateBlock::GetSizeRequirements(mDescription).kinds[0].size;
        mBlocks.push_back(RenderStateBlock::Compile(mArena.Take(size), mDescription));
        return mBlocks.back();
    }

private:
    TestArena& mArena;
    std::vector<uint8_t> mDescriptionMemory;
    RenderStateDescription* mDescription = nullptr;
    std::vector<RenderStateBlock*> mBlocks;
};

} // namespace

TEST(SkeletonEvaluatorTest, LocalMatrixIsTheRowVectorRotation)
{
    const float s = std::sqrt(0.5f);
    // A quarter turn about z: the sine and cosine of the half angle, 45 degrees, are both
    // sqrt(0.5).
    const float block[8] = {0, 0, s, s, 1, 2, 3, 0};
    const Matrix4 m = BoneLocalMatrix(block);
    ExpectVec(m.r[0], 0, 1, 0); // x turns to y
    ExpectVec(m.r[1], -1, 0, 0);
    ExpectVec(m.r[2], 0, 0, 1);
    ExpectVec(m.r[3], 1, 2, 3);
    // A unit quaternion, since 0.04 + 0.16 + 0.16 + 0.64 = 1, with no zero component. The expected
    // row is (0.8, 0, 0.6); a transposed matrix would have -0.48 in x, so a swapped sign shows.
    const float q[8] = {0.2f, 0.4f, 0.4f, 0.8f};
    const Matrix4 g = BoneLocalMatrix(q);
    ExpectVec(g.r[2], 2 * (0.2f * 0.4f + 0.8f * 0.4f), 2 * (0.4f * 0.4f - 0.8f * 0.2f), 1 - 2 * (0.04f + 0.16f));
}

TEST(SkeletonEvaluatorTest, FlagsDriveTheParentStack)
{
    const std::vector<float> b = Blocks(4);
    // Flag 2 saves the current parent before the bone replaces it, and flag 1 restores the saved
    // one after the bone is done. A bone with neither just becomes the parent of the next. Bones
    // 0, 1 and 2 thus form a chain, and bone 3 hangs from the root again.
    const uint32_t flags[4] = {2, 0, 1, 0};
    Matrix4 world[4];
    ASSERT_TRUE(EvaluateBoneMatrices(reinterpret_cast<const uint8_t*>(b.data()), 32, 4, flags, nullptr, world));
    ExpectVec(world[0].r[3], 1, 0, 0);
    ExpectVec(world[1].r[3], 2, 0, 0); // parent: bone 0
    ExpectVec(world[2].r[3], 3, 0, 0); // parent: bone 1
    ExpectVec(world[3].r[3], 1, 0, 0); // the pop restored the root
    Matrix4 root = Matrix4::Identity();
    // The 5 along y must reach bone 3 as well, which shows that the push saved the given root and
    // not an identity.
    root.r[3] = V4(0, 5, 0, 1);
    ASSERT_TRUE(EvaluateBoneMatrices(reinterpret_cast<const uint8_t*>(b.data()), 32, 4, flags, &root, world));
    ExpectVec(world[3].r[3], 1, 5, 0);
    // Palette: the x, y and z columns of offset x world as rows.
    std::vector<Matrix4> offsets(4, Matrix4::Identity());
    offsets[1].r[3] = V4(-2, 0, 0, 1);
    // Twelve floats per bone, three rows of four, so 48 for four bones. The translation is the
    // fourth float of each row: bone 2 starts at 24 and has its x translation at 24 + 3.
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
    // Each bone pushes and none pops, so the depth grows with the bone count and 70 bones overrun
    // the stack in both functions.
    std::vector<uint32_t> flags(70, 2);
    std::vector<Matrix4> world(70), offsets(70, Matrix4::Identity());
    std::vector<float> palette(12 * 70);
    const auto* out = reinterpret_cast<const uint8_t*>(b.data());
    EXPECT_FALSE(EvaluateBoneMatrices(out, 32, 70, flags.data(), nullptr, world.data()));
    EXPECT_FALSE(EvaluatePalette(out, 32, 70, flags.data(), offsets.data(), palette.data()));
    // As many pushes as the stack has places must still succeed.
    EXPECT_TRUE(EvaluateBoneMatrices(out, 32, kParentStackSize, flags.data(), nullptr, world.data()));
    flags[0] = 1; // a pop with nothing pushed
    EXPECT_FALSE(EvaluateBoneMatrices(out, 32, 3, flags.data(), nullptr, world.data()));
}

TEST(SkeletonEvaluatorTest, EvaluatorRecordsUpdateAndServeTheirTargets)
{
    RegisterBuiltInSchemes();
    TestArena arena;
    const float s = std::sqrt(0.5f);
    // The two keys of each bone are equal, so the pose does not depend on the time sampled. Bone 1
    // carries the quarter turn about z, bone 2 a move of 2 along y.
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
    // No pushes and no pops: each bone is the child of the one before it.
    flagWords[0] = flagWords[1] = flagWords[2] = 0;
    auto* offsets = static_cast<Matrix4*>(arena.Take(3 * sizeof(Matrix4)));
    for (int i = 0; i < 3; ++i)
        offsets[i] = Matrix4::Identity();
    auto* palette = static_cast<float*>(arena.Take(36 * 4));
    // Flags, offsets and output are reached through one more step: the evaluator record links to a
    // small record, which links to the array. Set reports whether the link could be made, so the
    // results are asserted.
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
    // The test does not update the interpolator itself, so a valid state here comes from Evaluate.
    EXPECT_TRUE(p->IsValid());
    // Bone 2 (up 2 in its parent) under bone 1 (a quarter turn, 1 along x) under bone 0 (1 along x).
    EXPECT_NEAR(palette[24 + 3], 0, 1e-5f); // its 2 units turned a quarter cancel the 2 along x
    EXPECT_NEAR(palette[24 + 7], 0, 1e-5f);

    // The blocks form into real render-state blocks: targets by bone, under the root block's
    // matrix, stored with the world kind where the blocks read their matrix.
    BlockMaker blocks(arena);
    const D3DMATRIX rootMatrix = Translation(0, 10, 0);
    // No expected result equals this translation, so a block that still shows 7, 7, 7 has not been
    // written.
    const D3DMATRIX before = Translation(7, 7, 7);
    D3DMATRIX outside = Translation(5, 5, 5);
    // The kind, 4 here, is read back from bits 28 to 30 of sections. Writing a bone matrix changes
    // it to kWorldMatrixKind, while blocks that are no target keep 4.
    RenderStateBlock* inlineBlock = blocks.Make(&before, 4, false);
    RenderStateBlock* pointerBlock = blocks.Make(&outside, 4, true);
    RenderStateBlock* untouched = blocks.Make(&before, 4, false);
    RenderStateBlock* root = blocks.Make(&rootMatrix, 4, false);
    ASSERT_TRUE(inlineBlock && pointerBlock && untouched && root);
    // One allocation holds the record with its two targets directly behind it, which is why they
    // start at br + 1.
    auto* br = static_cast<SkeletonToBlocks*>(arena.Take(sizeof(SkeletonToBlocks) + 2 * sizeof(BoneTarget)));
    auto* targets = reinterpret_cast<BoneTarget*>(br + 1);
    ASSERT_TRUE(targets[0].block.Set(inlineBlock) && targets[1].block.Set(pointerBlock));
    targets[0].bone = 0;
    // Targets name their bone, so bone 1 needs no block of its own, yet its matrix still feeds
    // bone 2.
    targets[1].bone = 2;
    ASSERT_TRUE(br->interpolator.Set(p) && br->targets.Set(targets) && br->root.Set(root) &&
                br->flags.Set(flagRecord));
    br->targetCount = 2;
    br->evaluate = kEvaluateBlocks;
    ASSERT_EQ(Evaluate(br), 1);

    EXPECT_EQ((inlineBlock->sections >> 28) & 7, kWorldMatrixKind);
    ExpectRow(inlineBlock->GetMatrix(), 3, 1, 10, 0, 1); // bone 0: 1 along x, under the root
    ExpectRow(inlineBlock->GetMatrix(), 0, 1, 0, 0, 0);
    // The pointer block still reads the outside matrix, which now holds bone 2's.
    EXPECT_EQ((pointerBlock->sections >> 28) & 7, kWorldMatrixKind);
    EXPECT_EQ(pointerBlock->GetMatrix(), &outside);
    // Along x the chain gives 1 + 1 - 2 = 0, which leaves the root's 10 along y.
    ExpectRow(&outside, 3, 0, 10, 0, 1);
    ExpectRow(&outside, 0, 0, 1, 0, 0); // the quarter turn of bone 1
    ExpectRow(untouched->GetMatrix(), 3, 7, 7, 7, 1);
    // The root block is only read: its matrix and kind stay as they were made.
    ExpectRow(root->GetMatrix(), 3, 0, 10, 0, 1);
    EXPECT_EQ((root->sections >> 28) & 7, 4u);

    // Without a root block the parent starts as the identity.
    br->root.Set(nullptr);
    ASSERT_EQ(Evaluate(br), 1);
    ExpectRow(inlineBlock->GetMatrix(), 3, 1, 0, 0, 1);

    // A form number without an evaluator is refused with 0, as is a null record.
    br->evaluate = 9;
    EXPECT_EQ(Evaluate(br), 0);
    EXPECT_EQ(Evaluate(nullptr), 0);
}

TEST(SkeletonEvaluatorTest, BlocksFormRefusesSkeletonsBeyondItsWorkingStorage)
{
    RegisterBuiltInSchemes();
    TestArena arena(1 << 20);
    // One bone more than the blocks form can take.
    const uint32_t n = kMaxBlockBones + 1, layout = MakeLayout(1, 3);
    Interpolator* p = Interpolator::Init(arena.Take(Interpolator::GetStorageSize(n, layout, false, false)), n, layout,
                                         false, false);
    // Init accepts this bone count, so the limit belongs to the blocks form and not to the
    // interpolator.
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
