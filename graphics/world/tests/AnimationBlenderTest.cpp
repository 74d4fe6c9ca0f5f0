/*
 * Checks the poses an animation blender produces from small hand-made animations whose results can
 * be worked out on paper. The animations and the blenders' channel memory come out of one buffer
 * owned by the fixture, so they stay valid until the test ends. A typical test gives sources a
 * weight or an additive role, sets or advances the time, calls Update and compares the floats of
 * the resulting pose. Keyframe schemes have to be registered before that, which the fixture does
 * ahead of every test.
 */
#include "graphics/core/maths/Matrix.h"
#include "graphics/world/AnimationBlender.h"
#include "graphics/world/PoseMaths.h"
#include "graphics/world/SkinPalette.h"
#include "platform/src/animation/Animation.h"
#include "platform/src/animation/Interpolator.h"
#include "platform/src/animation/KeyframeScheme.h"
#include "platform/src/animation/PoseBlend.h"
#include "platform/src/core/MemoryRequirement.h"

#include <Eigen/Geometry>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using tz::anim::Animation;
using tz::anim::MakeLayout;

// Animations built in one 16-aligned buffer: raw values, fixed-size keys with the time
// last. keys[channel][key] lists the key's values then its time.
class Animations
{
public:
    Animations() : mBytes(1 << 16, 0)
    {
        mBase = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(mBytes.data()) + 15) & ~uintptr_t(15));
    }

    // Lays out the header, 12-byte channel records from byte 48 and then the keys of all channels
    // back to back. Callers pass as many floats per key as the scheme reads, and everything a test
    // builds has to fit in the 65536 bytes.
    Animation* Make(uint32_t layout, uint32_t scheme, float duration,
                    const std::vector<std::vector<std::vector<float>>>& keys)
    {
        const uint32_t count = uint32_t(keys.size());
        const uint32_t values = 16 * tz::anim::LayoutRotations(layout) + 4 * tz::anim::LayoutScalars(layout);
        const uint32_t align = tz::anim::LayoutRotations(layout) ? 16 : 4;
        // Values plus a four-byte time, rounded up to the alignment. One rotation and three
        // scalars give 28 + 4 = 32 bytes; one rotation and six scalars give 44, rounded to 48; a
        // lone scalar gives 8.
        const uint32_t keySize = (values + 4 + align - 1) / align * align;
        const uint32_t recordsAt = 48;
        uint32_t keysAt = (recordsAt + 12 * count + 15) & ~15u;
        uint32_t total = keysAt;
        for (const auto& k : keys)
            total += keySize * uint32_t(k.size());
        uint8_t* base = mBase + mUsed;
        mUsed += (total + 15) & ~15u;
        auto* a = reinterpret_cast<Animation*>(base);
        a->duration = duration;
        a->codec = 0;
        a->channelCount = count;
        a->size = total;
        a->channelStride = 12;
        a->scheme = scheme;
        a->records.SetOffset(recordsAt);
        a->data.SetOffset(keysAt);
        for (uint32_t c = 0; c < count; ++c) {
            uint32_t* r = reinterpret_cast<uint32_t*>(base + recordsAt + 12 * c);
            // The record stores where this channel's keys begin, counted from the start of the
            // animation, so it has to be written before the loop below moves keysAt on.
            r[0] = keysAt;
            r[1] = keySize;
            r[2] = layout;
            for (const auto& key : keys[c]) {
                std::memcpy(base + keysAt, key.data(), 4 * (key.size() - 1));
                // The time goes in the last four bytes of the key, past any padding: in a 48-byte
                // key the values end at 40 and the time sits at 44.
                std::memcpy(base + keysAt + keySize - 4, &key.back(), 4);
                keysAt += keySize;
            }
        }
        return a;
    }

    // 16-aligned room beside the animations.
    void* Take(size_t bytes)
    {
        void* p = mBase + mUsed;
        mUsed += uint32_t((bytes + 15) & ~size_t(15));
        return p;
    }

    // A rotation-and-translation pose held over [0, duration]: one (q, t) per bone.
    Animation* Hold(const std::vector<std::vector<float>>& entries, float duration = 1)
    {
        std::vector<std::vector<std::vector<float>>> keys;
        for (const auto& e : entries) {
            // Two equal keys at both ends make the value constant, so a test can sample at any
            // time in the range and expect the same pose.
            std::vector<float> k0(e), k1(e);
            k0.push_back(0);
            k1.push_back(duration);
            keys.push_back({k0, k1});
        }
        const uint32_t floats = uint32_t(entries[0].size()) - 4;
        return Make(MakeLayout(1, floats), tz::anim::kGenericScheme, duration, keys);
    }

