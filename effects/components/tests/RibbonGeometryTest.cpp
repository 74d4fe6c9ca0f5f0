/*
 * Checks the vertices that a ribbon writes for a given trail. The helper hooks a ribbon to a fake
 * draw object and a view, and the trail is placed directly with SetTrail, so its shape does not
 * depend on Update. StreamVertices then asks a recording sink for room, by quads or by strip
 * sections, and the sink keeps what was asked and written. In the normal path a segment between
 * two sections is two quads side by side, eight vertices; the fast paths use one quad or a strip.
 * Expected numbers are worked out by hand or read from a reference file.
 */
#include "effects/components/Ribbon.h"
#include "effects/IEffectHost.h"
#include "effects/IMapInfo.h"
#include "effects/tests/support/FakeEffectsDraw.h"
#include "effects/tests/support/RecordingVertexSink.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace Plexa;
using Plexa::Testing::cFakeEffectsDraw;
using Plexa::Testing::cRecordingVertexSink;
using Plexa::Testing::PlainVertex;

namespace
{

// mDraw and mView are lent to the ribbon by address, so Detach runs in the destructor body, before
// these members are destroyed. The kernels are set up before anything is drawn, and mChosenKind is
// set before AttachDrawing hands the draw object over.
struct Ribbon
{
    explicit Ribbon(const RibbonDescription& d, uint32_t kind = 0) : mRibbon(new cRibbon(&d))
    {
        InitRibbonKernels(true);
        mDraw.mChosenKind = kind;
        mRibbon->AddRef();
        mRibbon->Attach(nullptr, nullptr, nullptr);
        mRibbon->AttachDrawing(&mDraw, &mView);
    }
    ~Ribbon()
    {
        mRibbon->Detach();
        mRibbon->Release();
    }
    cRibbon* operator->() const { return mRibbon; }
    std::vector<PlainVertex> Stream(cRecordingVertexSink& sink)
    {
        mRibbon->StreamVertices(&sink);
        return sink.Vertices();
    }
    // A straight trail along x, newest at 0, the head on point 0.
    void Straight(size_t n, bool full)
    {
        std::vector<Float3> points;
        for (size_t k = 0; k < n; ++k)
            points.push_back({float(k), 0.0f, 0.0f});
        // With full set, n points give n - 1 segments: five points make four segments, which ask
        // for 8 quads.
        mRibbon->SetTrail(points, std::vector<float>(n, 1.0f), full);
    }
    cFakeEffectsDraw mDraw;
    EffectViewData mView;
    cRibbon* mRibbon;
};

RibbonDescription Flat(int32_t segments = 8)
{
    RibbonDescription d;
    d.mFlags = 0; // sides along world Z
    d.mSegments = segments;
    // Equal to the point spacing of Straight.
    d.mSegmentLength = 1.0f;
    return d;
}

uint8_t Channel(uint32_t colour, int shift)
{
    return uint8_t(colour >> shift);
}

} // namespace

// A segment needs two points. With one, the sink is not even asked for room, though the frame
// counter still moves on.
TEST(RibbonGeometry, OnePointDrawsNothing)
{
    const RibbonDescription d = Flat();
    Ribbon r(d);
    r.Straight(1, false);
    cRecordingVertexSink sink;
    EXPECT_TRUE(r.Stream(sink).empty());
    EXPECT_TRUE(sink.mAsked.empty());
    EXPECT_EQ(r->FrameCounter(), 1u);
}

