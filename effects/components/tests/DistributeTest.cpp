/*
 * Checks the placement component by calling its steps directly on instances filled by hand, so a
 * test reaches one calculation without running a whole emission. Held keeps an instance alive,
 * attaches a fake draw and adds placements at known positions, while cFlatMap gives one constant
 * answer, so expected values are simple products. Later tests follow control outward, to the
 * message sent when placements are cleared, the draw set made at start, the vertices streamed from
 * children and the resource list. The message server and kernel table outlive a test, so the tests
 * that replace them put the old value back.
 */
#include "effects/components/Distribute.h"
#include "effects/ComponentRegistry.h"
#include "effects/IMapInfo.h"
#include "effects/components/EffectSlotsMessage.h"
#include "effects/core/EffectCollection.h"
#include "effects/tests/support/FakeEffectsDraw.h"
#include "effects/tests/support/RecordingVertexSink.h"

#include "Core/AxlKernel/messaging/MessageServer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace Plexa;
using Plexa::Testing::cFakeEffectsDraw;
using Plexa::Testing::cRecordingVertexSink;

namespace
{

#include "effects/components/tests/DistributeReference.inc"

// A map over [0, 10] x [0, 10] of one value and one colour.
class cFlatMap final : public IMapInfo
{
public:
    void GetBounds(float out[6]) const override
    {
        const float b[6] = {0, 10, 0, 10, 0, 0};
        std::copy(b, b + 6, out);
    }
    // Points on the edges count as inside and z plays no part, so (10, 0) is covered and (-1, 5)
    // is not.
    bool Contains(float x, float y) const override { return x >= 0 && x <= 10 && y >= 0 && y <= 10; }
    bool GetFlag() const override { return false; }
    // Gives the same value for points outside the bounds too, so a caller that needs the limit has
    // to ask Contains first.
    float SampleValue(const float*) const override { return mValue; }
    void SampleColor(const float*, float out[4]) const override { std::copy(mColor, mColor + 4, out); }
    // Doubles as the map's version: MapVersionChange raises mVersion to make the map look edited.
    uint32_t GetExtraMemory() const override { return mVersion; }
    float mValue = 2.0f;
    float mColor[4] = {0.5f, 1.0f, 1.0f, 0.25f};
    uint32_t mVersion = 1;
};

// Holds one reference to the instance for the length of a test. The fake draw is a member, so it
// still exists while the destructor body releases the instance that was attached to it.
struct Held
{
    explicit Held(const DistributeDescription& d) : mDistribute(new cDistribute(&d, 0))
    {
        mDistribute->AddRef();
        mDistribute->AttachDrawing(&mDraw, nullptr);
    }
    ~Held() { mDistribute->Release(); }
    cDistribute* operator->() const { return mDistribute; }
    // Places number i at (i, 1, 0), which lies on cFlatMap for i from 0 to 10. Target and emitted
    // count both become count, so the instance looks finished; a test that wants another target
    // must set it afterwards. Placements are appended, not replaced.
    void Fill(int32_t count)
    {
        mDistribute->mTarget = count;
        for (int32_t i = 0; i < count; ++i) {
            Transform t;
            const float at[3] = {float(i), 1.0f, 0.0f};
            t.SetPosition(at);
            mDistribute->mPlacements.push_back(MakePlacement(t, i));
        }
        mDistribute->mEmitted = count;
    }
    cFakeEffectsDraw mDraw;
    cDistribute* mDistribute;
};

struct Received
{
    int mCount = 0;
    cDistribute* mInstance = nullptr;
    uint64_t mKey = 0;
    int32_t mFirst = 0, mSecond = 0, mValue = 0;
    uint64_t mCountSlot = 0;
    const void* mFirstInstance = nullptr;
};

// Copies the message's slots into the Received passed as context, so the test can compare them
// after the call. A message of another type is refused with false and leaves the counter alone.
bool Receive(uint32_t, Zo::Messaging::IMessageRC* message, void* context)
{
    auto* r = static_cast<Received*>(context);
    const auto* m = dynamic_cast<cEffectSlotsMessage*>(message);
    if (!m)
        return false;
    ++r->mCount;
    r->mInstance = static_cast<cDistribute*>(const_cast<void*>(m->Pointer(cEffectSlotsMessage::kComponent)));
    r->mKey = m->Word(cEffectSlotsMessage::kDrawKey);
    r->mFirst = m->Int(cEffectSlotsMessage::kIndexBase);
    r->mSecond = m->Int(cEffectSlotsMessage::kIndexMultiplier);
    r->mValue = m->Int(cEffectSlotsMessage::kReason);
    r->mCountSlot = m->Word(cEffectSlotsMessage::kCount);
    r->mFirstInstance = m->Pointer(cEffectSlotsMessage::kFirstInstance);
    return true;
}

} // namespace