private:
    std::vector<uint8_t> mBytes;
    uint8_t* mBase;
    uint32_t mUsed = 0;
};

class AnimationBlenderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tz::anim::ClearKeyframeSchemes();
        tz::anim::RegisterKeyframeScheme(tz::anim::GetRotationTranslationScheme());
        tz::anim::RegisterKeyframeScheme(tz::anim::GetGenericScheme());
    }
    void TearDown() override { tz::anim::ClearKeyframeSchemes(); }

    std::unique_ptr<AnimationBlender> Make(uint32_t bones, uint32_t layout, uint32_t capacity,
                                           const Matrix4* bind = nullptr, const SkeletonData* skeleton = nullptr)
    {
        // The size is asked for with the same bones, layout and capacity that Create gets;
        // otherwise the channels would not match their memory.
        void* memory = mAnims.Take(AnimationBlender::GetChannelMemorySize(bones, layout, capacity));
        return AnimationBlender::Create(bones, layout, capacity, bind, skeleton, memory);
    }

    Animations mAnims;
};

// Compares as many floats as the expectation lists, so a shorter list leaves the rest of the entry
// unchecked. Quaternions are compared by component: q and -q are the same rotation but fail here,
// which makes the sign part of the expectation.
void ExpectEntry(const PoseBuffer& pose, uint32_t i, const std::vector<float>& expect, float tolerance = 1e-5f)
{
    const float* e = pose.Entry(i);
    for (size_t k = 0; k < expect.size(); ++k)
        EXPECT_NEAR(e[k], expect[k], tolerance) << "entry " << i << " float " << k;
}

// Sine and cosine of 45 degrees, half of a 90 degree turn: (0, 0, kS45, kS45) turns 90 degrees
// about z.
const float kS45 = std::sqrt(0.5f);

TEST_F(AnimationBlenderTest, OneFullChannelGivesItsPose)
{
    auto blender = Make(2, MakeLayout(1, 3), 4);
    ASSERT_TRUE(blender);
    Animation* a = mAnims.Hold({{0, 0, kS45, kS45, 1, 2, 3}, {1, 0, 0, 0, -1, -2, -3}});
    blender->SetChannelWeight(a, 1);
    EXPECT_EQ(blender->ChannelsInUse(), 1u);
    blender->Update();
    EXPECT_TRUE(blender->IsUpToDate());
    ExpectEntry(blender->Pose(), 0, {0, 0, kS45, kS45, 1, 2, 3});
    ExpectEntry(blender->Pose(), 1, {1, 0, 0, 0, -1, -2, -3});
    EXPECT_EQ(blender->GetSource(), a);
}

// Bone 0 turned 90 degrees about z and moved to (1, 0, 0); bone 1 two units along bone 0's
// x. The inverse bind matrices are Eigen's inverses of the bind-pose world matrices.
struct BindPose
{
    BindPose()
    {
        using RowMatrix = Eigen::Matrix<float, 4, 4, Eigen::RowMajor>;
        RowMatrix w0 = RowMatrix::Identity(), l1 = RowMatrix::Identity();
        w0.topLeftCorner<3, 3>() << 0, 1, 0, -1, 0, 0, 0, 0, 1;
        w0.row(3) << 1, 0, 0, 1;
        l1.row(3) << 2, 0, 0, 1;
        // Row vectors are used, so the child's matrix goes on the left. Bone 1's local (2, 0, 0)
        // turns into (0, 2, 0), is moved by (1, 0, 0) and ends at (1, 2, 0) in world space.
        const RowMatrix w1 = l1 * w0;
        Eigen::Map<RowMatrix>(inverse[0].m) = w0.inverse();
        Eigen::Map<RowMatrix>(inverse[1].m) = w1.inverse();
        // The skeleton refers to this object's own arrays, so a copy of the struct would still
        // refer to the original's.
        skeleton = {hierarchy, ids, 2};
    }
    Matrix4 inverse[2];
    uint32_t hierarchy[2] = {0, 3};
    uint32_t ids[2] = {0, 1};
    SkeletonData skeleton;
};

