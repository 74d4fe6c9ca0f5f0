/*
 * Checks the job that draws a stamp mesh: it uploads batches in chunks of at most 36,000 vertices,
 * then draws each chunk in up to four passes, every pass with its own colour-write mask. Most
 * tests build a mesh of batches, step the job to its end and rebuild the list of draws from the
 * fake device's call log. Others step the job by hand to see retries and the work done per frame.
 * The streaming copy and the choice of materials are tested apart from the job.
 */
#include "skinner/paint/StampPassJob.h"

#include "skinner/paint/SkinPainter.h"
#include "skinner/paint/tests/PaintTestSupport.h"

#include <cstring>
#include <numeric>

using namespace Skinner;
using namespace Skinner::Testing;

namespace {

struct Draw
{
    uint32_t mMask;   // the colour-write mask in effect
    // Counted within the uploaded chunk, not within the mesh.
    uint64_t mStart;  // first vertex
    uint64_t mTriangles;
    bool operator==(const Draw&) const = default;
};

class StampPassTest : public PaintGraphicsTest
{
protected:
    void SetUp() override
    {
        PaintGraphicsTest::SetUp();
        // The painter is built on the context, and the context is then told of the painter,
        // through which the job reaches its buffer and targets.
        mPainter = std::make_unique<cSkinPainter>(&mContext);
        mPainter->CreateTargets(16);
        mContext.mPainter = mPainter.get();
    }
    void TearDown() override
    {
        // Released before the base class takes down the graphics it was made with.
        mPainter.reset();
        PaintGraphicsTest::TearDown();
    }
    // vertices, then batches of (first, count, specular mode, tint mode).
    void MakeMesh(int32_t vertices, std::initializer_list<std::array<int32_t, 4>> batches)
    {
        mMesh.Clear();
        mMesh.mVertices.resize(size_t(vertices));
        for (int32_t i = 0; i < vertices; ++i)
            mMesh.mVertices[size_t(i)] = {float(i), 0, 0, 0, 0, 0, 1};
        for (const auto& b : batches)
        {
            PaintBatch batch;
            // Both are in vertices, three to a triangle: a count of 6 is two triangles.
            batch.mFirst = b[0], batch.mCount = b[1];
            batch.mSpecularBlend = uint8_t(b[2]);
            batch.mTintMode = uint8_t(b[3]);
            mMesh.mBatches.push_back(batch);
        }
    }
    // Runs the job to its end (at most 100 single steps).
    void Run(bool skipTint)
    {
        auto* job = new cStampPassJob(&mContext, &mMesh, skipTint);
        job->AddRef();
        // Cleared after the job is made, so the log holds just what its steps do.
        compat::d3d9::ClearCallLog();
        // The limit keeps a job that never finishes from hanging the test; the wrong list of draws
        // then makes it fail.
        for (int i = 0; i < 100 && !job->StepOnce(); ++i)
        {
        }
        job->Release();
    }
    // The draws of the call log with the colour-write mask each drew through.
    std::vector<Draw> Draws()
    {
        std::vector<Draw> out;
        // All four channels are on until the log says otherwise. The mask is device state that
        // lasts from draw to draw, so it is carried along while reading the log.
        uint32_t mask = 15;
        for (const compat::d3d9::Call& c : compat::d3d9::CallLog())
        {
            if (c.name == "SetRenderState" && c.args[0] == 168)
                mask = uint32_t(c.args[1]);
            if (c.name == "DrawPrimitive")
                out.push_back({mask, c.args[1], c.args[2]});
        }
        return out;
    }