TEST(Distribute, FirstPlacementOfTenSamplesTheCurvesAtOneTwentieth)
{
    DistributeDescription d;
    d.mFlags = cDistribute::kSizeCurveOnly;
    d.mSizeCurve = {0.0f, 1.0f};
    Held h(d);
    h.Fill(10);
    // Placement i samples the curve at the middle of its share, (i + 0.5) / 10. On a straight 0 to
    // 1 curve that gives 0.05 for the first and 0.95 for the last, so neither end of the curve is
    // reached.
    h->ApplySizeAndRotation(0, 10);
    EXPECT_FLOAT_EQ(h->mPlacements[0].mTransform.mScale, 0.05f);
    EXPECT_FLOAT_EQ(h->mPlacements[9].mTransform.mScale, 0.95f);
    EXPECT_TRUE(h->mPlacements[0].mTransform.mFlags & Transform::kFlagScale);
}

TEST(Distribute, RotationCurvesTurnInTurns)
{
    DistributeDescription d;
    d.mFlags = cDistribute::kSizeAndRotation;
    // 0.25 of a turn is 90 degrees, which carries the x axis onto the z axis. The check takes the
    // absolute value, so it holds for either direction of rotation.
    d.mRollCurve = {0.25f};
    Held h(d);
    h.Fill(1);
    h->ApplySizeAndRotation(0, 1);
    const float* x = h->mPlacements[0].mTransform.mRotation.Row(0);
    EXPECT_NEAR(std::fabs(x[2]), 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(h->mPlacements[0].mTransform.mScale, 1.0f); // no size curve
}

TEST(Distribute, OneAlphaKeyWithoutVariationGivesThatAlpha)
{
    DistributeDescription d;
    d.mAlphaCurve = {0.5f};
    d.mColorCurve = {{1.0f, 0.5f, 0.25f}};
    Held h(d);
    h.Fill(4);
    h->ApplyColours(0, 4);
    for (const Placement& p : h->mPlacements) {
        EXPECT_EQ(p.mColor[3], 0.5f);
        EXPECT_EQ(p.mColor[1], 0.5f);
    }
    // A colour map multiplies where it covers the placement.
    cFlatMap* map = new cFlatMap;
    h->SetMaps(nullptr, map, nullptr);
    // Moves placement 0 off the map while placement 1 stays on it at (1, 1, 0). Placement 0 keeps
    // alpha 0.5; placement 1 gets 0.5 x 0.25 = 0.125, and its red 1.0 x 0.5 = 0.5.
    h->mPlacements[0].mTransform.mPosition[0] = -5.0f;
    h->ApplyColours(0, 2);
    EXPECT_EQ(h->mPlacements[0].mColor[3], 0.5f);
    EXPECT_EQ(h->mPlacements[1].mColor[3], 0.125f);
    EXPECT_EQ(h->mPlacements[1].mColor[0], 0.5f);
}

// A target count of 0 (from data) would divide by it: no curve applies.
TEST(Distribute, ZeroTargetCountAppliesNoCurve)
{
    DistributeDescription d;
    d.mFlags = cDistribute::kSizeAndRotation;
    d.mSizeCurve = {0.0f, 2.0f};
    d.mAlphaCurve = {0.0f, 1.0f};
    Held h(d);
    h.Fill(2);
    // Has to follow Fill, which set the target to 2. Scale and alpha then stay at their starting
    // value of 1, although both curves would give something else.
    h->mTarget = 0;
    h->ApplySizeAndRotation(0, 2);
    h->ApplyColours(0, 2);
    EXPECT_EQ(h->mPlacements[1].mTransform.mScale, 1.0f);
    EXPECT_EQ(h->mPlacements[1].mColor[3], 1.0f);
}

TEST(Distribute, SurfaceMapTests)
{
    DistributeDescription d;
    d.mFlags = cDistribute::kHeightRange;
    Held h(d);
    h->SetMaps(new cFlatMap, nullptr, nullptr);
    // The map's value is 2, inside 1 to 3, so a covered point gives false. True means the point is
    // off the map or its value is out of range, as when the upper end drops to 1.5.
    h->mValueRange[0] = 1.0f;
    h->mValueRange[1] = 3.0f;
    float outside[3] = {-1, 5, 0}, inside[3] = {5, 5, 0};
    EXPECT_TRUE(h->TestSurfaceMap(outside, 0.0f, 1.0f));
    EXPECT_FALSE(h->TestSurfaceMap(inside, 0.0f, 1.0f));
    h->mValueRange[1] = 1.5f;
    EXPECT_TRUE(h->TestSurfaceMap(inside, 0.0f, 1.0f));

    DistributeDescription density;
    density.mFlags = cDistribute::kDensityTest | cDistribute::kSnapToMap;
    Held g(density);
    g->SetMaps(new cFlatMap, nullptr, nullptr);
    EXPECT_TRUE(g->TestSurfaceMap(inside, 1.0f, 0.5f));  // 1 >= 0.5 x 2
    // 0.9 is below 0.5 x 2 = 1, so the result turns false; the line before shows that equality
    // still counts as true.
    EXPECT_FALSE(g->TestSurfaceMap(inside, 0.9f, 0.5f));
    EXPECT_EQ(inside[2], 2.0f); // snapped onto the map's value
}

TEST(Distribute, PinToMapSetsHeightInMapSpace)
{
    DistributeDescription d;
    Held h(d);
    h->SetMaps(nullptr, nullptr, new cFlatMap);
    Transform parent;
    const float up[3] = {0, 0, 10};
    parent.SetPosition(up);
    // The parent lifts map space by 10, so the map's value 2 becomes a height of 12. The
    // transforms must be set before the pin, which reads them.
    h->SetTransforms(Transform(), parent);
    float p[3] = {2, 2, 0};
    h->PinToMap(p);
    EXPECT_FLOAT_EQ(p[2], 12.0f);
}

TEST(Distribute, SquareToDiscMatchesTheReference)
{
    float out[2];
    SquareToDisc(0.5f, 0.5f, 1.0f, out);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out[1], 0.0f);
    // Columns 0 to 2 of a row are the inputs and 3 and 4 the expected point; the inputs are
    // printed on failure to identify the row.
    for (const auto& r : kDiscReference) {
        SquareToDisc(r[0], r[1], r[2], out);
        EXPECT_NEAR(out[0], r[3], 2e-3f) << r[0] << " " << r[1] << " " << r[2];
        EXPECT_NEAR(out[1], r[4], 2e-3f) << r[0] << " " << r[1] << " " << r[2];
    }
}