TEST_F(AnimationBlenderTest, BindPoseIsRebuiltFromTheInverseBindMatrices)
{
    BindPose bind;
    auto blender = Make(2, MakeLayout(1, 6), 2, bind.inverse, &bind.skeleton);
    ASSERT_TRUE(blender && blender->HasBase());
    const float* e0 = blender->BaseEntry(0);
    const float* e1 = blender->BaseEntry(1);
    const float q0[4] = {0, 0, kS45, kS45};
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(std::abs(e0[k]), q0[k], 1e-5f);
    EXPECT_NEAR(e0[4], 1, 1e-5f);
    EXPECT_NEAR(e0[5], 0, 1e-5f);
    // Bone 1 is expected relative to its parent: no rotation, two units along x, unit scale. Its
    // world position (1, 2, 0) must not show up here.
    const float rest[10] = {0, 0, 0, 1, 2, 0, 0, 1, 1, 1};
    for (int k = 0; k < 10; ++k)
        EXPECT_NEAR(e1[k], rest[k], 1e-5f) << k;
    // With no channel the output is the base.
    blender->Update();
    ExpectEntry(blender->Pose(), 1, {0, 0, 0, 1, 2, 0, 0, 1, 1, 1});
}

TEST_F(AnimationBlenderTest, PartialWeightBlendsFromTheBase)
{
    BindPose bind;
    auto blender = Make(2, MakeLayout(1, 3), 2, bind.inverse, &bind.skeleton);
    Animation* a = mAnims.Hold({{0, 0, kS45, kS45, 5, 0, 0}, {0, 0, kS45, kS45, 6, 0, 0}});
    // A total weight below 1 leaves the remaining 0.75 to the bind pose.
    blender->SetChannelWeight(a, 0.25f);
    blender->Update();
    // Bone 1: identity towards 90 degrees about z by 1/4 (slerp: 22.5 degrees), 2 towards 6.
    const float h = 22.5f * 3.14159265f / 360.0f;
    ExpectEntry(blender->Pose(), 1, {0, 0, std::sin(h), std::cos(h), 3, 0, 0});
    // Bone 0 already sits at the channel's rotation: only the translation moves, 1 towards 5.
    EXPECT_NEAR(blender->Pose().Entry(0)[4], 2.0f, 1e-5f);
}

TEST_F(AnimationBlenderTest, EqualWeightsBlendTheSecondByHalf)
{
    auto blender = Make(1, MakeLayout(1, 3), 2);
    Animation* a = mAnims.Hold({{0, 0, 0, 1, 0, 0, 0}});
    Animation* b = mAnims.Hold({{1, 0, 0, 0, 4, 0, 0}});
    blender->SetChannelWeight(a, 1);
    // The second source takes 1 / (1 + 1) of the way from the first: x goes from 0 towards 4 by
    // half, giving 2, and the 180 degree turn about x becomes 90.
    blender->SetChannelWeight(b, 1);
    blender->Update();
    ExpectEntry(blender->Pose(), 0, {kS45, 0, 0, kS45, 2, 0, 0});
    // A third source finds no room.
    Animation* c = mAnims.Hold({{0, 0, 0, 1, 9, 0, 0}});
    // The request is dropped, and the number of channels in use stays at the capacity of 2.
    blender->SetChannelWeight(c, 1);
    EXPECT_EQ(blender->ChannelsInUse(), 2u);
}

TEST_F(AnimationBlenderTest, ZeroWeightFreesTheSlotForTheNextSource)
{
    auto blender = Make(1, MakeLayout(1, 3), 2);
    Animation* a = mAnims.Hold({{0, 0, 0, 1, 1, 0, 0}});
    Animation* b = mAnims.Hold({{0, 0, 0, 1, 2, 0, 0}});
    blender->SetChannelPlaying(a, 1);
    EXPECT_EQ(blender->ChannelWeight(0), 1.0f);
    blender->SetChannelWeight(a, 0);
    blender->SetChannelWeight(b, 0.5f);
    EXPECT_EQ(blender->ChannelsInUse(), 1u);
    EXPECT_EQ(blender->Channel(0)->GetAnimation(), b);
    EXPECT_EQ(blender->ChannelPlaying(0), 1);
    EXPECT_EQ(blender->ChannelBlended(0), 1);
    EXPECT_EQ(blender->ChannelWeight(0), 0.5f);
}

