// The ambient-occlusion bake: directions, jobs over frames, the post chain, cancel, the
// refusals, and a model bake drawing the bake world, which stays disabled. Direction values
// come from scipy.stats.qmc.Halton(d=2, scramble=False) points 1.. mapped as z = 2 u - 1,
// azimuth = 4 pi v.
#include "graphics/lighting/bake/tests/BakeTestSupport.h"

#include "graphics/lighting/bake/AmbientOcclusionJob.h"
#include "graphics/lighting/bake/BakeDirections.h"
#include "graphics/lighting/bake/BakeMessages.h"

#include "app/kernel/PropertyTextReader.h"
#include "app/kernel/render/MeshData.h"
#include "graphics/mesh/instance/ModelInstance.h"
#include "app/script/linescript/Parser.h"
#include "testing/paths/TestPaths.h"

#include "compat/d3dx9/d3dx9.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

namespace LineScript {
// The sample settings test takes one reference to the parser this returns and drops it after
// reading.
Parser* CreateParser();
}

namespace {

using namespace BakeTest;
using namespace Bake;

// Instance id of the settings list. No list exists under it until a test calls Settings, which is
// how the default values get tested.
constexpr uint32_t kList = 0x200;
constexpr uint32_t kDone = 0xE1;
constexpr uint32_t kPropCount = 0x05B99DE4, kPropMode = 0x04EFAF18, kPropPeriod = 0x04EFD359;
constexpr uint32_t kPropSmallCopy = 0x1A91189C;
constexpr uint32_t kPropDrawModels = 5; // bool: model worlds draw

// The bake world's model: a mesh reaching 1 each way (its draw entry needs no geometry).
bool LoadUnitModel(uint32_t, uint32_t, cModelInstance*& out, uint32_t)
{
    auto* mesh = new cModelInstance;
    mesh->AddRef();
    // Reaches from -1 to 1 on each axis, so the corners lie at sqrt(3), about 1.732, and the
    // radius of 1.8 just encloses them.
    for (int i = 0; i < 3; ++i)
        mesh->boundsMin[i] = -1, mesh->boundsMax[i] = 1;
    mesh->radius = 1.8f;
    out = mesh;
    return true;
}

// Shared setup for the bake tests: counts the two messages they wait for, writes the bake's
// settings and starts a plain bake with no meshes.
class AmbientOcclusionTest : public BakeFixture
{
protected:
    void SetUp() override
    {
        BakeFixture::SetUp();
        Count(kDone);
        Count(kMsgBakeAmbOccDirectionDone);
    }
    void TearDown() override
    {
        // The app's property list is shared beyond this fixture, so the value set by the post
        // chain test is taken out again here.
        AppPropertyList().RemoveProperty(kPropSmallCopy);
        // Some tests end with a bake still running. It is cancelled while the manager still
        // exists, before the base fixture is torn down.
        mManager->CancelAmbientOcclusion();
        BakeFixture::TearDown();
    }
    // The bake's property list (made on first use; later calls overwrite its values).
    void Settings(std::initializer_list<std::pair<uint32_t, int32_t>> values)
    {
        if (!mList) {
            mList = new cPropertyList;
            mList->SetResourceKey({kList, kPropertyListTypeId, kBakePropertyGroup});
            mProperties.Add(mList);
        }
        // Only the ids passed in are written; others keep the value of an earlier call in the same
        // test.
        for (auto [id, value] : values)
            mList->SetProperty(id, ZoVariant(value));
    }
    cPropertyList* mList = nullptr;
    // Empty meshes and materials are enough here, since these tests look at scheduling, cameras
    // and messages. The result is false when the manager refuses the bake.
    bool Bake() { return mManager->BakeAmbientOcclusion({}, nullptr, {}, kDone, kList, false); }
    Transform CameraOf(uint32_t job)
    {
        Transform t;
        mManager->GetJobViewer(job)->GetCameraTransform(t);
        return t;
    }
};

// Worked for index 0, which is Halton point 1 with u = 1/2 and v = 1/3: z = 2 * 1/2 - 1 = 0 and
// the azimuth is 4 pi / 3, which gives (-0.5, -0.866025, 0). The table thus starts at point 1, one
// ahead of its index.
TEST(BakeDirectionsTest, TheTableIsTheHaltonSequenceOnTheSphere)
{
    struct Entry
    {
        int index;
        float d[3];
    };
    // The first four entries fix the order. Index 100 and the last one, 1023, catch an error that
    // builds up along the sequence: for 1023, u is 1/2048, so z is 1/1024 - 1 = -0.999023.
    for (const Entry& e : {Entry{0, {-0.5f, -0.866025f, 0.0f}}, Entry{1, {-0.433013f, 0.75f, -0.5f}},
                           Entry{2, {0.150384f, 0.852869f, 0.5f}}, Entry{3, {0.506691f, -0.425164f, -0.75f}},
                           Entry{100, {-0.952922f, 0.061685f, 0.296875f}},
                           Entry{1023, {-0.010344f, 0.042956f, -0.999023f}}})
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(DirectionTable()[e.index][c], e.d[c], 2e-6f) << e.index;
}

TEST_F(AmbientOcclusionTest, DefaultsRunSixtyFourDirectionsInTableOrder)
{
    // No property list: 64 directions, mode 0.
    ASSERT_TRUE(Bake());
    EXPECT_TRUE(mManager->IsBusy());
    EXPECT_EQ(mManager->GetDirectionsInFlight(), 64u);
    EXPECT_EQ(mManager->GetPendingJobs().size(), 64u);
    // Exactly the first 64 jobs are set up, so the last used and the first unused one mark the
    // border.
    EXPECT_TRUE(mManager->GetJob(63)->IsSetUp());
    EXPECT_FALSE(mManager->GetJob(64)->IsSetUp());
    // Each job's camera sits on its direction (centre 0, radius 1) and looks back along it.
    for (uint32_t i = 0; i < 4; ++i) {
        const Transform t = CameraOf(i);
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(t.mPosition[c], DirectionTable()[i][c], 1e-6f);
            // Elements 3 to 5 of the rotation hold the direction the camera looks along, which is
            // the opposite of the direction it sits on.
            EXPECT_NEAR(t.mRotation.m[3 + c], -DirectionTable()[i][c], 1e-5f);
        }
    }
    EXPECT_EQ(mManager->GetAccumulationList()->GetPasses().size(), 1u);
    EXPECT_EQ(mManager->GetAccumulationList()->GetPasses()[0]->GetMaterial(), 45u);
    // Each direction adds 1/64 of its result, so 64 of them sum to full weight.
    EXPECT_FLOAT_EQ(mManager->GetAccumulationList()->GetPasses()[0]->GetConstant(0)[0], 1.0f / 64);
    FramesUntil(kDone);
    // Asserted rather than expected, because the payloads read next mean little if the bake never
    // finished.
    ASSERT_EQ(mCounter.Count(kDone), 1);
    const auto& directions = mCounter.mPayloads[kMsgBakeAmbOccDirectionDone];
    ASSERT_EQ(directions.size(), 64u);
    // The first payload word is the direction's index, so this shows that the directions finish in
    // table order.
    for (uint32_t i = 0; i < 64; ++i)
        EXPECT_EQ(directions[i][0], i);
    // Completion leaves the manager idle with its jobs cleared, which is what lets the next bake
    // start.
    EXPECT_FALSE(mManager->IsBusy());
    EXPECT_FALSE(mManager->GetJob(0)->IsSetUp());
    EXPECT_TRUE(mManager->GetPendingJobs().empty());
}

