/*
 * Checks how a ribbon's state changes over time and how its description is stored. The component
 * tests move the emitter with SetTransforms, call Update to lay, age or drop trail points, and
 * read points, phases, bounds or drawn vertices. The description tests go through the component
 * type table, which has to be registered first: they write a description to bytes and read it
 * back, or read a whole collection from a data file. Points are kept from the newest at index 0 to
 * the oldest at the end.
 */
#include "effects/components/Ribbon.h"
#include "effects/components/Attach.h"
#include "effects/components/EffectsRegistration.h"
#include "effects/components/ModelComponent.h"
#include "effects/ComponentRegistry.h"
#include "effects/IEffectHost.h"
#include "effects/core/EffectCollection.h"
#include "effects/tests/support/FakeEffectsDraw.h"
#include "effects/tests/support/RecordingVertexSink.h"

#include "Core/AxlKernel/io/MemoryStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <cstring>
#include <vector>

using namespace Plexa;
using Plexa::Testing::cFakeEffectsDraw;
using Plexa::Testing::cRecordingVertexSink;
using Plexa::Testing::PlainVertex;

namespace
{

// The ribbon is attached and started before a test sees it. The view is lent by address, so a test
// may change mView afterwards and the ribbon works with the new values.
struct Ribbon
{
    explicit Ribbon(const RibbonDescription& d, uint32_t kind = 0) : mRibbon(new cRibbon(&d))
    {
        InitRibbonKernels(true);
        mDraw.mChosenKind = kind;
        mRibbon->AddRef();
        mRibbon->Attach(nullptr, nullptr, nullptr);
        mRibbon->AttachDrawing(&mDraw, &mView);
        mRibbon->Start(0);
    }
    ~Ribbon()
    {
        mRibbon->Detach();
        mRibbon->Release();
    }
    cRibbon* operator->() const { return mRibbon; }
    // Just the placement moves; the parent stays as constructed. The trail takes in the new head
    // at the next Update.
    void MoveTo(float x, float y, float z)
    {
        Transform placement, parent;
        const float p[3] = {x, y, z};
        placement.SetPosition(p);
        mRibbon->SetTransforms(placement, parent);
    }
    std::vector<PlainVertex> Stream(cRecordingVertexSink& sink)
    {
        mRibbon->StreamVertices(&sink);
        return sink.Vertices();
    }
    cFakeEffectsDraw mDraw;
    EffectViewData mView;
    cRibbon* mRibbon;
};

RibbonDescription Plain()
{
    RibbonDescription d;
    d.mFlags = 0;
    // A life of 100 s outlasts the steps taken here, so the ribbon does not end unless a test sets
    // another life.
    d.mLife[0] = d.mLife[1] = 100.0f;
    d.mSegmentLength = 1.0f;
    d.mSegments = 50;
    return d;
}

std::vector<uint8_t> Encode(uint32_t version, const RibbonDescription& d)
{
    // The first pass has no stream and just counts bytes; that count sizes the buffer for the
    // second pass.
    cStreamWriter counter(nullptr);
    RegisterRibbonComponentType();
    auto* copy = new RibbonDescription(d);
    copy->AddRef();
    // The writer writes the newest version; version 1 leaves uScale out.
    EXPECT_TRUE(ComponentTypes()[14].writeDescription(*copy, counter));
    std::vector<uint8_t> bytes(size_t(counter.Written()));
    Zo::IO::MemoryStream out(bytes.data(), uint32_t(bytes.size()), true, false);
    cStreamWriter writer(&out);
    EXPECT_TRUE(ComponentTypes()[14].writeDescription(*copy, writer));
    copy->Release();
    if (version == 1) {
        // uScale is followed by the force (12 bytes), the two weights, the two map keys and the
        // advect strength: 40 bytes.
        const size_t at = bytes.size() - (12 + 4 + 4 + 8 + 8 + 4) - 4;
        // uScale sits just before those 40 bytes, so it begins 44 from the end. A field added
        // behind it has to go into this sum too.
        bytes.erase(bytes.begin() + long(at), bytes.begin() + long(at) + 4);
    }
    return bytes;
}

// Relies on Encode having registered entry 14. No byte may be left over, which shows that the
// reader followed the layout of the given version. The caller releases the result.
RibbonDescription* Decode(uint32_t version, std::vector<uint8_t> bytes)
{
    Zo::IO::MemoryStream stream(bytes.data(), uint32_t(bytes.size()), true, false);
    cStreamReader in(stream);
    cDescription* d = ComponentTypes()[14].readDescription(in, version);
    EXPECT_EQ(in.Left(), 0u);
    return static_cast<RibbonDescription*>(d);
}

} // namespace