    cFakePaintContext mContext;
    std::unique_ptr<cSkinPainter> mPainter;
    cPaintStampMesh mMesh;
};

// The masks also tell the passes apart: pass 1 writes red, green and blue (1 + 2 + 4 = 7), pass 2
// red, pass 3 blue and pass 4 green.
constexpr uint32_t kRgb = 7, kRed = 1, kBlue = 4, kGreen = 2;

TEST_F(StampPassTest, AnEmptyMeshIsDoneAtOnce)
{
    auto* job = new cStampPassJob(&mContext, &mMesh, false);
    job->AddRef();
    EXPECT_TRUE(job->IsDone());
    job->Release();
}

TEST_F(StampPassTest, AlikeBatchesMergeAndASpecularModeSplitsOnlyPassTwo)
{
    MakeMesh(12, {{0, 6, 0, 0}, {6, 6, 0, 0}});
    Run(false);
    // Two batches of two triangles become one draw of four. There is no green draw, because tint
    // mode 0 has no part in pass 4.
    EXPECT_EQ(Draws(), (std::vector<Draw>{{kRgb, 0, 4}, {kRed, 0, 4}, {kBlue, 0, 4}}));

    MakeMesh(12, {{0, 6, 0, 0}, {6, 6, 3, 0}});
    Run(false);
    // The specular mode matters to the red pass alone, so the other passes still merge the two
    // batches.
    EXPECT_EQ(Draws(), (std::vector<Draw>{{kRgb, 0, 4}, {kRed, 0, 2}, {kRed, 6, 2}, {kBlue, 0, 4}}));
}

TEST_F(StampPassTest, TintModesChooseTheColourAndTintPasses)
{
    MakeMesh(12, {{0, 6, 0, 0}, {6, 6, 0, 1}});
    Run(false);
    // Mode 0 is left out of pass 4, mode 1 out of pass 1.
    EXPECT_EQ(Draws(), (std::vector<Draw>{{kRgb, 0, 2}, {kRed, 0, 4}, {kBlue, 0, 4}, {kGreen, 6, 2}}));

    // Mode 2 takes part in pass 1, unlike mode 1. The job is told to skip the tint, so no green
    // draw follows.
    MakeMesh(6, {{0, 6, 0, 2}});
    Run(true);
    EXPECT_EQ(Draws(), (std::vector<Draw>{{kRgb, 0, 2}, {kRed, 0, 2}, {kBlue, 0, 2}})) << "pass 4 skipped";
}

// The upload starts at an even vertex: for a batch from vertex 3 it starts at 2, so 7 vertices of
// 28 bytes are copied and the draws begin at 3 - 2 = 1.
TEST_F(StampPassTest, AChunkAtAnOddVertexUploadsOneMoreAndDrawsFromOne)
{
    MakeMesh(9, {{3, 6, 0, 0}});
    Run(false);
    const auto locks = compat::d3d9::CallsNamed("VB.Lock");
    ASSERT_EQ(locks.size(), 1u);
    EXPECT_EQ(locks[0].args[1], 0u);
    EXPECT_EQ(locks[0].args[2], 7u * 28u) << "vertices 2 to 8";
    EXPECT_EQ(Draws(), (std::vector<Draw>{{kRgb, 1, 2}, {kRed, 1, 2}, {kBlue, 1, 2}}));
}

TEST_F(StampPassTest, ChunksHoldAtMostThirtySixThousandVertices)
{
    MakeMesh(72003, {{0, 36000, 0, 0}, {36000, 3, 0, 0}, {36003, 36000, 0, 0}});
    Run(false);
    const auto locks = compat::d3d9::CallsNamed("VB.Lock");
    // 36,000 + 3 would not fit: three chunks.
    ASSERT_EQ(locks.size(), 3u);
    EXPECT_EQ(locks[0].args[2], 36000u * 28u);
    EXPECT_EQ(locks[1].args[2], 3u * 28u);
    // The limit counts the batches' own vertices. The extra one for an odd start comes on top, so
    // the buffer needs room for 36,001.
    EXPECT_EQ(locks[2].args[2], 36001u * 28u) << "from vertex 36002: one extra";
    const std::vector<Draw> draws = Draws();
    ASSERT_EQ(draws.size(), 9u);
    // Three passes per chunk put the third chunk's first draw at index 6: 36,000 / 3 = 12,000
    // triangles.
    EXPECT_EQ(draws[6], (Draw{kRgb, 1, 12000}));
}

// A batch of 36,003 vertices fits no chunk. If the job did not step past it, it would try the same
// batch for ever. The batch after it starts at odd vertex 36003, hence the draws from 1.
TEST_F(StampPassTest, ABatchBeyondTheLimitIsPassedOverNotLoopedOn)
{
    MakeMesh(36006, {{0, 36003, 0, 0}, {36003, 3, 0, 0}});
    Run(false);
    // The oversized batch draws nothing; the next one draws in passes 1 to 3.
    EXPECT_EQ(Draws(), (std::vector<Draw>{{kRgb, 1, 1}, {kRed, 1, 1}, {kBlue, 1, 1}}));
}

TEST_F(StampPassTest, SixFailedLocksEndThePass)
{
    MakeMesh(6, {{0, 6, 0, 0}});
    auto* job = new cStampPassJob(&mContext, &mMesh, false);
    job->AddRef();
    // Six failures in a row, one for each attempt to lock the buffer. The job tries again on the
    // next step and does not wait within one.
    for (int i = 0; i < 6; ++i)
        compat::d3d9::FailNth("VB.Lock", 1);
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(job->StepOnce()) << i;
    EXPECT_TRUE(job->StepOnce()) << "the sixth failure gives up";
    EXPECT_EQ(compat::d3d9::CountCalls("DrawPrimitive"), 0u);
    job->Release();
    // Leaves no failure behind for the tests that follow.
    compat::d3d9::ClearFailures();
}

TEST_F(StampPassTest, TheStepsOfAFrameFollowTheFrameworksBusyState)
{
    MakeMesh(6, {{0, 6, 0, 0}});
    auto* job = new cStampPassJob(&mContext, &mMesh, false);
    job->AddRef();
    EXPECT_FALSE(job->Step()); // upload, pass 1 (pass 0 then not 2 or 3), one more
    // The pass number is the one to be done next, so 2 means that pass 1 is finished.
    EXPECT_EQ(job->GetPass(), 2);
    EXPECT_FALSE(job->Step()); // passes 2, 3, 4
    EXPECT_EQ(job->GetPass(), 5);
    // Even with the framework busy, this call gets far enough to find that no chunk is left.
    mFramework.mBusy = true;
    EXPECT_TRUE(job->Step());
    job->Release();
}

TEST(StreamCopyTest, EqualsMemcpyForAlignedAndUnalignedCopies)
{
    std::vector<uint8_t> source(9000 + 16);
    std::iota(source.begin(), source.end(), uint8_t(7));
    alignas(64) static uint8_t a[9100];
    alignas(64) static uint8_t b[9100];
    std::vector<size_t> lengths;
    // Every length up to 100, then steps of 97, so many different remainders are met.
    for (size_t length = 0; length <= 9000; length += (length < 100 ? 1 : 97))
        lengths.push_back(length);
    // The steps above miss 8192, so it is added by hand with its neighbours.
    for (size_t length : {8191u, 8192u, 8193u, 8196u, 9000u})
        lengths.push_back(length);
    // The buffers are aligned to 64 bytes, so these offsets give a target aligned to 64, one
    // aligned to 8 and one not aligned at all.
    for (size_t offset : {0u, 8u, 3u})
        for (size_t length : lengths)
        {
            // Both buffers are filled alike and compared whole, so a byte written before or after
            // the copied range is found too.
            std::memset(a, 0xEE, sizeof a);
            std::memset(b, 0xEE, sizeof b);
            StreamCopy(a + offset, source.data() + offset, length);
            std::memcpy(b + offset, source.data() + offset, length);
            ASSERT_EQ(std::memcmp(a, b, sizeof a), 0) << offset << " " << length;
        }
    std::memset(a, 0, sizeof a);
    StreamCopy(a, source.data(), 9000);
    EXPECT_EQ(std::memcmp(a, source.data(), 9000), 0);
}

// The ids are fixed values, so a renumbered blend mode or a changed material id fails here.
TEST(StampPassMaterialsTest, BlendModesChooseTheirMaterials)
{
    EXPECT_EQ(DiffuseBlendMaterial(2), 0x262BF86Fu);
    EXPECT_EQ(DiffuseBlendMaterial(5), 0xD1663766u);
    EXPECT_EQ(DiffuseBlendMaterial(0), 0xAE08F862u);
    EXPECT_EQ(SpecularBlendMaterial(3), 0xC6CED15Du);
    EXPECT_EQ(SpecularBlendMaterial(9), 0x5CE94D87u);
    EXPECT_EQ(BumpBlendMaterial(4), 0x162C01ECu);
    EXPECT_EQ(BumpBlendMaterial(1), 0x1B481432u);
}

} // namespace