// Four segments ask for 8 quads. The five granted are enough for two whole segments, so the same
// trail is drawn with sections two points apart, at x = 0, 2 and 4, instead of being cut short.
TEST(RibbonGeometry, FewerQuadsGrantedDrawHalfAsManySegmentsFromTheNewestEnd)
{
    const RibbonDescription d = Flat();
    Ribbon r(d);
    r.Straight(5, true);
    cRecordingVertexSink sink;
    sink.mLimit = 5;
    const std::vector<PlainVertex> v = r.Stream(sink);
    ASSERT_EQ(sink.mAsked, std::vector<uint32_t>{8});
    EXPECT_EQ(v.size(), 5u * 4u); // the block granted: five quads
    // Two segments: sections at v = 0, 0.5, 1 of the trail; the first quad starts at the newest point.
    EXPECT_FLOAT_EQ(v[0].mPosition[0], 0.0f);
    EXPECT_FLOAT_EQ(v[2].mPosition[0], 2.0f);
    EXPECT_FLOAT_EQ(v[14].mPosition[0], 4.0f);
    EXPECT_EQ(sink.mFlushes, 1);
}

TEST(RibbonGeometry, TileSegmentsRepeatTheTexture)
{
    struct Case
    {
        int32_t mTile;
        float mU0[5];
        float mDu;
    };
    // Segment k starts at (k mod tile) / tile, so with 4 the fifth segment is back at 0. With -1
    // the texture spans the 8 segments of the description, not the 5 drawn, which gives steps of
    // 1/8.
    const Case cases[] = {
        {1, {0, 0, 0, 0, 0}, 1.0f},
        {4, {0, 0.25f, 0.5f, 0.75f, 0}, 0.25f},
        {-1, {0, 0.125f, 0.25f, 0.375f, 0.5f}, 0.125f},
    };
    for (const Case& c : cases) {
        RibbonDescription d = Flat(8);
        d.mTileSegments = c.mTile;
        Ribbon r(d);
        r.Straight(6, true);
        cRecordingVertexSink sink;
        const std::vector<PlainVertex> v = r.Stream(sink);
        ASSERT_EQ(v.size(), 5u * 8u);
        for (int segment = 0; segment < 5; ++segment)
            for (int quad = 0; quad < 2; ++quad) {
                // A segment takes 8 vertices, a quad 4. Within a quad, vertices 0 and 1 lie across
                // the ribbon at one section, and vertex 2 lies at the next.
                const PlainVertex* q = &v[size_t(segment * 8 + quad * 4)];
                EXPECT_FLOAT_EQ(q[0].mUV[0], c.mU0[segment]) << c.mTile << " " << segment;
                EXPECT_FLOAT_EQ(q[2].mUV[0], c.mU0[segment] + c.mDu) << c.mTile;
                EXPECT_FLOAT_EQ(q[0].mUV[1], quad * 0.5f);
                EXPECT_FLOAT_EQ(q[1].mUV[1], quad * 0.5f + 0.5f);
            }
    }
}

// The phase moves the place where the width curve is read, not the trail, so the middle stays at z
// = 0. A reading below 0 wraps round by adding 1.
TEST(RibbonGeometry, CurvePhaseShiftsTheLengthCurves)
{
    RibbonDescription d = Flat();
    d.mFlags = RibbonDescription::kSlideCurves;
    d.mWidthCurve = {0.0f, 1.0f}; // the width is the curve parameter
    Ribbon r(d);
    r.Straight(3, true);
    r->SetCurvePhase(0.75f);
    cRecordingVertexSink sink;
    const std::vector<PlainVertex> v = r.Stream(sink);
    ASSERT_EQ(v.size(), 16u);
    // Section 1 at pos 0.5 samples 0.5 - 0.75 + 1 = 0.75: half width 0.375 across Z.
    EXPECT_FLOAT_EQ(v[3].mPosition[2], -0.375f); // edge A of section 1
    EXPECT_FLOAT_EQ(v[2].mPosition[2], 0.0f);    // its middle
}