TEST(Distribute, DecodeFaceDirectionMatchesTheReference)
{
    // Columns 0 to 2 are the two face coordinates and the face number, 3 to 5 the expected
    // direction.
    for (const auto& r : kFaceReference) {
        float out[3];
        DecodeFaceDirection(r[0], r[1], r[2], out);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(out[k], r[3 + k], 1e-6f) << r[0] << " " << r[1] << " face " << r[2];
    }
    float out[3];
    DecodeFaceDirection(0.0f, 0.0f, 99.0f, out); // out of range: the last face
    EXPECT_FLOAT_EQ(out[1], -1.0f);
}

TEST(Distribute, StartStopAndTheClearMessage)
{
    Zo::Messaging::MessageServer server;
    server.Init();
    // Keeps the server that was installed before, because the local one dies with this test and
    // must not stay installed.
    Zo::Messaging::MessageServer* before = Zo::Messaging::SetMessageServer(&server);
    Received received;
    server.AddHandlerFunction(&Receive, &received, 0x1234, false, 0);

    DistributeDescription d;
    d.mMessageId = 0x1234;
    d.mEmitCount = 3;
    d.mDrawSettings.mFirstKey = 0x99;
    Held h(d);
    h->mMessageValues[0] = 7;
    h->mMessageValues[1] = 8;
    h->Stop(0); // not running: nothing happens
    EXPECT_EQ(received.mCount, 0);
    h->Start(0);
    EXPECT_TRUE(h->IsActive());
    EXPECT_EQ(h->mTarget, 3); // a message id counts at start
    h.Fill(3);
    // The argument 5 travels as the message's reason, next to the two values set above and the
    // first draw key. Clearing also takes the emitted count back to 0.
    h->ClearPlacements(5);
    EXPECT_EQ(received.mCount, 1);
    EXPECT_EQ(received.mInstance, h.mDistribute);
    EXPECT_EQ(received.mKey, 0x99u);
    EXPECT_EQ(received.mFirst, 7);
    EXPECT_EQ(received.mSecond, 8);
    EXPECT_EQ(received.mValue, 5);
    EXPECT_EQ(h->mEmitted, 0);
    h.Fill(1);
    // Stopping a running instance that holds placements sends the second message; the repeated
    // Stop below finds it inactive and sends none.
    h->Stop(0);
    EXPECT_EQ(received.mCount, 2);
    EXPECT_FALSE(h->IsActive());
    h->Stop(0);
    EXPECT_EQ(received.mCount, 2);

    // The handler holds the address of a local, so it is removed before the server shuts down and
    // the local goes away.
    server.RemoveHandler(&Receive, 0x1234, 0);
    Zo::Messaging::SetMessageServer(before);
    server.Shutdown();
}

