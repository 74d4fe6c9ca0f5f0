/*
 * Drives the attach component through a fake host that hands out a logging child, then checks what
 * reached that child and what the component reports about its runs. Held does the setup and the
 * teardown; a test starts the component and steps it with chosen times in between. The last two
 * tests use the registration table and a whole collection in memory instead, to show that an
 * attach description takes no bytes in a stream.
 */
#include "effects/components/Attach.h"
#include "effects/ComponentRegistry.h"
#include "effects/components/EffectsRegistration.h"
#include "effects/core/EffectCollection.h"
#include "effects/tests/support/InstanceFakes.h"

#include "Core/AxlKernel/io/MemoryStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace Plexa;
using PlexaTest::cLoggingComponent;

namespace
{

// Hands out one logging child (or none) and records what it was asked for.
class cChildHost final : public IComponentHost
{
public:
    IMapInfo* GetMap(uint64_t) override { return nullptr; }
    IComponent* CreateComponent(int32_t type, int32_t index, int32_t value) override
    {
        mAsked.push_back({type, index, value});
        if (!mMake)
            return nullptr;
        // One reference goes to the component and one stays here, so mChild can still be read
        // after the component has dropped it, until the host is destroyed.
        mChild = new cLoggingComponent;
        mChild->AddRef(); // the caller's
        mChild->AddRef(); // the test's
        return mChild;
    }
    cDescription* FindDescription(int32_t, int32_t, int32_t) override { return nullptr; }
    ~cChildHost()
    {
        if (mChild)
            mChild->Release();
    }
    struct Ask
    {
        int32_t mType, mIndex, mValue;
    };
    bool mMake = true;
    cLoggingComponent* mChild = nullptr;
    std::vector<Ask> mAsked;
};

// Owns a component that is attached and ready to start. The destructor body detaches and releases
// it while mHost still exists; mHost then drops the test's reference to the child. The 3 given to
// the constructor is the value with which the host is later asked for the child.
struct Held
{
    explicit Held(const AttachDescription& d) : mAttach(new cAttach(&d, 3))
    {
        mAttach->AddRef();
        mAttach->UseHost(&mHost);
        mAttach->Attach(nullptr, nullptr, nullptr);
    }
    ~Held()
    {
        mAttach->Detach();
        mAttach->Release();
    }
    cAttach* operator->() const { return mAttach; }
    cChildHost mHost;
    cAttach* mAttach;
};

// Without path keys a run lasts mLife, here 1. The alpha curve climbs from 0 to 1, so the alpha
// sent to the child tells how far the run has come.
AttachDescription Runs(int32_t repeat, uint32_t flags = 0)
{
    AttachDescription d;
    d.mChildType = 1;
    d.mChildIndex = 4;
    d.mLife = 1.0f;
    d.mRepeatCount = repeat;
    d.mFlags = flags;
    d.mAlphaCurve = {0.0f, 1.0f};
    return d;
}

} // namespace

TEST(AttachComponent, RepeatsThenStopsOrHoldsTheEndPose)
{
    for (const uint32_t flags : {0u, AttachDescription::kHoldAtEnd}) {
        const AttachDescription d = Runs(3, flags);
        Held a(d);
        a->Start(0);
        ASSERT_EQ(a.mHost.mAsked.size(), 1u);
        EXPECT_EQ(a.mHost.mAsked[0].mType, 1);
        EXPECT_EQ(a.mHost.mAsked[0].mIndex, 4);
        EXPECT_EQ(a.mHost.mAsked[0].mValue, 3);
        // Runs end at 1.2, 1.4 (carried 0.2 + 1.2) and 1.0 (0.4 + 0.6).
        for (int i = 0; i < 5; ++i)
            a->Update(0.6f, 0.0f, nullptr);
        EXPECT_EQ(a->RunCount(), 3);
        cLoggingComponent& child = *a.mHost.mChild;
        if (flags == 0) {
            EXPECT_FALSE(a->IsActive());
            EXPECT_EQ(child.mStops, 1);
        } else {
            EXPECT_TRUE(a->IsActive());
            // One step more after the last run: the held child stays unstopped and its last alpha
            // is 1.
            a->Update(0.6f, 0.0f, nullptr);
            EXPECT_EQ(child.mStops, 0);
            ASSERT_EQ(child.mLastFloats.size(), 1u);
            EXPECT_FLOAT_EQ(child.mLastFloats[0], 1.0f); // alpha at the end of the run
        }
    }
}

