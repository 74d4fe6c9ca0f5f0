/*
 * Drives a particle component through its public calls and checks the linked list of particles it
 * holds. A test fills a description, wraps a component around its address, sets parameters or
 * steps it, and reads counts, ages, positions or loop state. Particles enter the list by emission
 * during Update after Start, through parameters 6 and 13, which need no Start, or from a partner
 * that hands its own over. The list runs from the oldest at the head to the newest at the tail,
 * and the checks rely on that order.
 */
#include "effects/components/Particles.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Plexa;

namespace
{

using Flag = ParticlesDescription::eFlag;

// A component with one reference, dropped at the end of the test.
struct Held
{
    // The component keeps the address of d and reads it later, so d has to outlive this holder.
    explicit Held(const ParticlesDescription& d) : mComponent(new cParticles(&d, nullptr)) { mComponent->AddRef(); }
    ~Held() { mComponent->Release(); }
    cParticles* operator->() const { return mComponent; }
    cParticles* mComponent;
};

// A description that emits nothing and lets its particles live for the given seconds.
ParticlesDescription Quiet(float life)
{
    ParticlesDescription d;
    d.mRateCurve = {0.0f};
    d.mLife[0] = d.mLife[1] = life;
    return d;
}

std::vector<float> Points(int n)
{
    // Writes n triples (i, 10i, 0): Points(2) is 0, 0, 0, 1, 10, 0. The x value tells the
    // particles apart and gives their order of birth.
    std::vector<float> v;
    for (int i = 0; i < n; ++i)
        v.insert(v.end(), {float(i), 10.0f * float(i), 0.0f});
    return v;
}

float AgeOf(const Particle* p) { return p ? p->mAge : -1.0f; }

} // namespace

// Age equal to life already counts as dead. 0.5 and 1.0 are exact in binary, so two half-second
// steps land on the life of 1 without rounding.
TEST(Particles, ParticleDiesInTheFrameItsAgeReachesItsLife)
{
    ParticlesDescription d = Quiet(1.0f);
    Held c(d);
    c->Start(0);
    const std::vector<float> points = Points(2);
    ASSERT_TRUE(c->SetFloatParam(13, points.data(), 6));
    ASSERT_EQ(c->Particles().Count(), 2);
    c->Update(0.5f, 0.0f, nullptr);
    EXPECT_EQ(c->Particles().Count(), 2);
    c->Update(0.5f, 0.0f, nullptr);
    EXPECT_EQ(c->Particles().Count(), 0);
}

// At 100 a second a step of 0.05 s makes five births. With a life of 0 they are gone by the end of
// that step; the second half repeats it with a life of 10 and finds five, which shows that the
// births do happen.
TEST(Particles, ZeroLifeRangeDiesInItsFirstStep)
{
    ParticlesDescription d;
    d.mRateCurve = {100.0f};
    d.mLife[0] = d.mLife[1] = 0.0f;
    Held c(d);
    c->Start(0);
    c->Update(0.05f, 0.0f, nullptr);
    EXPECT_EQ(c->Particles().Count(), 0);

    d.mLife[0] = d.mLife[1] = 10.0f; // 100 a second over 0.05 s
    Held living(d);
    living->Start(0);
    FrameStatistics stats;
    living->Update(0.05f, 0.0f, &stats);
    EXPECT_EQ(living->Particles().Count(), 5);
    EXPECT_EQ(stats[FrameStatistics::kLiveTextureParticles], 5u);
}

// Parameter 6 gives one colour triple to a particle and fits the list to the number of triples.
// One triple for three particles removes the two oldest, so the survivor is the third point, with
// x = 2.
TEST(Particles, ColoursWithFewerTriplesKillFromTheHead)
{
    ParticlesDescription d = Quiet(5.0f);
    Held c(d);
    const std::vector<float> points = Points(3);
    ASSERT_TRUE(c->SetFloatParam(13, points.data(), 9));
    const float colour[3] = {0.25f, 0.5f, 0.75f};
    ASSERT_TRUE(c->SetFloatParam(6, colour, 3));
    ASSERT_EQ(c->Particles().Count(), 1);
    const Particle* p = c->Particles().Head();
    EXPECT_EQ(p->mPosition[0], 2.0f); // the newest one stays
    EXPECT_EQ(p->mColor[0], 0.25f);
    EXPECT_EQ(p->mColor[1], 0.5f);
    EXPECT_EQ(p->mColor[2], 0.75f);
}

