/*
 * Bakes a model's four sprite sheets one after another, driven by messages. Start creates the
 * model in the world, takes one render target and draws sheet 0; each drawn message starts a
 * read-back, and each read starts that sheet's compression and draws the next sheet. Compression
 * may overlap later drawing, so Finish waits until the drawing has ended and no reply is pending.
 * It then stores the sheets, writes the properties and posts the completion. Stop undoes
 * everything and serves as the common end for success, failure and destruction.
 */
#include "bake/stages/targets/SpriteBake.h"

#include "bake/stages/sprites/SpriteMipsJob.h"
#include "bake/stages/sprites/SpriteOutputs.h"
#include "bake/stages/sprites/SpriteViews.h"
#include "bake/stages/targets/SpriteSheets.h"

#include "app/kernel/AppLog.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/IJobManager.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/PropertyListResource.h"
#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "graphics/core/system/services/GraphicsSystem.h"
#include "graphics/core/textures/ImageLevel.h"
#include "graphics/core/textures/MipChain.h"
#include "graphics/core/textures/TextureManager.h"
#include "graphics/lighting/bake/BakeManager.h"
#include "graphics/world/models/ModelWorld.h"

namespace BakeSprites {
namespace {

// The graphics system publishes its bake manager's service, the manager itself.
Bake::cBakeManager* BakeManager()
{
    return static_cast<Bake::cBakeManager*>(GetThumbnailRenderer());
}

cRenderTargetManager* Targets()
{
    cGraphicsSystem* graphics = GetGraphicsSystem();
    return graphics ? graphics->GetRenderTargetManager() : nullptr;
}

constexpr int32_t kTargetFormat = 21; // A8R8G8B8

} // namespace

cSpriteBake::cSpriteBake(BakeTextures::IBakeTargets& store, tSaveList save) : mStore(store), mSave(save) {}

cSpriteBake::~cSpriteBake()
{
    Stop();
}

// Every return before the references are taken cleans up by hand, with just the model to destroy;
// from there on Stop does it. True means the first sheet was accepted for drawing, and the rest
// follows through HandleMessage.
bool cSpriteBake::Start(cPropertyList* list, cModelWorld* world, uint32_t completionId)
{
    Zo::ResourceKey key;
    if (IsActive() || !list || !world || !cPropertyList::GetKey(list, kPropModelKey, key))
        return false;
    cRenderTargetManager* targets = Targets();
    Zo::Messaging::MessageServer* server = GetMessageManager();
    if (!targets || !server || !BakeManager())
        return false;
    const ModelHandle model = world->CreateModel(key.mInstance, key.mGroup, 0);
    ModelRecord* record = model != kNoModel ? world->GetModel(model) : nullptr;
    if (!record) {
        if (model != kNoModel)
            world->DestroyModel(model, false);
        return false;
    }
    record->state |= kModelVisible;
    // Loads are pumped before the bounds are read, because the half-extent taken from them sizes
    // every view and is also written to the list.
    world->PumpLoads();
    mHalfExtent = SpriteHalfExtent(record->boundsMin, record->boundsMax);
    mTarget = targets->Acquire(int32_t(kSpriteTargetSide), int32_t(kSpriteTargetSide), kTargetFormat, 0,
                               int32_t(kSpriteTargetId), 0);
    if (!mTarget.IsSet()) {
        world->DestroyModel(model, false);
        return false;
    }
    // The list and the world must outlive this call, as they are used until the last message; Stop
    // releases both.
    list->AddRef();
    world->AddRef();
    mList = list;
    mWorld = world;
    mModel = model;
    mKey = key;
    mCompletionId = completionId;
    mSheet = 0;
    // The handlers are in place before the first draw, so its message finds them.
    server->AddHandler(this, kMsgSpriteSheetDrawn);
    server->AddHandler(this, kMsgSpriteSheetRead);
    server->AddHandler(this, kMsgSpriteSheetCompressed);
    if (!DrawSheet()) {
        Stop();
        return false;
    }
    return true;
}

bool cSpriteBake::DrawSheet()
{
    Bake::cBakeManager* bakes = BakeManager();
    // Sheets 0 to 3 are the first pass's top view and side atlas, then the second's. Sheet 3 gives
    // pass 3 / 2 = 1 and an odd remainder, the side atlas.
    const SpritePass& pass = kSpritePasses[mSheet / 2];
    const eSpriteSheet sheet = mSheet % 2 == 0 ? eSpriteSheet::kTop : eSpriteSheet::kSideAtlas;
    return bakes &&
           bakes->RenderOrthoViews(mWorld, mTarget, MakeSpriteSheetRequest(mHalfExtent, pass.mRenderPass, sheet),
                                   kMsgSpriteSheetDrawn);
}

bool cSpriteBake::HandleMessage(uint32_t id, Zo::Messaging::IMessageRC* message)
{
    // A message that arrives after Stop finds no active bake and is reported as not handled.
    if (!IsActive())
        return false;
    if (id == kMsgSpriteSheetDrawn)
        OnSheetDrawn();
    else if (id == kMsgSpriteSheetRead)
        OnSheetRead(message);
    else if (id == kMsgSpriteSheetCompressed)
        OnSheetCompressed(message);
    else
        return false;
    return true;
}

void cSpriteBake::OnSheetDrawn()
{
    cGraphicsSystem* graphics = GetGraphicsSystem();
    cTextureManager* textures = graphics ? graphics->GetTextureManager() : nullptr;
    cRenderTargetManager* targets = Targets();
    tz::graphics::Raster* raster = targets ? targets->GetTargetRaster(mTarget.mPage, mTarget.mSlot) : nullptr;
    cImageData* unused = nullptr;
    // A sheet that cannot be read keeps its holder empty; the others go on.
    if (!raster || !textures || !textures->ReadRasterImage(raster, unused, true, kMsgSpriteSheetRead))
        OnSheetRead(nullptr);
}

// Handles the end of a sheet's read-back, good or bad, and is the one place where mSheet advances.
// A null message, or one with fewer than four parameters, counts as a sheet that could not be
// read.
void cSpriteBake::OnSheetRead(Zo::Messaging::IMessageRC* message)
{
    if (mSheet >= kSheetCount)
        return; // every sheet is read: its jobs are awaited
    auto* basic = dynamic_cast<OV::MessageBasicRC*>(message);
    if (basic && basic->GetParamCount() >= 4) {
        cRenderTargetManager* targets = Targets();
        const void* raster = targets ? targets->GetTargetRaster(mTarget.mPage, mTarget.mSlot) : nullptr;
        // Parameter 3 holds the raster that was read. Comparing it with this bake's target keeps a
        // foreign reply from advancing the sheet.
        if (basic->GetPointer(3) != raster)
            return; // another read-back's reply
        OV::Graphics::cImageLevel* level = cTextureManager::LevelOfImage(basic->GetObjectParam<cImageData>(0));
        if (level) {
            // This runs before mSheet advances, because CompressSheet uses mSheet to choose the
            // pass and the slot.
            CompressSheet(level);
            level->Release();
        }
    }
    ++mSheet;
    // All sheets share one target, so the next is drawn only after the last has been read.
    if (mSheet < kSheetCount && DrawSheet())
        return;
    // A sheet that cannot be drawn ends the drawing; what was read is still kept.
    mSheet = kSheetCount;
    // Needed here because the compressions may all have ended before the drawing did; no later
    // message would then finish the bake.
    FinishWhenCompressed();
}

// Queues a job for the sheet's chain and, when no job can be queued, builds the chain at once. The
// result ends up in mHolders either way: from the reply for a job, directly otherwise.
void cSpriteBake::CompressSheet(OV::Graphics::cImageLevel* level)
{
    // The 512 chain without its first level, compressed by the pass: the sheet is kept at 256.
    const SpritePass& pass = kSpritePasses[mSheet / 2];
    auto* reply = new OV::MessageBasicRC(kMsgSpriteSheetCompressed, 1);
    // This reference keeps the reply alive while mReplies points to it; its address is what
    // identifies the answer later.
    reply->AddRef();
    if (cJob* job = QueueSpriteMips(level, pass.mFormat, pass.mQuality, 1, kMsgSpriteSheetCompressed, reply)) {
        mJobs[mSheet] = job;
        mReplies[mSheet] = reply;
        return;
    }
    reply->Release();
    OV::Graphics::cMipChain* chain = nullptr;
    if (BuildSpriteMips(level, pass.mFormat, pass.mQuality, &chain, 1))
        mHolders[mSheet] = chain;
    else if (chain)
        chain->Release();
}

void cSpriteBake::OnSheetCompressed(Zo::Messaging::IMessageRC* message)
{
    // Only this bake's replies, each once: an ended bake's (or a repeated one) is ignored.
    for (uint32_t i = 0; i < kSheetCount; ++i) {
        if (!message || mReplies[i] != message)
            continue;
        if (auto* chain = mReplies[i]->GetObjectParam<OV::Graphics::cMipChain>(0)) {
            // The reply is released just below, so the chain needs a reference of its own to stay
            // in the holder.
            chain->AddRef();
            mHolders[i] = chain;
        }
        mReplies[i]->Release();
        // An empty entry marks the sheet as done, both for the pending count and against a
        // repeated reply.
        mReplies[i] = nullptr;
        mJobs[i]->Release();
        mJobs[i] = nullptr;
        FinishWhenCompressed();
        // The loop must not go on, since finishing may have run Stop and cleared the arrays.
        return;
    }
}

uint32_t cSpriteBake::GetSheetsCompressing() const
{
    uint32_t count = 0;
    for (const OV::MessageBasicRC* reply : mReplies)
        count += reply ? 1 : 0;
    return count;
}

void cSpriteBake::FinishWhenCompressed()
{
    // Both conditions are needed: a compression can end while sheets are still to be drawn, and
    // the drawing can end while jobs still run.
    if (mSheet >= kSheetCount && GetSheetsCompressing() == 0)
        Finish();
}

void cSpriteBake::Finish()
{
    uint32_t stored = 0;
    // The index is split as in DrawSheet, so each chain is stored under the key of the view it
    // shows. Sheets with an empty holder are skipped and not counted.
    for (uint32_t i = 0; i < kSheetCount; ++i)
        if (mHolders[i] && mStore.StoreRaster(SpriteKey(mKey, kSpritePasses[i / 2], i % 2 == 1), mHolders[i], true))
            ++stored;
    AppLog("bake stages: sprites of 0x%08x!0x%08x: %u of %u sheets stored, half extent %g", mKey.mGroup,
           mKey.mInstance, stored, kSheetCount, double(mHalfExtent));
    WriteSpriteProperties(*mList, mKey, mHalfExtent);
    // Without a save function the properties stay in the list in memory only.
    if (mSave) {
        auto* resource = new cPropertyListResource(mList);
        mSave(resource, false);
        resource->Release();
    }
    // The bake is stopped before the completion is posted, so its target, model and references are
    // already given back when the message goes out. An id of 0 means no message.
    const uint32_t completion = mCompletionId;
    Stop();
    if (Zo::Messaging::MessageServer* server = GetMessageManager(); server && completion)
        server->Post(completion, nullptr, 0);
}

// Can be called in any state, also twice: each resource is released only if held, and its field is
// then cleared.
void cSpriteBake::Stop()
{
    if (Zo::Messaging::MessageServer* server = GetMessageManager()) {
        server->RemoveHandler(this, kMsgSpriteSheetDrawn, Zo::Messaging::kPriorityAny);
        server->RemoveHandler(this, kMsgSpriteSheetRead, Zo::Messaging::kPriorityAny);
        server->RemoveHandler(this, kMsgSpriteSheetCompressed, Zo::Messaging::kPriorityAny);
    }
    // A job not yet running is cancelled; one that runs ends by itself and its reply, posted
    // to no handler of this bake, is dropped.
    for (uint32_t i = 0; i < kSheetCount; ++i) {
        if (mJobs[i]) {
            mJobs[i]->Cancel(false);
            mJobs[i]->Release();
        }
        if (mReplies[i])
            mReplies[i]->Release();
        mJobs[i] = nullptr;
        mReplies[i] = nullptr;
    }
    for (OV::Graphics::cMipChain*& holder : mHolders) {
        if (holder)
            holder->Release();
        holder = nullptr;
    }
    if (mTarget.IsSet())
        if (cRenderTargetManager* targets = Targets())
            targets->ReleaseTarget(mTarget.mPage, mTarget.mSlot);
    // Cleared even when no target manager is left to take the target back.
    mTarget = RenderTargetHandle{};
    if (mWorld) {
        // The model is destroyed while the world is still held, and only then is the reference on
        // the world released.
        if (mModel != kNoModel)
            mWorld->DestroyModel(mModel, false);
        mWorld->Release();
    }
    mWorld = nullptr;
    mModel = kNoModel;
    if (mList)
        mList->Release();
    mList = nullptr;
}

} // namespace BakeSprites
