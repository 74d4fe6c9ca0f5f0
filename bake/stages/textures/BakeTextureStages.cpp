/*
 * Runs one bake at a time as a chain of message handlers, each doing its step and then sending,
 * posting or handing to a job the message that starts the next. What must outlast a handler lives
 * in members: the holder with the geometry lists, the placed copies of the parts, and mpImages,
 * the images of the one map in work. Maps therefore go through read-back, compression and storing
 * one after another, and the target in slot 1 of the texture messages tells which map mpImages
 * belongs to. When a draw, read-back or store fails, the chain moves on to a later stage, so the
 * bake still reaches its end.
 */
#include "bake/stages/textures/BakeTextureStages.h"

#include "bake/stages/batches/PartBatchSets.h"
#include "bake/stages/render/GeometryReady.h"
#include "bake/stages/textures/BakeMapCompression.h"
#include "bake/stages/textures/BakedMaterial.h"
#include "graphics/core/textures/MaterialInfo.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/messaging/MessageServer.h"
#include "app/kernel/AppLog.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/IJobManager.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/render/MeshData.h"
#include "graphics/core/maths/Transform.h"
#include "graphics/core/textures/DXTCompressor.h"
#include "graphics/core/textures/ImageData.h"
#include "graphics/core/textures/ImageLevel.h"
#include "graphics/core/textures/MipChain.h"
#include "graphics/core/textures/TextureManager.h"

namespace BakeTextures {
namespace {

using OV::Graphics::cImageLevel;
using OV::Graphics::cMipChain;

// A stage message carrying the target in slot 1 (one reference for the caller).
OV::MessageBasicRC* StageMessage(uint32_t id, int32_t target)
{
    auto* message = new OV::MessageBasicRC(id, 2);
    message->AddRef();
    message->SetInt32(1, target);
    return message;
}

// Posting lets the current handler return before the next stage runs, which spreads the part
// batches over time instead of nesting one step inside another.
void PostStage(uint32_t id)
{
    if (Zo::Messaging::MessageServer* server = GetMessageManager())
        server->Post(id, nullptr, 0);
}

// The message is held by this function across the send and released afterwards. Callers make this
// their last use of the bake's state, because the handler of the next stage may already have
// replaced it.
void SendStage(uint32_t id, int32_t target)
{
    Zo::Messaging::MessageServer* server = GetMessageManager();
    if (!server)
        return;
    OV::MessageBasicRC* message = StageMessage(id, target);
    server->Send(id, message);
    message->Release();
}

// Gives -1 for a null message or one without a slot 1; MapOfTarget refuses that value, so it can
// never pick a map.
int32_t TargetOf(Zo::Messaging::IMessageRC* message)
{
    auto* basic = static_cast<OV::MessageBasicRC*>(message);
    return basic && basic->GetParamCount() > 1 ? basic->GetInt32(1) : -1;
}

// Image formats a raster can be made from.
bool IsStorableKind(int32_t kind)
{
    return kind == 2 || kind == 4 || kind == 5 || kind == 6;
}

} // namespace

cBakeTextureStages::cBakeTextureStages(IBakeTargets& targets, BakeRender::IBakeRenderer* renderer,
                                       const BakeRender::sBakeMeshOps& meshOps)
    : mTargets(targets), mpRenderer(renderer), mMeshOps(meshOps)
{
    if (mMeshOps.mProjection)
        mProjections = mMeshOps.mProjection;
}

cBakeTextureStages::~cBakeTextureStages()
{
    End();
}

// Ending the previous bake first releases what it held, so nothing of it leaks into this one. The
// entry flags are not touched here; they come through SetEntryFlags.
void cBakeTextureStages::Begin(const Zo::ResourceKey& model, cPropertyList* settings, bool exportAfter)
{
    End();
    mbActive = true;
    mbExportAfter = exportAfter;
    mModel = model;
    mpSettings = settings;
    if (mpSettings)
        mpSettings->AddRef();
    // Cleared here and not in End, so the keys of a finished bake can still be read until the next
    // one begins.
    mStored.clear();
}

// Each pointer is set to null once released, so a second call finds nothing to release; both Begin
// and the destructor rely on that.
void cBakeTextureStages::End()
{
    ReplaceImages(nullptr);
    ReleaseBatchCopies();
    SetHolder(nullptr);
    if (mpCombined)
        mpCombined->Release();
    mpCombined = nullptr;
    if (mpSettings)
        mpSettings->Release();
    mpSettings = nullptr;
    mCompressedCount = 0;
    mbActive = false;
}

// The new chain gains its reference before the old one loses its own, so passing the chain already
// held does not destroy it. Callers keep their own reference and must release it themselves.
void cBakeTextureStages::ReplaceImages(cMipChain* images)
{
    if (images)
        images->AddRef();
    if (mpImages)
        mpImages->Release();
    mpImages = images;
}

void cBakeTextureStages::ReleaseBatchCopies()
{
    // Entries are null for parts that have no mesh, are drawn directly or have not been reached by
    // a batch step yet.
    for (cMeshData* copy : mPlacedMeshes)
        if (copy)
            copy->Release();
    mPlacedMeshes.clear();
}

void cBakeTextureStages::SetHolder(BakeRender::cBakeMeshHolder* holder)
{
    if (holder)
        holder->AddRef();
    if (mpHolder)
        mpHolder->Release();
    mpHolder = holder;
}

// The geometry stage is absent from the switch because it takes the geometry lists instead of a
// message, and so has to be called directly.
bool cBakeTextureStages::HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message)
{
    switch (messageId)
    {
    case kMsgBakeSplatterDone: return OnBakeSplatterDone();
    case kMsgBakeBatchStep: return OnBakeBatchStep();
    case kMsgBakeBatchDone: return OnBakeBatchDone();
    case kMsgBakeDrawn: return OnBakeDrawn();
    case kMsgTextureReadBack: return OnTextureReadBack(message);
    case kMsgBakeCompress: return OnBakeCompress(message);
    case kMsgBakeImageCompressed: return OnBakeImageCompressed(message);
    case kMsgBakeStoreImage: return OnBakeStoreImage(message);
    case kMsgBakeMapsDone: return OnBakeMapsDone();
    case kMsgBakeWriteDone: return OnBakeWriteDone(message);
    default: return false;
    }
}