// Two triples ask for a second particle, but its birth fails. The call still succeeds: the first
// triple colours the particle that exists and the second is dropped.
TEST(Particles, ColoursWithMoreTriplesAndFailingBirthsKeepTheListShort)
{
    ParticlesDescription d = Quiet(5.0f);
    Held c(d);
    const std::vector<float> points = Points(1);
    ASSERT_TRUE(c->SetFloatParam(13, points.data(), 3));
    // Changing d this late works because the flags are read from the description at birth.
    d.mFlags |= Flag::kMapValueChance; // births now need an emit map, and there is none
    const float colours[6] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f};
    ASSERT_TRUE(c->SetFloatParam(6, colours, 6));
    ASSERT_EQ(c->Particles().Count(), 1);
    EXPECT_EQ(c->Particles().Head()->mColor[0], 0.1f);
    EXPECT_EQ(c->Particles().Head()->mColor[2], 0.3f);
}

// The ids in the table are refused with one float less than they need and accepted with exactly
// that many, so id 0 is tried with no float at all. Ids 8 and 0x102 are refused even with six.
TEST(Particles, ParametersWithTooFewValuesAreRefused)
{
    ParticlesDescription d = Quiet(1.0f);
    Held c(d);
    const float v[6] = {1, 2, 3, 4, 5, 6};
    struct Case
    {
        int32_t id;
        int32_t needed;
    };
    for (Case k : {Case{0, 1}, Case{5, 3}, Case{9, 3}, Case{11, 6}, Case{12, 6}, Case{16, 2}, Case{0x101, 6}}) {
        EXPECT_FALSE(c->SetFloatParam(k.id, v, k.needed - 1)) << k.id;
        EXPECT_TRUE(c->SetFloatParam(k.id, v, k.needed)) << k.id;
    }
    EXPECT_FALSE(c->SetFloatParam(8, v, 6));
    EXPECT_FALSE(c->SetFloatParam(0x102, v, 6));
    EXPECT_EQ(c->SourceBox()[5], 6.0f);
    EXPECT_EQ(c->MapValueRange()[1], 2.0f);
}

TEST(Particles, AimTargetIsCopied)
{
    ParticlesDescription d = Quiet(1.0f);
    Held c(d);
    {
        // The vector dies with this block, so a component that kept the pointer would read freed
        // memory below.
        auto point = std::make_unique<std::vector<float>>(std::vector<float>{7.0f, 8.0f, 9.0f});
        ASSERT_TRUE(c->SetFloatParam(7, point->data(), 3));
    }
    ASSERT_TRUE(c->HasAimTarget());
    EXPECT_EQ(c->AimTarget()[0], 7.0f);
    EXPECT_EQ(c->AimTarget()[2], 9.0f);
}

// A particle of life 1 stepped by 1.5 s dies in a and is passed to b, where it begins anew with
// age 0 and b's own life of 5. It was the last one of a stopping component, so a finishes and b
// starts stopping. b finishes in turn when 6 s outlast the 5.
TEST(Particles, SoftStopWithPartnerStopsThePartnerWhenTheLastParticleGoes)
{
    ParticlesDescription giver = Quiet(1.0f);
    giver.mFlags = Flag::kHandOverAll;
    ParticlesDescription taker = Quiet(5.0f);
    Held a(giver);
    Held b(taker);
    a->SetPartner(b.mComponent);
    EXPECT_TRUE(b->IsPartner());
    a->Start(0);
    const std::vector<float> points = Points(1);
    ASSERT_TRUE(a->SetFloatParam(13, points.data(), 3));
    a->Stop(0);
    EXPECT_TRUE(a->IsStopping());
    a->Update(1.5f, 0.0f, nullptr);
    EXPECT_EQ(a->Particles().Count(), 0);
    ASSERT_EQ(b->Particles().Count(), 1);
    EXPECT_EQ(b->Particles().Head()->mAge, 0.0f);
    EXPECT_EQ(b->Particles().Head()->mLife, 5.0f);
    EXPECT_TRUE(b->IsActive());
    EXPECT_TRUE(b->IsStopping());
    EXPECT_FALSE(a->IsActive()); // finished: stopping and empty
    b->Update(6.0f, 0.0f, nullptr);
    EXPECT_FALSE(b->IsActive());
}