TEST_F(AnimationBlenderTest, NonLoopingChannelStopsAtItsEnd)
{
    for (const uint8_t looping : {uint8_t(0), uint8_t(1)}) {
        SCOPED_TRACE(int(looping));
        auto blender = Make(1, MakeLayout(1, 3), 1);
        Animation* a = mAnims.Make(MakeLayout(1, 3), tz::anim::kGenericScheme, 1.0f,
                                   {{{0, 0, 0, 1, 0, 0, 0, 0}, {0, 0, 0, 1, 10, 0, 0, 1}}});
        blender->SetChannelPlaying(a, 1);
        blender->SetLooping(looping);
        EXPECT_EQ(blender->SetChannelsTime(0.9f), 1);
        // 0.9 + 0.5 = 1.4: looping wraps to 0.4 and x is 4, while without looping the time is held
        // at 1.0, the channel stops playing and x is 10.
        blender->Advance(0.5f);
        blender->Update();
        if (looping) {
            EXPECT_NEAR(blender->Channel(0)->Time(), 0.4f, 1e-5f);
            EXPECT_TRUE(blender->AnyChannelPlaying());
            EXPECT_NEAR(blender->Pose().Entry(0)[4], 4.0f, 1e-4f);
        } else {
            EXPECT_NEAR(blender->Channel(0)->Time(), 1.0f, 1e-6f);
            EXPECT_FALSE(blender->AnyChannelPlaying());
            EXPECT_NEAR(blender->Pose().Entry(0)[4], 10.0f, 1e-4f);
        }
    }
}

TEST_F(AnimationBlenderTest, AdditiveChannelsApplyTheirDifferenceFromTheBase)
{
    BindPose bind;
    auto blender = Make(2, MakeLayout(1, 3), 3, bind.inverse, &bind.skeleton);
    const float q = std::sin(0.3f), w = std::cos(0.3f);
    Animation* walk = mAnims.Hold({{q, 0, 0, w, 7, 8, 9}, {0, q, 0, w, 1, 1, 1}});
    // Equal to the base pose: no change.
    Animation* same = mAnims.Hold({{0, 0, kS45, kS45, 1, 0, 0}, {0, 0, 0, 1, 2, 0, 0}});
    blender->SetChannelWeight(walk, 1);
    // A blended flag of 0 makes the source additive: what counts is its difference from the base,
    // and here that is nothing. The call also puts the source in a channel, so no weight has to be
    // set first.
    blender->SetChannelBlended(same, 0);
    blender->Update();
    ExpectEntry(blender->Pose(), 0, {q, 0, 0, w, 7, 8, 9});
    ExpectEntry(blender->Pose(), 1, {0, q, 0, w, 1, 1, 1});

    // Bone 1 lifted by one unit and turned 90 degrees about x relative to its base.
    Animation* lift = mAnims.Hold({{0, 0, kS45, kS45, 1, 0, 0}, {kS45, 0, 0, kS45, 2, 1, 0}});
    // Bone 1's base is at (2, 0, 0), so lift adds (2, 1, 0) - (2, 0, 0) = (0, 1, 0) to walk's (1,
    // 1, 1), giving (1, 2, 1). This takes the third and last channel.
    blender->SetChannelBlended(lift, 0);
    blender->Update();
    // The difference is multiplied on the right of the walk rotation; swapping the factors would
    // give another result. Eigen's constructor takes w first, while the pose stores it last.
    const Eigen::Quaternionf expect = Eigen::Quaternionf(w, 0, q, 0) * Eigen::Quaternionf(kS45, kS45, 0, 0);
    ExpectEntry(blender->Pose(), 1, {expect.x(), expect.y(), expect.z(), expect.w(), 1, 2, 1});
}

