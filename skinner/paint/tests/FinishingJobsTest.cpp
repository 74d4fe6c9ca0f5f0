/*
 * Runs the painter's finishing jobs against a recorded Direct3D 9 device and checks what they
 * draw. The fixture builds a fake context with a 16 texel painter, and a test adds parts, layers
 * or charts to it, starts a recording, steps a job and turns the call log back into rectangles
 * with Draws(). A rectangle is traced to its material by a tag kept in a render state, and to its
 * part or chart by its vertex positions and colours. Where a job exchanges surfaces, the texture
 * pointers are compared instead. The order matters: a recording has to start right before the step
 * it measures, since the log holds whatever was called after the last clear.
 */
#include "skinner/paint/FinishingJobs.h"

#include "skinner/paint/PaintScheduler.h"
#include "skinner/paint/SkinPainter.h"
#include "skinner/paint/StampPassJob.h"
#include "skinner/paint/tests/PaintMeshes.h"
#include "skinner/paint/tests/PaintTestSupport.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/text/ZoVariant.h"
#include "graphics/core/renderer/draw/BufferDraw.h"
#include "platform/src/graphics/core/device/target/dx9/VertexBuffer.h"

using namespace Skinner;
using namespace Skinner::Testing;

namespace {

// Used both in the layer keys and in CreateTexture, so that the key a part holds and the texture
// made for it agree.
constexpr uint32_t kLayerGroup = 0x4055;
constexpr uint32_t kPartDiffuseMaterial = 0xD9EC39BC, kAOMaterial = 0xBC487ECB, kBleedMaterial = 0xFA2F3DF4;

// A rectangle drawn through the immediate stream: the material's tag and its vertices.
struct Drawn
{
    // The value of render state 19 in force when the draw was issued, which is the tag its
    // material was made with.
    uint32_t mTag;
    std::vector<PaintTargetVertex> mVertices;
};

// The context holds plain pointers to the painter and the mesh, both owned by the fixture. The
// mesh stays empty until a test fills it.
class FinishingJobsTest : public PaintGraphicsTest
{
protected:
    void SetUp() override
    {
        PaintGraphicsTest::SetUp();
        mPainter = std::make_unique<cSkinPainter>(&mContext);
        // The size of 16 comes back in the specular combine test, which expects 1/16 in the first
        // two shader constants.
        mPainter->CreateTargets(16);
        mContext.mPainter = mPainter.get();
        mContext.mMesh = &mMesh;
        // Each material gets a tag of its own, 11 to 14, so a test can tell from the log which one
        // a draw used.
        MakeMaterial(kPartDiffuseMaterial, 11, 2);
        MakeMaterial(kAOMaterial, 12, 1);
        MakeMaterial(kMaterialFlatColour, 13);
        MakeMaterial(kBleedMaterial, 14, 1);
    }
    void TearDown() override
    {
        // The painter goes before the base class takes down what it was created on, the reverse of
        // SetUp.
        mPainter.reset();
        // Gives back the reference AddPart took on each list.
        for (cPropertyList* list : mContext.mProperties)
            list->Release();
        PaintGraphicsTest::TearDown();
    }
    // A part with a rectangle; flags 0x0001 hides it.
    cPropertyList* AddPart(uint16_t flags, float u0)
    {
        // Records, property lists and rectangles are parallel arrays: a part is the same index in
        // all three, so they must grow together. The rectangle is 0.1 wide from u0 and covers v
        // from 0 to 0.5.
        SkinPartRecord r{};
        r.mFlags = flags;
        mContext.mRecords.push_back(r);
        auto* list = new cPropertyList();
        list->AddRef();
        mContext.mProperties.push_back(list);
        mContext.mRectangles.push_back({u0, 0.0f, u0 + 0.1f, 0.5f});
        return list;
    }
    // The list's layer property names a texture that exists.
    void GiveLayer(cPropertyList* list, uint32_t property, uint32_t instance)
    {
        ZoVariant v;
        v.SetKey({{instance, kRasterType, kLayerGroup}});
        list->SetProperty(property, v);
        // A failed ASSERT returns from this helper only; the test that called it goes on.
        ASSERT_NE(Textures()->CreateTexture(instance, kLayerGroup, 4, 4, 1, 8, 21, 0), nullptr);
    }
    void StartRecording()
    {
        compat::d3d9::ClearCallLog();
        // A draw that comes before any change of state 19 in the fresh log still gets the right
        // tag, because Draws() starts from this value.
        mTag = Mirror().renderStates[19];
    }
    // Rebuilds the draws since StartRecording in two passes: the log gives each draw's tag and
    // vertex range, then the ranges are read from the stream's vertex buffer. The vertices are
    // what the buffer holds now, so call this before more drawing can reuse the range.
    std::vector<Drawn> Draws()
    {
        std::vector<Drawn> out;
        uint32_t tag = mTag;
        // The ranges are collected before the first Lock, so reading the buffer cannot disturb the
        // log while it is being walked.
        IDirect3DVertexBuffer9* vb = Materials::GetBufferDraw()->Buffer(Materials::kBufferDrawPaintFormat)->D3DBuffer();
        std::vector<std::pair<uint32_t, std::pair<uint64_t, uint64_t>>> calls;
        for (const compat::d3d9::Call& c : compat::d3d9::CallLog())
        {
            // State 19 is D3DRS_SRCBLEND. A tag lasts until the next change, so several draws in a
            // row can share one.
            if (c.name == "SetRenderState" && c.args[0] == 19)
                tag = uint32_t(c.args[1]);
            // The arguments kept are the start vertex and the primitive count; argument 0 is the
            // primitive type.
            if (c.name == "DrawPrimitive")
                calls.push_back({tag, {c.args[1], c.args[2]}});
        }
        for (const auto& [t, range] : calls)
        {
            Drawn d{t, {}};
            void* p = nullptr;
            // Triangle lists with 36 bytes a vertex: a rectangle is 2 primitives, so 6 vertices
            // and 216 bytes. If the lock fails the draw is still returned, with no vertices, so
            // counts of draws stay right.
            const uint32_t n = uint32_t(range.second) * 3;
            if (vb->Lock(uint32_t(range.first) * 36, n * 36, &p, D3DLOCK_READONLY) == D3D_OK)
            {
                d.mVertices.assign(static_cast<PaintTargetVertex*>(p), static_cast<PaintTargetVertex*>(p) + n);
                vb->Unlock();
            }
            out.push_back(d);
        }
        return out;
    }