TEST(Distribute, DrawSetTakesTheKeyOverrideAndShowsWhenComplete)
{
    DistributeDescription d;
    d.mEmitCount = 2;
    d.mDrawSettings.mFirstKey = 0x10;
    d.mDrawSettings.mDrawMode = DrawSettings::kMaterialMode;
    d.mDrawSettings.mSecondKey = 0x20;
    Held h(d);
    // In material mode the override replaces the second key, 0x20 becoming 0x30, and leaves the
    // first key at 0x10.
    h->mKeyOverride = 0x30;
    // Makes Start register the draw set at once, before a placement exists. The set therefore
    // begins inactive, and it turns active after Fill(2) meets the target of 2 and the instance is
    // made visible.
    h->mFlags |= cDistribute::kDrawSetAtStart;
    h->Start(0);
    ASSERT_EQ(h.mDraw.mSets.size(), 1u);
    EXPECT_EQ(h.mDraw.mSets[0].mSettings.mFirstKey, 0x10u);
    EXPECT_EQ(h.mDraw.mSets[0].mSettings.mSecondKey, 0x30u); // a material's second key
    EXPECT_TRUE(h.mDraw.mSets[0].mSettings.mDrawFlags & DrawSettings::kFlagStaticBuffer);
    EXPECT_EQ(h->mTarget, 2);
    EXPECT_FALSE(h.mDraw.mSets[0].mActive);
    h.Fill(2);
    h->SetVisible(true);
    EXPECT_TRUE(h.mDraw.mSets[0].mActive);
    h->Stop(0);
    EXPECT_TRUE(h.mDraw.mSets[0].mReleased);
    EXPECT_EQ(h->mDrawSet, -1);

    DistributeDescription zero;
    // With a first key of 0 there is nothing to draw: CreateDrawSet registers no set, and it also
    // drops the target and the placements that Fill supplied.
    zero.mDrawSettings.mFirstKey = 0;
    Held z(zero);
    z.Fill(2);
    z->CreateDrawSet();
    EXPECT_TRUE(z.mDraw.mSets.empty());
    EXPECT_EQ(z->mTarget, 0);
    EXPECT_TRUE(z->mPlacements.empty());
}

