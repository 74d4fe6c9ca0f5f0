/*
 * Checks how the particle component drives its set in the renderer, using a fake that records what
 * it is told. Attaching creates the set, start, stop and visibility switch it on and off, an
 * update sends bounds and size, and detaching releases it. The fake keeps released sets in mSets,
 * so its size counts the sets made so far and the last entry is the newest.
 */
#include "effects/components/Particles.h"
#include "effects/tests/support/FakeEffectsDraw.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Plexa;
using Plexa::Testing::cFakeEffectsDraw;

namespace
{

struct Held
{
    explicit Held(const ParticlesDescription& d) : mComponent(new cParticles(&d, nullptr)) { mComponent->AddRef(); }
    ~Held() { mComponent->Release(); }
    cParticles* operator->() const { return mComponent; }
    cParticles* mComponent;
};

ParticlesDescription Still()
{
    ParticlesDescription d;
    d.mRateCurve = {0.0f};
    d.mLife[0] = d.mLife[1] = 10.0f;
    // The largest key is in the middle, so a size taken from the first or last key would show.
    d.mSizeCurve = {0.5f, 3.0f, 1.0f};
    d.mDrawSettings.mFirstKey = 0x1111;
    return d;
}

} // namespace

TEST(ParticleSet, TextureSetFollowsTheLifecycle)
{
    ParticlesDescription d = Still();
    cFakeEffectsDraw draw;
    Held c(d);
    c->AttachRenderer(&draw);
    ASSERT_EQ(draw.mSets.size(), 1u);
    EXPECT_FALSE(draw.mSets[0].mModels);
    // The cast gives the address of the interface part, which need not be the address of the
    // component.
    EXPECT_EQ(draw.mSets[0].mOwner, static_cast<IParticleSetOwner*>(c.mComponent));
    EXPECT_EQ(draw.mLayoutKinds, std::vector<uint32_t>{0});
    EXPECT_EQ(c->TextureSet(), 0);
    c->Start(0);
    EXPECT_TRUE(draw.mSets[0].mActive);
    c->SetVisible(false);
    EXPECT_FALSE(draw.mSets[0].mActive);
    c->SetVisible(true);

    // Bounds go to the set in world space with the largest size key.
    Transform emitter, world;
    world.SetScale(2.0f);
    const float at[3] = {10.0f, 0.0f, 0.0f};
    world.SetPosition(at);
    c->SetTransforms(emitter, world);
    const std::vector<float> points = {1.0f, 2.0f, 3.0f, -1.0f, 0.0f, 5.0f};
    ASSERT_TRUE(c->SetFloatParam(13, points.data(), 6));
    c->Update(0.0f, 0.0f, nullptr);
    // Minimum x, y, z, then maximum. Points are scaled by 2 and moved by 10 in x: (1, 2, 3)
    // becomes (12, 4, 6) and (-1, 0, 5) becomes (8, 0, 10).
    const float expected[6] = {8.0f, 0.0f, 6.0f, 12.0f, 4.0f, 10.0f};
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(draw.mSets[0].mBounds[i], expected[i]) << i;
    EXPECT_FLOAT_EQ(draw.mSets[0].mSize, 6.0f); // 3 x world scale 2

    c->Stop(1);
    EXPECT_FALSE(draw.mSets[0].mActive);
    c->Detach();
    EXPECT_TRUE(draw.mSets[0].mReleased);
    EXPECT_EQ(c->TextureSet(), -1);
}

TEST(ParticleSet, ModelsGetAModelSetOfKindNine)
{
    ParticlesDescription d = Still();
    d.mFlags = ParticlesDescription::kModels;
    cFakeEffectsDraw draw;
    Held c(d);
    c->AttachRenderer(&draw);
    ASSERT_EQ(draw.mSets.size(), 1u);
    EXPECT_TRUE(draw.mSets[0].mModels);
    EXPECT_EQ(draw.mLayoutKinds, std::vector<uint32_t>{9});
    EXPECT_EQ(c->ModelSet(), 0);
    const float words[2] = {1.0f, 2.0f};
    EXPECT_TRUE(c->SetFloatParam(14, words, 2));
    ASSERT_EQ(draw.mShaderData.size(), 1u);
    EXPECT_EQ(draw.mShaderData[0].mKind, 1u);
    EXPECT_EQ(draw.mShaderData[0].mWordCount, 2u);
}

TEST(ParticleSet, KeyOverrideRecreatesTheSet)
{
    ParticlesDescription d = Still();
    d.mParameterChannel = 3;
    cFakeEffectsDraw draw;
    Held c(d);
    c->AttachRenderer(&draw);
    // The second value is a channel: 4 is not the component's 3, so the key is ignored, though the
    // call still returns true.
    const int32_t otherChannel[2] = {0x2222, 4};
    EXPECT_TRUE(c->SetIntParam(1, otherChannel, 2));
    EXPECT_EQ(draw.mSets.size(), 1u);
    const int32_t ours[2] = {0x2222, 3};
    EXPECT_TRUE(c->SetIntParam(1, ours, 2));
    ASSERT_EQ(draw.mSets.size(), 2u);
    EXPECT_TRUE(draw.mSets[0].mReleased);
    EXPECT_EQ(draw.mSets[1].mSettings.mFirstKey, 0x2222u);
    EXPECT_EQ(c->KeyOverride(), 0x2222u);
    const int32_t none[1] = {0};
    EXPECT_FALSE(c->SetIntParam(3, none, 1));
}

TEST(ParticleSet, WithoutRendererShaderDataIsRefused)
{
    ParticlesDescription d = Still();
    Held c(d);
    const float words[1] = {1.0f};
    // With no renderer there is no set to take the words, so the call returns false.
    EXPECT_FALSE(c->SetFloatParam(14, words, 1));
    c->Start(0);
    c->Update(0.1f, 0.0f, nullptr); // no set: nothing to tell
    EXPECT_TRUE(c->IsActive());
}