    cFakePaintContext mContext;
    cSkinMesh mMesh;
    std::unique_ptr<cSkinPainter> mPainter;
    uint32_t mTag = 0;
};

// The job comes back with one reference, which the test gives back with Release.
template <class Job, class... Args>
Job* MakeJob(Args&&... args)
{
    auto* job = new Job(std::forward<Args>(args)...);
    job->AddRef();
    return job;
}

// Only the first part has both layers, so one rectangle is expected although two parts are
// visible.
TEST_F(FinishingJobsTest, APartNeedsItsTintMaskForTheDiffuseLayer)
{
    cPropertyList* both = AddPart(0, 0.0f);
    GiveLayer(both, kLayerDiffuse, 0x100);
    GiveLayer(both, kLayerTintMask, 0x101);
    cPropertyList* diffuseOnly = AddPart(0, 0.5f);
    GiveLayer(diffuseOnly, kLayerDiffuse, 0x102);
    auto* job = MakeJob<cPartLayerJob>(&mContext);
    StartRecording();
    EXPECT_FALSE(job->Step());
    // Two parts fit in one call, so the step ends the first sub-stage but not the job.
    EXPECT_EQ(job->GetSubStage(), 1);
    const std::vector<Drawn> draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].mTag, 11u);
    ASSERT_EQ(draws[0].mVertices.size(), 6u);
    EXPECT_EQ(draws[0].mVertices[0].mPosition[0], 0.0f) << "the first part's rectangle";
    // Vertex 0 is at the left edge and vertex 2 at the right one, u0 + 0.1.
    EXPECT_FLOAT_EQ(draws[0].mVertices[2].mPosition[0], 0.1f);
    EXPECT_EQ(draws[0].mVertices[0].mColour, 0xFFFFFFFFu);
    // The remaining sub-stages finish the job.
    int steps = 0;
    // The bound of ten keeps a job that never finishes from hanging the test.
    while (!job->Step() && steps < 10)
        ++steps;
    EXPECT_EQ(job->GetSubStage(), 7);
    job->Release();
}

TEST_F(FinishingJobsTest, HiddenPartsNeitherCountTowardTheTenNorTakeAChart)
{
    // Twelve parts, the first five hidden: one call handles the first ten visible parts.
    for (int i = 0; i < 12; ++i)
        AddPart(i < 5 ? kPartHidden : 0, 0.05f * float(i));
    auto* job = MakeJob<cPartLayerJob>(&mContext);
    job->Step();
    EXPECT_EQ(job->GetSubStage(), 1) << "all seven visible parts in one call";
    // Now 15 of the 20 parts are visible, more than one call takes. None of them has a layer, so
    // the limit counts parts visited and not rectangles drawn.
    for (int i = 0; i < 8; ++i)
        AddPart(0, 0.9f);
    auto* more = MakeJob<cPartLayerJob>(&mContext);
    more->Step();
    EXPECT_EQ(more->GetSubStage(), 0);
    // Parts 0 to 4 are skipped and 5 to 14 make up the ten, so the next call begins at 15 in the
    // same sub-stage.
    EXPECT_EQ(more->GetPartIndex(), 15) << "ten visible parts after five hidden ones";
    more->Release();
    job->Release();
}