bool cBakeTextureStages::MapOfTarget(int32_t target, BakeMap& out) const
{
    switch (target)
    {
    case kTargetColour:
    case kTargetSmallColour: out = kColourMap; return true;
    case kTargetBakeInfo: out = kBakeInfoMap; return true;
    case kTargetNormalSpecular: out = kNormalSpecularMap; return true;
    default: return false;
    }
}

// The value is returned unchecked. A mode outside 0 to 2 matches no follow-up map in
// OnBakeStoreImage, and BuildBakedMaterial turns it into 0, so both treat it as a colour-only
// bake.
int32_t cBakeTextureStages::BakeMode() const
{
    int32_t mode = 0;
    if (!mpSettings || !cPropertyList::GetInt32(mpSettings, kPropBakeMode, mode))
        return 0;
    return mode;
}

// Asked by the batch steps and again when they are done. The setting has to stay the same in
// between: if it changed from true to false, the merge would get only null entries.
bool cBakeTextureStages::DrawsMeshesDirectly() const
{
    bool direct = false;
    cPropertyList::GetBool(mpSettings, kPropDrawMeshesDirectly, direct);
    return direct;
}

bool cBakeTextureStages::OnBakeGeometryReady(const BakeRender::sBakeGeometryLists& lists)
{
    IJobManager* jobs = GetJobManager();
    if (!mbActive || !mpRenderer || !jobs || !mMeshOps.mMerge || !mMeshOps.mPlace)
        return false;
    BakeRender::cBakeMeshHolder* holder = nullptr;
    const bool started = BakeRender::StartGeometryReady(*jobs, mMeshOps, *mpRenderer, mModel, lists, mpSettings, &holder);
    // SetHolder takes a reference of its own, and the one handed out by the start is released
    // next. A start that gives no holder also clears the one held before.
    SetHolder(holder);
    if (holder)
        holder->Release();
    return started;
}

bool cBakeTextureStages::OnBakeSplatterDone()
{
    if (!mbActive || !mpHolder)
        return false;
    ReleaseBatchCopies();
    mBatches.Reset(mpSettings);
    // Fixed once for all batch steps, so a later SetEntryFlags cannot make some parts get
    // high-detail copies and others not.
    mbHighDetailBatches = (mEntryFlags & Bake::kBakeHighRes) != 0;
    mProjectedGroups = 0;
    PostStage(kMsgBakeBatchStep);
    return true;
}