// Stop(1) clears the list at once. Either flag passes both particles on, and the two flags
// together still give 2, not 4. No update has run, so the particles count as not aged.
TEST(Particles, HardStopHandsOverByBits32And33)
{
    struct Case
    {
        uint64_t flags;
        int32_t handed;
    };
    for (Case k : {Case{0, 0}, Case{Flag::kHandOverAll, 2}, Case{Flag::kHandOverNotAged, 2},
                   Case{Flag::kHandOverAll | Flag::kHandOverNotAged, 2}}) {
        ParticlesDescription giver = Quiet(1.0f);
        giver.mFlags = k.flags;
        ParticlesDescription taker = Quiet(5.0f);
        Held a(giver);
        Held b(taker);
        a->SetPartner(b.mComponent);
        a->Start(0);
        const std::vector<float> points = Points(2);
        ASSERT_TRUE(a->SetFloatParam(13, points.data(), 6));
        a->Stop(1);
        EXPECT_FALSE(a->IsActive());
        EXPECT_EQ(a->Particles().Count(), 0);
        EXPECT_EQ(b->Particles().Count(), k.handed) << k.flags;
    }
}

// Here 2 s exceed the life of 1, so the particle ends by age and is dropped instead of passed on.
TEST(Particles, AgedParticlesAreNotHandedOverWithBit33)
{
    ParticlesDescription giver = Quiet(1.0f);
    giver.mFlags = Flag::kHandOverNotAged;
    ParticlesDescription taker = Quiet(5.0f);
    Held a(giver);
    Held b(taker);
    a->SetPartner(b.mComponent);
    a->Start(0);
    const std::vector<float> points = Points(1);
    ASSERT_TRUE(a->SetFloatParam(13, points.data(), 3));
    a->Update(2.0f, 0.0f, nullptr);
    EXPECT_EQ(b->Particles().Count(), 0);
}

// A duration of 0 acts like one of a microsecond, so the rate stays finite.
TEST(ParticlesEmission, ZeroLoopDurationGivesAMillionLoopsASecond)
{
    ParticlesDescription d;
    d.mLoopDuration = 0.0f;
    Held c(d);
    EXPECT_NEAR(c->LoopRate(), 1.0e6, 1e-3);
}

// Twenty steps of 0.05 s cover ten loop lengths, yet the loop time is held 0.000001 below 3. That
// keeps the loop index, which starts at 0, at 2 rather than 3.
TEST(ParticlesEmission, LoopCountWithStayHoldsTheLastLoop)
{
    ParticlesDescription d;
    d.mLoopDuration = 0.1f;
    d.mLoopCount = 3;
    d.mFlags = Flag::kStayInLastLoop;
    Held c(d);
    c->Start(0);
    for (int i = 0; i < 20; ++i)
        c->Update(0.05f, 0.0f, nullptr);
    EXPECT_TRUE(c->IsActive());
    EXPECT_FALSE(c->IsStopping());
    EXPECT_EQ(c->LoopIndex(), 2);
    EXPECT_NEAR(c->LoopTime(), 3.0 - 0.000001, 1e-9);

    // Without the flag the end of the third loop starts the stop. The checks sit at 2.5 and 3.5
    // loops, clear of 3.0, where summed float steps could fall on either side.
    d.mFlags = 0;
    Held stops(d);
    stops->Start(0);
    for (int i = 0; i < 5; ++i)
        stops->Update(0.05f, 0.0f, nullptr);
    EXPECT_FALSE(stops->IsStopping()); // 0.25 s: in the third loop
    for (int i = 0; i < 2; ++i)
        stops->Update(0.05f, 0.0f, nullptr);
    EXPECT_TRUE(stops->IsStopping());
}

