// The ambient-occlusion bake of the bake manager: N directions, one job each, then the post
// chain that cleans the accumulated result into the output target.
#include "graphics/lighting/bake/BakeManager.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/PropertyList.h"
#include "graphics/core/maths/Vector.h"
#include "graphics/core/system/services/GraphicsSystem.h"
#include "graphics/lighting/bake/AmbientOcclusionJob.h"
#include "graphics/lighting/bake/BakeDirections.h"
#include "graphics/lighting/bake/BakeMessages.h"
#include "graphics/world/Viewer.h"
#include "graphics/world/models/ModelWorld.h"

#include <algorithm>
#include <cmath>

namespace Bake {

namespace {

constexpr uint32_t kPropWindowScale = 0x04EE8A87;
constexpr uint32_t kPropMode = 0x04EFAF18;
constexpr uint32_t kPropLift = 0x04EFBDC8;
constexpr uint32_t kPropPeriod = 0x04EFD359;
constexpr uint32_t kPropCount = 0x05B99DE4;
constexpr uint32_t kPropStrength = 0x026CABBF;
constexpr uint32_t kPropOffset = 0x026DC91E;
constexpr uint32_t kPropBlurWeight = 0x027C7387;
constexpr uint32_t kPropSmallCopy = 0x1A91189C;

// windowScale and lift count only for a bake framed from a box. Mode 1 turns on the mirroring of
// downward directions, with period as its step. strength and offset are used only by the longer
// post chain.
struct BakeProperties
{
    float windowScale = 1.0f;
    int32_t mode = 0;
    float lift = 0.0f;
    int32_t period = 4;
    int32_t count = 64;
    float strength = 1.0f, offset = 0.0f, blurWeight = 0.5f;
};

// The settings of the list; the defaults when it cannot be found.
BakeProperties ReadProperties(uint32_t listId)
{
    BakeProperties p;
    cPropertyList* list = nullptr;
    IPropertyManager* properties = GetPropertyManager();
    if (!properties || !properties->GetPropertyList(listId, kBakePropertyGroup, list) || !list)
        return p;
    cPropertyList::GetFloat(list, kPropWindowScale, p.windowScale);
    cPropertyList::GetInt32(list, kPropMode, p.mode);
    cPropertyList::GetFloat(list, kPropLift, p.lift);
    cPropertyList::GetInt32(list, kPropPeriod, p.period);
    cPropertyList::GetInt32(list, kPropCount, p.count);
    cPropertyList::GetFloat(list, kPropStrength, p.strength);
    cPropertyList::GetFloat(list, kPropOffset, p.offset);
    cPropertyList::GetFloat(list, kPropBlurWeight, p.blurWeight);
    list->Release();
    return p;
}

// A unit vector perpendicular to v.
void Perpendicular(const float v[3], float out[3])
{
    // Zeroing the smallest component and swapping the other two with one sign changed gives a zero
    // dot product with v. Dropping the smallest one keeps the result of a unit vector well away
    // from zero length before it is normalised: (0, 0, -1) gives (0, 1, 0).
    const float ax = std::fabs(v[0]), ay = std::fabs(v[1]), az = std::fabs(v[2]);
    if (ax <= ay && ax <= az)
        out[0] = 0, out[1] = -v[2], out[2] = v[1];
    else if (ay <= az)
        out[0] = v[2], out[1] = 0, out[2] = -v[0];
    else
        out[0] = -v[1], out[1] = v[0], out[2] = 0;
    NormalizeVector3(out, out);
}

} // namespace

// Gathers what the two kinds of bake differ in for StartAmbientOcclusion. fromBox picks the
// framing and sourceFlag the post chain: true runs the long one with the splatter target, false
// stops once the output is written. The pointers are borrowed; each job takes its own references
// in SetUp.
struct cBakeManager::AOSettings
{
    RenderTargetHandle output;
    cModelWorld* world = nullptr;
    std::vector<cMeshData*> meshes;
    uint32_t doneId = 0;
    uint32_t listId = 0;
    bool useMeshes = false;
    bool sourceFlag = true;
    int32_t passFlag = 0;
    bool fromBox = false;
    Box box;
};

bool cBakeManager::BakeAmbientOcclusion(const RenderTargetHandle& output, cModelWorld* world,
                                        const std::vector<cMeshData*>& meshes, uint32_t doneId,
                                        uint32_t propertyListId, bool useMeshes)
{
    AOSettings s;
    s.output = output;
    s.world = world;
    s.meshes = meshes;
    s.doneId = doneId;
    s.listId = propertyListId;
    s.useMeshes = useMeshes;
    return StartAmbientOcclusion(s);
}

bool cBakeManager::BakeModelAmbientOcclusion(uint32_t keyLow, uint32_t keyHigh, const Box& box, uint32_t doneId,
                                             uint32_t propertyListId, uint32_t targetSetting)
{
    // Tested here as well as in StartAmbientOcclusion, because ReleaseBakeModel below would
    // otherwise destroy the model that a running bake still draws.
    if (mBusy || !mInitialised)
        return false;
    cGraphicsSystem* system = GetGraphicsSystem();
    AOSettings s;
    s.doneId = doneId;
    s.listId = propertyListId;
    s.sourceFlag = false;
    s.passFlag = 1;
    s.fromBox = true;
    s.box = box;
    s.world = mBakeWorld;
    if (system) {
        system->SetBakeSize(targetSetting);
        s.output = system->GetTargetHandle(cGraphicsSystem::kAORTT);
    }
    // The model is loaded once the bake is accepted (StartAmbientOcclusion refuses first).
    const BakeProperties p = ReadProperties(propertyListId);
    if (p.count <= 0)
        return false;
    ReleaseBakeModel();
    if (mBakeWorld)
        mBakeModel = mBakeWorld->CreateModel(keyLow, keyHigh, 0);
    return StartAmbientOcclusion(s);
}

bool cBakeManager::RequestAmbientOcclusion(const AmbientOcclusionRequest& request)
{
    Box box;
    for (int i = 0; i < 3; ++i)
        box.min[i] = request.mBoundsMin[i], box.max[i] = request.mBoundsMax[i];
    // A negative size becomes 0 before the cast, since -1 would turn into 4294967295.
    return BakeModelAmbientOcclusion(request.mHookInstance, request.mHookGroup, box, request.mDoneMessage,
                                     request.mSettingsId, uint32_t(std::max(0, request.mSize)));
}

bool cBakeManager::StartAmbientOcclusion(const AOSettings& s)
{
    if (mBusy || !mInitialised)
        return false;
    const BakeProperties p = ReadProperties(s.listId);
    // A count from data: none at all would leave the bake waiting for a message that never
    // comes, more than the table holds would run past the jobs and the directions.
    if (p.count <= 0)
        return false;
    const uint32_t n = std::min<uint32_t>(uint32_t(p.count), kDirectionCount);
    mBusy = true;
    mSourceFlag = s.sourceFlag;

    cGraphicsSystem* system = GetGraphicsSystem();
    RenderTargetHandle scratch0, scratch1, depth;
    if (system) {
        scratch0 = system->GetBakeBufferHandle(0);
        scratch1 = system->GetBakeBufferHandle(1);
        depth = system->GetTargetHandle(cGraphicsSystem::kShadowRTT);
    }
    mBakeViewer->SetRenderPass(9, s.passFlag);

    float centre[3] = {0, 0, 0};
    float radius = 1.0f;
    if (s.fromBox) {
        BoxCentre(s.box, centre);
        // A box without extent still gets a radius of 1, so the far clip stays above zero.
        radius = HalfDiagonal(s.box) + 1.0f;
    } else if (s.useMeshes) {
        BoundMeshes(s.meshes, centre, radius);
    } else {
        BoundModelWorld(s.world, centre, radius);
    }

    mAccumulationViewer->SetRenderPass(0, 0);
    const RenderTargetHandle visibility = scratch0;
    mAccumulationTarget = scratch1;
    // The weights of all n directions add up to one: 64 directions weigh 0.015625 each, so a full
    // value in every visibility image sums to 1 whatever the count.
    const float weight = 1.0f / float(n);
    cQuadPass* accumulate = NewCopyPass(45, visibility, mAccumulationTarget);
    accumulate->SetConstant(0, weight, weight, weight, 1.0f);
    accumulate->SetConstant(1, 0, 1, 1, 0);
    mAccumulation->Start();
    mAccumulation->Adopt(accumulate);
    mPending.clear();
    mDirectionsInFlight = n;

    // The camera sits one radius from the centre, so a far clip of twice the radius just reaches
    // the far side of the bounding sphere: radius 4 gives 8. Bakes without a box use five times
    // the radius, here 20, and ignore windowScale and lift.
    const float window = s.fromBox ? p.windowScale * radius : radius;
    const float farClip = s.fromBox ? 2.0f * radius : 5.0f * radius;
    const float lift = s.fromBox ? p.lift : 0.0f;
    const float clear = s.fromBox ? 0.0f : 1.0f;
    const std::vector<cMeshData*> noMeshes;
    int32_t lower = 0;
    const auto& table = DirectionTable();
    for (uint32_t i = 0; i < n; ++i) {
        float d[3] = {table[i][0], table[i][1], table[i][2]};
        // In mode 1 every period-th downward direction is mirrored upward and the others stay.
        // Entries with an odd i point down, so with period 4 the first one mirrored is i = 7,
        // whose z goes from -0.875 to 0.875. A period of 0 or less never matches the count and
        // mirrors none.
        if (p.mode == 1 && d[2] < 0.0f && ++lower == p.period) {
            d[2] = std::fabs(d[2]);
            lower = 0;
        }
        cViewer* viewer = mJobViewers[i].get();
        viewer->SetParallelViewWindow(window, window);
        viewer->SetNearClip(0.1f);
        viewer->SetFarClip(farClip);
        // The camera looks back along the direction at the centre. The rotation's rows are first,
        // the view axis and their cross product, which makes a right-handed orthonormal frame; the
        // roll about the axis is whatever Perpendicular yields.
        const float axis[3] = {-d[0], -d[1], -d[2]};
        float first[3];
        Perpendicular(axis, first);
        float third[3] = {first[1] * axis[2] - first[2] * axis[1], first[2] * axis[0] - first[0] * axis[2],
                          first[0] * axis[1] - first[1] * axis[0]};
        NormalizeVector3(third, third);
        Transform camera;
        for (int c = 0; c < 3; ++c) {
            camera.mRotation.m[c] = first[c];
            camera.mRotation.m[3 + c] = axis[c];
            camera.mRotation.m[6 + c] = third[c];
            camera.mPosition[c] = centre[c] + d[c] * radius;
        }
        camera.mPosition[2] += lift;
        camera.mFlags = Transform::kFlagRotation | Transform::kFlagPosition;
        viewer->SetCameraTransform(camera);
        viewer->SetRenderPass(2, 0);
        viewer->SetClearColor(clear, 0, 0, 0);

        // The settings are gone by the time the handlers run, so the message carries what they
        // need: the target as two words, the done id and the list id.
        DirectionMessage direction{i, s.doneId, n, uint32_t(s.output.mSlot), uint32_t(s.output.mPage), s.listId};
        OV::MessageBasicRC* message = direction.Make();
        // SetUp ignores a job that is still set up, so the jobs of the former bake must have been
        // reset, as OnDirectionDone and CancelAmbientOcclusion do.
        mJobs[i]->SetUp(s.world, s.fromBox ? noMeshes : s.meshes, viewer, mBakeViewer.get(), depth, visibility, i,
                        s.fromBox ? false : s.useMeshes);
        JobParams params;
        params.afterId = kMsgBakeAmbOccDirectionDone;
        params.after = message;
        mPending.push_back(QueueJob(mJobs[i], params));
        message->Release();
    }
    return true;
}

void cBakeManager::ResetDirections(uint32_t count)
{
    for (uint32_t i = 0; i < count && i < kDirectionCount; ++i)
        if (mJobs[i] && mJobs[i]->IsSetUp())
            mJobs[i]->Reset();
}

void cBakeManager::ReleaseBakeModel()
{
    if (mBakeModel && mBakeWorld)
        mBakeWorld->DestroyModel(mBakeModel, false);
    mBakeModel = 0;
}

void cBakeManager::OnDirectionDone(OV::MessageBasicRC* m)
{
    if (!m || !mBusy)
        return;
    const DirectionMessage d = DirectionMessage::Read(*m);
    // One message belongs to each direction, and only that of the highest index goes on, 63 out of
    // 64. This relies on the jobs running in the order they were queued.
    if (d.index + 1 != d.count)
        return;
    ResetDirections(d.count);
    mAccumulation->Reset();
    // The model can go now, because the post chain works on images only.
    ReleaseBakeModel();
    OV::MessageBasicRC* done = DirectionsDoneMessage{d.doneId, d.output1, d.output0, d.list}.Make();
    if (Zo::Messaging::MessageServer* server = GetMessageManager())
        server->Send(kMsgBakeAmbOccDirectionsDone, done);
    done->Release();
}

void cBakeManager::OnDirectionsDone(OV::MessageBasicRC* m)
{
    if (!m || !mBusy)
        return;
    const DirectionsDoneMessage d = DirectionsDoneMessage::Read(*m);
    const BakeProperties p = ReadProperties(d.list);
    const float ks = p.strength, ko = p.offset, kw = p.blurWeight;
    cGraphicsSystem* system = GetGraphicsSystem();
    RenderTargetHandle vis, acc, ao, splatter, small;
    if (system) {
        vis = system->GetBakeBufferHandle(0);
        acc = system->GetBakeBufferHandle(1);
        ao = system->GetTargetHandle(cGraphicsSystem::kAORTT);
        splatter = system->GetTargetHandle(cGraphicsSystem::kSplatterRTT);
        small = system->GetTargetHandle(cGraphicsSystem::kSmallFinalBakedRTT);
    }
    const RenderTargetHandle output{int32_t(d.output0), int32_t(d.output1)};
    auto* list = new cQuadPassList;
    list->AddRef();
    list->Start();
    // The passes alternate between the two bake buffers, each reading what the one before wrote,
    // because a target cannot be sampled while it is drawn to. The accumulated image starts in
    // acc. Both buffers may be overwritten, as no direction is left to draw.
    cQuadPass* pass = NewCopyPass(231, acc, vis);
    pass->AddSource(acc);
    pass->SetConstant(0, 1, 1, 1, 1);
    pass->SetConstant(1, 1, 1, 1, 0);
    list->Adopt(pass);
    list->Adopt(NewCopyPass(221, vis, acc));
    list->Adopt(NewCopyPass(210, acc, vis));
    pass = NewCopyPass(210, vis, acc);
    if (mSourceFlag)
        pass->SetClear(1, 1, 1, 1);
    list->Adopt(pass);
    pass = NewCopyPass(101, acc, vis);
    if (mSourceFlag) {
        pass->SetConstant(0, 1, kw, 0, 0);
        pass->SetClear(1, 1, 1, 1);
    } else {
        pass->SetConstant(0, 1, kw, kw, 0);
        pass->SetClear(0, 0, 0, 0);
    }
    list->Adopt(pass);
    // Without the source flag the chain ends here, in the output itself. With it the result is
    // parked in ao, which frees both buffers for the splatter passes.
    pass = NewCopyPass(101, vis, mSourceFlag ? ao : output);
    if (mSourceFlag) {
        pass->SetConstant(0, 1, kw, 0, 0);
        pass->SetClear(1, 1, 1, 1);
    }
    list->Adopt(pass);
    if (mSourceFlag) {
        pass = NewCopyPass(231, splatter, vis);
        pass->AddSource(splatter);
        pass->SetConstant(0, 1, 1, 1, 1);
        pass->SetConstant(1, 1, 1, 1, 0);
        list->Adopt(pass);
        list->Adopt(NewCopyPass(210, vis, acc));
        list->Adopt(NewCopyPass(210, acc, vis));
        // Joins the parked occlusion with the splatter image left in vis. The strength goes in as
        // x of constant 0 and the offset as z of constant 3.
        pass = NewCopyPass(203, ao, acc);
        pass->AddSource(vis);
        pass->SetConstant(0, ks, 1, 1, 1);
        pass->SetConstant(3, 0, 0, ko, 0);
        pass->SetClear(0, 0, 0, 0);
        list->Adopt(pass);
        pass = NewCopyPass(0x4F8E3F8E, acc, output);
        pass->AddSource(splatter);
        list->Adopt(pass);
        if (AppPropertyList().GetBool(kPropSmallCopy)) {
            pass = NewCopyPass(0x88549F64, output, small);
            pass->SetConstant(0, 1.2f, 1, 1, 1);
            pass->SetConstant(1, 0, 1, 1, 0);
            list->Adopt(pass);
        }
    }
    OV::MessageBasicRC* done = MakeWords(kMsgBakeChainDone, {d.doneId, 0, 1});
    done->SetPointer(1, list);
    // The direction jobs have all run, so their sequence numbers are dropped; from here on a
    // cancel has only the chain to withdraw.
    mPending.clear();
    JobParams params;
    params.afterId = kMsgBakeChainDone;
    params.after = done;
    // mChain takes over the reference from the AddRef above, and CancelAmbientOcclusion releases
    // it.
    mChain = list;
    mPending.push_back(QueueJob(list, params));
    done->Release();
}

void cBakeManager::CancelAmbientOcclusion()
{
    // Both message handlers return at once while this is clear, so a message that still arrives
    // after the cancel starts no post chain.
    mBusy = false;
    ResetDirections(mDirectionsInFlight);
    if (mAccumulation)
        mAccumulation->Reset();
    mDirectionsInFlight = 0;
    ReleaseBakeModel();
    for (uint32_t sequence : mPending)
        WithdrawJob(sequence);
    mPending.clear();
    if (mChain) {
        mChain->Reset();
        mChain->Release();
        mChain = nullptr;
    }
}

} // namespace Bake