bool cBakeTextureStages::OnBakeBatchStep()
{
    if (!mbActive || !mpHolder)
        return false;
    const BakeRender::sBakeGeometryLists& lists = mpHolder->GetLists();
    // Each part's mesh is placed by its transform, a batch of parts a step, and its render
    // instance stands at that transform. The mesh is the
    // part's model's, which others draw: a copy is placed (its arrays copied as they change).
    // With the high-detail bake the copy gets the bake's texture coordinates first, and a
    // high-detail copy of it goes to the holder. Meshes drawn directly go with their
    // transforms as they are: nothing is placed.
    const bool direct = DrawsMeshesDirectly();
    // The first step fills the list with nulls; later steps find it at the right size, and the
    // copies already placed stay where they are.
    mPlacedMeshes.resize(lists.mMeshes.size(), nullptr);
    // The window calls this for the parts of one batch and returns true while parts remain. With
    // true the same message is posted again; with false the code below goes on to the draw.
    const bool more = mBatches.Step(uint32_t(lists.mMeshes.size()), [&](uint32_t part) {
        const cMeshData* mesh = lists.mMeshes[part];
        const Transform* transform = part < lists.mTransforms.size() ? &lists.mTransforms[part] : nullptr;
        // The part's render instance stands where its mesh is placed.
        if (transform && lists.mPlaceRenderInstance)
            lists.mPlaceRenderInstance(part, *transform);
        if (!mesh || direct)
            return;
        const BakeBatches::sPreparedPart prepared =
            BakeBatches::PreparePartMeshes(*mesh, transform, mMeshOps.mPlace, mbHighDetailBatches, mProjections);
        mProjectedGroups += prepared.mProjectedGroups;
        if (mPlacedMeshes[part])
            mPlacedMeshes[part]->Release();
        // The list takes over the reference that came with the placed copy, so there is no AddRef
        // here; ReleaseBatchCopies gives it back.
        mPlacedMeshes[part] = prepared.mPlaced;
        if (prepared.mHighDetail)
        {
            mpHolder->SetHighDetailMesh(part, prepared.mHighDetail);
            prepared.mHighDetail->Release();
        }
    });
    if (more)
    {
        PostStage(kMsgBakeBatchStep);
        return true;
    }
    if (mbHighDetailBatches)
        AppLog("bake textures: high-detail coordinates of 0x%08x!0x%08x: %zu parts, %u material groups by their "
               "projection",
               mModel.mGroup, mModel.mInstance, lists.mMeshes.size(), mProjectedGroups);
    // Only a setting that is present and false takes this branch. When it is absent or true, the
    // batch-done stage follows; here that stage is skipped, so no combined mesh is made.
    bool queuedDraw = true;
    if (cPropertyList::GetBool(mpSettings, kPropQueuedFinalDraw, queuedDraw) && !queuedDraw)
    {
        if (!mpRenderer->RenderQueued(kMsgBakeDrawn))
        {
            AppLog("bake render: the kept request cannot be drawn; the maps are read as they are");
            // The -1 is harmless to the next stage: OnBakeDrawn does not look at the message and
            // picks the target to read back itself.
            SendStage(kMsgBakeDrawn, -1);
        }
        return true;
    }
    PostStage(kMsgBakeBatchDone);
    return true;
}

bool cBakeTextureStages::OnBakeBatchDone()
{
    if (!mbActive || !mpHolder)
        return false;
    if (DrawsMeshesDirectly())
    {
        // The parts' own meshes, each at its transform.
        const BakeRender::sBakeGeometryLists& lists = mpHolder->GetLists();
        std::vector<Transform> transforms = lists.mTransforms;
        // Gives the renderer one transform for each mesh: with 5 meshes and 3 transforms, the last
        // two are default ones.
        transforms.resize(lists.mMeshes.size());
        mpRenderer->SetModelMeshes(lists.mMeshes, transforms);
    }
    else
    {
        // The placed parts as one mesh, kept until the bake ends.
        if (mpCombined)
            mpCombined->Release();
        mpCombined = mMeshOps.mMerge(mPlacedMeshes, 1.0f);
        std::vector<cMeshData*> combined;
        // A merge without a result leaves the list empty, so the renderer is given no meshes
        // instead of a null one.
        if (mpCombined)
            combined.push_back(mpCombined);
        // The part transforms were applied when the copies were placed, so the combined mesh goes
        // with a default transform; passing a part's transform would move it twice.
        mpRenderer->SetModelMeshes(combined, std::vector<Transform>(combined.size()));
    }
    if (!BakeRender::MakeSecondRenderRequest(*mpRenderer, mpSettings))
    {
        AppLog("bake render: the final colour target cannot be drawn; the maps are read as they are");
        SendStage(kMsgBakeDrawn, -1);
    }
    return true;
}