// 1.2 would be 306 on the byte scale and spill into the next channel; it is held at 255, and the
// alpha of -1 at 0. Alpha is the top byte, hence 0x00FFFFFF.
TEST(RibbonGeometry, ColoursClampWhenPacked)
{
    const RibbonDescription d = Flat();
    Ribbon r(d);
    r.Straight(2, true);
    const float bright[3] = {1.2f, 1.2f, 1.2f}, negative[1] = {-1.0f};
    ASSERT_TRUE(r->SetFloatParam(5, bright, 3));
    ASSERT_TRUE(r->SetFloatParam(4, negative, 1));
    r->Update(0.0f, 0.0f, nullptr);
    // Update works on the trail as well, so the straight trail is put back before drawing.
    r.Straight(2, true);
    cRecordingVertexSink sink;
    const std::vector<PlainVertex> v = r.Stream(sink);
    ASSERT_FALSE(v.empty());
    EXPECT_EQ(v[0].mColour, 0x00FFFFFFu);
}

TEST(RibbonGeometry, FastStripWritesTwoVerticesASection)
{
    RibbonDescription d = Flat(4);
    d.mFlags = RibbonDescription::kFast;
    Ribbon r(d, 8);
    ASSERT_EQ(r->ParticleKind(), 8);
    r.Straight(5, true);
    {
        // The sink's argument is the number of vertices in a unit. Here a unit is a section of
        // two, so 5 sections give 10 vertices.
        cRecordingVertexSink sink(2);
        const std::vector<PlainVertex> v = r.Stream(sink);
        ASSERT_EQ(sink.mAsked, std::vector<uint32_t>{5});
        ASSERT_EQ(v.size(), 10u);
        // The view axis is Y and the trail runs along X: the side is Z.
        EXPECT_FLOAT_EQ(std::fabs(v[0].mPosition[2]), 0.5f);
        EXPECT_FLOAT_EQ(v[0].mPosition[2], -v[1].mPosition[2]);
        EXPECT_FLOAT_EQ(v[0].mUV[1], 1.0f);
        EXPECT_FLOAT_EQ(v[1].mUV[1], 0.0f);
        EXPECT_FLOAT_EQ(v[8].mUV[0], 1.0f); // section 4 x uScale 1 / 4 segments
    }
    {
        cRecordingVertexSink sink(2);
        // A strip needs two sections to cover any area, so a grant of one is given up.
        sink.mLimit = 1;
        r.Stream(sink);
        EXPECT_EQ(sink.mFlushes, 0); // nothing written with one section granted
    }
}

// The fast flag with kind 0 draws separate quads. One quad spans the full width, so v reaches 1
// inside it and 4 segments take half the quads of the normal path.
TEST(RibbonGeometry, FastQuadWritesOneQuadASegment)
{
    RibbonDescription d = Flat(4);
    d.mFlags = RibbonDescription::kFast;
    Ribbon r(d, 0);
    r.Straight(5, true);
    cRecordingVertexSink sink;
    const std::vector<PlainVertex> v = r.Stream(sink);
    ASSERT_EQ(sink.mAsked, std::vector<uint32_t>{4});
    ASSERT_EQ(v.size(), 16u);
    EXPECT_FLOAT_EQ(v[4].mUV[0], 0.25f);
    EXPECT_FLOAT_EQ(v[1].mUV[1], 1.0f);
}

