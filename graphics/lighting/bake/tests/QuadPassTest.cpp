// Quad passes and pass lists: what a pass binds and writes, how a list steps over frames.
#include "graphics/lighting/bake/tests/BakeTestSupport.h"

#include "graphics/core/system/ShaderData.h"
#include "graphics/lighting/bake/QuadPass.h"

#include <cstring>

namespace {

using namespace BakeTest;
using namespace Bake;

// Renders quad passes and checks what reaches the shader constants, texture stage 0, the corner
// positions and the vertex memory, then steps pass lists frame by frame. NewPass hands out a pass
// with one reference already taken, which the test either releases or passes on to a list. Draw
// renders a pass directly, whereas the lists are queued as jobs and advance with Frame. Targets
// come from the shared target manager, so a test that acquires them gives them back after dropping
// the passes that use them.
class QuadPassTest : public BakeFixture
{
protected:
    cQuadPass* NewPass(uint32_t material, const RenderTargetHandle& from, const RenderTargetHandle& to)
    {
        auto* pass = new cQuadPass;
        pass->AddRef();
        pass->SetUpCopy(material, from, to);
        return pass;
    }
    void Draw(cQuadPass* pass)
    {
        // One viewer in slot 0 and null in the rest; no job is involved, so the results can be
        // read as soon as the call returns.
        IViewer* viewers[4] = {&mFrameViewer, nullptr, nullptr, nullptr};
        pass->Render(0, 0, viewers, nullptr);
    }
};

TEST_F(QuadPassTest, ASourceWithoutRasterKeepsThePreviousConstantsAndBindsNothing)
{
    MakeMaterial(0x5000, 1);
    const RenderTargetHandle source = Targets()->Acquire(32, 32, 21, 0, -1, 0);
    const RenderTargetHandle destination = Targets()->Acquire(32, 32, 21, 0, -1, 0);
    cQuadPass* first = NewPass(0x5000, source, destination);
    // Rows 0 and 3 are set here. Row 2 is not, yet it is checked below: the pass fills it with the
    // 32 x 32 size and its reciprocals.
    first->SetConstant(0, 1, 2, 3, 4);
    first->SetConstant(3, 5, 6, 7, 8);
    Draw(first);
    const auto* block = static_cast<const float(*)[4]>(GetShaderData(cQuadPass::kConstantsId));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block[0][0], 1.0f);
    EXPECT_EQ(block[2][0], 32.0f);
    EXPECT_EQ(block[2][3], 1.0f / 32.0f);
    EXPECT_EQ(block[3][3], 8.0f);
    // What the material's state drew with at stage 0.
    tz::graphics::RenderStateBlock* state = Materials()->GetMaterial(0x5000)->mStates[0];
    EXPECT_EQ(state->GetTexture(0), Targets()->GetTargetRaster(source.mPage, source.mSlot));

    cQuadPass* second = NewPass(0x5000, {7, 7}, destination); // no such target
    // The 9s are a marker: had the second draw uploaded its constants, block[0][0] would read 9
    // instead of the first pass's 1.
    second->SetConstant(0, 9, 9, 9, 9);
    Draw(second);
    // Looked up again, so the check also holds if the draw gave the id a new block.
    block = static_cast<const float(*)[4]>(GetShaderData(cQuadPass::kConstantsId));
    EXPECT_EQ(block[0][0], 1.0f);
    EXPECT_EQ(block[2][0], 32.0f);
    EXPECT_EQ(state->GetTexture(0), nullptr);
    for (cQuadPass* p : {first, second})
        p->Release();
    Targets()->ReleaseTarget(source.mPage, source.mSlot);
    Targets()->ReleaseTarget(destination.mPage, destination.mSlot);
}

TEST_F(QuadPassTest, SetUpTwiceKeepsTheFirstViewer)
{
    auto* pass = new cQuadPass;
    pass->AddRef();
    pass->SetUp();
    cViewer* viewer = pass->GetViewer();
    // Written between the two SetUp calls, so a second set-up that started afresh would lose the
    // 1.
    pass->SetConstant(1, 1, 1, 1, 1);
    pass->SetUp();
    EXPECT_EQ(pass->GetViewer(), viewer);
    EXPECT_EQ(pass->GetConstant(1)[0], 1.0f);
    pass->TearDown();
    // The second TearDown has nothing left to undo and must leave the pass fit for its final
    // Release.
    pass->TearDown();
    EXPECT_FALSE(pass->IsSetUp());
    pass->Release();
}

