/*
 * Sends a particle step through the surface reactions and checks the changed position, velocity
 * and orientation as well as the effects spawned on the way. A plain floor stands in for the
 * surface and logs its calls, so the tests can also tell which query a reaction used. Bind adds a
 * surface with its reaction flags, Reference adjusts its values, and React runs the step; its
 * result is false when the particle dies. The fixture adds a collision and a death effect, so a
 * spawned instance can be recognised by its effect index.
 */
#include "support/EffectsWorldFixture.h"

#include "effects/core/EffectMaths.h"
#include "effects/world/SurfaceReactions.h"

#include <cmath>
#include <deque>
#include <string>

using namespace PlexaTest;

namespace
{

// A floor at z = 0 (normal up): contact whenever the step ends below it; the calls are kept.
class cFloor final : public ISurface
{
public:
    // Only counts: the floor is a member of the fixture and must not delete itself when a binding
    // lets go of it.
    int32_t AddRef() override { return ++mRefs; }
    int32_t Release() override { return --mRefs; }
    bool Collide(float radius, const float*, float* pos, float* normal, void*, void*) override
    {
        mLog.push_back("collide " + std::to_string(radius));
        // A step that ends exactly on the floor is no contact. Below it, the position is lifted
        // back to z = 0, and the path and the radius play no part.
        if (pos[2] >= 0.0f)
            return false;
        pos[2] = 0.0f;
        normal[0] = normal[1] = 0.0f, normal[2] = 1.0f;
        return true;
    }
    float Distance(const float* pos, void*, void*) override { return pos[2]; }
    bool ClosestPoint(const float* pos, float* out, float* normal, float* orientation, void*, void* aux) override
    {
        // The entry records whether the caller passed auxiliary data, which lets a test check that
        // it was handed through.
        mLog.push_back(aux ? "closest aux" : "closest");
        out[0] = pos[0], out[1] = pos[1], out[2] = 0.0f;
        normal[0] = normal[1] = 0.0f, normal[2] = 1.0f;
        if (orientation)
            orientation[0] = 0.5f, orientation[1] = 0.5f, orientation[2] = 0.5f, orientation[3] = 0.5f;
        return true;
    }
    bool Slide(const float*, float*, float*, float*, void*, void*) override
    {
        mLog.push_back("slide");
        return true;
    }
    int32_t DataSize() const override { return 0; }
    void Setup(const SurfaceReference*, const Transform*, const Transform*, void*) override {}
    // The same 4 bytes appear as mAuxSize in Bind and as the buffer in React, so the three have to
    // change together.
    int32_t AuxSize() const override { return 4; }
    void InitAux(const SurfaceReference*, void*, cVisualEffect*) override {}

    int32_t mRefs = 1;
    std::vector<std::string> mLog;
};

class SurfaceReactionsTest : public EffectsFixture
{
protected:
    void SetUp() override
    {
        // The base class comes first because it creates what AddEffect and Load work on. Both
        // effects are added before Load, and the fixed seed makes the random draws repeatable.
        EffectsFixture::SetUp();
        mCollisionEffect = AddEffect("collision", EffectRecord{});
        mDeathEffect = AddEffect("death", EffectRecord{});
        Load();
        SeedRandom(99);
    }
    SurfaceBinding& Bind(uint32_t flags)
    {
        // The binding keeps a pointer to this element. A deque does not move its elements when it
        // grows at the end, whereas a vector could leave the earlier bindings with dangling
        // pointers.
        mReferences.emplace_back();
        SurfaceReference& r = mReferences.back();
        r.mFlags = flags;
        r.mCollisionEffect = mCollisionEffect;
        r.mDeathEffect = mDeathEffect;
        // Killing is off unless a test asks for it, so the random draw cannot end a particle by
        // surprise.
        r.mKillProbability = 0.0f;
        mBindings.emplace_back();
        mBindings.back().mSurface.Reset(&mFloor);
        mBindings.back().mReference = &r;
        mBindings.back().mAuxSize = 4;
        return mBindings.back();
    }
    // The bindings see their reference as const. The objects themselves are the fixture's own
    // non-const ones, so casting the const away to adjust them is allowed.
    SurfaceReference& Reference(size_t i) { return const_cast<SurfaceReference&>(*mBindings.at(i).mReference); }
    bool React(float pos[3], float vel[3], SpawnedEffects* spawned = nullptr, float* orientation = nullptr)
    {
        // The step starts at z = 1, straight above its end, so an end below 0 means that it has
        // crossed the floor.
        const float old[3] = {pos[0], pos[1], 1.0f};
        uint8_t aux[4] = {};
        return ReactToSurfacesFull(0, &World(), mBindings, nullptr, aux, 2.0f, old, pos, vel, orientation, false,
                                   spawned, nullptr, nullptr);
    }