bool cBakeTextureStages::OnBakeDrawn()
{
    if (!mbActive)
        return false;
    const BakeTarget target = AppPropertyList().GetBool(kAppSmallColourReadBack) ? kTargetSmallColour : kTargetColour;
    if (!mTargets.ReadBack(target))
    {
        AppLog("bake textures: the colour target cannot be read back; no map is stored");
        // Going straight to the end of the maps keeps the bake from waiting for a read-back that
        // will not come.
        SendStage(kMsgBakeMapsDone, target);
    }
    return true;
}

bool cBakeTextureStages::OnTextureReadBack(Zo::Messaging::IMessageRC* message)
{
    auto* basic = static_cast<OV::MessageBasicRC*>(message);
    if (!mbActive || !basic || basic->GetParamCount() < 4)
        return false;
    // The reply names its raster; one that is no bake target is someone else's.
    const void* raster = basic->GetPointer(3);
    int32_t target = -1;
    // The null test matters because GetTargetRaster gives null for a target that does not exist,
    // and a reply without a raster would otherwise match it.
    for (BakeTarget candidate : {kTargetColour, kTargetBakeInfo, kTargetNormalSpecular, kTargetSmallColour})
        if (raster && mTargets.GetTargetRaster(candidate) == raster)
            target = candidate;
    BakeMap map = kColourMap;
    if (!MapOfTarget(target, map))
        return false;
    const uint32_t next = map == kNormalSpecularMap ? kMsgBakeStoreImage : kMsgBakeCompress;
    ReplaceImages(nullptr);
    cImageLevel* level = cTextureManager::LevelOfImage(basic->GetObjectParam<cImageData>(0));
    // The target travels with this reply through the mip chain job, since the next handler has no
    // other way to learn which map the images are.
    OV::MessageBasicRC* reply = StageMessage(next, target);
    cMipChain* chain = nullptr;
    bool building = false;
    if (level)
    {
        bool second = false;
        cPropertyList::GetBool(mpSettings, kPropSecondMipBuilder, second);
        building = second ? OV::Graphics::BuildMipChainWithBleeding(level, &chain, next, reply)
                          : OV::Graphics::BuildMipChain(level, &chain, next, reply);
        level->Release();
    }
    if (chain)
    {
        ReplaceImages(chain);
        chain->Release();
    }
    // An image no chain is built from stores nothing; the chain of maps goes on.
    if (!building)
    {
        ReplaceImages(nullptr);
        if (Zo::Messaging::MessageServer* server = GetMessageManager())
            server->Send(next, reply);
    }
    reply->Release();
    return true;
}

bool cBakeTextureStages::OnBakeCompress(Zo::Messaging::IMessageRC* message)
{
    if (!mbActive)
        return false;
    const int32_t target = TargetOf(message);
    BakeMap map = kColourMap;
    MapCompression compression;
    // Without images, or when no compression is chosen for the map, the store stage follows at
    // once. It stores an uncompressed chain as it is, and with no images it logs that and goes on
    // to the next map.
    if (!MapOfTarget(target, map) || !mpImages || mpImages->mLevels.empty() ||
        !ChooseMapCompression(mpSettings, map, compression))
    {
        SendStage(kMsgBakeStoreImage, target);
        return true;
    }
    cMipChain* source = mpImages;
    // ReplaceImages below drops the stages' reference to the uncompressed chain, while the loop
    // still reads its levels; this reference keeps it alive until then.
    source->AddRef();
    cMipChain* compressed = cMipChain::Create();
    // The new chain becomes mpImages before any level is compressed, because OnBakeImageCompressed
    // compares its count with the number of levels in mpImages.
    ReplaceImages(compressed);
    mCompressedCount = 0;
    OV::MessageBasicRC* reply = StageMessage(kMsgBakeImageCompressed, target);
    IJobManager* jobs = GetJobManager();
    if (jobs)
        jobs->Lock();
    uint32_t unstarted = 0;
    for (cImageLevel* level : source->mLevels)
    {
        cImageLevel* destination = nullptr;
        if (!OV::Graphics::CompressImage(level, &destination, compression.mFormat, compression.mQuality, false,
                                         kMsgBakeImageCompressed, reply))
        {
            // No reply comes for it: counted now; an empty level keeps its place, and the map
            // is not stored.
            ++unstarted;
            if (destination)
                destination->Release();
            destination = cImageLevel::Create(0, 0, -1);
        }
        compressed->mLevels.push_back(destination); // the chain takes the reference
    }
    if (jobs)
        jobs->Unlock();
    reply->Release();
    compressed->Release();
    source->Release();
    // Levels that will send no reply are counted in advance. With 11 levels (a side of 1024 halved
    // down to 1) and 2 unstarted, the count begins at 2 and the ninth reply brings it to 11.
    mCompressedCount = uint8_t(unstarted);
    // When no level could be started, no reply will come to move the bake on, so the store stage
    // is sent from here.
    if (mCompressedCount == mpImages->mLevels.size())
    {
        mCompressedCount = 0;
        SendStage(kMsgBakeStoreImage, target);
    }
    return true;
}