// The reader keeps the low 14 flag bits, so 0xFFFF comes back as 0x3FFF. Version 1 holds no uScale
// and gets 1; the advect strength stored behind it still reads 0.5, so nothing has shifted.
TEST(RibbonDescription, VersionOneReadsUScaleOne)
{
    RibbonDescription d = Plain();
    d.mUScale = 3.0f;
    d.mFlags = 0xFFFF;
    d.mAdvectStrength = 0.5f;
    RibbonDescription* two = Decode(2, Encode(2, d));
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->mUScale, 3.0f);
    EXPECT_EQ(two->mFlags, 0x3FFFu);
    EXPECT_EQ(two->mAdvectStrength, 0.5f);
    two->Release();
    RibbonDescription* one = Decode(1, Encode(1, d));
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->mUScale, 1.0f);
    EXPECT_EQ(one->mAdvectStrength, 0.5f);
    one->Release();
}

TEST(RibbonDescription, EmptyCurvesGetTheirDefaultKey)
{
    RibbonDescription d = Plain();
    d.mWidthCurve.clear();
    d.mColorCurve.clear();
    RibbonDescription* read = Decode(2, Encode(2, d));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->mWidthCurve, std::vector<float>{1.0f});
    ASSERT_EQ(read->mColorCurve.size(), 1u);
    read->Release();
}

// The first update lays the emitter's point twice. Ageing shows from the second update on: two
// steps of 0.3 x 0.1 take 0.06, which gives 0.94, not 0.91.
TEST(RibbonComponent, StillEmitterKeepsTwoPointsWhoseAlphasAge)
{
    RibbonDescription d = Plain();
    d.mAlphaDecay = 0.01f; // 0.3 a second
    Ribbon r(d);
    r.MoveTo(1, 2, 3);
    for (int i = 0; i < 3; ++i)
        r->Update(0.1f, 0.0f, nullptr);
    ASSERT_EQ(r->Points().size(), 2u);
    EXPECT_EQ(r->Points()[0], (Float3{1, 2, 3}));
    EXPECT_NEAR(r->PointAlphas()[0], 0.94f, 1e-5f);
    EXPECT_NEAR(r->PointAlphas()[1], 0.94f, 1e-5f);
}

// Two points after the first update and one more for each unit moved make 51 after 49 moves, the
// segment count plus one. The trail reports full with the move after that, when a point has to go.
TEST(RibbonComponent, TrailGrowsToSegmentsPlusOneThenDropsTheOldest)
{
    RibbonDescription d = Plain();
    Ribbon r(d);
    r.MoveTo(0, 0, 0);
    r->Update(0.01f, 0.0f, nullptr);
    for (int i = 1; i <= 49; ++i) {
        r.MoveTo(float(i), 0, 0);
        r->Update(0.01f, 0.0f, nullptr);
    }
    EXPECT_EQ(r->Points().size(), 51u);
    EXPECT_FALSE(r->TrailFull());
    r.MoveTo(50, 0, 0);
    r->Update(0.01f, 0.0f, nullptr);
    EXPECT_TRUE(r->TrailFull());
    ASSERT_EQ(r->Points().size(), 51u);
    EXPECT_EQ(r->Points()[0][0], 50.0f);
    EXPECT_EQ(r->Points()[50][0], 0.0f); // the second 0 (the first copy) fell off
}