// The normal kernel against the numpy model (effects/tests/support/ribbon_reference.py).
TEST(RibbonGeometry, NormalKernelMatchesTheReferenceModel)
{
    // The fallback folder is relative to the working directory, so the variable is needed when the
    // test runs from elsewhere.
    const char* folder = std::getenv("QM_TEST_DATA");
    std::ifstream file(std::string(folder ? folder : "effects/components/tests/data") + "/ribbon_reference.txt");
    ASSERT_TRUE(file) << "ribbon_reference.txt";
    struct Case
    {
        const char* mName;
        size_t mPoints;
        int32_t mSegments;
        bool mFull;
        float mHeadOffset, mCurvePhase, mUVPhase;
    };
    // The file is read straight through, so the cases stand in its order; the name check catches a
    // slip before wrong numbers are compared.
    const Case cases[] = {{"two", 2, 50, false, 0.0f, 0.0f, 0.1f},
                          {"five", 5, 4, true, 0.4f, 0.0f, 0.0f},
                          {"fiftyone", 51, 50, false, 0.5f, 0.25f, 0.2f}};
    for (const Case& c : cases) {
        std::string word, name;
        size_t count = 0;
        file >> word >> name >> count;
        ASSERT_EQ(name, c.mName);
        // These values belong to the reference data: changing one here calls for a new file.
        RibbonDescription d;
        d.mFlags = RibbonDescription::kFaceCamera;
        d.mWidthCurve = {1.0f, 0.5f};
        d.mOffsetCurve = {0.1f};
        d.mTaper = 0.2f;
        d.mFade = 0.3f;
        d.mColorCurve = {{1.0f, 0.5f, 0.25f}, {0.5f, 1.0f, 0.25f}};
        d.mAlphaCurve = {0.8f};
        d.mLengthColorCurve = {{1, 1, 1}, {0.5f, 0.5f, 0.5f}};
        d.mLengthAlphaCurve = {1.0f, 0.5f};
        d.mStartAlphaCurve = {0.9f};
        d.mEndAlphaCurve = {0.7f};
        d.mSegmentLength = 1.0f;
        d.mSegments = c.mSegments;
        d.mUScale = 1.5f;
        d.mLife[0] = d.mLife[1] = 2.0f;
        Ribbon r(d);
        r.mView.mCameraRows = Matrix3{{1, 0, 0, 0, 0.6f, 0.8f, 0, -0.8f, 0.6f}};
        std::vector<Float3> points;
        std::vector<float> alphas;
        const double n = double(c.mPoints);
        for (size_t k = 0; k < c.mPoints; ++k) {
            const double x = double(k);
            points.push_back({float(0.9 * x), float(0.3 * std::sin(0.7 * x)), float(0.05 * x * x / n)});
            // Alpha falls from 1 at the newest point to 0.5 at the oldest. The division needs at
            // least two points.
            alphas.push_back(float(1.0 - 0.5 * x / (n - 1.0)));
        }
        Transform placement, parent;
        // In two of the cases the head stands 0.4 or 0.5 away from the newest point along x, so
        // that a partly grown segment is tested too.
        const float head[3] = {points[0][0] - c.mHeadOffset, points[0][1], points[0][2]};
        placement.SetPosition(head);
        const float angle = float(M_PI / 6.0);
        parent.SetRotation(Matrix3{{std::cos(angle), std::sin(angle), 0, -std::sin(angle), std::cos(angle), 0, 0, 0, 1}});
        parent.SetScale(1.5f);
        const float at[3] = {1, 2, 3};
        parent.SetPosition(at);
        r->SetTransforms(placement, parent);
        r->SetTrail(points, alphas, c.mFull);
        r->SetAge(0.5f);
        r->SetCurvePhase(c.mCurvePhase);
        r->SetUVPhase(c.mUVPhase);
        const float colour[3] = {1.0f, 0.8f, 0.6f};
        ASSERT_TRUE(r->SetFloatParam(5, colour, 3));
        cRecordingVertexSink sink;
        const std::vector<PlainVertex> v = r.Stream(sink);
        ASSERT_EQ(v.size(), count) << c.mName;
        for (size_t i = 0; i < count; ++i) {
            float x, y, z, u, vv;
            std::string hex;
            file >> x >> y >> z >> hex >> u >> vv;
            const uint32_t packed = uint32_t(std::stoul(hex, nullptr, 16));
            EXPECT_NEAR(v[i].mPosition[0], x, 2e-4f) << c.mName << " " << i;
            EXPECT_NEAR(v[i].mPosition[1], y, 2e-4f) << c.mName << " " << i;
            EXPECT_NEAR(v[i].mPosition[2], z, 2e-4f) << c.mName << " " << i;
            // Compared byte by byte with a tolerance of 1, since one rounding step in a high
            // channel would put the packed numbers far apart.
            for (int shift : {0, 8, 16, 24})
                EXPECT_LE(std::abs(int(Channel(v[i].mColour, shift)) - int(Channel(packed, shift))), 1)
                    << c.mName << " " << i << " " << shift;
            EXPECT_NEAR(v[i].mUV[0], u, 1e-5f) << c.mName << " " << i;
            EXPECT_NEAR(v[i].mUV[1], vv, 1e-6f);
        }
    }
}