// Moving 1 unit in 0.05 s is a speed of 20, so 5 births become 5 x 21 = 105. The same sum for 40
// units would be 5 x 801 = 4005, but such a move counts as a jump and leaves the plain 5.
TEST(ParticlesEmission, SpeedEmissionBurstsButNotAfterAJump)
{
    ParticlesDescription d;
    d.mRateCurve = {100.0f};
    d.mLife[0] = d.mLife[1] = 10.0f;
    d.mSpeedEmission = 1.0f;
    for (float move : {1.0f, 40.0f}) {
        Held c(d);
        c->Start(0);
        Transform emitter, world;
        const float p[3] = {move, 0.0f, 0.0f};
        emitter.SetPosition(p);
        c->SetTransforms(emitter, world);
        c->Update(0.05f, 0.0f, nullptr);
        // 100 a second x 0.05 s x (1 + move / 0.05 s), unless the move is a jump.
        EXPECT_EQ(c->Particles().Count(), move > 35.0f ? 5 : 105) << move;
    }
}

TEST(ParticlesEmission, BirthsAreSpreadOverTheStep)
{
    ParticlesDescription d;
    d.mRateCurve = {60.0f}; // three births in 0.05 s
    d.mLife[0] = d.mLife[1] = 10.0f;
    d.mSpeed[0] = d.mSpeed[1] = 2.0f; // along +z
    Held c(d);
    c->Start(0);
    Transform emitter, world;
    const float p[3] = {3.0f, 0.0f, 0.0f};
    emitter.SetPosition(p);
    c->SetTransforms(emitter, world);
    c->Update(0.05f, 0.0f, nullptr);
    ASSERT_EQ(c->Particles().Count(), 3);
    const Particle* first = c->Particles().Head();
    // Births are a third of the step apart, the first at its start: the head has aged 0.05 s, the
    // next about 0.0333 and the third about 0.0167.
    EXPECT_NEAR(AgeOf(first), 0.05f, 1e-6f);
    EXPECT_NEAR(AgeOf(first->mNext), 0.05f - 0.05f / 3.0f, 1e-6f);
    EXPECT_NEAR(AgeOf(first->mNext->mNext), 0.05f - 2.0f * 0.05f / 3.0f, 1e-6f);
    // Born where the emitter was at the last update (x = 0), then moved for the whole step.
    EXPECT_NEAR(first->mPosition[0], 0.0f, 1e-5f);
    EXPECT_NEAR(first->mPosition[2], 0.1f, 1e-5f);
}

// With kInject the curve value is the size of a burst, one burst a loop, not a rate. A burst 0.5 s
// old has outlived its life of 0.1 and is skipped; at 0.05 s its four particles are alive. The
// loop counts as done in both cases.
TEST(ParticlesEmission, InjectLoopOlderThanLifeEmitsNothing)
{
    ParticlesDescription d;
    d.mFlags = Flag::kInject;
    d.mRateCurve = {4.0f};
    d.mLife[0] = d.mLife[1] = 0.1f;
    for (float dt : {0.5f, 0.05f}) {
        Held c(d);
        c->Start(0);
        c->Update(dt, 0.0f, nullptr);
        EXPECT_EQ(c->Particles().Count(), dt > 0.1f ? 0 : 4) << dt;
        EXPECT_EQ(c->LoopIndex(), 1);
    }
}

TEST(ParticlesEmission, InjectLoopsShorterThanAFrameKeepTheirNewestBursts)
{
    // A loop of 0 s runs a million loops a second: 1/30 s holds 33,333 bursts of 10, of
    // which only the newest 16 are made, each update.
    ParticlesDescription d;
    d.mFlags = Flag::kInject;
    d.mRateCurve = {10.0f};
    d.mLife[0] = d.mLife[1] = 100.0f;
    d.mLoopDuration = 0.0f;
    Held endless(d);
    endless->Start(0);
    endless->Update(1.0f / 30.0f, 0.0f, nullptr);
    EXPECT_EQ(endless->Particles().Count(), 160);
    endless->Update(1.0f / 30.0f, 0.0f, nullptr);
    EXPECT_EQ(endless->Particles().Count(), 320);
    // More than 33,000 loops pass in an update, yet the index stays small: skipped loops are taken
    // off an endless count.
    EXPECT_LE(endless->LoopIndex(), 17);

    d.mLoopCount = 40000; // the last 16 loops of the count, then the effect stops
    Held counted(d);
    counted->Start(0);
    // 40,000 loops of a microsecond last 0.04 s, so this one step runs through the whole count and
    // the index ends on the count itself.
    counted->Update(1.0f, 0.0f, nullptr);
    EXPECT_EQ(counted->Particles().Count(), 160);
    EXPECT_EQ(counted->LoopIndex(), 40000);
}