// At 1.2 s the life of 1 is over. Without the flag the ribbon ends and keeps that age; with it the
// age is held at 1 and the ribbon stays active. The drawing set follows the same state.
TEST(RibbonComponent, LifeEndsOrIsHeld)
{
    for (const bool hold : {false, true}) {
        RibbonDescription d = Plain();
        d.mLife[0] = d.mLife[1] = 1.0f;
        if (hold)
            d.mFlags |= RibbonDescription::kHoldAtLife;
        Ribbon r(d);
        r->Update(0.6f, 0.0f, nullptr);
        EXPECT_TRUE(r->IsActive());
        r->Update(0.6f, 0.0f, nullptr);
        EXPECT_EQ(r->IsActive(), hold);
        EXPECT_FLOAT_EQ(r->Age(), hold ? 1.0f : 1.2f);
        EXPECT_EQ(r.mDraw.mSets[0].mActive, hold);
    }
}

TEST(RibbonComponent, AutomaticSlipSlidesByThirtyDtOverThePointCount)
{
    RibbonDescription d = Plain();
    d.mFlags = RibbonDescription::kSlideCurves;
    Ribbon r(d);
    r->Update(0.01f, 0.0f, nullptr); // no points yet: phase 0
    EXPECT_EQ(r->CurvePhase(), 0.0f);
    // This update finds the two points laid by the first: 30 x 0.01 / 2 = 0.15.
    r->Update(0.01f, 0.0f, nullptr);
    EXPECT_FLOAT_EQ(r->CurvePhase(), 30.0f * 0.01f / 2.0f);
}

TEST(RibbonComponent, UnknownParameterChangesNothing)
{
    RibbonDescription d = Plain();
    Ribbon r(d);
    const float values[6] = {2, 2, 2, 2, 2, 2};
    EXPECT_FALSE(r->SetFloatParam(7, values, 6));
    EXPECT_FALSE(r->SetIntParam(0, nullptr, 0));
    r->Update(0.1f, 0.5f, nullptr);
    EXPECT_EQ(r->SizeFactor(), 1.0f);
    EXPECT_EQ(r->AlphaFactor(), 1.0f);
    // Parameter 257: size range (values 1 and 4), alpha range (2 and 5) at the strength.
    const float ranges[6] = {0, 1, 2, 0, 3, 4};
    EXPECT_TRUE(r->SetFloatParam(257, ranges, 6));
    r->Update(0.1f, 0.5f, nullptr);
    // The strength of 0.5 lies halfway: size (1 + 3) / 2 = 2 and alpha (2 + 4) / 2 = 3.
    EXPECT_FLOAT_EQ(r->SizeFactor(), 2.0f);
    EXPECT_FLOAT_EQ(r->AlphaFactor(), 3.0f);
    EXPECT_FALSE(r->SetFloatParam(5, ranges, 2));
}

// Two floats are less than one point. The call still succeeds and starts the trail anew with the
// emitter's position, laid twice. Before that, the move of 5 added one point, not one for each
// unit of length.
TEST(RibbonComponent, TooFewPointsRestartTheTrailFromTheEmitter)
{
    RibbonDescription d = Plain();
    Ribbon r(d);
    r.MoveTo(0, 0, 0);
    r->Update(0.01f, 0.0f, nullptr);
    r.MoveTo(5, 0, 0);
    r->Update(0.01f, 0.0f, nullptr);
    ASSERT_EQ(r->Points().size(), 3u);
    const float two[2] = {9, 9};
    EXPECT_TRUE(r->SetFloatParam(13, two, 2));
    ASSERT_EQ(r->Points().size(), 2u);
    EXPECT_EQ(r->Points()[0], (Float3{5, 0, 0}));
    EXPECT_EQ(r->Points()[1], (Float3{5, 0, 0}));
}