// Even indices have z of 0 or more and odd ones z below 0, so lower directions alternate with
// upper ones. With period 4 the fourth and eighth lower ones are turned up: index 7 has z = 2 *
// 1/16 - 1 = -0.875 and its camera sits at +0.875.
TEST_F(AmbientOcclusionTest, ModeOneMirrorsEveryFourthLowerDirection)
{
    Settings({{kPropCount, 16}, {kPropMode, 1}, {kPropPeriod, 4}});
    ASSERT_TRUE(Bake());
    // Lower directions in order: 1, 3, 5, 7 (the fourth), 9, 11, 13, 15 (the eighth).
    for (uint32_t i = 0; i < 16; ++i) {
        // With no meshes the centre is 0 and the radius 1, so the camera's z can be compared with
        // the table's directly.
        const float z = DirectionTable()[i][2];
        const bool mirrored = i == 7 || i == 15;
        EXPECT_NEAR(CameraOf(i).mPosition[2], mirrored ? -z : z, 1e-6f) << i;
    }
}

// The smallest accepted count: the first direction is also the last, so the same job has to start
// the post chain.
TEST_F(AmbientOcclusionTest, OneDirectionCompletesTheBake)
{
    Settings({{kPropCount, 1}});
    ASSERT_TRUE(Bake());
    FramesUntil(kDone);
    ASSERT_EQ(mCounter.Count(kMsgBakeAmbOccDirectionDone), 1);
    // The payload carries the direction index first and the bake's done id second.
    const std::vector<uint32_t>& words = mCounter.mPayloads[kMsgBakeAmbOccDirectionDone][0];
    EXPECT_EQ(words[0], 0u);
    EXPECT_EQ(words[1], kDone);
    EXPECT_EQ(words[2], 1u);
    EXPECT_EQ(mCounter.Count(kDone), 1);
}