TEST_F(AnimationBlenderTest, FloatPosesBlendAndAdd)
{
    auto blender = Make(2, MakeLayout(0, 1), 3);
    auto floats = [&](float x, float y) {
        return mAnims.Make(MakeLayout(0, 1), tz::anim::kGenericScheme, 1, {{{x, 0}, {x, 1}}, {{y, 0}, {y, 1}}});
    };
    // Without a base the missing half counts as zero: 4 becomes 2 and 8 becomes 4.
    blender->SetChannelWeight(floats(4, 8), 0.5f);
    blender->Update();
    ExpectEntry(blender->Pose(), 0, {2});
    ExpectEntry(blender->Pose(), 1, {4});
    blender->SetChannelBlended(floats(1, -1), 0);
    blender->Update();
    ExpectEntry(blender->Pose(), 0, {3});
    ExpectEntry(blender->Pose(), 1, {3});
}

TEST_F(AnimationBlenderTest, RotationTranslationSourcesGetUnitScale)
{
    ASSERT_TRUE(RegisterRotTransInterpolator());
    auto blender = Make(1, MakeLayout(1, 6), 1);
    // Rotation-and-translation records count one translation as one plain value.
    Animation* a = mAnims.Make(MakeLayout(1, 1), tz::anim::kRotationTranslationScheme, 2.0f,
                               {{{0, 0, 0, 1, 1, 2, 3, 0}, {0, 0, 0, 1, 3, 2, 1, 2}}});
    blender->SetChannelWeight(a, 1);
    // A quarter of the two seconds: x is 1 + 0.5 = 1.5 and z is 3 - 0.5 = 2.5. The source has no
    // scale, so the last three floats must come out as 1.
    blender->SetChannelsTime(0.5f);
    blender->Update();
    ExpectEntry(blender->Pose(), 0, {0, 0, 0, 1, 1.5f, 2, 2.5f, 1, 1, 1});
}

TEST_F(AnimationBlenderTest, SourcesAreClassifiedByKindAndLayout)
{
    struct Case
    {
        uint32_t scheme, layout;
        int expect;
    };
    const Case cases[] = {
        {tz::anim::kRotationTranslationScheme, MakeLayout(1, 1), 0},
        {tz::anim::kGenericScheme, MakeLayout(1, 6), 1},
        {tz::anim::kGenericScheme, MakeLayout(0, 4), 2},
        {tz::anim::kGenericScheme, MakeLayout(1, 3), 3},
    };
    for (const Case& c : cases) {
        std::vector<float> key(4 * tz::anim::LayoutRotations(c.layout) + tz::anim::LayoutScalars(c.layout) + 1, 0);
        Animation* a = mAnims.Make(c.layout, c.scheme, 1, {{key}});
        EXPECT_EQ(ClassifyAnimationSource(a), c.expect) << c.layout;
    }
}

} // namespace

namespace {

size_t Up16(size_t x) { return (x + 15) & ~size_t(15); }

} // namespace