// World points go through the inverse of the parent: subtract (10, 0, 0), then halve, so (14, 2,
// 0) becomes (2, 1, 0). The transforms therefore have to be set first. The three points also
// replace the segment count of 50 with 2.
TEST(RibbonComponent, PointsInWorldSpaceAreCarriedIntoTheTrail)
{
    RibbonDescription d = Plain();
    d.mFlags = RibbonDescription::kStatic;
    Ribbon r(d);
    Transform placement, parent;
    const float at[3] = {10, 0, 0};
    parent.SetPosition(at);
    parent.SetScale(2.0f);
    r->SetTransforms(placement, parent);
    const float points[9] = {12, 0, 0, 14, 2, 0, 10, 0, 4};
    ASSERT_TRUE(r->SetFloatParam(13, points, 9));
    EXPECT_EQ(r->Segments(), 2);
    // Segments 2 below the three points: the trail is full and no last point is copied.
    ASSERT_EQ(r->Points().size(), 3u);
    EXPECT_EQ(r->Points()[0], (Float3{1, 0, 0}));
    EXPECT_EQ(r->Points()[1], (Float3{2, 1, 0}));
    EXPECT_EQ(r->Points()[2], (Float3{0, 0, 2}));
    EXPECT_TRUE(r->TrailFull());
}

// The parent is folded into the placement: (1, 0, 0) x 2 + (0, 5, 0) = (2, 5, 0), with scale 2.
// The parent is left neutral, so that it is not applied a second time.
TEST(RibbonComponent, WorldSpaceFlagCombinesTheTransforms)
{
    RibbonDescription d = Plain();
    d.mFlags = RibbonDescription::kWorldSpace;
    Ribbon r(d);
    Transform placement, parent;
    const float a[3] = {1, 0, 0}, b[3] = {0, 5, 0};
    placement.SetPosition(a);
    parent.SetPosition(b);
    parent.SetScale(2.0f);
    r->SetTransforms(placement, parent);
    EXPECT_EQ(r->Parent().mScale, 1.0f);
    EXPECT_EQ(r->Parent().mFlags, 0);
    EXPECT_EQ(r->HeadPosition(), (Float3{2, 5, 0}));
    EXPECT_EQ(r->Placement().mScale, 2.0f);
}

TEST(RibbonComponent, BoundsGoToTheSetInWorldSpace)
{
    RibbonDescription d = Plain();
    d.mWidthCurve = {3.0f};
    Ribbon r(d);
    r.MoveTo(0, 0, 0);
    r->Update(0.01f, 0.0f, nullptr);
    r.MoveTo(2, 1, 0);
    r->Update(0.01f, 0.0f, nullptr);
    const float* box = r.mDraw.mSets[0].mBounds;
    EXPECT_EQ(box[0], 0.0f);
    EXPECT_EQ(box[3], 2.0f);
    EXPECT_EQ(box[4], 1.0f);
    EXPECT_FLOAT_EQ(r.mDraw.mSets[0].mSize, 3.0f); // half width 1.5 x 2
    FrameStatistics stats;
    r->Update(0.01f, 0.0f, &stats);
    // The count is the segment number of the description, not the few segments laid so far.
    EXPECT_EQ(stats[FrameStatistics::kRibbonSegments], 50u);
}

