// Baked animations: the "BANI" block, its packing, the bracketing frames and root motion.
#include "animation/procedural/baked/BakedAnim.h"
#include "animation/procedural/baked/tests/support/BakedHandle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace {

using namespace ProceduralAnim;

using BakedTest::BakedHandle;

// Two lowercase digits for each byte, in memory order, so multi-byte values read lowest byte
// first. The buffer holds the two digits and the terminator.
std::string Hex(std::span<const uint8_t> bytes)
{
    std::string out;
    char b[3];
    for (const uint8_t v : bytes)
    {
        std::snprintf(b, sizeof(b), "%02x", v);
        out += b;
    }
    return out;
}

TEST(BakedAnim, BlockBytesMatchTheReferenceScript)
{
    // tests/data/baked/bani_reference.py prints these bytes.
    const char* expected =
        "42414e49000100000700000002000000020000000000003f0500000000000000000000000000000000000000000000000000"
        "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
        "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
        "000000000000030000000000003f000000400000803f00000040000040400000803f0000000000000000000000000000803f"
        "0000803f000080400000a0400000c0400000003f000000009a99193f00000000cdcc4c3f0000003ffffdef7f7f7f7f01fefb"
        "dfff7f7f3202";
    BakedHandle baked;
    // 5 is binary 101: joints 0 and 2 get packed records and joint 1 gets none, which matches the
    // count of 2 passed to Allocate. The block is 56 + 2 x (84 + 2 x 8) = 256 bytes.
    uint8_t mask[32] = {5};
    ASSERT_TRUE(baked->Allocate(2, 2, mask, 0.5f));
    BakedJointSource joints[3];
    joints[0].firstChild = 1;
    joints[0].childCount = 2;
    joints[0].poseFlags[0] = 1;
    for (float& v : joints[2].position)
        v = 3;
    // The negative w makes packing flip the whole quaternion, so z is stored as -0.6: (1 - 0.6)
    // 0.5 254 = 50.8, cut to 50, the 32 near the end of the expected bytes.
    const float q[4] = {0, 0, 0.6f, -0.8f};
    std::memcpy(joints[2].rotation, q, sizeof(q));
    joints[2].poseFlags[1] = 1;
    BakedFrameSource source;
    source.scale = 2;
    source.marks[0] = true;
    source.rootMotion.a = {{1, 2, 3}, 1, {0, 0, 0, 1}, 1};
    source.rootMotion.b = {{4, 5, 6}, 0.5f, {0, 0.6f, 0, 0.8f}, 0.5f};
    source.joints = joints;
    // Only frame 1 is stored, so the bytes of frame 0 stay zero.
    baked->StoreFrame(1, 0.5f, source);
    EXPECT_EQ(Hex(baked->Data()), expected);
    EXPECT_EQ(baked->bakedFrameCount, 1);
    // Storing a frame that is already baked overwrites it without counting it twice.
    baked->StoreFrame(1, 0.5f, source);
    EXPECT_EQ(baked->bakedFrameCount, 1);
}

TEST(BakedAnim, AllocationSizesAndLimits)
{
    BakedHandle baked;
    const uint8_t mask[32] = {};
    ASSERT_TRUE(baked->Allocate(31, 20, mask, 2.0f));
    // (84 + 20 x 8) x 31 + 56 = 7620.
    EXPECT_EQ(baked->Data().size(), 7620u);
    EXPECT_FLOAT_EQ(baked->GetDuration(), 2.0f);
    // Allocation reserves the frames but marks none as baked.
    for (int32_t i = 0; i < 31; ++i)
        EXPECT_FALSE(baked->FrameBaked(i));
    EXPECT_EQ(baked->GetFrame(31), nullptr);
    // Too many frames, or a block whose size would not fit 32 bits, bake nothing.
    EXPECT_FALSE(baked->Allocate(65536, 1, mask, 1.0f));
    // A refused allocation also discards the block held before, so the earlier 7620 bytes and the
    // 2 s duration are gone.
    EXPECT_TRUE(baked->Data().empty());
    EXPECT_EQ(baked->GetDuration(), 0.0f);
    EXPECT_FALSE(baked->Allocate(0, 1, mask, 1.0f));
    // 300 joints are more than the 256 bits of the mask can name.
    EXPECT_FALSE(baked->Allocate(1, 300, mask, 1.0f));
}

