/*
 * Checks the bytes that the particle component writes for drawing. A test fills a description,
 * lets Populate place particles at exact points, then streams them into a recording sink and
 * decodes the result by layout and stride. The sinks own the memory they hand out, so the output
 * can be read after the call. Births are switched off and updates take zero time, which keeps
 * positions, ages and counts at what the test put in. Expanded quads, two centred layouts and
 * model instances are covered, the last through a separate sink.
 */
#include "effects/components/Particles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace Plexa;

namespace
{

// Grants at most mGrant particles a call (all when 0 is not asked for) into its own memory.
class RecordingSink final : public IParticleVertexSink
{
public:
    static constexpr uint32_t kStride = 24; // V3F C4B T2F

    explicit RecordingSink(uint32_t grant, uint32_t stride = kStride) : mGrant(grant), mStride(stride) {}

    uint32_t ReserveVertices(uint32_t particleCount, void** vertices, uint32_t* stride) override
    {
        ++mReserves;
        const uint32_t granted = std::min(particleCount, mGrant);
        // Each grant gets its own buffer of four vertices a particle. Growing mChunks moves the
        // inner vectors but not their storage, so pointers handed out earlier stay valid.
        mChunks.emplace_back(size_t(granted) * 4 * mStride, uint8_t(0));
        *vertices = mChunks.back().data();
        *stride = mStride;
        mGranted += granted;
        return granted;
    }
    bool ReserveIndexed(uint32_t, void**, uint32_t*, uint32_t, uint16_t**) override { return false; }
    void Flush() override { ++mFlushes; }

    // Joins the grants in the order they were made, so particle i has vertices 4i to 4i + 3
    // however the stream was split.
    std::vector<uint8_t> Vertices() const
    {
        std::vector<uint8_t> all;
        for (const auto& c : mChunks)
            all.insert(all.end(), c.begin(), c.end());
        return all;
    }

    uint32_t mGrant;
    uint32_t mStride;
    uint32_t mReserves = 0;
    uint32_t mFlushes = 0;
    uint32_t mGranted = 0;
    std::vector<std::vector<uint8_t>> mChunks;
};

// Holds the records of the latest request. A further GetInstanceBuffer call may move them, so
// mRecords is read after streaming.
class RecordingInstances final : public IModelInstanceSink
{
public:
    ModelInstanceRecord* GetInstanceBuffer(uint32_t count, uint32_t* stride) override
    {
        mRecords.resize(count);
        *stride = sizeof(ModelInstanceRecord);
        return mRecords.data();
    }
    void DrawInstances() override { ++mDraws; }

    std::vector<ModelInstanceRecord> mRecords;
    uint32_t mDraws = 0;
};

// Keeps one reference for the length of a test. The component gets a pointer to the description,
// so the description is declared first and outlives it.
struct Held
{
    explicit Held(const ParticlesDescription& d) : mComponent(new cParticles(&d, nullptr)) { mComponent->AddRef(); }
    ~Held() { mComponent->Release(); }
    cParticles* operator->() const { return mComponent; }
    cParticles* mComponent;
};

// Rate 0 leaves the points from Populate as the only particles, and equal life limits of 10 give
// them one fixed life.
ParticlesDescription Still()
{
    ParticlesDescription d;
    d.mRateCurve = {0.0f};
    d.mLife[0] = d.mLife[1] = 10.0f;
    return d;
}

// Byte offsets of position, colour and texture coordinates, matching Vertex and the 24-byte
// stride.
const int32_t kLayout[8] = {0, 12, 16, 0, 0, 0, 0, 0};

// Particles of size factor 2 at the given points, scales of one update applied.
void Populate(cParticles* c, const std::vector<float>& points)
{
    InitParticlesModule();
    c->SetVertexKind(0, kLayout);
    const float two = 2.0f;
    c->SetFloatParam(1, &two, 1);
    c->Start(0);
    c->Update(0.0f, 0.0f, nullptr);
    // The count is in floats, three a point. A failed ASSERT returns from this helper alone, so
    // callers still check what was streamed.
    ASSERT_TRUE(c->SetFloatParam(13, points.data(), int32_t(points.size())));
}

struct Vertex
{
    float mPosition[3];
    uint32_t mColour;
    float mUv[2];
};

Vertex At(const std::vector<uint8_t>& bytes, size_t index)
{
    Vertex v;
    std::memcpy(&v, bytes.data() + index * RecordingSink::kStride, sizeof(v));
    return v;
}

} // namespace