// A plain bake and a model bake share the busy state, so either is refused while one runs. The
// unchanged pending count shows that a refusal queues nothing.
TEST_F(AmbientOcclusionTest, ASecondBakeWhileBusyIsRefused)
{
    ASSERT_TRUE(Bake());
    const size_t pending = mManager->GetPendingJobs().size();
    EXPECT_FALSE(Bake());
    EXPECT_FALSE(mManager->BakeModelAmbientOcclusion(1, 2, Box(), kDone, kList, 64));
    EXPECT_EQ(mManager->GetPendingJobs().size(), pending);
}

TEST_F(AmbientOcclusionTest, DirectionCountsFromDataAreBounded)
{
    // None would never finish: refused, not busy.
    for (int32_t count : {0, -3}) {
        // Both values run in one test, so the second also shows that the first refusal left the
        // manager able to answer again.
        Settings({{kPropCount, count}});
        EXPECT_FALSE(Bake()) << count;
        EXPECT_FALSE(mManager->IsBusy());
        EXPECT_TRUE(mManager->GetPendingJobs().empty());
    }
    // More than the table: cut to its 1024 directions.
    Settings({{kPropCount, 5000}});
    ASSERT_TRUE(Bake());
    // This bake isn't run to its end; TearDown cancels it.
    EXPECT_EQ(mManager->GetDirectionsInFlight(), 1024u);
    EXPECT_EQ(mManager->GetPendingJobs().size(), 1024u);
}

// A plain bake's chain has 11 passes, the small copy setting adds one, and a model bake's chain
// has 6.
TEST_F(AmbientOcclusionTest, ThePostChainsPasses)
{
    struct Case
    {
        bool model, smallCopy;
        size_t passes;
    };
    for (const Case& c : {Case{false, false, 11}, Case{false, true, 12}, Case{true, false, 6}}) {
        // The counts would otherwise carry over, and the done message of the previous case would
        // satisfy this one at once.
        mCounter.mCounts.clear();
        AppPropertyList().SetBool(kPropSmallCopy, c.smallCopy);
        // One direction means that a single frame is enough to reach the post chain.
        Settings({{kPropCount, 1}});
        ASSERT_TRUE(c.model ? mManager->BakeModelAmbientOcclusion(1, 2, Box(), kDone, kList, 64) : Bake());
        Frame(); // the direction, then its chain is queued
        ASSERT_NE(mManager->GetPostChain(), nullptr);
        EXPECT_EQ(mManager->GetPostChain()->GetPasses().size(), c.passes);
        // The direction's own job is gone by now, so the one left is the chain.
        EXPECT_EQ(mManager->GetPendingJobs().size(), 1u);
        FramesUntil(kDone);
        EXPECT_EQ(mCounter.Count(kDone), 1);
        EXPECT_FALSE(mManager->IsBusy());
    }
}