bool cBakeTextureStages::OnBakeImageCompressed(Zo::Messaging::IMessageRC* message)
{
    if (!mbActive || !mpImages)
        return false;
    ++mCompressedCount;
    if (mCompressedCount == mpImages->mLevels.size())
    {
        // Reset before the send, because the handlers it sets off may begin the count of the next
        // map.
        mCompressedCount = 0;
        SendStage(kMsgBakeStoreImage, TargetOf(message));
    }
    return true;
}

bool cBakeTextureStages::OnBakeStoreImage(Zo::Messaging::IMessageRC* message)
{
    if (!mbActive)
        return false;
    const int32_t target = TargetOf(message);
    BakeMap map = kColourMap;
    if (!MapOfTarget(target, map))
        return false;
    const int32_t mode = BakeMode();
    const Zo::ResourceKey key = DerivedTextureKey(mModel, map);
    // A chain is stored only if level 0 has a storable format and the other levels share it. One
    // empty level of kind -1 among DXT1 levels (kind 4) is enough to refuse the whole map.
    bool complete = mpImages && !mpImages->mLevels.empty() && IsStorableKind(mpImages->mLevels[0]->mKind);
    for (size_t i = 1; complete && i < mpImages->mLevels.size(); ++i)
        complete = mpImages->mLevels[i]->mKind == mpImages->mLevels[0]->mKind;
    if (complete &&
        mTargets.StoreRaster(key, mpImages, AppPropertyList().GetBool(kAppSaveToGraphicsCache)))
    {
        mStored.push_back(key);
        AppLog("bake textures: map %d stored as 0x%08x!0x%08x, %d x %d, %zu levels of format %d", int(map),
               key.mGroup, key.mInstance, mpImages->mLevels[0]->mWidth, mpImages->mLevels[0]->mHeight,
               mpImages->mLevels.size(), mpImages->mLevels[0]->mKind);
    }
    else
        AppLog("bake textures: map %d of 0x%08x!0x%08x not stored", int(map), mModel.mGroup, mModel.mInstance);
    // Dropped whether or not the map was stored, so these images cannot end up under the key of
    // the next map.
    ReplaceImages(nullptr);
    BakeTarget nextTarget = kTargetColour;
    bool more = false;
    // Mode 0 ends after the colour map, mode 1 goes on to bake-info, and mode 2 goes from colour
    // to bake-info to normal and specular. A map that was not stored does not stop the ones after
    // it.
    if (map == kColourMap && (mode == 1 || mode == 2))
        more = true, nextTarget = kTargetBakeInfo;
    else if (map == kBakeInfoMap && mode == 2)
        more = true, nextTarget = kTargetNormalSpecular;
    if (more && mTargets.ReadBack(nextTarget))
        return true;
    if (more)
        AppLog("bake textures: target %d cannot be read back; the maps end without it", int(nextTarget));
    SendStage(kMsgBakeMapsDone, target);
    return true;
}