TEST_F(AnimationBlenderTest, CallerMemoryHoldsHeaderArraysChannelsOutputBaseAndExtraInOrder)
{
    BindPose bind;
    const uint32_t layout = MakeLayout(1, 3); // stride (4 + 3) * 4 + 4 = 32
    const tz::core::MemoryRequirement request = GetAnimationBlenderSize(2, layout, 4, true, true);
    const size_t channel = Up16(tz::anim::Interpolator::GetStorageSize(2, layout, false, false));
    // Header and arrays are rounded as one piece, so the first channel starts 16-aligned.
    const size_t arrays = Up16(sizeof(AnimationBlender) + 6 * 4);
    // Four channels, two output entries of 32 bytes, two base entries of the same size, then 8 * 2
    // + 16 = 32 bytes of extra room.
    const size_t size = arrays + 4 * channel + 2 * 32 + 2 * 32 + 8 * 2 + 16;
    EXPECT_EQ(request.kinds[0].size, size);
    EXPECT_EQ(request.kinds[0].alignment, 16u);
    for (uint32_t k = 1; k < 4; ++k) {
        EXPECT_EQ(request.kinds[k].size, 0u);
        EXPECT_EQ(request.kinds[k].alignment, 1u);
    }
    EXPECT_EQ(GetAnimationBlenderSize(2, layout, 4, false, false).kinds[0].size, arrays + 4 * channel + 2 * 32);

    auto* block = static_cast<uint8_t*>(mAnims.Take(size));
    // A block eight bytes off the 16-byte alignment is refused, and the memory can still be used
    // for the next call.
    EXPECT_EQ(CreateAnimationBlender(block + 8, 2, layout, 4, bind.inverse, &bind.skeleton, true), nullptr);
    AnimationBlender* blender = CreateAnimationBlender(block, 2, layout, 4, bind.inverse, &bind.skeleton, true);
    // The blender itself sits at the start of the caller's block, so no smart pointer may own it;
    // the test ends its channels by hand with DestroyChannels.
    ASSERT_EQ(static_cast<void*>(blender), static_cast<void*>(block));
    EXPECT_EQ(blender->Pose().entries, block + arrays + 4 * channel);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(blender->BaseEntry(0)), block + arrays + 4 * channel + 64);
    EXPECT_EQ(blender->Extra() + 8 * 2 + 16, block + size);
    EXPECT_EQ(blender->GetMemorySize(), request);
    // The bind pose of bone 0: 90 degrees about z at (1, 0, 0).
    const float* base = blender->BaseEntry(0);
    EXPECT_NEAR(std::fabs(base[2]), kS45, 1e-5f);
    EXPECT_NEAR(base[4], 1, 1e-5f);

    Animation* a = mAnims.Hold({{0, 0, 0, 1, 4, 5, 6}, {1, 0, 0, 0, 7, 8, 9}});
    blender->SetChannelWeight(a, 1);
    blender->Update();
    ExpectEntry(blender->Pose(), 0, {0, 0, 0, 1, 4, 5, 6});
    ExpectEntry(blender->Pose(), 1, {1, 0, 0, 0, 7, 8, 9});
    blender->DestroyChannels();
    EXPECT_EQ(blender->ChannelsInUse(), 0u);
}

TEST_F(AnimationBlenderTest, KeyLayoutChangesOnlyWithinTheBlendersMemory)
{
    auto blender = Make(2, MakeLayout(1, 3), 2);
    ASSERT_TRUE(blender);
    const tz::core::MemoryRequirement before = blender->GetMemorySize();
    EXPECT_FALSE(blender->SetKeyLayout(MakeLayout(1, 6))); // stride 48 past 32
    EXPECT_EQ(blender->Pose().layout, MakeLayout(1, 3));
    EXPECT_TRUE(blender->SetKeyLayout(MakeLayout(1, 2))); // stride 28, rounded to 32
    EXPECT_EQ(blender->Pose().layout, MakeLayout(1, 2));
    // A new layout makes the old pose stale until the next Update.
    EXPECT_FALSE(blender->IsUpToDate());
    EXPECT_EQ(blender->Rebind(), nullptr);
    EXPECT_NE(blender->GetMemorySize().kinds[0].size, 0u);
    EXPECT_LE(blender->GetMemorySize().kinds[0].size, before.kinds[0].size);
}

TEST_F(AnimationBlenderTest, BindingAResourceRebindsEveryChannelAtItsTime)
{
    auto blender = Make(1, MakeLayout(1, 3), 2);
    ASSERT_TRUE(blender);
    Animation* a = mAnims.Hold({{0, 0, 0, 1, 1, 1, 1}}, 2);
    Animation* b = mAnims.Hold({{1, 0, 0, 0, 3, 2, 1}}, 2);
    blender->SetChannelWeight(a, 1);
    blender->SetChannelsTime(0.5f);
    EXPECT_FALSE(blender->BindResource(nullptr));
    ASSERT_TRUE(blender->BindResource(b));
    EXPECT_EQ(blender->Channel(0)->GetAnimation(), b);
    EXPECT_FLOAT_EQ(blender->Channel(0)->Time(), 0.5f);
    // Channel 1 had no source, yet it is bound too: the resource reaches every slot up to the
    // capacity of 2.
    EXPECT_EQ(blender->Channel(1)->GetAnimation(), b);
    blender->Update();
    ExpectEntry(blender->Pose(), 0, {1, 0, 0, 0, 3, 2, 1});
}