// No map is attached, and each of the three flags alone makes a birth depend on one. The rate by
// itself would call for five births.
TEST(ParticlesEmission, MapEmissionWithoutEmitMapGivesNoParticle)
{
    for (uint64_t flags : {uint64_t(Flag::kMapEmitHeight), uint64_t(Flag::kMapValueRange),
                           uint64_t(Flag::kMapValueChance)}) {
        ParticlesDescription d;
        d.mFlags = flags;
        d.mRateCurve = {100.0f};
        Held c(d);
        c->Start(0);
        c->Update(0.05f, 0.0f, nullptr);
        EXPECT_EQ(c->Particles().Count(), 0) << flags;
    }
}

// An update of zero length still runs the preroll of 0.5 s, as the clock shows. At 100 births a
// second the oldest particle is one birth interval, 0.01 s, younger than that.
TEST(ParticlesEmission, PrerollCapsTheFirstStep)
{
    ParticlesDescription d;
    d.mPreroll = 0.5f;
    d.mRateCurve = {100.0f};
    d.mLife[0] = d.mLife[1] = 10.0f;
    Held c(d);
    c->Start(1);
    c->Update(0.0f, 0.0f, nullptr);
    ASSERT_GT(c->Particles().Count(), 0);
    EXPECT_NEAR(c->Particles().Head()->mAge, 0.49f, 1e-5f);
    EXPECT_NEAR(c->Clock(), 0.5, 1e-6);
}

// The argument of Start decides: with a loop count of 2, Start(1) leaves the component inactive
// and Start(0) activates it. PrerollCapsTheFirstStep also passes 1, but sets no loop count, and
// does emit.
TEST(ParticlesEmission, RestartAfterTheLoopsAreDoneDoesNothing)
{
    ParticlesDescription d = Quiet(1.0f);
    d.mLoopCount = 2;
    Held c(d);
    c->Start(1);
    EXPECT_FALSE(c->IsActive());
    c->Start(0);
    EXPECT_TRUE(c->IsActive());
}

// The factory looks at the real type of the description and gives null for a plain cDescription.
// The second argument is handed through and comes back from CreationContext.
TEST(Particles, CreateParticlesTakesOnlyParticleDescriptions)
{
    ParticlesDescription d;
    IComponent* c = CreateParticles(&d, &d);
    ASSERT_NE(c, nullptr);
    c->AddRef();
    EXPECT_FALSE(c->IsActive());
    EXPECT_EQ(static_cast<cParticles*>(c)->CreationContext(), &d);
    c->Release();
    cDescription other;
    EXPECT_EQ(CreateParticles(&other, nullptr), nullptr);
}

// Mean direction +z aimed at (4, 0, 0) two seconds away at speed 1: the emitter turns +z onto
// +x and the speed doubles.
TEST(ParticlesEmission, AimTargetTurnsTheMeanDirectionOntoTheTarget)
{
    ParticlesDescription d;
    d.mRateCurve = {100.0f};
    d.mSpeed[0] = d.mSpeed[1] = 1.0f;
    Held c(d);
    const float target[3] = {4.0f, 0.0f, 0.0f};
    ASSERT_TRUE(c->SetFloatParam(7, target, 3));
    c->Start(0);
    c->Update(0.05f, 0.0f, nullptr);
    // Covering a distance of 4 in 2 s takes speed 2, twice the described 1.
    EXPECT_NEAR(c->SpeedScale(), 2.0f, 1e-5f);
    ASSERT_GT(c->Particles().Count(), 0);
    const Particle* p = c->Particles().Tail();
    EXPECT_NEAR(p->mVelocity[0], 2.0f, 1e-4f);
    EXPECT_NEAR(p->mVelocity[1], 0.0f, 1e-5f);
    EXPECT_NEAR(p->mVelocity[2], 0.0f, 1e-5f);
}

namespace
{
void* NoMemory(size_t) { return nullptr; }
} // namespace