TEST(AttachComponent, RepeatCountZeroRunsForEverCarryingTheOvershoot)
{
    const AttachDescription d = Runs(0);
    Held a(d);
    a->Start(0);
    // 0.7, then 1.4 less 1 leaves 0.4, then 1.1 less 1 leaves 0.1: two runs have ended and the
    // third stands at 0.1.
    for (int i = 0; i < 3; ++i)
        a->Update(0.7f, 0.0f, nullptr);
    EXPECT_EQ(a->RunCount(), 2);
    EXPECT_NEAR(a->Path().mTime, 0.1f, 1e-5f);
    EXPECT_TRUE(a->IsActive());
}

TEST(AttachComponent, RollCurveTurnsTheChildAboutY)
{
    AttachDescription d = Runs(1);
    d.mRollCurve = {0.25f};
    d.mSizeCurve = {2.0f};
    Held a(d);
    a->Start(0);
    a->Update(0.1f, 0.0f, nullptr);
    const Transform& t = a.mHost.mChild->mLocal;
    const float* x = t.mRotation.Row(0);
    const float* y = t.mRotation.Row(1);
    // 0.25 is a quarter turn, which takes the x row onto the z axis and leaves the y row alone.
    // The absolute value leaves the sense of the turn open.
    EXPECT_NEAR(std::fabs(x[2]), 1.0f, 1e-5f);
    EXPECT_NEAR(x[0], 0.0f, 1e-5f);
    EXPECT_NEAR(y[1], 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(t.mScale, 2.0f);
}

TEST(AttachComponent, WholeEffectChildIsNeitherUpdatedNorCounted)
{
    for (const int32_t type : {0, 1}) {
        AttachDescription d = Runs(1);
        d.mChildType = type;
        Held a(d);
        a->Start(0);
        FrameStatistics stats;
        a->Update(0.1f, 0.0f, &stats);
        // A child of type 0 still gets its transform, but neither an update nor a place in the
        // statistics; type 1 gets all three.
        EXPECT_EQ(a.mHost.mChild->mSteps.size(), type == 0 ? 0u : 1u);
        EXPECT_EQ(stats[FrameStatistics::kComponentSlots], type == 0 ? 0u : 1u);
        EXPECT_EQ(a.mHost.mChild->mTransformCalls, 1);
    }
}

TEST(AttachComponent, ChildTheWorldCannotCreateIsNeverCalled)
{
    const AttachDescription d = Runs(1);
    Held a(d);
    // The creation fails, yet the component counts as active until Stop, and the calls meant for
    // the child have to cope with a null one.
    a.mHost.mMake = false;
    a->Start(0);
    a->Update(0.1f, 0.0f, nullptr);
    a->SetVisible(false);
    a->SetPaused(true);
    EXPECT_EQ(a->Child(), nullptr);
    EXPECT_TRUE(a->IsActive());
    a->Stop(0);
    EXPECT_FALSE(a->IsActive());
}

// A run of length 0 (no path keys, life 0) ends at once instead of dividing by it.
TEST(AttachComponent, ZeroLengthRunEndsAtOnce)
{
    AttachDescription d = Runs(1);
    d.mLife = 0.0f;
    Held a(d);
    a->Start(0);
    a->Update(0.1f, 0.0f, nullptr);
    EXPECT_EQ(a->RunCount(), 1);
    EXPECT_FALSE(a->IsActive());
    EXPECT_EQ(a.mHost.mChild->mTransformCalls, 0);

    // Held at its end, it reads the curves at the start rather than at 0 / 0.
    d.mFlags = AttachDescription::kHoldAtEnd;
    Held held(d);
    held->Start(0);
    held->Update(0.1f, 0.0f, nullptr);
    held->Update(0.1f, 0.0f, nullptr);
    ASSERT_EQ(held.mHost.mChild->mLastFloats.size(), 1u);
    EXPECT_EQ(held.mHost.mChild->mLastFloats[0], 0.0f);
    EXPECT_TRUE(std::isfinite(held.mHost.mChild->mLocal.mPosition[0]));
}

TEST(AttachComponent, PathKeysMoveTheChildInThePlacementsSpace)
{
    AttachDescription d = Runs(1);
    d.mPathKeys = {{{0, 0, 0}, {0, 1, 0}, 0.0f}, {{0, 2, 0}, {0, 1, 0}, 1.0f}, {{0, 4, 0}, {0, 1, 0}, 2.0f}};
    Held a(d);
    Transform placement, parent;
    const float at[3] = {10, 0, 0};
    placement.SetPosition(at);
    a->SetTransforms(placement, parent);
    a->Start(0);
    EXPECT_FLOAT_EQ(a->Path().mLife, 2.0f); // the last key's time
    // Time 1 falls on the second key, y = 2, and the placement adds x = 10. The next step reaches
    // 2.5, past the last key at 2, and ends the only run.
    a->Update(1.0f, 0.0f, nullptr);
    const Transform& t = a.mHost.mChild->mLocal;
    EXPECT_NEAR(t.mPosition[0], 10.0f, 1e-4f);
    EXPECT_NEAR(t.mPosition[1], 2.0f, 1e-4f);
    a->Update(1.5f, 0.0f, nullptr);
    EXPECT_FALSE(a->IsActive());
}

TEST(AttachComponent, RegistrationReadsNoBytes)
{
    RegisterAttachComponentType();
    const ComponentTypeRegistration& entry = ComponentTypes()[15];
    uint8_t none = 0;
    Zo::IO::MemoryStream stream(&none, 0, true, false);
    cStreamReader in(stream);
    cDescription* read = entry.readDescription(in, 1);
    ASSERT_NE(read, nullptr);
    const auto& d = dynamic_cast<const AttachDescription&>(*read);
    EXPECT_EQ(d.mChildIndex, -1);
    EXPECT_EQ(d.mRepeatCount, 1);
    // A writer without a stream only counts, so the 0 below shows that nothing of the description
    // is stored.
    cStreamWriter counter(nullptr);
    EXPECT_TRUE(entry.writeDescription(*read, counter));
    EXPECT_EQ(counter.Written(), 0u);
    IComponent* c = entry.createInstance(read);
    ASSERT_NE(c, nullptr);
    c->Release();
    read->Release();
}

// The attach block holds its count and no bytes: it reads back with the defaults, and a count
// beyond any sane number is refused rather than allocated.
TEST(AttachComponent, CollectionBlockOfDescriptionsWithoutBytes)
{
    RegisterEffectsTypes();
    auto* collection = new cEffectCollection;
    collection->AddRef();
    auto* d = new AttachDescription;
    // Differs from the default, so that the -1 read back shows it was not stored.
    d->mChildIndex = 5;
    collection->AddDescription(15, d);
    Zo::IO::MemoryStream first;
    first.SetOption(Zo::IO::MemoryStream::kOptionResizable, 1.0f);
    ASSERT_TRUE(collection->Write(first));
    collection->Release();
    const auto* data = static_cast<const uint8_t*>(first.GetData());
    std::vector<uint8_t> bytes(data, data + first.GetSize());
    const uint8_t header[12] = {0, 15, 0, 1, 0, 0, 0, 4, 0, 0, 0, 1};
    // Found by search, so the data before the block may change its size. The last four bytes of
    // the pattern are the count.
    auto at = std::search(bytes.begin(), bytes.end(), header, header + 12);
    ASSERT_NE(at, bytes.end());

    Zo::IO::MemoryStream in(bytes.data(), uint32_t(bytes.size()), true, false);
    auto* back = new cEffectCollection;
    back->AddRef();
    ASSERT_TRUE(back->Read(in));
    ASSERT_EQ(back->DescriptionCount(15), 1u);
    EXPECT_EQ(static_cast<const AttachDescription*>(back->GetDescription(0, 15))->mChildIndex, -1);
    back->Release();

    // Raises the count to 0x7FFFFFFF, 2147483647, in place. The iterator still holds because the
    // vector has not been resized since the search.
    at[8] = 0x7F, at[9] = 0xFF, at[10] = 0xFF, at[11] = 0xFF;
    Zo::IO::MemoryStream huge(bytes.data(), uint32_t(bytes.size()), true, false);
    auto* refused = new cEffectCollection;
    refused->AddRef();
    EXPECT_FALSE(refused->Read(huge));
    refused->Release();
}