TEST(BakedAnim, PositionPacking)
{
    struct Case
    {
        float p[3];
        uint32_t x, y, z;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each axis maps -3..3 onto 0..2046 for x and y and 0..1022 for z. Values outside are clamped,
    // so -4 gives 0 and 9 gives 2046, and a NaN becomes 0.
    const Case cases[] = {
        {{0, 0, 0}, 1023, 1023, 511}, {{3, 3, 3}, 2046, 2046, 1022}, {{-4, 0, 0}, 0, 1023, 511},
        {{nan, 9, -9}, 0, 2046, 0},
    };
    for (const Case& c : cases)
    {
        const uint32_t w = PackBakedPosition(c.p);
        // x takes the top 11 bits, y the next 11 and z the low 10.
        EXPECT_EQ(w >> 21, c.x);
        EXPECT_EQ((w >> 10) & 0x7FF, c.y);
        EXPECT_EQ(w & 0x3FF, c.z);
    }
    float back[3];
    UnpackBakedPosition(PackBakedPosition(cases[1].p), back);
    EXPECT_FLOAT_EQ(back[0], 3.0f);
    EXPECT_FLOAT_EQ(back[2], 3.0f);
    // The largest codes are even, so the middle ones, 1023 and 511, decode to exactly 0 and a
    // joint at the origin doesn't drift.
    UnpackBakedPosition(1023u << 21 | 1023u << 10 | 511u, back);
    EXPECT_EQ(back[0], 0.0f);
    EXPECT_EQ(back[2], 0.0f);
}

TEST(BakedAnim, RotationPackingKeepsWPositive)
{
    // A quaternion and its negative are the same rotation. Since w isn't stored, the sign is
    // chosen to make it positive, and both must pack to the same bytes.
    const float q[4] = {0.36f, -0.48f, 0.6f, -0.52f};
    const float negated[4] = {-0.36f, 0.48f, -0.6f, 0.52f};
    uint8_t a[3], b[3];
    PackBakedRotation(q, a);
    PackBakedRotation(negated, b);
    EXPECT_EQ(std::memcmp(a, b, 3), 0);
    // (1 - 0.36) 0.5 254 = 81.28, (1 + 0.48) 0.5 254 = 187.96, (1 - 0.6) 0.5 254 = 50.8.
    EXPECT_EQ(a[0], 81);
    EXPECT_EQ(a[1], 187);
    EXPECT_EQ(a[2], 50);
    float out[4];
    UnpackBakedRotation(a, out);
    EXPECT_GE(out[3], 0.0f);
    EXPECT_NEAR(out[0], 81.0f / 254 * 2 - 1, 1e-6f);
    // w is worked out from the unit length of the three decoded values, so it picks up their
    // rounding and needs a wider tolerance.
    EXPECT_NEAR(out[3], 0.52f, 0.02f);
    const uint8_t edge[3] = {254, 254, 254};
    // All three components decode to 1, so 1 - 3 = -2 is left for the square of w; it is held at 0
    // to keep the root from becoming NaN.
    UnpackBakedRotation(edge, out);
    EXPECT_EQ(out[3], 0.0f);
}

TEST(BakedAnim, BracketingFramesSkipUnbakedOnes)
{
    BakedHandle baked;
    const uint8_t mask[32] = {};
    ASSERT_TRUE(baked->Allocate(9, 0, mask, 8.0f));
    BakedFrameSource source;
    // Nine frames over 8 s are 1 s apart, so a frame's index equals its time; only three of them
    // are baked.
    for (const int32_t i : {0, 4, 8})
        baked->StoreFrame(i, float(i), source);
    int32_t lo = -1, hi = -1;
    // Frames 2 and 3 aren't baked, so the search widens to 0 and 4.
    baked->FindFrames(3.0f, lo, hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 4);
    // A time exactly on a baked frame returns it at both ends, leaving nothing to blend.
    baked->FindFrames(4.0f, lo, hi);
    EXPECT_EQ(lo, 4);
    EXPECT_EQ(hi, 4);
    baked->FindFrames(100.0f, lo, hi);
    EXPECT_EQ(lo, 8);
    EXPECT_EQ(hi, 8);
    // A NaN time falls back to the first frame, so the indices stay usable.
    baked->FindFrames(std::numeric_limits<float>::quiet_NaN(), lo, hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 0);
}

TEST(BakedAnim, RootMotionBlendsBetweenFramesAndAddsDeltas)
{
    BakedHandle baked;
    const uint8_t mask[32] = {};
    ASSERT_TRUE(baked->Allocate(2, 0, mask, 1.0f));
    BakedFrameSource source;
    source.rootMotion.a = {{0, 0, 0}, 1, {0, 0, 0, 1}, 1};
    source.rootMotion.b = {{0, 0, 0}, 1, {0, 0, 0, 1}, 1};
    baked->StoreFrame(0, 0, source);
    source.scale = 3;
    source.rootMotion.a = {{4, 0, 0}, 1, {0, 0, 0, 1}, 1};
    source.rootMotion.b = {{0, 2, 0}, 1, {0, 0, 0, 1}, 1};
    baked->StoreFrame(1, 1, source);

    BakedRootSums sums;
    const uint32_t before = BakedUseClock();
    // At a quarter of the way A is at 1, B at 0.5 and the scale at 1.5; the sums hold these times
    // the weight of 0.5.
    baked->SampleRootMotion(0.25f, sums, 0.5f, true, true, true);
    EXPECT_EQ(baked->lastUse, before);
    EXPECT_FLOAT_EQ(sums.scaleSum, 1.5f * 0.5f);
    EXPECT_FLOAT_EQ(sums.scaleWeight, 0.5f);
    EXPECT_FLOAT_EQ(sums.aTranslation[0], 0.5f);
    EXPECT_FLOAT_EQ(sums.aTranslation[3], 0.5f);
    EXPECT_FLOAT_EQ(sums.playerRecord.a.position[0], 0.5f);
    EXPECT_FLOAT_EQ(sums.playerRecord.b.position[1], 0.25f);
    EXPECT_EQ(sums.aDelta[3], 0.0f); // no deltas on a first sample
    // The previous position is kept unweighted, so the next delta is a true distance whatever
    // weight this sample had.
    EXPECT_FLOAT_EQ(sums.previousA[0], 1.0f);

    // The same sums must be passed again, since they carry the previous sample the deltas are
    // measured from.
    baked->SampleRootMotion(0.75f, sums, 1.0f, true, false, false);
    // A moved from 1 to 3, B from 0.5 to 1.5 (unrotated), both deltas weighted 1.
    EXPECT_FLOAT_EQ(sums.aDelta[0], 2.0f);
    EXPECT_FLOAT_EQ(sums.aDelta[3], 1.0f);
    EXPECT_FLOAT_EQ(sums.bDelta[1], 1.0f);
    EXPECT_FLOAT_EQ(sums.bDeltaSecond[1], 1.0f);
    EXPECT_FLOAT_EQ(sums.aRotationDeltaWeight, 1.0f);
    EXPECT_FLOAT_EQ(sums.aRotationDelta[3], 1.0f);
}

TEST(BakedAnim, ReleaseAtZeroDestroys)
{
    cBakedAnim* anim = new cBakedAnim;
    // A new object starts with no references, so a holder must call AddRef before a matching
    // Release.
    EXPECT_EQ(anim->refCount, 0);
    anim->Release(); // leak-checked: the object is gone
    cBakedAnim* held = new cBakedAnim;
    held->AddRef();
    held->AddRef();
    held->Release();
    EXPECT_EQ(held->refCount, 1);
    // The second release matches the second AddRef and destroys the object, so held must not be
    // read after it.
    held->Release();
}

} // namespace
