/*
 * Checks which occluder quads the occluder manager draws, and that drawing and occluding are
 * separate choices. Each test places quads facing the camera, calls RenderOccluders through a
 * viewer and compares the number of logged draw calls before and after. Candidates found by one
 * query stay in the manager, so the order of calls within a test matters.
 */
#include "graphics/renderers/models/OccluderManager.h"

#include "compat/d3d9/D3D9Control.h"
#include "graphics/core/maths/Matrix.h"
#include "graphics/core/renderer/draw/BufferDraw.h"
#include "graphics/world/Viewer.h"
#include "graphics/world/tests/GraphicsWorldFixture.h"
#include "graphics/world/tests/HeadlessDevice.h"

#include <cmath>

namespace {

class OccluderDrawTest : public GraphicsWorldFixture
{
protected:
    void SetUp() override
    {
        GraphicsWorldFixture::SetUp();
        AttachBackBuffer({mD3D, mDevice});
        // The quads are drawn through this shared buffer drawer, so it must exist before a test
        // renders; TearDown destroys it while the back buffer is still attached.
        ASSERT_NE(Materials::BufferDrawCreate(), nullptr);
        ASSERT_TRUE(mViewer.Initialize(false));
        mViewer.SetViewportXYWH(0, 0, 640, 480);
        mViewer.SetNearClip(1.0f);
        mViewer.SetFarClip(100.0f);
        mViewer.SetCameraMatrix(Matrix4{}); // at the origin looking along +y
        mViewers[0] = &mViewer;
    }
    void TearDown() override
    {
        mViewer.Shutdown();
        Materials::BufferDrawDestroy();
        DetachBackBuffer();
        GraphicsWorldFixture::TearDown();
    }
    // A 4 x 4 occluder at (x, 10, 0) turned to face the camera.
    Occluder* Facing(float x, bool marked)
    {
        Occluder* o = mManager.CreateOccluder();
        mManager.SetPosition(o, x, 10, 0);
        mManager.SetSize(o, 4, 4);
        const float h = std::sqrt(0.5f);
        mManager.SetRotation(o, h, 0, 0, h); // 90 degrees about x: local -z looks along +y
        mManager.SetFlags(o, OccluderManager::kFlagOccludes, marked);
        return o;
    }
    size_t Draws() const
    {
        // Both kinds of draw call are added, so the tests do not depend on whether a quad is drawn
        // with indices.
        return compat::d3d9::CountCalls("DrawPrimitive") + compat::d3d9::CountCalls("DrawIndexedPrimitive");
    }
    size_t DrawsOf(uint32_t flags)
    {
        // Taking the difference lets several renders follow each other without clearing the log.
        const size_t before = Draws();
        mManager.RenderOccluders(flags, 0, mViewers, nullptr);
        return Draws() - before;
    }

    cViewer mViewer;
    cViewer* mViewers[4] = {};
    OccluderManager mManager{nullptr};
};

TEST_F(OccluderDrawTest, AnUnmarkedOccluderDrawsWithAFreshQueryButNeverOccludes)
{
    const Occluder* o = Facing(0, false);
    // Flag 1 asks for a new query; 0 draws the candidates of the last one.
    EXPECT_EQ(DrawsOf(1), 1u);
    // The quad's world matrix: scale (4, 4, 1) times the turn, at the position.
    const float expected[16] = {4, 0, 0, 0, 0, 0, 4, 0, 0, -1, 0, 0, 0, 10, 0, 1};
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(o->mWorld[i], expected[i], 1e-5f) << i;

    // The model renderer's query (marked only) leaves it out, and so does the next plain draw.
    cFrustum frustum, out[4];
    frustum.SetFromMatrix(mViewer.GetViewProjection());
    const float eye[3] = {0, 0, 0}, up[3] = {0, 0, 1};
    EXPECT_EQ(mManager.BuildOcclusionFrusta(frustum, mViewer.GetView(), mViewer.GetCameraMatrix(), eye, up, 1.0f,
                                            100.0f, out, 4, true),
              0u);
    // The marked-only query replaced the candidates with an empty set, and flag 0 does not look
    // for new ones.
    EXPECT_EQ(DrawsOf(0), 0u);
}

TEST_F(OccluderDrawTest, OnlyOccludersWithTheDrawnFlagAreDrawn)
{
    Facing(-3, true);
    Occluder* hidden = Facing(3, true);
    mManager.SetFlags(hidden, OccluderManager::kFlagDrawn, false);
    EXPECT_EQ(DrawsOf(1), 1u);
    // The drawn flag is not part of the query: the hidden occluder is still a candidate and is
    // skipped only when drawing.
    EXPECT_EQ(mManager.GetCandidateCount(), 2u);
    EXPECT_EQ(DrawsOf(0), 1u); // the last query's candidates again
}

TEST_F(OccluderDrawTest, NothingIsDrawnWhenTheViewerCannotBegin)
{
    Facing(0, true);
    cViewer idle; // never initialised
    // Only the first slot is filled; the other three are null.
    cViewer* viewers[4] = {&idle};
    const size_t before = Draws();
    mManager.RenderOccluders(0, 0, viewers, nullptr);
    EXPECT_EQ(Draws(), before);
}

} // namespace