// Covers the moment when the directions are finished but the result isn't: the chain is queued and
// the done message hasn't been posted.
TEST_F(AmbientOcclusionTest, ACancelDuringThePostChainWithdrawsIt)
{
    Settings({{kPropCount, 1}});
    ASSERT_TRUE(Bake());
    Frame();
    ASSERT_NE(mManager->GetPostChain(), nullptr);
    mManager->CancelAmbientOcclusion();
    EXPECT_FALSE(mManager->IsBusy());
    EXPECT_EQ(mManager->GetPostChain(), nullptr);
    EXPECT_TRUE(mManager->GetPendingJobs().empty());
    // Enough frames for a chain still in the queue to run and post its message, so a count of 0
    // shows that it was withdrawn.
    for (int i = 0; i < 4; ++i)
        Frame();
    EXPECT_EQ(mCounter.Count(kDone), 0);
    // Idle again: a new bake is accepted.
    EXPECT_TRUE(Bake());
}

// Goes through the IThumbnailRenderer interface instead of the manager's own methods, and checks
// that the request's size, bounds and settings reach the bake.
TEST_F(AmbientOcclusionTest, TheSkinPaintsRequestBakesAModelIntoTheOcclusionTarget)
{
    Settings({{kPropCount, 2}});
    AmbientOcclusionRequest request;
    request.mHookInstance = 0x1234;
    request.mHookGroup = 0x5678;
    request.mBoundsMin[0] = request.mBoundsMin[1] = request.mBoundsMin[2] = -1;
    request.mBoundsMax[0] = request.mBoundsMax[1] = request.mBoundsMax[2] = 1;
    request.mDoneMessage = kDone;
    request.mSettingsId = kList;
    request.mSize = 128;
    IThumbnailRenderer* renderer = mManager;
    ASSERT_TRUE(renderer->RequestAmbientOcclusion(request));
    EXPECT_EQ(mSystem->GetBakeSize(), 128u);
    EXPECT_EQ(mManager->GetDirectionsInFlight(), 2u);
    // Centre 0, radius half the diagonal + 1; the window and far clip from it.
    const float radius = std::sqrt(3.0f) + 1.0f;
    EXPECT_NEAR(CameraOf(0).mPosition[0], DirectionTable()[0][0] * radius, 1e-5f);
    FramesUntil(kDone);
    EXPECT_EQ(mCounter.Count(kDone), 1);
    const std::vector<uint32_t>& words = mCounter.mPayloads[kMsgBakeAmbOccDirectionDone][0];
    const RenderTargetHandle ao = mSystem->GetTargetHandle(cGraphicsSystem::kAORTT);
    // Payload words 3 and 4 name the target by slot and page, in that order.
    EXPECT_EQ(words[3], uint32_t(ao.mSlot));
    EXPECT_EQ(words[4], uint32_t(ao.mPage));
    renderer->CancelPendingWork();
    EXPECT_FALSE(mManager->IsBusy());
}

TEST_F(AmbientOcclusionTest, AModelBakeDrawsTheBakeWorldsModelAndLeavesTheWorldDisabled)
{
    // The model's description: its first level of detail by key.
    constexpr uint32_t kModel = 0x0000BEEFu, kModelGroup = 0x40625A11u, kLodKey = 0x00F9EFBBu;
    // The bake looks the model up by instance and group, so a description with a level of detail
    // must be registered before the bake starts.
    auto* description = new cPropertyList;
    description->SetResourceKey({kModel, kPropertyListTypeId, kModelGroup});
    ZoVariant lod;
    lod.SetKey(ZoVariant::Key{{kModel + 1, 0, kModelGroup}});
    description->SetProperty(kLodKey, lod);
    mProperties.Add(description);
    // The loaders are global. The test swaps in one that builds a mesh in memory and puts the
    // previous pair back at its end.
    const ModelInstanceLoaders previous = SetModelInstanceLoaders({&LoadUnitModel, nullptr});
    AppPropertyList().SetBool(kPropDrawModels, true); // as the program's settings have it
    cModelWorld* world = mManager->GetBakeWorld();
    ASSERT_NE(world, nullptr);
    ASSERT_FALSE(world->IsEnabled()); // as the bake renderer makes it
    Settings({{kPropCount, 1}});
    Box box;
    for (int i = 0; i < 3; ++i)
        box.min[i] = -1, box.max[i] = 1;
    ASSERT_TRUE(mManager->BakeModelAmbientOcclusion(kModel, kModelGroup, box, kDone, kList, 64));
    // Taken before the frame runs, since the model is let go when its only direction ends.
    const ModelRecord* model = world->GetModel(mManager->GetBakeModel());
    ASSERT_NE(model, nullptr);
    // Finishes the model's load first; the single direction would otherwise draw without the mesh.
    world->PumpLoads();
    Frame(); // the direction, whose end lets go of the model
    // Its visibility pass drew the world: the model was the one entry of the opaque draw list.
    ASSERT_EQ(world->GetDrawList(0).size(), 1u);
    // Compares addresses only. The record is not read through this pointer after the frame.
    EXPECT_EQ(world->GetDrawList(0)[0].record, model);
    FramesUntil(kDone);
    EXPECT_EQ(mCounter.Count(kDone), 1);
    // The world was drawn while disabled, and drawing must not switch it on as a side effect.
    EXPECT_FALSE(world->IsEnabled());
    AppPropertyList().RemoveProperty(kPropDrawModels);
    SetModelInstanceLoaders(previous);
}