    cFloor mFloor;
    std::deque<SurfaceReference> mReferences;
    std::vector<SurfaceBinding> mBindings;
    int32_t mCollisionEffect = -1;
    int32_t mDeathEffect = -1;
};

TEST_F(SurfaceReactionsTest, ABounceReversesTheNormalPartByTheBounceAndScalesTheTangentialPart)
{
    struct Case
    {
        float mBounce;
        float mRetention;
        float mVelocity[3];
    };
    // v - ((1 + b) vn n + (1 - r)(v - vn n)) with v = (1, 0, -2) and n = (0, 0, 1), by hand.
    const Case cases[] = {
        {0.5f, 1.0f, {1.0f, 0.0f, 1.0f}},
        {0.5f, 0.0f, {0.0f, 0.0f, 1.0f}},
        {1.0f, 0.5f, {0.5f, 0.0f, 2.0f}},
        {0.0f, 1.0f, {1.0f, 0.0f, 0.0f}},
    };
    // For the first case vn = -2, so (1 + 0.5) * -2 = -3 is taken from z, giving 1, and x stays at
    // 1. In the third, 2 * -2 = -4 turns z into 2, and a retention of 0.5 halves x.
    Bind(0x1);
    for (const Case& c : cases) {
        Reference(0).mBounce = c.mBounce;
        Reference(0).mTangentialRetention = c.mRetention;
        float pos[3] = {0.0f, 0.0f, -0.1f};
        float vel[3] = {1.0f, 0.0f, -2.0f};
        SpawnedEffects spawned;
        EXPECT_TRUE(React(pos, vel, &spawned));
        for (int i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(vel[i], c.mVelocity[i]) << c.mBounce << " " << c.mRetention << " " << i;
        EXPECT_FLOAT_EQ(pos[2], 0.0f);
        ASSERT_EQ(spawned.size(), 1u); // the collision effect at the contact
        EXPECT_EQ(spawned[0]->mEffectIndex, mCollisionEffect);
        EXPECT_FLOAT_EQ(spawned[0]->mPlacement.mPosition[0], 0.0f);
        EXPECT_FLOAT_EQ(spawned[0]->mPlacement.mPosition[2], 0.0f);
    }
    EXPECT_EQ(mFloor.mLog.front(), "collide 0.000000"); // radius 0 x size 2
}

TEST_F(SurfaceReactionsTest, ACertainKillSpawnsOnlyTheDeathEffectAtTheContact)
{
    Bind(0x1);
    // The flags would also allow a bounce with its collision effect, but a kill comes before that:
    // one effect is spawned, and it is the death effect.
    Reference(0).mKillProbability = 1.0f;
    float pos[3] = {3.0f, 4.0f, -0.5f};
    float vel[3] = {0.0f, 0.0f, -1.0f};
    SpawnedEffects spawned;
    EXPECT_FALSE(React(pos, vel, &spawned));
    ASSERT_EQ(spawned.size(), 1u);
    EXPECT_EQ(spawned[0]->mEffectIndex, mDeathEffect);
    EXPECT_FLOAT_EQ(spawned[0]->mPlacement.mPosition[0], 3.0f);
    EXPECT_FLOAT_EQ(spawned[0]->mPlacement.mPosition[1], 4.0f);
    // The contact keeps x and y and lifts z from -0.5 to 0, so the effect appears on the floor and
    // not where the step ended.
    EXPECT_FLOAT_EQ(spawned[0]->mPlacement.mPosition[2], 0.0f);
    EXPECT_TRUE(spawned[0]->IsRunning());
}

TEST_F(SurfaceReactionsTest, AStuckParticleLosesOnlyTheVelocityIntoTheSurface)
{
    Bind(0x2 | 0x1); // stick wins: the first reaction that applies is the only one
    struct Case
    {
        float mIn[3];
        float mOut[3];
    };
    // A velocity away from the floor (z = 3) is left as it is; one into it (z = -3) loses just
    // that part and keeps x and y.
    const Case cases[] = {{{1.0f, 2.0f, 3.0f}, {1.0f, 2.0f, 3.0f}}, {{1.0f, 2.0f, -3.0f}, {1.0f, 2.0f, 0.0f}}};
    for (const Case& c : cases) {
        // Above the floor there is no contact, yet the particle still ends at z = 0: sticking goes
        // by the nearest point and does not need a crossing.
        float pos[3] = {0.0f, 0.0f, 0.5f};
        float vel[3] = {c.mIn[0], c.mIn[1], c.mIn[2]};
        SpawnedEffects spawned;
        EXPECT_TRUE(React(pos, vel, &spawned));
        for (int i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(vel[i], c.mOut[i]);
        EXPECT_FLOAT_EQ(pos[2], 0.0f);
        EXPECT_TRUE(spawned.empty());
    }
    // No "collide" entry may appear, which shows that the bounce flag was not acted on at all.
    for (const std::string& call : mFloor.mLog)
        EXPECT_EQ(call, "closest aux");
}

TEST_F(SurfaceReactionsTest, OrientationComesFromTheNearestPointOnlyInTheFullForm)
{
    Bind(0x20);
    Bind(0x20 | 0x10);
    float pos[3] = {0.0f, 0.0f, 2.0f};
    float vel[3] = {0.0f, 0.0f, 0.0f};
    float orientation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    EXPECT_TRUE(React(pos, vel, nullptr, orientation));
    EXPECT_FLOAT_EQ(orientation[0], 0.5f);
    EXPECT_FLOAT_EQ(pos[2], 2.0f); // the nearest point goes to a scratch
    // Two surfaces are bound, but the nearest point is asked for just once.
    EXPECT_EQ(mFloor.mLog.size(), 1u);
    mFloor.mLog.clear();
    const float old[3] = {0.0f, 0.0f, 2.0f};
    // This form takes neither an orientation nor auxiliary data. With these flags nothing is left
    // to work out, so the floor is not called.
    EXPECT_TRUE(ReactToSurfaces(0, &World(), mBindings, nullptr, 1.0f, old, pos, vel, false, nullptr, nullptr));
    EXPECT_TRUE(mFloor.mLog.empty());
}

TEST_F(SurfaceReactionsTest, AnEffectSpawnedWithoutAListIsHeldByTheWorldAlone)
{
    const float at[3] = {1.0f, 2.0f, 3.0f};
    Transform parent;
    parent.SetScale(2.0f);
    SpawnedEffects spawned;
    SpawnEffectAt(0, mCollisionEffect, &World(), at, true, &spawned, &parent, nullptr);
    ASSERT_EQ(spawned.size(), 1u);
    cVisualEffect* kept = spawned[0].Get();
    EXPECT_TRUE(kept->IsHidden());
    EXPECT_FLOAT_EQ(kept->mParent.mScale, 2.0f);
    // The list's reference and the world's.
    EXPECT_EQ(kept->AddRef(), 3);
    kept->Release();

    const size_t before = World().GetPoolSize();
    SpawnEffectAt(0, mDeathEffect, &World(), at, false, nullptr, nullptr, nullptr);
    ASSERT_EQ(World().GetPoolSize(), before + 1);
    // The pool grew by one, so the new instance sits at the index that equals the old size. It has
    // no list to be found in.
    cVisualEffect* alone = World().GetInstance(uint32_t(before));
    EXPECT_EQ(alone->mEffectIndex, mDeathEffect);
    // One less than above: the world's reference plus this one. With no list given, nobody else
    // keeps the instance.
    EXPECT_EQ(alone->AddRef(), 2);
    alone->Release();
    EXPECT_FLOAT_EQ(alone->mPlacement.mPosition[2], 3.0f);
    // An index no collection knows makes nothing.
    SpawnEffectAt(0, 500, &World(), at, false, &spawned, nullptr, nullptr);
    EXPECT_EQ(spawned.size(), 1u);
}

} // namespace