// Faults of data mended: a zero segment length and a zero segment count.
TEST(RibbonComponent, ZeroSegmentLengthCountsNoGrowth)
{
    RibbonDescription d = Plain();
    d.mSegmentLength = 0.0f;
    d.mFlags = RibbonDescription::kFaceCamera;
    Ribbon r(d);
    r.mView.mCameraRows = Matrix3();
    r.MoveTo(0, 0, 0);
    r->Update(0.01f, 0.0f, nullptr);
    r.MoveTo(1, 0, 0);
    r->Update(0.01f, 0.0f, nullptr);
    r.MoveTo(1.5f, 0, 0);
    // The head is 0.5 ahead of the newest point. Divided by a length of 0 that would be infinite,
    // so the part grown is taken as 0.
    EXPECT_EQ(r->Partial(), 0.0f);
    cRecordingVertexSink sink;
    for (const PlainVertex& v : r.Stream(sink))
        for (float c : v.mPosition)
            EXPECT_TRUE(std::isfinite(c));
}

// Without segments a slip rate of 1 gives a phase rate of 0, and drawing ends before the sink is
// asked for room, even though the emitter has moved.
TEST(RibbonComponent, NoSegmentsNoSlideAndNothingDrawn)
{
    RibbonDescription d = Plain();
    d.mSegments = 0;
    d.mSlipUVRate = 1.0f;
    Ribbon r(d);
    EXPECT_EQ(r->UVPhaseRate(), 0.0f);
    r.MoveTo(0, 0, 0);
    r->Update(0.1f, 0.0f, nullptr);
    r.MoveTo(3, 0, 0);
    r->Update(0.1f, 0.0f, nullptr);
    EXPECT_EQ(r->UVPhase(), 0.0f);
    cRecordingVertexSink sink;
    EXPECT_TRUE(r.Stream(sink).empty());
    EXPECT_TRUE(sink.mAsked.empty());
}

TEST(RibbonComponent, RegistrationEntryAndDependencies)
{
    RegisterRibbonComponentType();
    const ComponentTypeRegistration& entry = ComponentTypes()[14];
    EXPECT_EQ(entry.minVersion, 1u);
    EXPECT_EQ(entry.maxVersion, 2u);
    entry.initType(true);
    // initType fills the kernel tables, which are indexed by particle kind; a kind without a fast
    // kernel, such as 1, has null.
    EXPECT_NE(NormalRibbonKernels()[0], nullptr);
    EXPECT_NE(FastRibbonKernels()[8], nullptr);
    EXPECT_EQ(FastRibbonKernels()[1], nullptr);
    auto* d = new RibbonDescription;
    d->AddRef();
    d->mDrawSettings.mFirstKey = 0x10;
    d->mAdvectMapKey = 0x20;
    ResourceListElement out[1];
    auto* collection = new cEffectCollection;
    collection->AddRef();
    // The return value is the number of keys found, 2, though the array has room for 1. A caller
    // can tell from it that the list was cut.
    uint32_t count = entry.listResources(*collection, d, out, 1);
    collection->Release();
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(out[0].mId, 0x10u);
    IComponent* c = entry.createInstance(d);
    ASSERT_NE(c, nullptr);
    // createInstance gives the caller a reference, so no AddRef comes before this Release.
    c->Release();
    d->Release();
}

