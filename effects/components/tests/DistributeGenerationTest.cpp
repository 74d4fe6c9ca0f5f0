// The distribute component's generation, layouts, parameters, messages and vertex writers.
#include "effects/components/Distribute.h"
#include "effects/components/EffectSlotsMessage.h"
#include "effects/components/ModelComponent.h"
#include "effects/components/ParticleKernels.h"
#include "effects/ComponentRegistry.h"
#include "effects/IMapInfo.h"
#include "effects/components/EffectsRegistration.h"
#include "effects/tests/support/FakeEffectsDraw.h"

#include "Core/AxlKernel/messaging/MessageServer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

using namespace Plexa;
using Plexa::Testing::cFakeEffectsDraw;

namespace
{

// A map over all of the plane with one value and a version the test changes.
class cVersionedMap final : public IMapInfo
{
public:
    cVersionedMap() { AddRef(); } // the test's own reference
    void GetBounds(float out[6]) const override
    {
        // Minimum and maximum in turn for each axis; z has no extent.
        const float b[6] = {-1e6f, 1e6f, -1e6f, 1e6f, 0, 0};
        std::copy(b, b + 6, out);
    }
    bool Contains(float, float) const override { return true; }
    bool GetFlag() const override { return true; }
    float SampleValue(const float*) const override { return 1.0f; }
    // Stands for the version of the map's contents: when it differs at a later update, the
    // component takes the map as changed and restarts.
    uint32_t GetExtraMemory() const override { return mVersion; }
    uint32_t mVersion = 1;
};

// A child that runs until it is stopped, never ending by itself. It counts how often it was
// placed, so a test can tell a child that was placed again from one left alone.
class cChild final : public IComponent
{
public:
    void Start(int32_t) override { mRunning = true; }
    void Stop(int32_t) override { mRunning = false; }
    bool IsActive() const override { return mRunning; }
    void SetTransforms(const Transform& local, const Transform&) override
    {
        ++mTransforms;
        mLast.Copy(local);
    }
    bool SetIntParam(int32_t id, const int32_t* values, int32_t count) override
    {
        // Keeps only the index pair, parameter 4. The other parameters are accepted too, so the
        // component never meets a refusal here.
        if (id == 4 && count == 2) {
            mIds[0] = values[0];
            mIds[1] = values[1];
        }
        return true;
    }
    bool mRunning = false;
    int32_t mTransforms = 0;
    Transform mLast;
    int32_t mIds[2] = {-1, -1};
};

// Serves the map under the key 0x44 alone and a new child for each request, so that mChildren
// stands in the order of creation. The test's reference to each child lasts until the host is
// destroyed, which lets a test look at children that the component has already dropped.
class cHost final : public IComponentHost
{
public:
    IMapInfo* GetMap(uint64_t key) override
    {
        if (key != 0x44 || !mMap)
            return nullptr;
        // This reference belongs to the component; the test's own stays untouched.
        mMap->AddRef();
        return mMap;
    }
    IComponent* CreateComponent(int32_t, int32_t, int32_t) override
    {
        auto* child = new cChild();
        child->AddRef();
        child->AddRef(); // the test's own
        mChildren.push_back(child);
        return child;
    }
    cDescription* FindDescription(int32_t, int32_t, int32_t) override { return nullptr; }
    ~cHost()
    {
        for (cChild* c : mChildren)
            c->Release();
    }
    cVersionedMap* mMap = nullptr;
    std::vector<cChild*> mChildren;
};

// Owns a distribute component with its host and its drawing fake. The component reads the
// description through the pointer it was given, so a test may change the description after Start
// and the next step follows it; the description has to outlive this object. The destructor body
// releases the component while the host and the fake still exist.
struct Held
{
    explicit Held(const DistributeDescription& d) : mDistribute(new cDistribute(&d, 0))
    {
        mDistribute->AddRef();
        mDistribute->UseHost(&mHost);
        mDistribute->AttachDrawing(&mDraw, nullptr);
        Attach();
    }
    // Again after the test changed the host or the description.
    void Attach() { mDistribute->Attach(nullptr, nullptr, nullptr); }
    ~Held() { mDistribute->Release(); }
    cDistribute* operator->() const { return mDistribute; }
    cHost mHost;
    cFakeEffectsDraw mDraw;
    cDistribute* mDistribute;
};

// Puts its own message server in place for its lifetime and collects the messages sent under kId.
// The tests declare it before the component, so it is destroyed after it, and the previous server
// is back only once the component is gone.
struct Messages
{
    Messages()
    {
        mServer.Init();
        mBefore = Zo::Messaging::SetMessageServer(&mServer);
        mServer.AddHandlerFunction(&Receive, this, kId, false, 0);
    }
    ~Messages()
    {
        mServer.RemoveHandler(&Receive, kId, 0);
        Zo::Messaging::SetMessageServer(mBefore);
        mServer.Shutdown();
    }
    static bool Receive(uint32_t, Zo::Messaging::IMessageRC* message, void* context)
    {
        // Copies the message, so that its values at the time of sending can be checked later.
        // Pointers in it still lead to the component's own data. Messages of another class are
        // passed over.
        if (auto* m = dynamic_cast<cEffectSlotsMessage*>(message))
            static_cast<Messages*>(context)->mReceived.push_back(*m);
        return true;
    }
    static constexpr uint32_t kId = 0x5150;
    Zo::Messaging::MessageServer mServer;
    Zo::Messaging::MessageServer* mBefore = nullptr;
    std::vector<cEffectSlotsMessage> mReceived;
};

// Plain arrays compare with ==, so the tests that use this ask for exactly equal floats in the
// same order.
std::vector<std::array<float, 3>> Positions(const std::vector<Placement>& placements)
{
    std::vector<std::array<float, 3>> out;
    for (const Placement& p : placements)
        out.push_back({p.mTransform.mPosition[0], p.mTransform.mPosition[1], p.mTransform.mPosition[2]});
    return out;
}

TEST(DistributeGeneration, NoCountNoInstancesNoCompletion)
{
    Messages messages;
    for (float scale : {1.0f, 0.0f}) {
        DistributeDescription d;
        // Two ways to a target of 0: a count of 0 at scale 1, and a count of 10 at scale 0. Float
        // parameter 3 is the scale.
        d.mEmitCount = scale == 1.0f ? 0 : 10;
        d.mMessageId = Messages::kId;
        Held h(d);
        h.Attach();
        h->SetFloatParam(3, &scale, 1);
        h->Start(0);
        EXPECT_EQ(h->mTarget, 0);
        h->Update(0.1f, 0.0f, nullptr);
        EXPECT_TRUE(h->mPlacements.empty());
    }
    // A message id is set in both rounds, so the silence comes from the empty target.
    EXPECT_TRUE(messages.mReceived.empty());
}

TEST(DistributeGeneration, CompletionCarriesTheInstancesAndIndices)
{
    Messages messages;
    DistributeDescription d;
    d.mEmitCount = 5;
    d.mMessageId = Messages::kId;
    d.mChildIndex = 2;
    d.mChildType = 11;
    d.mDrawSettings.mFirstKey = 0xD0;
    Held h(d);
    h.Attach();
    // Base 3 and multiplier 2. The message carries them as they are, while the children get them
    // multiplied by the 5 instances: child 1 is told 1 + 15 = 16 and 10.
    const int32_t ids[2] = {3, 2};
    EXPECT_TRUE(h->SetIntParam(4, ids, 2));
    h->Start(0);
    h->Update(0.1f, 0.0f, nullptr);
    ASSERT_EQ(messages.mReceived.size(), 1u);
    const cEffectSlotsMessage& m = messages.mReceived[0];
    EXPECT_EQ(m.Word(cEffectSlotsMessage::kCount), 5u);
    // The message points into the component's own array, so the address is good only as long as
    // that array is not changed.
    EXPECT_EQ(m.Pointer(cEffectSlotsMessage::kFirstInstance), h->mPlacements.data());
    EXPECT_EQ(m.Pointer(cEffectSlotsMessage::kComponent), h.mDistribute);
    EXPECT_EQ(m.Word(cEffectSlotsMessage::kDrawKey), 0xD0u);
    EXPECT_EQ(m.Int(cEffectSlotsMessage::kIndexBase), 3);
    EXPECT_EQ(m.Int(cEffectSlotsMessage::kIndexMultiplier), 2);
    EXPECT_EQ(m.Int(cEffectSlotsMessage::kReason), 0);
    EXPECT_EQ(m.mSetMask, 0u);
    // Five children, each told its index i + base x n and multiplier x n.
    ASSERT_EQ(h.mHost.mChildren.size(), 5u);
    EXPECT_EQ(h.mHost.mChildren[1]->mIds[0], 1 + 3 * 5);
    EXPECT_EQ(h.mHost.mChildren[1]->mIds[1], 2 * 5);
    EXPECT_TRUE(h.mHost.mChildren[4]->mRunning);
    // A stop restarts with reason 0 and empty count and first instance.
    h->Stop(0);
    ASSERT_EQ(messages.mReceived.size(), 2u);
    EXPECT_EQ(messages.mReceived[1].Word(cEffectSlotsMessage::kCount), 0u);
    EXPECT_EQ(messages.mReceived[1].Pointer(cEffectSlotsMessage::kFirstInstance), nullptr);
    EXPECT_EQ(messages.mReceived[1].Pointer(cEffectSlotsMessage::kComponent), h.mDistribute);
}

TEST(DistributeGeneration, DeterministicStepsEndOnMultiplesOf256)
{
    DistributeDescription d;
    d.mEmitCount = 1000;
    d.mFlags = 0x2000;
    d.mChildIndex = 0;
    d.mChildType = 11;
    Held h(d);
    h->Start(0);
    // Asked for 10, the step runs on to 256, because with this flag it may stop only at a multiple
    // of 256 or at the target.
    EXPECT_EQ(h->Generate(10), 256);
    EXPECT_EQ(h->mEmitted, 256);
    d.mValue2 = 100; // seed 100: the next step ends where seed + end is a multiple of 256
    // 100 + 412 = 512 is the next multiple of 256, so the step makes 156 instances instead of 10.
    EXPECT_EQ(h->Generate(10), 412 - 256);
    EXPECT_EQ(h->mEmitted, 412);
}

TEST(DistributeGeneration, DeterministicRunsIgnoreTheBudget)
{
    for (uint8_t kind : {uint8_t(1), uint8_t(4)}) {
        DistributeDescription d;
        d.mEmitCount = 700;
        d.mFlags = 0x2000;
        d.mByte3 = kind;
        d.mValue2 = 17;
        d.mChildIndex = 0;
        d.mChildType = 11;
        Held a(d), b(d);
        a->Start(0);
        b->Start(0);
        // A budget of 0 still makes all 700 in one call. The other component stops on the way,
        // after 239 (17 + 239 = 256) and after 495 (17 + 495 = 512), and still has to give the
        // same points: where the steps are cut must not show in the result.
        a->Generate(0);
        while (b->mEmitted < b->mTarget)
            b->Generate(37);
        ASSERT_EQ(a->mPlacements.size(), 700u);
        EXPECT_EQ(Positions(a->mPlacements), Positions(b->mPlacements)) << int(kind);
    }
}

TEST(DistributeGeneration, EmitMapChangesRestartUnlessIgnored)
{
    Messages messages;
    for (bool ignore : {false, true}) {
        messages.mReceived.clear();
        auto* held = new cVersionedMap();
        cVersionedMap& map = *held;
        DistributeDescription d;
        d.mEmitCount = 3;
        d.mMapEmitKey = 0x44;
        d.mMessageId = Messages::kId;
        d.mChildIndex = 1;
        d.mChildType = 11;
        Held h(d);
        h.mHost.mMap = &map;
        h.Attach();
        if (ignore) {
            // Bit 0x8 of integer parameter 5 makes the component pass over changes of the map, so
            // the second update sends nothing.
            const int32_t bits = 0x8;
            h->SetIntParam(5, &bits, 1);
        }
        h->Start(0);
        h->Update(0.1f, 0.0f, nullptr);
        ASSERT_EQ(messages.mReceived.size(), 1u);
        map.mVersion = 2;
        h->Update(0.1f, 0.0f, nullptr); // children are running
        if (ignore) {
            EXPECT_EQ(messages.mReceived.size(), 1u);
        } else {
            ASSERT_EQ(messages.mReceived.size(), 3u); // the restart, then the new completion
            EXPECT_EQ(messages.mReceived[1].Int(cEffectSlotsMessage::kReason), 1);
            EXPECT_EQ(messages.mReceived[2].Word(cEffectSlotsMessage::kCount), 3u);
        }
        // Detach makes the component give up the map before the test releases its own reference;
        // clearing the host's pointer keeps it from handing out a map that is gone.
        h->Detach();
        h.mHost.mMap = nullptr;
        held->Release();
    }
}

TEST(DistributeGeneration, HeightRangeBySlot)
{
    DistributeDescription d;
    d.mFlags = 0x4;
    d.mByte6 = 2;
    Held h(d);
    const float pair[2] = {1.0f, 2.0f};
    // Two floats are the range itself, whatever the slot.
    EXPECT_TRUE(h->SetFloatParam(16, pair, 2));
    EXPECT_EQ(h->mValueRange[1], 2.0f);
    const float triples[6] = {5.0f, 6.0f, 1.0f, 7.0f, 8.0f, 2.0f};
    // More floats are read in threes: minimum, maximum, slot. The first triple is for slot 1, the
    // second for slot 2, which is mByte6 here, so the range becomes 7 to 8.
    EXPECT_TRUE(h->SetFloatParam(16, triples, 6));
    EXPECT_EQ(h->mValueRange[0], 7.0f);
    EXPECT_EQ(h->mValueRange[1], 8.0f);
    // The component looks at the flag when a parameter arrives, so clearing it leaves the range
    // already taken in place.
    d.mFlags = 0;
    EXPECT_EQ(h->mValueRange[0], 7.0f);
    h->SetFloatParam(16, pair, 2); // without 0x4: stored, not taken as the range
    EXPECT_EQ(h->mValueRange[0], 7.0f);
    // A stored parameter keeps its first count.
    EXPECT_FALSE(h->SetFloatParam(16, triples, 6));
}

TEST(DistributeGeneration, GrowingChildrenGetTheirTransformsAgainOnlyWithoutShrinking)
{
    DistributeDescription d;
    d.mEmitCount = 2;
    d.mChildIndex = 0;
    d.mChildType = 11;
    Held h(d);
    h->Start(0);
    h->Generate(1);
    ASSERT_EQ(h.mHost.mChildren.size(), 1u);
    EXPECT_EQ(h.mHost.mChildren[0]->mTransforms, 1);
    h->Generate(1); // grows: the first child is placed again
    ASSERT_EQ(h.mHost.mChildren.size(), 2u);
    EXPECT_EQ(h.mHost.mChildren[0]->mTransforms, 2);
    EXPECT_EQ(h.mHost.mChildren[1]->mTransforms, 1);
    // Two instances dropped, one made in the same step: the array shrank, nobody moves.
    h->mPlacements.pop_back();
    h->mPlacements.pop_back();
    // With a target of 2 this leaves room for one more instance, so the step goes from two
    // children to one.
    h->mEmitted = 1;
    h->Generate(1);
    EXPECT_EQ(h->mChildren.size(), 1u);
    EXPECT_EQ(h.mHost.mChildren[0]->mTransforms, 2);
    // The surplus child was stopped when the array shrank; the host's reference is what still
    // allows a look at it.
    EXPECT_FALSE(h.mHost.mChildren[1]->mRunning);
}

// Puts every point on the plane z = 5 with the normal +z and a quarter turn about z.
class cFloorSurface final : public ISurface
{
public:
    // Only counts: the surface lives on the stack and must not delete itself. The count starts at
    // 1 for the test, so a count of 1 at the end means that every other reference was given back.
    int32_t AddRef() override { return ++mRefs; }
    int32_t Release() override { return --mRefs; }
    bool Collide(float, const float*, float*, float*, void*, void*) override { return false; }
    float Distance(const float*, void*, void*) override { return 0.0f; }
    bool ClosestPoint(const float* pos, float* outPos, float* outNormal, float* outOrientation, void*, void*) override
    {
        // Sine and cosine of 45 degrees, half of the quarter turn, as a quaternion needs them.
        const float s = std::sqrt(0.5f);
        const float q[4] = {0.0f, 0.0f, s, s};
        outPos[0] = pos[0], outPos[1] = pos[1], outPos[2] = 5.0f;
        outNormal[0] = 0.0f, outNormal[1] = 0.0f, outNormal[2] = 1.0f;
        std::copy(q, q + 4, outOrientation);
        return true;
    }
    bool Slide(const float*, float*, float*, float*, void*, void*) override { return false; }
    int32_t DataSize() const override { return 0; }
    void Setup(const SurfaceReference*, const Transform*, const Transform*, void*) override { ++mSetups; }
    int32_t AuxSize() const override { return 0; }
    void InitAux(const SurfaceReference*, void*, cVisualEffect*) override {}
    int32_t mRefs = 1;
    int32_t mSetups = 0;
};

TEST(DistributeGeneration, AttachmentsPlaceInstancesOnTheirSurface)
{
    cFloorSurface floor;
    SurfaceReference other, placing;
    other.mFlags = 0x1; // not a placing class
    placing.mFlags = 0x4;
    // The offset along the surface normal, before the instance scale is applied.
    placing.mValue = 1.0f;
    DistributeDescription d;
    d.mEmitCount = 3;
    d.mFlags = 0x8000; // the offset grows with the instance scale
    d.mChildIndex = 0;
    d.mChildType = 11;
    Held h(d);
    const float two = 2.0f;
    // Both bindings use the same floor, so its setup count is the sum for the two: 2 after the
    // first update, although only the second binding may place instances.
    for (const SurfaceReference* reference : {&other, &placing}) {
        SurfaceBinding binding;
        binding.mSurface = tCountedRef<ISurface>(&floor);
        binding.mReference = reference;
        h->mAttachments.push_back(binding);
    }
    // Set directly as the scale of the instances, which makes the offset 1 x 2 and the height 5 +
    // 2 = 7.
    h->mDrawSize = two;
    h->Start(0);
    h->Update(0.1f, 0.0f, nullptr);
    EXPECT_EQ(floor.mSetups, 2);
    ASSERT_EQ(h->mPlacements.size(), 3u);
    for (const Placement& p : h->mPlacements) {
        EXPECT_EQ(p.mTransform.mPosition[2], 7.0f); // 5 + 1 x scale 2
        EXPECT_NEAR(p.mTransform.mRotation.m[1], 1.0f, 1e-6f); // row 0 = (0, 1, 0)
        // Element 3 opens row 1, which the quarter turn makes (-1, 0, 0).
        EXPECT_NEAR(p.mTransform.mRotation.m[3], -1.0f, 1e-6f);
        EXPECT_TRUE(p.mTransform.mFlags & Transform::kFlagRotation);
    }
    h->Update(0.1f, 0.0f, nullptr);
    EXPECT_EQ(floor.mSetups, 2); // set up once until the transforms change
    h->Detach();
    EXPECT_EQ(floor.mRefs, 1);
}

TEST(DistributeGeneration, AResourceOverrideOfTheSlotRegistersAgain)
{
    DistributeDescription d;
    d.mFlags = 0x80; // draws quads
    d.mByte6 = 2;
    d.mEmitCount = 4;
    d.mDrawSettings.mFirstKey = 0x11;
    Held h(d);
    h->Start(0);
    ASSERT_EQ(h.mDraw.mSets.size(), 1u);
    auto* overrides = new ResourceOverrides(2);
    overrides->AddRef();
    overrides->mEntries[0] = {0x55, 1};
    // An entry holds a key and then its slot. The component's slot is 2 (mByte6), so it takes 0x99
    // and leaves the 0x55 meant for slot 1.
    overrides->mEntries[1] = {0x99, 2};
    EXPECT_TRUE(h->SetObjectParam(3, static_cast<Zo::COM::IRefCount*>(overrides)));
    ASSERT_EQ(h.mDraw.mSets.size(), 2u);
    // The change takes effect within the call, without an update: the old set is given back and a
    // new one registered under the new key.
    EXPECT_TRUE(h.mDraw.mSets[0].mReleased);
    EXPECT_EQ(h.mDraw.mSets[1].mSettings.mFirstKey, 0x99u);
    EXPECT_EQ(h->GetSurfaceKey(), 0x99u);
    h->SetObjectParam(3, static_cast<Zo::COM::IRefCount*>(overrides)); // unchanged: no new set
    EXPECT_EQ(h.mDraw.mSets.size(), 2u);
    overrides->Release();
}

TEST(DistributeLayouts, RegularSquareAndCubeMappedSphere)
{
    DistributeDescription d;
    d.mFlags = 0x1;
    // In a regular layout the count is the number per side: 2 gives 2 x 2 = 4 instances, with y
    // running faster than x.
    d.mEmitCount = 2;
    d.mChildIndex = 0;
    d.mChildType = 11;
    Held h(d);
    h->Start(0);
    h->Generate(0);
    const std::vector<std::array<float, 3>> square = {
        {-0.5f, -0.5f, 0.0f}, {-0.5f, 0.5f, 0.0f}, {0.5f, -0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}};
    EXPECT_EQ(Positions(h->mPlacements), square);
    // Counts in the description's units, so it is 2 although four instances and four children
    // exist.
    EXPECT_EQ(h->mEmitted, 2);
    EXPECT_EQ(h.mHost.mChildren.size(), 4u);

    DistributeDescription c;
    c.mFlags = 0x1;
    // One point for each of the six faces. The middle of a face falls on its axis, so the sphere
    // positions are exact.
    c.mEmitCount = 1;
    c.mByte3 = 6;
    c.mChildIndex = 0;
    c.mChildType = 11;
    Held k(c);
    k->Start(0);
    k->Generate(0);
    const std::vector<std::array<float, 3>> faces = {{0, 0, 1}, {0, 0, -1}, {1, 0, 0},
                                                      {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
    EXPECT_EQ(Positions(k->mPlacements), faces);
}

TEST(DistributeLayouts, AHugeRegularLayoutGeneratesNothing)
{
    DistributeDescription d;
    d.mFlags = 0x1;
    d.mEmitCount = 1025; // 1025^2 is above 2^20
    d.mChildIndex = 0;
    d.mChildType = 11;
    Held h(d);
    h->Start(0);
    h->Generate(0);
    EXPECT_TRUE(h->mPlacements.empty());
    // 1025 x 1025 is 1050625, above the limit of 1048576. The count still goes to its end, so the
    // layout is finished and not tried again at each step.
    EXPECT_EQ(h->mEmitted, 1025);
}

TEST(DistributeLayouts, RingFractions)
{
    // The radius is r x q + (1 - q): fraction 1 is the disc, fraction 0 the unit circle.
    std::vector<std::array<float, 3>> disc;
    for (float q : {1.0f, 0.0f}) {
        DistributeDescription d;
        d.mEmitCount = 50;
        d.mByte3 = 2;
        d.mUnstored = q;
        d.mChildIndex = 0;
        d.mChildType = 11;
        Held h(d);
        h->Start(0);
        h->Generate(0);
        ASSERT_EQ(h->mPlacements.size(), 50u);
        if (q == 1.0f) {
            disc = Positions(h->mPlacements);
            // At fraction 1 the radius r x 1 + 0 is just r, so kind 2 has to give exactly the
            // points of the plain disc, kind 1.
            DistributeDescription plain = d;
            plain.mByte3 = 1;
            Held p(plain);
            p->Start(0);
            p->Generate(0);
            EXPECT_EQ(Positions(p->mPlacements), disc);
        } else {
            // At fraction 0 the radius r x 0 + 1 is 1 whatever r is.
            for (const Placement& p : h->mPlacements)
                EXPECT_NEAR(std::hypot(p.mTransform.mPosition[0], p.mTransform.mPosition[1]), 1.0f, 2e-3f);
        }
    }
}

TEST(DistributeLayouts, AClusterRadiusOfZeroAdvancesWithoutInstances)
{
    DistributeDescription d;
    d.mEmitCount = 40;
    d.mValues7[0] = 4; // clusters
    // No offset lies within a radius of 0, so all 40 tries are rejected. They still count as
    // emitted, without which the generation would never reach its target.
    d.mCurve10 = {0.0f};
    d.mChildIndex = 0;
    d.mChildType = 11;
    Held h(d);
    h->Start(0);
    h->Update(0.1f, 0.0f, nullptr);
    EXPECT_TRUE(h->mPlacements.empty());
    EXPECT_EQ(h->mEmitted, 40);
    // The farthest offset, the corner (-0.5, -0.5), is about 0.71 away and still inside, so none
    // of the 40 is rejected.
    d.mCurve10 = {2.0f}; // radius 1 holds every offset in [-0.5, 0.5)^2
    h->Stop(1);
    h->Start(0);
    h->Update(0.1f, 0.0f, nullptr);
    EXPECT_EQ(h->mPlacements.size(), 40u);
}

TEST(DistributeLayouts, VolumeKindsAboveSixGenerateNothing)
{
    DistributeDescription d;
    d.mEmitCount = 10;
    d.mByte3 = 7;
    d.mChildIndex = 0;
    d.mChildType = 11;
    Held h(d);
    h->Start(0);
    h->Generate(0);
    EXPECT_TRUE(h->mPlacements.empty());
    // A kind without a layout still uses up its count and so comes to an end.
    EXPECT_EQ(h->mEmitted, 10);
}

// A sink of 40-byte vertices granting at most mPerCall quads a call.
class cGrantingSink final : public IParticleVertexSink
{
public:
    static constexpr uint32_t kStride = 40;
    uint32_t ReserveVertices(uint32_t count, void** vertices, uint32_t* stride) override
    {
        const uint32_t granted = std::min(count, mPerCall);
        // Each grant gets a zeroed block of its own, four vertices a quad: 2 quads take 2 x 4 x 40
        // = 320 bytes. When mBlocks grows, the blocks keep their memory, so pointers handed out
        // earlier stay good.
        mBlocks.emplace_back(size_t(granted) * 4 * kStride, uint8_t(0));
        *vertices = mBlocks.back().data();
        *stride = kStride;
        return granted;
    }
    bool ReserveIndexed(uint32_t, void**, uint32_t*, uint32_t, uint16_t**) override { return false; }
    void Flush() override { ++mFlushes; }
    // Joins the grants in order, so the tests can compute offsets as if everything had been
    // written in one piece.
    std::vector<uint8_t> All() const
    {
        std::vector<uint8_t> all;
        for (const auto& b : mBlocks)
            all.insert(all.end(), b.begin(), b.end());
        return all;
    }
    uint32_t mPerCall = 1000;
    int32_t mFlushes = 0;
    std::vector<std::vector<uint8_t>> mBlocks;
};

// A component made ready for StreamVertices without generating anything: kind, target, pending
// instances and vertex layout are set by hand. The description is declared before the component,
// which takes its address. Instance i stands at x = i, which shows in the vertices which instance
// they came from.
struct Drawn
{
    explicit Drawn(uint8_t kind, int32_t count) : h(d)
    {
        RegisterEffectsTypes();
        ComponentTypes()[13].initType(true); // the writer table, whatever a test put there
        h->mParticleKind = kind;
        h->mTarget = count;
        for (int32_t i = 0; i < count; ++i) {
            Transform t;
            const float at[3] = {float(i), 0.0f, 0.0f};
            t.SetPosition(at);
            Placement p = MakePlacement(t, i);
            // Outside 0 to 1 on purpose, to show that the writers clamp instead of wrapping round.
            p.mColor[0] = 1.5f;
            p.mColor[1] = -0.2f;
            h->mPending.push_back(p);
        }
        // Byte offsets inside the 40-byte vertex. The test of the centred quads finds the centre
        // at 0, the colour at 32 and the corner code at 36.
        const int32_t offsets[5] = {0, 16, 32, 36, 40};
        std::copy(offsets, offsets + 5, h->mLayout);
    }
    DistributeDescription d;
    Held h;
};

TEST(DistributeWriters, CentredQuadsCarryColourAndCornerCodes)
{
    Drawn drawn(3, 5);
    cGrantingSink sink;
    // Forces the writer to ask again: 5 quads arrive as 2 + 2 + 1, in three blocks, and still
    // count as one stream.
    sink.mPerCall = 2;
    drawn.h->StreamVertices(&sink);
    const std::vector<uint8_t> all = sink.All();
    ASSERT_EQ(all.size(), 5u * 4 * 40);
    EXPECT_EQ(sink.mBlocks.size(), 3u);
    EXPECT_EQ(drawn.h->mStreamCounter, 1);
    for (uint32_t q = 0; q < 5; ++q) {
        float centre[4];
        std::memcpy(centre, &all[q * 160], 16);
        EXPECT_EQ(centre[0], float(q)); // each instance once, in order
        // The fourth float is the instance's place among the 5, taken at its middle: 0.1 for the
        // first and 0.9 for the last.
        EXPECT_FLOAT_EQ(centre[3], (float(q) + 0.5f) / 5.0f);
        uint32_t colour;
        std::memcpy(&colour, &all[q * 160 + 32], 4);
        EXPECT_EQ(colour, 0xFFFF00FFu); // alpha 1, red 1.5 -> 255, green -0.2 -> 0, blue 1
    }
    // The red and green bytes hold the corner's x and y, 0 or 255, in the order (0,0), (1,0),
    // (1,1), (0,1). Only the first quad is compared, as the alpha and blue bytes vary with the
    // instance; for index 0 both are 0.
    const uint32_t expected[4] = {0x00000000, 0x00FF0000, 0x00FFFF00, 0x0000FF00};
    for (uint32_t v = 0; v < 4; ++v) {
        uint32_t code;
        std::memcpy(&code, &all[v * 40 + 36], 4);
        EXPECT_EQ(code, expected[v]) << v;
    }
    // Index 1: state 1103527590 = 0x41C6 7EA6: blue byte 0x41, alpha byte 0xC6.
    EXPECT_EQ(DistributeCornerCode(1), 0xC6000041u);
}

TEST(DistributeWriters, KindsWithoutAWriterWriteNothing)
{
    for (uint8_t kind : {uint8_t(1), uint8_t(5), uint8_t(17), uint8_t(31)}) {
        Drawn drawn(kind, 3);
        cGrantingSink sink;
        drawn.h->StreamVertices(&sink);
        // Three instances are waiting, yet the sink is not asked for any space.
        EXPECT_TRUE(sink.mBlocks.empty()) << int(kind);
    }
}

TEST(DistributeWriters, ExpandedQuadCorners)
{
    Drawn drawn(0, 1);
    drawn.h->mPending[0].mTransform.SetScale(2.0f);
    // A different layout for this kind: the position at 0 and the texture coordinates at 16; the
    // last two elements have no place in the vertex.
    const int32_t offsets[5] = {0, 12, 16, -1, -1};
    std::copy(offsets, offsets + 5, drawn.h->mLayout);
    cGrantingSink sink;
    drawn.h->StreamVertices(&sink);
    const std::vector<uint8_t> all = sink.All();
    // The instance stands at the origin with scale 2, and the corners lie at -2 and 2: the scale
    // is half the side of the quad, not the whole.
    const float expected[4][2] = {{-2, -2}, {2, -2}, {2, 2}, {-2, 2}};
    for (int v = 0; v < 4; ++v) {
        float p[3], uv[2];
        std::memcpy(p, &all[size_t(v) * 40], 12);
        std::memcpy(uv, &all[size_t(v) * 40 + 16], 8);
        EXPECT_EQ(p[0], expected[v][0]);
        EXPECT_EQ(p[1], expected[v][1]);
        // The texture coordinates go round with the corners: (0,0), (1,0), (1,1), (0,1).
        EXPECT_EQ(uv[0], v == 1 || v == 2 ? 1.0f : 0.0f);
        EXPECT_EQ(uv[1], v >= 2 ? 1.0f : 0.0f);
    }
}

} // namespace