std::vector<cMeshData*> cBakeTextureStages::BakedMeshes()
{
    std::vector<cMeshData*> out;
    if (!mpHolder)
        return out;
    const BakeRender::sBakeGeometryLists& lists = mpHolder->GetLists();
    for (size_t part = 0; part < lists.mMeshes.size(); ++part)
    {
        cMeshData* placed = part < mPlacedMeshes.size() ? mPlacedMeshes[part] : nullptr;
        if (placed)
        {
            // The caller releases every mesh of the result, so a copy that mPlacedMeshes keeps
            // needs a further reference. A copy made below already comes with the one to hand
            // over.
            placed->AddRef();
            out.push_back(placed);
            continue;
        }
        // A part the batch steps did not place (its meshes drawn directly) is placed now, with
        // the same sets as a placed copy of the steps.
        const cMeshData* mesh = lists.mMeshes[part];
        if (!mesh || !mMeshOps.mPlace)
            continue;
        const Transform* transform = part < lists.mTransforms.size() ? &lists.mTransforms[part] : nullptr;
        out.push_back(BakeBatches::PreparePartMeshes(*mesh, transform, mMeshOps.mPlace, false, {}).mPlaced);
    }
    return out;
}

bool cBakeTextureStages::OnBakeMapsDone()
{
    if (!mbActive)
        return false;
    if (!mbExportAfter)
        mTargets.ReleaseTargets();
    IJobManager* jobs = GetJobManager();
    // The meshes are gathered only if they can be written; otherwise parts drawn directly would be
    // placed for nothing.
    std::vector<cMeshData*> baked = mpWriter && jobs ? BakedMeshes() : std::vector<cMeshData*>{};
    if (mpWriter && jobs && baked.empty())
        AppLog("bake writes: 0x%08x!0x%08x has no baked meshes; no model is written", mModel.mGroup,
               mModel.mInstance);
    if (baked.empty())
    {
        // No model is written: the write-done notice follows, as it does after the writes.
        PostBakeWriteDone(mModel.mInstance, mModel.mGroup);
        return true;
    }
    sBakedModelWrites writes;
    writes.mModel = mModel;
    writes.mFlags = mEntryFlags;
    writes.mMeshes = std::move(baked);
    // These meshes stay the holder's: unlike mMeshes, they are not released at the end of this
    // function.
    if (mpHolder)
        writes.mHiresMeshes = mpHolder->GetLists().mHiresMeshes;
    // Built only now because it looks the maps up in the texture manager by their derived keys,
    // which needs them stored first.
    writes.mTextureSet = BuildBakedMaterial(mModel, BakeMode(), mpWriter->GetTextureManager());
    writes.mLodDistance = LodDistanceOf(mpSettings);
    // A failed start still leads to the write-done stage: the notifier posts its notice when it
    // runs, or when it is released without having run.
    const bool started = StartBakedModelWrites(*jobs, *mpWriter, writes);
    writes.mTextureSet->Release();
    for (cMeshData* mesh : writes.mMeshes)
        mesh->Release();
    return started;
}

bool cBakeTextureStages::OnBakeWriteDone(Zo::Messaging::IMessageRC* message)
{
    if (!mbActive)
        return false;
    // A notice naming another model is a bake's that has ended before this one began.
    auto* basic = static_cast<OV::MessageBasicRC*>(message);
    // A call without a message, or with fewer than two values, is taken as meant for the current
    // bake.
    if (basic && basic->GetParamCount() >= 2 &&
        (basic->GetUInt32(0) != mModel.mInstance || basic->GetUInt32(1) != mModel.mGroup))
        return false;
    Zo::Messaging::MessageServer* server = GetMessageManager();
    if (mbExportAfter)
    {
        // Cleared so that the export notice goes out once; a further write-done notice for this
        // model would take the completion path below.
        mbExportAfter = false;
        if (server)
            server->Send(kMsgBakeExportReady, nullptr);
        return true;
    }
    if (!mpWriter)
    {
        if (server)
            server->Send(kMsgBakeComplete, nullptr);
        return true;
    }
    // The bake completes once the writes are in their database, unless it has ended (or
    // moved on to another model) by then.
    const Zo::ResourceKey model = mModel;
    std::weak_ptr<void> alive = mpAlive;
    mpWriter->AfterWrites(model, [this, model, alive]() {
        // The order of the tests matters: expired() uses only the captured copy, and once the
        // stages are destroyed no member may be read through this.
        if (alive.expired() || !mbActive || !(mModel == model))
            return;
        AppLog("bake writes: the writes of 0x%08x!0x%08x have ended", model.mGroup, model.mInstance);
        // Posted: this may run from a main-thread job rather than from a stage's message.
        if (Zo::Messaging::MessageServer* messages = GetMessageManager())
            messages->Post(kMsgBakeComplete, nullptr, 0);
    });
    return true;
}

} // namespace BakeTextures