// Written by the collection tests' Python writer (effects/tests/support/make_collections.py).
TEST(RibbonDescription, CollectionFromTheReferenceWriter)
{
    RegisterEffectsTypes();
    const char* folder = std::getenv("QM_TEST_DATA");
    std::ifstream file(std::string(folder ? folder : ".") + "/ribbon_model_attach.collection", std::ios::binary);
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
    // A file that could not be opened gives an empty vector, so missing data stops the test here.
    ASSERT_FALSE(bytes.empty());
    Zo::IO::MemoryStream stream(bytes.data(), uint32_t(bytes.size()), true, false);
    auto* collection = new cEffectCollection;
    collection->AddRef();
    ASSERT_TRUE(collection->Read(stream));
    // The descriptions belong to the collection and are used before its Release at the end. The
    // dynamic_cast shows that the type number led to the right class.
    const auto* ribbon = dynamic_cast<const RibbonDescription*>(collection->GetDescription(0, 14));
    ASSERT_NE(ribbon, nullptr);
    EXPECT_EQ(ribbon->mFlags, 0x3FFFu);
    EXPECT_EQ(ribbon->mLife[1], 3.0f);
    EXPECT_EQ(ribbon->mWidthCurve, (std::vector<float>{0.5f, 1.5f}));
    EXPECT_EQ(ribbon->mLengthColorCurve.size(), 2u);
    EXPECT_EQ(ribbon->mEdgeColorCurve.size(), 1u); // empty in the data: the default key
    EXPECT_EQ(ribbon->mEdgeAlphaCurve, std::vector<float>{1.0f});
    EXPECT_EQ(ribbon->mSegments, 30);
    EXPECT_EQ(ribbon->mDrawSettings.mFirstKey, 0x5151u);
    EXPECT_EQ(ribbon->mTileSegments, 4);
    EXPECT_EQ(ribbon->mUScale, 2.0f);
    EXPECT_EQ(ribbon->mForce, (Float3{0, 0, 1}));
    EXPECT_EQ(ribbon->mColorMapKey, 0x77u);
    EXPECT_EQ(ribbon->mAdvectMapKey, kNoResource);
    EXPECT_EQ(ribbon->mAdvectStrength, 1.5f);
    const auto* model = dynamic_cast<const ModelDescription*>(collection->GetDescription(0, 8));
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->mFlags, 3u);
    EXPECT_EQ(model->mModelId, 0x7F000000u);
    EXPECT_EQ(model->mColor, (Float3{0.5f, 0.25f, 1.0f}));
    ASSERT_EQ(model->mModulators.size(), 1u);
    EXPECT_EQ(model->mModulators[0].mParameterId, 21u);
    EXPECT_EQ(model->mModulators[0].mWrapMode, 2);
    EXPECT_EQ(model->mMaterialId, 0x88u);
    EXPECT_EQ(model->mOverrideSlot, 3);
    EXPECT_NE(dynamic_cast<const AttachDescription*>(collection->GetDescription(0, 15)), nullptr);
    collection->Release();
}

// A negative segment count or a life of 0 from data: nothing is reserved past reason, the
// life fraction stays finite, nothing is drawn.
TEST(RibbonComponent, NegativeSegmentsAndZeroLife)
{
    RibbonDescription d = Plain();
    d.mSegments = -3;
    d.mLife[0] = d.mLife[1] = 0.0f;
    Ribbon r(d);
    EXPECT_EQ(r->InvLife(), 0.0f);
    r.MoveTo(0, 0, 0);
    r->Update(0.1f, 0.0f, nullptr);
    EXPECT_FALSE(r->IsActive());
    r.MoveTo(2, 0, 0);
    r->Update(0.1f, 0.0f, nullptr);
    EXPECT_EQ(r->Points().size(), 2u);
    EXPECT_TRUE(r->TrailFull());
    cRecordingVertexSink sink;
    EXPECT_TRUE(r.Stream(sink).empty());
}

// Points move by velocity x dt: z by 1 x 0.1 and y by 2 x 0.5 x 0.1, both 0.1. The force thus acts
// as a speed, not as an acceleration. Points laid in this very update drift as well.
TEST(RibbonComponent, PointsDriftByTheForceAndTheEnvironment)
{
    RibbonDescription d = Plain();
    d.mFlags = RibbonDescription::kMovePoints;
    d.mForce = {0.0f, 0.0f, 1.0f};
    d.mEnvironmentWeight1 = 2.0f;
    Ribbon r(d);
    r.mView.mEnvironment[0][1] = 0.5f;
    r.MoveTo(0, 0, 0);
    r->Update(0.1f, 0.0f, nullptr);
    ASSERT_EQ(r->Points().size(), 2u);
    for (const Float3& p : r->Points()) {
        EXPECT_FLOAT_EQ(p[1], 0.1f);
        EXPECT_FLOAT_EQ(p[2], 0.1f);
    }
}