// The mesh pass's meshes have no shaders of their own: one an earlier draw bound through the
// driver (the record knows it) is not what draws them.
TEST_F(AmbientOcclusionTest, TheMeshPassDrawsThroughNoShaderAnEarlierDrawLeftBound)
{
    IDirect3DDevice9* device = tz::graphics::Driver().device;
    ASSERT_NE(device, nullptr);
    // Sends each vertex to (2, 2, 0, 1), outside the clip volume, so a mesh drawn through it would
    // leave no pixels.
    const char* const text = "float4 main(float3 p : POSITION) : POSITION { return float4(2, 2, 0, 1); }\n";
    ID3DXBuffer* code = nullptr;
    ASSERT_EQ(D3DXCompileShader(text, uint32_t(std::strlen(text)), nullptr, nullptr, "main", "vs_2_0", 0, &code,
                                nullptr, nullptr),
              S_OK);
    IDirect3DVertexShader9* away = nullptr;
    ASSERT_EQ(device->CreateVertexShader(static_cast<const uint32_t*>(code->GetBufferPointer()), &away), D3D_OK);
    code->Release();
    device->SetVertexShader(away);
    // The device and the driver's record are set together, as after an ordinary draw. With the
    // device alone changed, the driver wouldn't know that there is a shader to unbind.
    tz::graphics::Driver().shadow.vertexShader = away;

    cMeshData* mesh = cMeshData::Create();
    RefSlot32 positions;
    positions.mUsage = kUsagePosition;
    positions.mType = kTypeVector3;
    positions.mDomain = kDomainPosition;
    // One triangle is the least geometry that makes the pass issue a draw call.
    const float points[3][3] = {{-1, 0, 0}, {1, 0, 0}, {0, 0, 2}};
    ASSERT_TRUE(positions.mData.Allocate(3, uint16_t(sizeof points[0])));
    for (int64_t i = 0; i < 3; ++i)
        std::memcpy(positions.mData.At(i), points[i], sizeof points[i]);
    mesh->mStreams.push_back(positions);
    MeshPart part;
    part.mVertexCount = 3;
    // The part finds its positions through stream 0, the one pushed just above.
    part.mStreamRefs.push_back({0, MeshStreamRef::kNoSlot});
    mesh->mParts = {part};
    mesh->mPrimitiveGroups = {{kMeshTriangleList, 0, 0, 3, 0}};
    cViewer* viewer = mManager->GetJobViewer(0);
    ASSERT_NE(viewer, nullptr);
    auto* job = new cAmbOccJob;
    // The job is reference counted, so the test takes a reference of its own and ends the job with
    // Release.
    job->AddRef();
    const RenderTargetHandle target = Targets()->Acquire(32, 32, 21, 0, -1, 0);
    job->SetUp(nullptr, {mesh}, viewer, viewer, target, target, 0, true);
    // Emptied right before the pass, so the calls counted below come from DrawAOMeshes alone.
    compat::d3d9::ClearCallLog();
    job->DrawAOMeshes(viewer, target, nullptr);
    // Without a draw call the check for an unbound shader would prove nothing.
    EXPECT_GT(compat::d3d9::CountCalls("DrawPrimitive") + compat::d3d9::CountCalls("DrawIndexedPrimitive"), 0u);
    EXPECT_EQ(compat::d3d9::Mirror(device).vertexShader, nullptr);
    // The device and the driver's record must agree, or a later draw could skip a shader change it
    // needs.
    EXPECT_EQ(compat::d3d9::Mirror(device).vertexShader, tz::graphics::Driver().shadow.vertexShader);
    job->Release();
    Targets()->ReleaseTarget(target.mPage, target.mSlot);
    mesh->Release();
    // Unbinds on both sides before the test's reference goes, so neither still points to the
    // shader when it is released.
    device->SetVertexShader(nullptr);
    tz::graphics::Driver().shadow.vertexShader = nullptr;
    away->Release();
}