namespace
{

// A map over x, y in [0, 10] that halves red and alpha, counting its uses.
class cHalfMap final : public IMapInfo
{
public:
    void GetBounds(float out[6]) const override
    {
        const float b[6] = {0, 10, 0, 10, 0, 0};
        std::copy(b, b + 6, out);
    }
    bool Contains(float x, float y) const override { return x >= 0 && x <= 10 && y >= 0 && y <= 10; }
    bool GetFlag() const override { return false; }
    void SampleColor(const float*, float out[4]) const override
    {
        out[0] = 0.5f, out[1] = 1.0f, out[2] = 1.0f, out[3] = 0.5f;
    }
    // The count is 1 while a ribbon is attached and back at 0 after Detach.
    void BeginUse() override { ++mUses; }
    void EndUse() override { --mUses; }
    int mUses = 0;
};

class cMapHost final : public IComponentHost
{
public:
    IMapInfo* GetMap(uint64_t key) override
    {
        mAsked.push_back(key);
        // The caller gets a reference of its own along with the pointer.
        mMap.AddRef();
        return &mMap;
    }
    IComponent* CreateComponent(int32_t, int32_t, int32_t) override { return nullptr; }
    cDescription* FindDescription(int32_t, int32_t, int32_t) override { return nullptr; }
    cHalfMap mMap;
    std::vector<uint64_t> mAsked;
};

} // namespace

TEST(RibbonGeometry, ColourMapTintsTheCentreWhereItCovers)
{
    RibbonDescription d = Flat();
    d.mColorMapKey = 0x44;
    cMapHost host;
    // Keeps the count above zero while the ribbon takes and drops its own; mMap is a member of the
    // host and must not be deleted.
    host.mMap.AddRef(); // the host's own
    auto* ribbon = new cRibbon(&d);
    ribbon->AddRef();
    // The host has to be known before Attach, which looks the map up by its key and begins its
    // use.
    ribbon->UseHost(&host);
    ribbon->Attach(nullptr, nullptr, nullptr);
    EXPECT_EQ(host.mAsked, std::vector<uint64_t>{0x44});
    EXPECT_EQ(host.mMap.mUses, 1);
    cFakeEffectsDraw draw;
    ribbon->AttachDrawing(&draw, nullptr);
    // Newest section inside the map, oldest outside it.
    ribbon->SetTrail({{1, 1, 0}, {-5, 1, 0}}, {1.0f, 1.0f}, true);
    Transform placement, parent;
    const float head[3] = {1, 1, 0};
    placement.SetPosition(head);
    ribbon->SetTransforms(placement, parent);
    cRecordingVertexSink sink;
    ribbon->StreamVertices(&sink);
    const auto v = sink.Vertices();
    ASSERT_EQ(v.size(), 8u);
    // 0.5 x 255 = 127.5 is packed as 0x80. Alpha and red are the two upper bytes, so the vertex is
    // 0x8080FFFF.
    EXPECT_EQ(v[1].mColour, 0x80800000u | 0xFFFFu); // middle of section 0: red and alpha halved
    EXPECT_EQ(v[0].mColour, 0xFFFFFFFFu);           // its edge keeps the edge colour
    EXPECT_EQ(v[2].mColour, 0xFFFFFFFFu);           // middle of section 1, outside the map
    ribbon->Detach();
    EXPECT_EQ(host.mMap.mUses, 0);
    ribbon->Release();
}