namespace
{

// Streams one quad a placement, asking until the sink grants nothing.
void QuadsKernel(cDistribute& instance, IParticleVertexSink& sink, const int32_t*)
{
    // Counts down the placements still to be written. After a grant of 2 out of 3, left is 1 and
    // the next index is 3 - 1 + 0 = 2, so writing resumes where the last grant ended.
    size_t left = instance.mPending.size();
    while (left > 0) {
        void* memory = nullptr;
        uint32_t stride = 0;
        const uint32_t granted = sink.ReserveVertices(uint32_t(left), &memory, &stride);
        if (granted == 0)
            return;
        // A granted unit is a quad of four vertices. The placement index goes into the first of
        // them, which is enough for the test to tell whose quad it is.
        auto* out = static_cast<Plexa::Testing::PlainVertex*>(memory);
        for (uint32_t i = 0; i < granted; ++i)
            out[4 * i].mPosition[0] = float(instance.mPending[instance.mPending.size() - left + i].mIndex);
        left -= granted;
    }
}

} // namespace

// The forwarding sink stops when the real sink grants nothing, instead of asking for ever.
TEST(Distribute, ChildrenDrawWhatTheSinkGranted)
{
    // The kernel table is shared, so the installed entry is kept here and put back at the end.
    const DistributeKernel installed = DistributeKernels()[0];
    DistributeKernels()[0] = &QuadsKernel;
    DistributeDescription parentDescription;
    parentDescription.mFlags = cDistribute::kChildDraws;
    DistributeDescription childDescription;
    Held parent(parentDescription);
    std::vector<cDistribute*> children;
    for (int c = 0; c < 2; ++c) {
        auto* child = new cDistribute(&childDescription, 0);
        parent->mChildren.emplace_back(child);
        children.push_back(child);
    }
    for (int i = 0; i < 3; ++i) {
        children[0]->mPending.push_back(MakePlacement(Transform(), i));
        children[1]->mPending.push_back(MakePlacement(Transform(), 10 + i));
    }
    cRecordingVertexSink sink;
    // Three placements from each of two children make a first request for 6. The sink grants 4,
    // which is 16 vertices: the first child's three quads, then one of the second's, starting at
    // vertex 4 x 3 = 12. The request for the remaining 2 gets nothing and ends the stream.
    sink.mLimit = 4;
    parent->StreamVertices(&sink);
    const auto vertices = sink.Vertices();
    ASSERT_EQ(vertices.size(), 16u);
    EXPECT_EQ(vertices[0].mPosition[0], 0.0f);
    EXPECT_EQ(vertices[12].mPosition[0], 10.0f); // the second child's first placement
    EXPECT_EQ(sink.mAsked, (std::vector<uint32_t>{6, 2}));
    EXPECT_EQ(sink.mFlushes, 2);
    DistributeKernels()[0] = installed;
}

TEST(Distribute, DependenciesListSurfacesAndMaps)
{
    auto* d = new DistributeDescription;
    d->AddRef();
    d->mFlags = cDistribute::kListDrawResources;
    d->mDrawSettings.mFirstKey = 0x1;
    d->mMapColorKey = 0x2;
    SurfaceReference surface;
    surface.mSurfaceKey = 0x3;
    d->mSurfaces.push_back(surface);
    // Fills the type table, so it has to run before entry 13 is called.
    RegisterDistributeOperations();
    auto* collection = new cEffectCollection;
    collection->AddRef();
    // Room for two of the three resources. The call returns the full count, 3, yet writes no more
    // than fits: the draw key, then the surface, leaving the map's key out.
    ResourceListElement out[2];
    EXPECT_EQ(ComponentTypes()[13].listResources(*collection, d, out, 2), 3u);
    EXPECT_EQ(out[0].mId, 0x1u);
    EXPECT_EQ(out[1].mId, 0x3u);
    EXPECT_EQ(out[1].mKind, uint32_t(kResourceSurface));
    collection->Release();
    d->Release();
}

TEST(Distribute, MapVersionChange)
{
    DistributeDescription d;
    Held h(d);
    EXPECT_FALSE(h->MapVersionChanged());
    auto* map = new cFlatMap;
    h->SetMaps(map, nullptr, nullptr);
    // SetMaps takes note of the map's current version, so a freshly set map does not count as
    // changed. Raising the version from 1 to 2 does, until the ignore flag hides it.
    EXPECT_FALSE(h->MapVersionChanged());
    map->mVersion = 2;
    EXPECT_TRUE(h->MapVersionChanged());
    h->mFlags |= cDistribute::kIgnoreMapChanges;
    EXPECT_FALSE(h->MapVersionChanged());
}