// Reads the two shipped property files with the real text parser and checks the values the bake
// takes from them, so editing those files can fail this test.
TEST_F(AmbientOcclusionTest, TheSampleSettingsOfCreaturesAndFlora)
{
    // The default data folder's two lists, read from their property text.
    auto read = [&](const char* name, uint32_t instance) {
        std::ifstream file(QmTest::TestPath("QM_SOURCE_DIR") + "/data/default/Properties/Bake/" + name);
        // A missing file is reported by name here, apart from the wrong direction count it would
        // lead to.
        EXPECT_TRUE(file) << name;
        std::ostringstream text;
        text << file.rdbuf();
        auto* list = new cPropertyList;
        list->SetResourceKey({instance, kPropertyListTypeId, kBakePropertyGroup});
        LineScript::Parser* parser = LineScript::CreateParser();
        parser->AddRef();
        cPropertyTextReader reader(false, &mProperties);
        reader.ReadText(text.str(), *parser, *list);
        parser->Release();
        mProperties.Add(list);
    };
    read("CreatureOcclusion.txt", 0xF1CF8A9D);
    read("FloraOcclusion.txt", 0xF01F7F52);
    ASSERT_TRUE(mManager->BakeAmbientOcclusion({}, nullptr, {}, kDone, 0xF1CF8A9D, false));
    EXPECT_EQ(mManager->GetDirectionsInFlight(), 64u);
    // The second bake would be refused while the first is running.
    mManager->CancelAmbientOcclusion();
    ASSERT_TRUE(mManager->BakeAmbientOcclusion({}, nullptr, {}, kDone, 0xF01F7F52, false));
    EXPECT_EQ(mManager->GetDirectionsInFlight(), 32u);
    // Index 7 is the fourth lower direction, with z = -0.875 in the table, so a positive z shows
    // that the flora list turns on mirroring.
    EXPECT_GT(CameraOf(7).mPosition[2], 0.0f); // the fourth lower direction turned up
}

// A filter chain that finishes during a bake must not be taken for the bake's own post chain,
// which would end the bake early.
TEST_F(AmbientOcclusionTest, AnotherChainLeavesTheOcclusionBookkeepingAlone)
{
    constexpr uint32_t kFilterDone = 0xE2, kFilterBakeDone = 0xE3;
    Count(kFilterDone);
    Count(kFilterBakeDone);
    // The splatter filter first in the queue, then a bake of 64 directions.
    OV::MessageBasicRC* request = FilterSplatterMessage{kFilterDone, 0, 0}.Make();
    mServer.Send(kMsgBakeFilterSplatter, request);
    // Drops the reference from Make once the message has been sent.
    request->Release();
    ASSERT_TRUE(Bake());
    mManager->FilterBakeTargets(kFilterBakeDone);
    // Counts the 64 directions alone: neither filter request appears among the pending occlusion
    // jobs.
    EXPECT_EQ(mManager->GetPendingJobs().size(), 64u);
    Frame(); // the filter chain and four directions
    EXPECT_EQ(mCounter.Count(kFilterDone), 1);
    EXPECT_TRUE(mManager->IsBusy());
    // Four directions ran in this frame, and 64 - 4 leaves 60. The finished filter chain took
    // nothing off the count.
    EXPECT_EQ(mManager->GetPendingJobs().size(), 60u);
    FramesUntil(kDone);
    EXPECT_EQ(mCounter.Count(kDone), 1);
    EXPECT_FALSE(mManager->IsBusy());
}

} // namespace
