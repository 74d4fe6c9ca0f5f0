// The polygonizer's time slices on the clock seam, and the skin job on the job threads.
#include "bake/skin/SkinBuild.h"

#include "Core/AxlKernel/time/ClockSource.h"
#include "app/kernel/JobManager.h"
#include "skinner/SkinMesh.h"
#include "skinner/SkinSurface.h"

#include <gtest/gtest.h>

#include <vector>

namespace Skinner {
namespace {

// A clock that moves on by a fixed step at every reading and notes every sleep.
class cSteppingClock final : public Zo::Time::IClockSource
{
public:
    // A step of 0 gives a clock that stands still.
    explicit cSteppingClock(uint64_t stepNanoseconds) : mStep(stepNanoseconds) {}
    uint32_t TickCount() override { return uint32_t(Read() / 1'000'000); }
    // Counts of 100 ns, which agrees with the frequency of 10 MHz: a step of 500,000 ns is 5,000
    // counts.
    uint64_t PerformanceCounter() override { return Read() / 100; }
    uint64_t PerformanceFrequency() override { return 10'000'000; }
    uint64_t TimeStampCounter() override { return Read() * 3; }
    int64_t WallTimeMicroseconds() override { return int64_t(Read() / 1000); }
    // Sleeping does not move the clock; time passes by readings alone. The time noted is the one
    // the next reading will return.
    void Sleep(uint32_t milliseconds) override
    {
        mSleeps.push_back(milliseconds);
        mSleepTimes.push_back(mNow);
    }

    std::vector<uint32_t> mSleeps;
    std::vector<uint64_t> mSleepTimes;

private:
    uint64_t Read()
    {
        const uint64_t now = mNow;
        mNow += mStep;
        return now;
    }
    uint64_t mStep;
    uint64_t mNow = 1'000'000'000;
};

// The fatal assertion needs a void function, and its failure returns from this helper alone, not
// from the calling test. The balls go into the field before its cells are built.
void FillBall(cSkinSurface& field)
{
    cSkinSkeleton skeleton;
    const float centre[3] = {0, 0, 0};
    skeleton.AddBall(centre, 1.0f, 1.0f, 0);
    skeleton.FillSkinField(field);
    ASSERT_TRUE(field.BuildCells(0.05f));
}

TEST(SkinJobTest, PolygonizerYieldsAfterEachTwoMillisecondSlice)
{
    struct Case
    {
        uint64_t step; // clock nanoseconds per reading
        bool allowYield;
        bool yields;
    };
    // At 500,000 ns per reading, four steps make up a slice of 2 ms. The clock that stands still
    // never ends a slice, and the last case shows that a running clock causes no sleep when
    // yielding is not allowed.
    for (const Case c : {Case{500'000, true, true}, Case{0, true, false}, Case{500'000, false, false}})
    {
        auto* field = new cSkinSurface(kSkinFieldIso);
        auto* mesh = new cSkinMesh();
        cSkinBuildRequest request(field, mesh);
        FillBall(*field);
        cSkinPolygonizer polygonizer;
        cSteppingClock clock(c.step);
        {
            // The inner block limits the replaced clock to the polygonizer's two calls. The clock
            // itself lives outside it, so its notes can be read afterwards.
            Zo::Time::cScopedClock scoped(clock);
            ASSERT_TRUE(polygonizer.BeginPolygonize(field, mesh, 0.05f));
            ASSERT_TRUE(polygonizer.Polygonize(c.allowYield));
        }
        EXPECT_GT(mesh->TriangleCount(), 0);
        // Each yield is one sleep of zero length, which offers up the processor without asking for
        // a wait.
        EXPECT_EQ(clock.mSleeps.size(), polygonizer.YieldCount());
        EXPECT_EQ(!clock.mSleeps.empty(), c.yields) << c.step << " " << c.allowYield;
        for (uint32_t ms : clock.mSleeps)
            EXPECT_EQ(ms, 0u);
        // A slice ends once 2 ms have passed since the last yield.
        for (size_t i = 1; i < clock.mSleepTimes.size(); ++i)
            EXPECT_GE(clock.mSleepTimes[i] - clock.mSleepTimes[i - 1], 2'000'000u);
    }
}

TEST(SkinJobTest, SkinJobPolygonisesOnAJobThread)
{
    cJobManager manager;
    ASSERT_TRUE(manager.Init(0x3, nullptr));
    auto* field = new cSkinSurface(kSkinFieldIso);
    auto* mesh = new cSkinMesh();
    // The test holds references of its own to field and mesh, given back by the releases at the
    // end.
    field->AddRef();
    mesh->AddRef();
    auto* request = new cSkinBuildRequest(field, mesh);
    request->AddRef();
    SkinBoneNode spine;
    spine.mKind = kBoneNodeSpine;
    spine.mFlags = kBoneNodeCarriesSkin;
    spine.mSize = 1.5f;
    request->mBones.push_back(spine);
    {
        // The block ends the builder's life before the manager is shut down.
        cSkinBuilder builder;
        cJob* job = builder.StartSkinJob(manager, request, 0.05f);
        ASSERT_NE(job, nullptr);
        EXPECT_EQ(builder.GetSkinJob(), job);
        builder.WaitForSkinJob();
        EXPECT_EQ(builder.GetSkinJob(), nullptr);
    }
    // The results are read after the wait, since until then the job thread may still be writing
    // them.
    EXPECT_TRUE(request->mSucceeded);
    EXPECT_FLOAT_EQ(request->mCellSize, 0.05f);
    EXPECT_GT(mesh->TriangleCount(), 0);
    request->Release();
    mesh->Release();
    field->Release();
    manager.Shutdown();
}

} // namespace
} // namespace Skinner