// A failed birth is skipped quietly: Update goes on, the colour call still succeeds, and the list
// stays empty.
TEST(ParticlesEmission, PoolThatCannotGrowMakesNoParticle)
{
    cParticlePool& pool = cParticlePool::Shared();
    // Use up what the pool holds so that the next birth needs a new block.
    std::vector<Particle*> taken;
    while (pool.FreeCount() > 0)
        taken.push_back(pool.Acquire());
    pool.SetBlockAllocator(&NoMemory);
    ParticlesDescription d;
    d.mRateCurve = {100.0f};
    d.mLife[0] = d.mLife[1] = 10.0f;
    {
        Held c(d);
        c->Start(0);
        c->Update(0.05f, 0.0f, nullptr);
        EXPECT_EQ(c->Particles().Count(), 0);
        const std::vector<float> colours(9, 1.0f);
        EXPECT_TRUE(c->SetFloatParam(6, colours.data(), 9));
        EXPECT_EQ(c->Particles().Count(), 0);
    }
    // The pool is shared, so the failing allocator is taken out and the particles go back;
    // otherwise births in later tests would fail too.
    pool.SetBlockAllocator(nullptr);
    for (Particle* p : taken)
        pool.Free(p);
}

// The colour triple makes the one birth, without Start or Update. Position and velocity come from
// the first key, and the last key's time of 4 replaces the described life of 1.
TEST(ParticlesEmission, PathBirthTakesTheFirstKeyAndTheLastTime)
{
    ParticlesDescription d = Quiet(1.0f);
    d.mFlags = Flag::kBirthOnPath;
    PathKey first, last;
    first.mPosition = {1.0f, 2.0f, 3.0f};
    first.mVelocity = {0.0f, 1.0f, 0.0f};
    last.mTime = 4.0f;
    d.mPathKeys = {first, last};
    Held c(d);
    const float colour[3] = {1.0f, 1.0f, 1.0f};
    ASSERT_TRUE(c->SetFloatParam(6, colour, 3));
    ASSERT_EQ(c->Particles().Count(), 1);
    const Particle* p = c->Particles().Head();
    EXPECT_EQ(p->mPosition[0], 1.0f);
    EXPECT_EQ(p->mPosition[2], 3.0f);
    EXPECT_EQ(p->mVelocity[1], 1.0f);
    EXPECT_EQ(p->mLife, 4.0f);
}

// Speed 2 along the view's up row, no stretch, size key 1: moved by v x 1/2 x 1 x 2 / (2 x 2).
TEST(ParticlesEmission, StreaksStartAtTheEmitter)
{
    ParticlesDescription d = Quiet(1.0f);
    d.mFlags = Flag::kStreakFromEmitter;
    d.mSpeed[0] = d.mSpeed[1] = 2.0f;
    Held c(d);
    EffectViewData view; // camera rows: right X, view Y, up Z
    // The view has to be set before the colour call, which makes the birth and needs the up row
    // for the shift.
    c->SetView(&view);
    const float colour[3] = {1.0f, 1.0f, 1.0f};
    ASSERT_TRUE(c->SetFloatParam(6, colour, 3));
    ASSERT_EQ(c->Particles().Count(), 1);
    EXPECT_NEAR(c->Particles().Head()->mPosition[2], 0.5f, 1e-6f);
    EXPECT_NEAR(c->Particles().Head()->mPosition[0], 0.0f, 1e-6f);
}

// A million loops a second for an hour outgrows a 32-bit loop index unless the count restarts.
TEST(ParticlesEmission, EndlessFastLoopsKeepTheirIndexInRange)
{
    ParticlesDescription d = Quiet(1.0f);
    d.mLoopDuration = 0.0f;
    Held c(d);
    c->Start(0);
    // 54,000 updates of about 66,667 loops add up to 3.6 thousand million, past the signed 32-bit
    // limit of about 2.1 thousand million.
    for (int i = 0; i < 3600 * 15; ++i)
        c->Update(1.0f / 15.0f, 0.0f, nullptr);
    EXPECT_TRUE(c->IsActive());
    EXPECT_GE(c->LoopIndex(), 0);
    EXPECT_GE(c->LoopTime(), double(c->LoopIndex()));
    EXPECT_LT(c->LoopTime(), double(c->LoopIndex()) + 1.0);
}