TEST_F(FinishingJobsTest, TheAOGoesPartByPartOverTheChartsAndWhiteElsewhere)
{
    MakeGrid(mMesh, 2, 2);
    auto chart = [&](float u0) {
        auto* c = new cSkinChart();
        c->mUMin = u0, c->mUMax = u0 + 0.25f, c->mVMin = 0, c->mVMax = 1;
        mMesh.mCharts.push_back(c);
    };
    for (float u : {0.0f, 0.25f, 0.5f})
        chart(u);
    // With strength 0 this part would turn the first chart black if hidden parts used up a chart.
    // The grey expected there shows that the next visible part gets it.
    cPropertyList* hidden = AddPart(kPartHidden, 0);
    hidden->SetProperty(kPropPartAOStrength, ZoVariant(0.0f));
    cPropertyList* grey = AddPart(0, 0);
    grey->SetProperty(kPropPartAOStrength, ZoVariant(0.5f)); // 127.5 rounds to 128
    AddPart(0, 0); // no strength: white
    auto* job = MakeJob<cAOApplyJob>(&mContext);
    StartRecording();
    EXPECT_TRUE(job->Step());
    const std::vector<Drawn> draws = Draws();
    ASSERT_EQ(draws.size(), 6u) << "three charts in each of two sweeps";
    // By chart: the grey part, the part without a strength, and a chart left without a part, which
    // is white too. Both sweeps repeat the same three, hence i % 3.
    const uint32_t expected[3] = {0x80808080, 0xFFFFFFFF, 0xFFFFFFFF};
    const float left[3] = {0.0f, 0.25f, 0.5f};
    for (size_t i = 0; i < 6; ++i)
    {
        EXPECT_EQ(draws[i].mTag, 12u);
        ASSERT_EQ(draws[i].mVertices.size(), 6u);
        EXPECT_EQ(draws[i].mVertices[0].mColour, expected[i % 3]) << i;
        EXPECT_FLOAT_EQ(draws[i].mVertices[0].mPosition[0], left[i % 3]) << i;
    }
    job->Release();

    // More visible parts than charts: the walk ends at the last chart.
    for (int i = 0; i < 5; ++i)
        AddPart(0, 0);
    auto* more = MakeJob<cAOApplyJob>(&mContext);
    StartRecording();
    EXPECT_TRUE(more->Step());
    EXPECT_EQ(Draws().size(), 6u);
    more->Release();
    for (cSkinChart* c : mMesh.mCharts)
        delete c;
    // The test made the charts and frees them; the array is emptied so that the mesh keeps no
    // pointers to them.
    mMesh.mCharts.clear();
}

TEST_F(FinishingJobsTest, TheBleedLeavesTheNewestSurfaceInTheTargetsSlot)
{
    MakeGrid(mMesh, 2, 2);
    for (int32_t total : {3, 4})
    {
        // Read again for each total, because the odd count of the first round leaves the two
        // surfaces exchanged for the second.
        cTexture* before = mPainter->GetTarget(kTargetDiffuse)->GetTexture();
        cTexture* scratch = mPainter->GetTarget(kTargetScratch)->GetTexture();
        auto* job = MakeJob<cChartBleedJob>(&mContext, kTargetDiffuse, total);
        StartRecording();
        EXPECT_FALSE(job->Step()) << "the marking pass";
        const std::vector<Drawn> marking = Draws();
        ASSERT_EQ(marking.size(), 2u) << "the clearing quad, then the triangles";
        EXPECT_EQ(marking[0].mVertices[0].mColour, 0u);
        // The 2 by 2 grid has 8 triangles, drawn in one call with opaque black over the zero the
        // quad left.
        EXPECT_EQ(marking[1].mVertices.size(), 8u * 3u);
        EXPECT_EQ(marking[1].mVertices[0].mColour, 0xFF000000u);
        int32_t passes = 0;
        // A new recording leaves the two marking draws out of the count of passes.
        StartRecording();
        while (!job->Step())
            ;
        passes = int32_t(Draws().size());
        EXPECT_EQ(passes, total) << total;
        // Each pass drew into the scratch surface and swapped: after an odd count the
        // target's slot holds the old scratch surface, after an even count its own.
        EXPECT_EQ(mPainter->GetTarget(kTargetDiffuse)->GetTexture(), total % 2 ? scratch : before) << total;
        job->Release();
    }
}