// Without a view the first axis is X and the second Z; size 2 gives W = (0, 0, 2) and H =
// (2, 0, 0) around (1, 2, 3): corners base + W, base, base + H, base + H + W, base = (0, 2, 2).
TEST(ParticleKernels, ExpandedQuadCornersAndUnturnedAxes)
{
    struct Case
    {
        const char* name;
        float rotateOffset;
        float stretch;
    };
    // All three must give the plain quad: a turn of 5e-7 is too small to show within the
    // tolerance, and a stretch without motion has no direction to follow.
    for (Case k : {Case{"plain", 0.0f, 0.0f}, Case{"tiny turn", 5e-7f, 0.0f}, Case{"stretch at rest", 0.0f, 1.0f}}) {
        ParticlesDescription d = Still();
        d.mRotateOffset = k.rotateOffset;
        d.mStretch = k.stretch;
        Held c(d);
        Populate(c.mComponent, {1.0f, 2.0f, 3.0f});
        RecordingSink sink(100);
        c->StreamVertices(&sink);
        ASSERT_EQ(sink.mGranted, 1u) << k.name;
        const std::vector<uint8_t> bytes = sink.Vertices();
        // base is the centre less half of both axes: (1, 2, 3) - (1, 0, 1) = (0, 2, 2). Texture v
        // runs against W, so the corner at base + W has v = 0.
        const float expected[4][3] = {{0, 2, 4}, {0, 2, 2}, {2, 2, 2}, {2, 2, 4}};
        const float uv[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        for (size_t v = 0; v < 4; ++v) {
            const Vertex got = At(bytes, v);
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(got.mPosition[i], expected[v][i], 1e-5f) << k.name << " vertex " << v << " axis " << i;
            EXPECT_EQ(got.mUv[0], uv[v][0]) << k.name;
            EXPECT_EQ(got.mUv[1], uv[v][1]) << k.name;
            EXPECT_EQ(got.mColour, 0xFFFFFFFFu) << k.name;
        }
    }
}

TEST(ParticleKernels, ColourIsPackedAlphaRedGreenBlue)
{
    // 2.0 is clamped to 0xFF, and the -1.0 further down to 0; unclamped, neither would fit the
    // byte of its channel.
    const float rgb[3] = {0.5f, 0.25f, 2.0f};
    EXPECT_EQ(PackParticleColour(rgb, 1.0f), 0xFF8040FFu); // 127.5 -> 128, 63.75 -> 64
    const float black[3] = {-1.0f, 0.0f, 0.0f};
    EXPECT_EQ(PackParticleColour(black, 0.0f), 0u);
}

TEST(ParticleKernels, TilesFollowTheFirstTile)
{
    struct Case
    {
        int32_t tile;
        float u, v;
    };
    // Tile 5 of a 4 x 2 sheet is column 1, row 1, so it starts at (1/4, 1/2). Tile 8 is one past
    // the end and wraps to tile 0.
    for (Case k : {Case{5, 0.25f, 0.5f}, Case{8, 0.0f, 0.0f}}) {
        ParticlesDescription d = Still();
        d.mFramesU = 4;
        d.mFramesV = 2;
        Held c(d);
        ASSERT_TRUE(c->SetIntParam(2, &k.tile, 1));
        Populate(c.mComponent, {0.0f, 0.0f, 0.0f});
        RecordingSink sink(100);
        c->StreamVertices(&sink);
        const std::vector<uint8_t> bytes = sink.Vertices();
        ASSERT_EQ(bytes.size(), 4u * RecordingSink::kStride);
        EXPECT_EQ(At(bytes, 0).mUv[0], k.u) << k.tile;
        EXPECT_EQ(At(bytes, 0).mUv[1], k.v) << k.tile;
        EXPECT_EQ(At(bytes, 2).mUv[0], k.u + 0.25f) << k.tile;
        EXPECT_EQ(At(bytes, 2).mUv[1], k.v + 0.5f) << k.tile;
    }
}

TEST(ParticleKernels, StreamStopsWhenTheSinkGrantsNothing)
{
    ParticlesDescription d = Still();
    Held c(d);
    Populate(c.mComponent, {0, 0, 0, 1, 1, 1, 2, 2, 2});
    RecordingSink none(0);
    c->StreamVertices(&none);
    // A grant of 0 ends the stream after a single request; asking on would never finish with this
    // sink.
    EXPECT_EQ(none.mReserves, 1u);
    EXPECT_EQ(none.mFlushes, 0u);

    RecordingSink ones(1);
    c->StreamVertices(&ones);
    EXPECT_EQ(ones.mReserves, 3u);
    EXPECT_EQ(ones.mFlushes, 3u);
    const std::vector<uint8_t> bytes = ones.Vertices();
    // Vertex 9 is vertex 1 of the third quad, its base corner, which lies half a size below the
    // centre in x.
    EXPECT_NEAR(At(bytes, 4 * 2 + 1).mPosition[0], 2.0f - 1.0f, 1e-5f); // oldest first: third is at x = 2
}

TEST(ParticleKernels, KindWithoutKernelDrawsNothingButCountsADraw)
{
    ParticlesDescription d = Still();
    Held c(d);
    Populate(c.mComponent, {0, 0, 0, 1, 1, 1});
    c->SetVertexKind(4, kLayout);
    RecordingSink sink(100);
    c->StreamVertices(&sink);
    c->StreamVertices(&sink);
    EXPECT_EQ(sink.mReserves, 0u);
    // The drawn count builds up across streams and is handed over by the next Update: 2 x 2 = 4.
    // The second Update reports 0, so the count starts afresh after each handover.
    FrameStatistics stats;
    c->Update(0.0f, 0.0f, &stats);
    EXPECT_EQ(stats[FrameStatistics::kDrawnTextureParticles], 4u); // two draws of two particles
    FrameStatistics again;
    c->Update(0.0f, 0.0f, &again);
    EXPECT_EQ(again[FrameStatistics::kDrawnTextureParticles], 0u);
}

TEST(ParticleKernels, ModelInstancesCarryScaledRowsAndThePosition)
{
    ParticlesDescription d = Still();
    d.mFlags = ParticlesDescription::kModels;
    d.mColorCurve = {{0.5f, 0.25f, 1.0f}};
    Held c(d);
    Populate(c.mComponent, {1.0f, 2.0f, 3.0f});
    RecordingInstances sink;
    c->StreamInstances(&sink);
    ASSERT_EQ(sink.mRecords.size(), 1u);
    EXPECT_EQ(sink.mDraws, 1u);
    // The record starts with 20 floats: four matrix rows, then colour and alpha, unpacked.
    float bytes[20];
    std::memcpy(bytes, &sink.mRecords[0], sizeof(bytes));
    // Size 2 scales the three axis rows, while the position row stays (1, 2, 3, 1).
    const float expected[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 2, 3, 1};
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(bytes[i], expected[i], 1e-6f) << i;
    EXPECT_EQ(bytes[16], 0.5f);
    EXPECT_EQ(bytes[17], 0.25f);
    EXPECT_EQ(bytes[18], 1.0f);
    EXPECT_EQ(bytes[19], 1.0f);
}

// Centred kinds: (centre, t), (second axis x size, size), colour, then the corner as two floats
// (kind 2) or as bytes below the first tile (kind 3).
TEST(ParticleKernels, CentredQuadsCarryCentreAxisAndCorner)
{
    for (uint8_t kind : {uint8_t(2), uint8_t(3)}) {
        ParticlesDescription d = Still();
        Held c(d);
        const int32_t tile = 5;
        ASSERT_TRUE(c->SetIntParam(2, &tile, 1));
        Populate(c.mComponent, {1.0f, 2.0f, 3.0f});
        // Centre at 0, axis and size at 16, colour at 32, corner at 36. The corner takes two
        // floats in kind 2 and four bytes in kind 3, hence strides of 44 and 40.
        const int32_t layout[8] = {0, 16, 32, 36, -1, -1, -1, -1};
        c->SetVertexKind(kind, layout);
        const uint32_t stride = kind == 2 ? 44 : 40;
        RecordingSink sink(100, stride);
        c->StreamVertices(&sink);
        const std::vector<uint8_t> bytes = sink.Vertices();
        ASSERT_EQ(bytes.size(), 4u * stride);
        const float centre[4] = {1, 2, 3, 0};
        const float axis[4] = {0, 0, 2, 2};
        // The corners go round the other way from the expanded quads: the first coordinate changes
        // first here, the second one there.
        const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        // The top byte is the tile, then x, then y, with 0xFF for 1: corner (1, 0) of tile 5 is
        // 0x05FF0000. The lowest byte stays 0.
        const uint32_t packed[4] = {0x05000000u, 0x05FF0000u, 0x05FFFF00u, 0x0500FF00u};
        for (size_t v = 0; v < 4; ++v) {
            float f[8];
            std::memcpy(f, bytes.data() + v * stride, sizeof(f));
            for (int i = 0; i < 4; ++i) {
                EXPECT_FLOAT_EQ(f[i], centre[i]) << int(kind) << " " << v;
                EXPECT_FLOAT_EQ(f[4 + i], axis[i]) << int(kind) << " " << v;
            }
            uint32_t colour = 0;
            std::memcpy(&colour, bytes.data() + v * stride + 32, 4);
            EXPECT_EQ(colour, 0xFFFFFFFFu);
            if (kind == 2) {
                float corner[2];
                std::memcpy(corner, bytes.data() + v * stride + 36, sizeof(corner));
                EXPECT_EQ(corner[0], corners[v][0]);
                EXPECT_EQ(corner[1], corners[v][1]);
            } else {
                uint32_t corner = 0;
                std::memcpy(&corner, bytes.data() + v * stride + 36, 4);
                EXPECT_EQ(corner, packed[v]) << v;
            }
        }
    }
}

namespace
{

// One particle drawn as a centred quad: its centre and packed colour.
void DrawCentred(const ParticlesDescription& d, const std::vector<float>& at, const EffectViewData* view,
                 float (&centre)[4], uint32_t& colour)
{
    Held c(d);
    c->SetView(view);
    Populate(c.mComponent, at);
    const int32_t layout[8] = {0, 16, 32, 36, -1, -1, -1, -1};
    c->SetVertexKind(2, layout);
    RecordingSink sink(100, 44);
    c->StreamVertices(&sink);
    const std::vector<uint8_t> bytes = sink.Vertices();
    ASSERT_EQ(bytes.size(), 4u * 44u);
    // The first vertex is enough, since all four carry the same centre and colour.
    std::memcpy(centre, bytes.data(), sizeof(centre));
    std::memcpy(&colour, bytes.data() + 32, sizeof(colour));
}

} // namespace

TEST(ParticleKernels, EdgeFades)
{
    EffectViewData view; // identity projection: (1, 2, 3) lies off screen (|y / w| = 2)
    struct Case
    {
        uint8_t fade[4];
        uint32_t colour;
    };
    // In the faded case the second byte, 51, comes out as the alpha 0x33, and the colour channels
    // stay full. In the first case the same off-screen particle keeps its full alpha.
    for (Case k : {Case{{0, 51, 0, 100}, 0xFFFFFFFFu}, Case{{8, 51, 0, 255}, 0x33FFFFFFu}}) {
        ParticlesDescription d = Still();
        std::memcpy(d.mEdgeFade, k.fade, 4);
        float centre[4];
        uint32_t colour = 0;
        DrawCentred(d, {1.0f, 2.0f, 3.0f}, &view, centre, colour);
        EXPECT_EQ(colour, k.colour) << int(k.fade[0]);
    }
}

// Warp 1 turns (1, 0, pi / 2) by pi / 2 about the emitter's Z axis: (0, 1, pi / 2).
TEST(ParticleKernels, WarpTurnsAboutTheEmitter)
{
    ParticlesDescription d = Still();
    d.mWarp = 1.0f;
    float centre[4];
    uint32_t colour = 0;
    DrawCentred(d, {1.0f, 0.0f, 1.5707963f}, nullptr, centre, colour);
    EXPECT_NEAR(centre[0], 0.0f, 1e-5f);
    EXPECT_NEAR(centre[1], 1.0f, 1e-5f);
    EXPECT_NEAR(centre[2], 1.5707963f, 1e-6f);
}

// The loop box wraps positions into the box around the emitter: x = 5 in [0, 2) becomes 1.
TEST(ParticleKernels, LoopBoxWrapsPositions)
{
    ParticlesDescription d = Still();
    d.mFlags = ParticlesDescription::kLoopBox;
    d.mSourceBoxMin = {0.0f, 0.0f, 0.0f};
    d.mSourceBoxMax = {2.0f, 2.0f, 2.0f};
    d.mLoopBoxAlphaCurve = {0.0f, 1.0f};
    float centre[4];
    uint32_t colour = 0;
    // 5 drops by two box sizes to 1 and -0.5 rises by one to 1.5, while the y of 1.5 is inside and
    // stays.
    DrawCentred(d, {5.0f, 1.5f, -0.5f}, nullptr, centre, colour);
    EXPECT_NEAR(centre[0], 1.0f, 1e-6f);
    EXPECT_NEAR(centre[1], 1.5f, 1e-6f);
    EXPECT_NEAR(centre[2], 1.5f, 1e-6f);
    // u = row 1 of the emitter (0, 1, 0) . (frac - 1/2) + 1/2 = 0.75: alpha 0.75 -> 191.25 -> 191.
    EXPECT_EQ(colour >> 24, 191u);
}

// Align mode 1 with the mean direction X: first axis X x Z = (0, -1, 0), second Z x first =
// (1, 0, 0), so the centred axis is (2, 0, 0) for size 2.
TEST(ParticleKernels, AlignModeOneFacesAcrossTheDirection)
{
    ParticlesDescription d = Still();
    d.mAlignMode = 1;
    d.mEmitDirMin = d.mEmitDirMax = {1.0f, 0.0f, 0.0f};
    Held c(d);
    Populate(c.mComponent, {0.0f, 0.0f, 0.0f});
    const int32_t layout[8] = {0, 16, 32, 36, -1, -1, -1, -1};
    c->SetVertexKind(2, layout);
    RecordingSink sink(100, 44);
    c->StreamVertices(&sink);
    const std::vector<uint8_t> bytes = sink.Vertices();
    ASSERT_EQ(bytes.size(), 4u * 44u);
    float axis[4];
    std::memcpy(axis, bytes.data() + 16, sizeof(axis));
    // Without alignment this axis would be (0, 0, 2), as in the centred quad test.
    EXPECT_NEAR(axis[0], 2.0f, 1e-6f);
    EXPECT_NEAR(axis[1], 0.0f, 1e-6f);
    EXPECT_NEAR(axis[2], 0.0f, 1e-6f);
}

// Mode 2 along +y: rows (0, 1, 0), (-1, 0, 0) and their cross product (0, 0, 1), times size 2.
TEST(ParticleKernels, ModelInstancesAlignAlongTheirFlight)
{
    ParticlesDescription d = Still();
    d.mFlags = ParticlesDescription::kModels;
    d.mAlignMode = 2;
    // Equal speed limits and equal direction limits fix the birth velocity at (0, 1, 0), which
    // gives the rows their direction.
    d.mSpeed[0] = d.mSpeed[1] = 1.0f;
    d.mEmitDirMin = d.mEmitDirMax = {0.0f, 1.0f, 0.0f};
    Held c(d);
    Populate(c.mComponent, {1.0f, 2.0f, 3.0f});
    RecordingInstances sink;
    c->StreamInstances(&sink);
    ASSERT_EQ(sink.mRecords.size(), 1u);
    // The flight direction becomes the first row, and only the three axis rows take the size.
    const float expected[4][4] = {{0, 2, 0, 0}, {-2, 0, 0, 0}, {0, 0, 2, 0}, {1, 2, 3, 1}};
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(sink.mRecords[0].mMatrix[r][k], expected[r][k], 1e-5f) << r << " " << k;
}