TEST_F(QuadPassTest, CornersCoverTheViewportOrTheQuadrant)
{
    auto* pass = new cQuadPass;
    pass->AddRef();
    pass->SetUp();
    float corners[4][2];
    pass->GetCorners(corners);
    const float whole[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    // A byte compare, so the default corners must be exactly -1 and 1, in this order around the
    // quad.
    EXPECT_EQ(std::memcmp(corners, whole, sizeof whole), 0);
    // Offsets and shear: the shear comes off corner 3's x and onto corner 4's.
    const float a[2] = {0.1f, 0.2f}, b[2] = {0, 0}, c[2] = {0.5f, 0.5f}, d[2] = {0, 0};
    // Counting corners from 0: corner 0 becomes (-1 + 0.1, -1 + 0.2), corner 2's x is 1 + 0.5 -
    // 0.25 = 1.25 and corner 3's x is -1 + 0 + 0.25 = -0.75.
    pass->SetCornerOffsets(a, b, c, d, 0.25f);
    pass->GetCorners(corners);
    EXPECT_FLOAT_EQ(corners[0][0], -0.9f);
    EXPECT_FLOAT_EQ(corners[0][1], -0.8f);
    EXPECT_FLOAT_EQ(corners[2][0], 1.25f);
    EXPECT_FLOAT_EQ(corners[3][0], -0.75f);
    struct Case
    {
        int32_t mode;
        float x0, x1, y0, y1;
    };
    for (const Case& k : {Case{1, -0.97f, -0.03f, 0.0399f, 0.9601f}, Case{2, -0.97f, -0.03f, -0.9202f, 0.9202f},
                          Case{3, -0.97f, 0.97f, 0.0399f, 0.9601f}, Case{4, -0.97f, -0.03f, 0.0399f, 0.9601f},
                          Case{7, -1, 1, -1, 1}}) {
        // The same pass is reused with its corner offsets still set from above. Mode 7
        // nevertheless expects the plain -1 to 1 quad, so the offsets must not show once a
        // quadrant is chosen.
        pass->SetViewportQuadrant(0, 0, 8, 8, k.mode);
        pass->GetCorners(corners);
        EXPECT_FLOAT_EQ(corners[0][0], k.x0) << k.mode;
        EXPECT_FLOAT_EQ(corners[1][0], k.x1) << k.mode;
        EXPECT_FLOAT_EQ(corners[0][1], k.y0) << k.mode;
        EXPECT_FLOAT_EQ(corners[2][1], k.y1) << k.mode;
    }
    pass->Release();
}

TEST(QuadPassVerticesTest, TheWholeQuadLessThePixelOffset)
{
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    const float offset[2] = {0.5f, -0.5f};
    struct Vertex
    {
        float position[3];
        uint32_t colour;
        float uv[2];
    } vertices[4];
    // WriteVertices gets raw memory and a stride, so the struct must have no padding: 12 bytes of
    // position, 4 of colour and 8 of uv.
    static_assert(sizeof(Vertex) == 24);
    cQuadPass::WriteVertices(corners, offset, 64.0f, 32.0f, vertices, sizeof(Vertex));
    // x less 2 x 0.5 / 64, z less 2 x -0.5 / 32.
    const float expected[4][4] = {{-1.015625f, -0.96875f, 0, 1},
                                  {0.984375f, -0.96875f, 1, 1},
                                  {0.984375f, 1.03125f, 1, 0},
                                  {-1.015625f, 1.03125f, 0, 0}};
    // The quad lies in the x-z plane: a corner's second value lands in position[2] and position[1]
    // stays 0. v runs against z, so the z = -1 edge gets v = 1.
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(vertices[i].position[0], expected[i][0]) << i;
        EXPECT_EQ(vertices[i].position[1], 0.0f);
        EXPECT_FLOAT_EQ(vertices[i].position[2], expected[i][1]) << i;
        EXPECT_EQ(vertices[i].colour, 0xFFFFFFFFu);
        EXPECT_EQ(vertices[i].uv[0], expected[i][2]);
        EXPECT_EQ(vertices[i].uv[1], expected[i][3]);
    }
}

TEST_F(QuadPassTest, AStepOfOneDrawsAPassAFrameAndPostsOnce)
{
    constexpr uint32_t kDone = 0x7001;
    Count(kDone);
    const RenderTargetHandle target = Targets()->Acquire(16, 16, 21, 0, -1, 0);
    auto* list = new cQuadPassList;
    list->AddRef();
    list->Start();
    for (int i = 0; i < 3; ++i) {
        cQuadPass* pass = NewPass(0x5001, target, target);
        list->Add(pass);
        // The list has to hold its own reference, since the test's goes here and the pass is drawn
        // frames later.
        pass->Release();
    }
    list->SetStep(1);
    auto* message = new OV::MessageBasicRC(0, 1);
    message->AddRef();
    list->SetCompletion(kDone, message);
    message->Release();
    JobParams params;
    params.post = true;
    QueueJob(list, params);
    for (uint32_t frame = 1; frame <= 3; ++frame) {
        Frame();
        EXPECT_EQ(list->GetNextIndex(), frame);
        EXPECT_EQ(mCounter.Count(kDone), frame == 3 ? 1 : 0);
    }
    // A fourth frame, past the last pass, must not post again.
    Frame();
    EXPECT_EQ(mCounter.Count(kDone), 1);

    // Step 0: all at once, never a message.
    auto* whole = new cQuadPassList;
    whole->AddRef();
    whole->Start();
    cQuadPass* pass = NewPass(0x5001, target, target);
    whole->Add(pass);
    pass->Release();
    auto* other = new OV::MessageBasicRC(0, 1);
    other->AddRef();
    whole->SetCompletion(kDone + 1, other);
    other->Release();
    // Counted before the job is queued, so a zero below means that nothing was posted, not that
    // nobody listened.
    Count(kDone + 1);
    QueueJob(whole, params);
    Frame();
    Frame();
    EXPECT_EQ(mCounter.Count(kDone + 1), 0);
    for (cQuadPassList* l : {list, whole}) {
        // Reset lets go of the passes before the target they draw to is released.
        l->Reset();
        EXPECT_TRUE(l->GetPasses().empty());
        l->Release();
    }
    Targets()->ReleaseTarget(target.mPage, target.mSlot);
}

} // namespace