TEST_F(FinishingJobsTest, TheMarkingEndsWhenTheStreamTakesNothing)
{
    MakeGrid(mMesh, 2, 2);
    auto* job = MakeJob<cChartBleedJob>(&mContext, kTargetDiffuse, 8);
    // Every lock of the stream fails: the marking asks once and stops.
    for (int i = 0; i < 4; ++i)
        compat::d3d9::FailNth("VB.Lock", 1);
    StartRecording();
    EXPECT_FALSE(job->Step());
    // The marking counts as done although it drew nothing, not even the clearing quad, so the job
    // can move on.
    EXPECT_EQ(job->GetPassesDone(), 1);
    EXPECT_EQ(compat::d3d9::CountCalls("DrawPrimitive"), 0u);
    // Drops the failures that were not used up, so they cannot hit a later lock.
    compat::d3d9::ClearFailures();
    job->Release();
}

} // namespace

namespace {

TEST_F(FinishingJobsTest, TheSpecularCombineReadsItsStrengthAndTheMaskSwapExchangesTheSurfaces)
{
    constexpr uint32_t kSpecCombineMasks = 0xD4E59EEB, kSpecCombine = 0x9E74D163;
    MakeMaterial(kSpecCombineMasks, 31, 2);
    MakeMaterial(kSpecCombine, 32, 1);
    struct Case
    {
        bool masks;
        float property; // 0: unset, which reads as 5
        uint32_t tag;
        float z;
    };
    // The unset case has to come first, since the property set for the second stays until it is
    // removed after the loop. Strength goes in as a third: 5 gives about 1.667 and 3 gives 1.
    for (const Case& c : {Case{true, 0.0f, 31, 5.0f * 0.33333334f}, Case{false, 3.0f, 32, 3.0f * 0.33333334f}})
    {
        if (c.property != 0.0f)
            AppPropertyList().SetProperty(kPropSpecStrength, ZoVariant(c.property));
        auto* job = MakeJob<cSpecCombineJob>(&mContext, c.masks);
        StartRecording();
        EXPECT_TRUE(job->Step());
        const std::vector<Drawn> draws = Draws();
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0].mTag, c.tag);
        const float* k = Mirror().pixelConstants[0];
        EXPECT_FLOAT_EQ(k[0], 1.0f / 16.0f);
        EXPECT_FLOAT_EQ(k[1], 1.0f / 16.0f);
        EXPECT_FLOAT_EQ(k[2], c.z);
        EXPECT_EQ(k[3], 0.0f);
        job->Release();
    }
    AppPropertyList().RemoveProperty(kPropSpecStrength);

    // Taken before the swap, so that the exchange can be checked by pointer.
    cTexture* specular = mPainter->GetTarget(kTargetSpecBump)->GetTexture();
    cTexture* masks = mPainter->GetTarget(kTargetMasks)->GetTexture();
    auto* swap = MakeJob<cMaskSwapJob>(&mContext);
    StartRecording();
    EXPECT_TRUE(swap->Step());
    EXPECT_EQ(Draws().size(), 2u);
    EXPECT_EQ(mPainter->GetTarget(kTargetSpecBump)->GetTexture(), masks);
    EXPECT_EQ(mPainter->GetTarget(kTargetMasks)->GetTexture(), specular);
    swap->Release();
}

TEST_F(FinishingJobsTest, PartTintMasksGoIntoTheDiffuseAlphaWithTheirStrength)
{
    constexpr uint32_t kPartTint = 0xA91B6551;
    MakeMaterial(kPartTint, 41, 1);
    cPropertyList* tinted = AddPart(0, 0.0f);
    GiveLayer(tinted, kLayerTintMask, 0x300);
    tinted->SetProperty(kPropPartTintStrength, ZoVariant(0.5f));
    AddPart(0, 0.5f); // no tint mask: not drawn
    AppPropertyList().SetProperty(kPropTintStrength, ZoVariant(0.8f));
    auto* job = MakeJob<cTintMaskJob>(&mContext);
    StartRecording();
    EXPECT_TRUE(job->Step());
    const std::vector<Drawn> draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].mTag, 41u);
    // The part's strength times the application's: 0.5 x 0.8 = 0.4, in the fourth component of the
    // first constant.
    EXPECT_FLOAT_EQ(Mirror().pixelConstants[0][3], 0.4f);
    bool alphaOnly = false;
    // State 168 is D3DRS_COLORWRITEENABLE. Writing alpha alone is what keeps the diffuse colour
    // under the mask.
    for (const compat::d3d9::Call& call : compat::d3d9::CallLog())
        if (call.name == "SetRenderState" && call.args[0] == 168 && call.args[1] == kChannelAlpha)
            alphaOnly = true;
    EXPECT_TRUE(alphaOnly);
    AppPropertyList().RemoveProperty(kPropTintStrength);
    job->Release();
}

} // namespace
