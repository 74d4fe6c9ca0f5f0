/*
 * Turns stored records into arenas, rasters, game models, lists and relocatable models, and writes
 * several of them back, including PNG exports. The synchronous path makes an empty object and
 * fills it from the record's stream; the asynchronous path splits the same work into job steps
 * that share one reference-counted operation, which holds the record open until the last step.
 * Reading and decoding run off the main thread where they can, and objects are made on the main
 * thread. A failing step clears mOk and still continues to the last step, because that step closes
 * the record and completes the request. One factory at a time listens to the resource cache, and
 * through it the arena fix-ups find the texture manager and the placeholder switch. Readers for
 * lists, relocatable models, geometry text and DDS files are hooks set from outside, so a type
 * whose hook is empty fails to load.
 */
#include "graphics/core/textures/GraphicsFactory.h"

#include "graphics/core/textures/DescriptionList.h"

#include "Core/AxlKernel/io/EndianStream.h"

#include "Core/AxlKernel/io/IStream.h"
#include "Core/AxlKernel/messaging/MessageServer.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/AsyncRequestManager.h"
#include "app/kernel/IJobManager.h"
#include "app/kernel/JobLock.h"
#include "app/kernel/ResourceCache.h"
#include "Core/AxlKernel/io/MemoryStream.h"
#include "app/resources/IDatabase.h"
#include "app/resources/ResourceManager.h"
#include "graphics/core/pixor/CodecRegistry.h"
#include "graphics/core/pixor/ImageReader.h"
#include "graphics/core/pixor/ImageWriter.h"
#include "graphics/core/pixor/PixorTypes.h"
#include "graphics/core/textures/ObjectArenaResource.h"
#include "graphics/core/textures/RasterRecord.h"
#include "graphics/core/textures/RasterResource.h"
#include "graphics/core/textures/TableRecord.h"
#include "graphics/core/system/GraphicsObjects.h"
#include "graphics/core/textures/Texture.h"
#include "graphics/core/textures/TextureManager.h"
#include "platform/src/core/ArenaContext.h"
#include "platform/src/core/TypeRegistry.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"
#include "platform/src/graphics/core/device/target/dx9/RenderStateBlock.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace {

// GetTypeIds copies the whole table and reports kTypeCount, so the array and that constant must
// change together.
constexpr uint32_t kTypes[cGraphicsFactory::kTypeCount] = {
    kObjectArenaType,   kRasterResourceType, kPngImageExportType,  kPngImageExportNoAlphaType,
    kPngImageFileType,  kDdsFileType,        kKeyOnlyRasterType,   kGameModelType,
    kGeometryTextType,  kGameMeshListType,   kTableRecordType,     kRelocatableModelType};
// Initialize hands these to the resource manager as the stored types that can stand for a raster.
// They are the same five that CanConvert accepts for a raster request; a type added to one list
// but not the other would be found and then refused, or accepted and not looked for.
constexpr uint32_t kRasterSources[] = {kRasterResourceType, kPngImageFileType, kObjectArenaType, kDdsFileType,
                                       kKeyOnlyRasterType};
constexpr uint32_t kModelSources[] = {kGameModelType, kGeometryTextType};

std::mutex gGameReadersLock;
GameReaderHooks gGameReaders;

// Returns a copy, so the lock is not held while a hook runs. Callers take one copy and both test
// and call the hook through it; fetching twice could test one set of hooks and call another if
// SetGameReaders runs in between.
GameReaderHooks GameReaders()
{
    std::lock_guard<std::mutex> lock(gGameReadersLock);
    return gGameReaders;
}

// Whether a 0x01C135DA object is read and written as a description list (else a mesh list).
bool IsDescriptionList(IResourceObject* object)
{
    return dynamic_cast<cDescriptionList*>(object) != nullptr;
}
constexpr uint32_t kArenaCacheClass = 2;
constexpr uint32_t kPngRasterFlags = 8;
constexpr uint32_t kPngRasterFormat = 21; // A8R8G8B8

// The factory that hears of arenas entering and leaving the resource cache.
std::atomic<cGraphicsFactory*> gArenaListener{nullptr};

// Called for arenas entering (added) and leaving the cache. On leaving, the textures are
// unregistered even when there is no material manager, and the material container is let go after
// that. Without a listening factory, or for an object that is not an arena, nothing happens.
void OnArenaCached(bool added, IResourceObject* object)
{
    cGraphicsFactory* factory = gArenaListener.load();
    auto* arena = dynamic_cast<cObjectArenaResource*>(object);
    if (!factory || !arena)
        return;
    const GameModelContext context = factory->GetModelContext();
    if (added) {
        arena->RegisterWith(context.textures);
        return;
    }
    arena->UnregisterFromTextures();
    if (context.materials)
        context.materials->ReleaseArenaContainer(arena);
}

// The placeholder callbacks of arena loads: the platform core's own fix-ups they wrap, and
// per thread the rasters the current load's blocks let go of. A load is told apart by its
// context and arena, and by its entries being fixed up in rising order: an entry at or
// before the last one seen starts a new list.
tz::core::TypeRecord::FixupFn gBlockFixup = nullptr;
tz::core::TypeRecord::FixupFn gRasterFixup = nullptr;
struct ReplacedRasters
{
    const tz::core::ArenaContext* context = nullptr;
    const void* arena = nullptr;
    uint32_t entry = 0;
    std::vector<tz::graphics::Raster*> rasters;
};
thread_local ReplacedRasters tReplaced;

// Gives the list for the load now running on this thread and notes the entry reached. With one
// context and arena, entries 3, 5 and 9 share a list; a following entry 2 is not above 9, so the
// list is cleared for a new load. An equal entry clears it too, so a fix-up may ask at most once
// per entry.
std::vector<tz::graphics::Raster*>& ReplacedFor(const tz::core::ArenaContext* context)
{
    if (tReplaced.context != context || tReplaced.arena != context->arena || context->nextEntry <= tReplaced.entry) {
        tReplaced.context = context;
        tReplaced.arena = context->arena;
        tReplaced.rasters.clear();
    }
    tReplaced.entry = context->nextEntry;
    return tReplaced.rasters;
}

// True when a factory is listening, its placeholder flag is set and it has a texture manager; then
// the pointer written to textures is not null. The switch is read again at each fix-up, so
// changing it affects arenas loaded afterwards.
bool PlaceholdersOn(cTextureManager** textures)
{
    cGraphicsFactory* factory = gArenaListener.load();
    if (!factory)
        return false;
    const GameModelContext context = factory->GetModelContext();
    *textures = context.textures;
    return context.placeholders && context.textures;
}

tz::graphics::Raster* PlaceholderRaster(cTextureManager* textures, uint32_t index)
{
    cTexture* texture = textures->GetPlaceholder(index);
    return texture ? texture->GetRaster() : nullptr;
}

// The wrapped fix-up runs first, and the block's stages are looked at only when it succeeded. Its
// result is returned unchanged, so placeholders cannot make a load fail. A missing wrapped fix-up
// counts as success.
int PlaceholderBlockFixup(void* object, tz::core::ArenaContext* context)
{
    const int loaded = gBlockFixup ? gBlockFixup(object, context) : 1;
    cTextureManager* textures = nullptr;
    if (!loaded || !object || !context || !PlaceholdersOn(&textures))
        return loaded;
    cGraphicsFactory::BindStagePlaceholders(static_cast<tz::graphics::RenderStateBlock*>(object),
                                            PlaceholderRaster(textures, 0), PlaceholderRaster(textures, 1),
                                            ReplacedFor(context));
    return loaded;
}

// Relies on the blocks having been fixed up earlier in the same arena: a raster is skipped only
// when a block before it has already put it on the list. A skipped raster has its device fields
// cleared and reports success without reaching the wrapped fix-up; other rasters go through as
// usual.
int PlaceholderRasterFixup(void* object, tz::core::ArenaContext* context)
{
    cTextureManager* textures = nullptr;
    if (object && context && PlaceholdersOn(&textures)) {
        const std::vector<tz::graphics::Raster*>& replaced = ReplacedFor(context);
        auto* raster = static_cast<tz::graphics::Raster*>(object);
        if (std::find(replaced.begin(), replaced.end(), raster) != replaced.end()) {
            // No device texture for a raster no stage shows.
            raster->pixels = 0;
            raster->next = 0;
            raster->resource = 0;
            raster->swapChain = 0;
            return 1;
        }
    }
    return gRasterFixup ? gRasterFixup(object, context) : 0;
}

// The comparison with our own function keeps a second Initialize from saving the wrapper as the
// function it wraps, which would make the fix-up call itself without end.
void InstallPlaceholderCallbacks()
{
    if (tz::core::TypeRecord* blocks = tz::core::TypeRegistry::FindOrAdd(tz::graphics::kRenderStateBlockType))
        if (blocks->Fixup != &PlaceholderBlockFixup) {
            gBlockFixup = blocks->Fixup;
            blocks->Fixup = &PlaceholderBlockFixup;
        }
    if (tz::core::TypeRecord* rasters = tz::core::TypeRegistry::FindOrAdd(tz::graphics::kRasterType))
        if (rasters->Fixup != &PlaceholderRasterFixup) {
            gRasterFixup = rasters->Fixup;
            rasters->Fixup = &PlaceholderRasterFixup;
        }
}

// One image export written on the job threads: the image and the record (reopened, so that
// it stays open after the write call returns) are held until the job has run.
class cImageExportOp final : public Zo::tCounted<Zo::COM::IRefCount>
{
public:
    cImageExportOp(cImageExport* image, IDatabaseRecord* record, uint32_t type)
        : tCounted(1), mImage(image), mRecord(record), mType(type)
    {
        mImage->AddRef();
        mRecord->AddRef();
    }

    cImageExport* mImage;
    IDatabaseRecord* mRecord;
    uint32_t mType;

private:
    ~cImageExportOp() override
    {
        mImage->Release();
        mRecord->Release();
    }
};

// Without a message manager the notice is dropped, and the export still counts as written.
void PostExportWritten()
{
    if (Zo::Messaging::MessageServer* messages = GetMessageManager())
        messages->Post(kMsgImageExportWritten, nullptr, 0);
}

// The record is closed before the message goes out, so a listener that opens the export does not
// find this job still holding it. The step returns true even when encoding failed; the missing
// message is then the sign of failure.
bool WriteExportStep(cJob*, void* data)
{
    auto& op = *static_cast<cImageExportOp*>(data);
    const bool written = cGraphicsFactory::EncodePngExport(*op.mImage, op.mRecord->GetStream(), op.mType);
    op.mRecord->Close();
    if (written)
        PostExportWritten();
    return true;
}

// Starts the export's job; false (nothing started) without a job manager.
bool StartExportJob(cImageExport* image, IDatabaseRecord* record, uint32_t type)
{
    IJobManager* jobs = GetJobManager();
    // Reopen comes last in the test, so a missing job manager leaves no extra open count behind.
    // The count it adds is given back by WriteExportStep, or below when no job can be made.
    if (!jobs || !record->Reopen())
        return false;
    auto* op = new cImageExportOp(image, record, type);
    jobs->Lock();
    cJob* job = nullptr;
    if (!jobs->CreateJob(&job)) {
        jobs->Unlock();
        // The export operation's destructor releases the record without closing it, unlike the
        // load operations, so the open count must be given back here by hand.
        record->Close();
        op->Release();
        return false;
    }
    job->mAttachment = op;
    job->mUserData = op;
    job->mFunction = &WriteExportStep;
    job->mClassMask = kJobClassGeneral;
    job->mName = "GraphicsFactory/ImageExport";
    job->Submit();
    jobs->Unlock();
    job->Release();
    // Drops the reference the operation was created with; the job's attachment keeps the operation
    // until the job is done.
    op->Release();
    return true;
}

// One asynchronous game-model load: the steps of its job share it.
class cGraphicsLoadOp final : public Zo::tCounted<Zo::COM::IRefCount>
{
public:
    // Takes a reference to the factory and the record and creates the model to fill; the
    // destructor gives all three back. The caller must already have reopened the record, since
    // mRecordOpen starts as true and CloseRecord will close it once.
    cGraphicsLoadOp(cGraphicsFactory* factory, IDatabaseRecord* record, const Zo::ResourceKey& key)
        : tCounted(1), mFactory(factory), mRecord(record), mKey(key)
    {
        mFactory->AddRef();
        mRecord->AddRef();
        mModel = new cGameModel;
        mModel->AddRef();
    }

    cGraphicsFactory* mFactory;
    IDatabaseRecord* mRecord;  // open (one open count of ours) until the last step
    bool mRecordOpen = true;
    Zo::ResourceKey mKey;
    cGameModel* mModel;
    uint32_t mVersion = 0;
    std::vector<Zo::ResourceKey> mDependencies;
    // Index of the dependency being asked for. It moves on only when that dependency has been kept
    // or given up, so the request step can stop at a pending one and pick up at the same place.
    size_t mNext = 0;
    cAsyncRequest* mPending = nullptr;
    std::vector<IResourceObject*> mKept; // dependencies held until the body is read
    Zo::IO::MemoryStream* mMemory = nullptr;
    bool mOk = true;

    void CloseRecord()
    {
        if (mRecordOpen)
            mRecord->Close();
        mRecordOpen = false;
    }

private:
    // Also the clean-up for a job that could not be made or did not reach its last step: the
    // record is closed if still open, and a pending request and the kept dependencies are let go.
    ~cGraphicsLoadOp() override
    {
        CloseRecord();
        if (mPending)
            mPending->Release();
        for (IResourceObject* kept : mKept)
            kept->Release();
        if (mMemory)
            mMemory->Release();
        mModel->Release();
        mRecord->Release();
        mFactory->Release();
    }
};

void ReleaseResourceObject(void* object)
{
    static_cast<IResourceObject*>(object)->Release();
}

// Moves the job on to the next step, run by the threads of the mask.
bool Continue(cJob* job, uint32_t mask, JobFunction step, void* op)
{
    // Steps return the result of this call when there is more to do, and plain true when they were
    // the last. The class mask is changed under the job manager's lock, before the continuation is
    // set, so the next step is picked up by the right threads.
    IJobManager* jobs = GetJobManager();
    jobs->Lock();
    job->mClassMask = mask;
    jobs->Unlock();
    return job->SetContinuation(step, op);
}

// Takes over the caller's reference, which the operation's destructor gives back. Holding the
// dependencies until then keeps them loaded while FinishModelLoad reads the body that refers to
// them. Null is ignored.
void Keep(cGraphicsLoadOp& op, IResourceObject* object)
{
    if (!object)
        return;
    if (auto* resource = dynamic_cast<cGraphicsResource*>(object))
        resource->SetCacheClass(kArenaCacheClass);
    op.mKept.push_back(object);
}

// Runs on the main thread. It reads the body from the memory copy, closes the record and completes
// the request with the model, or with null when an earlier step or the read failed. The request
// has to be removed on both paths, or those waiting for the key would keep a request that nobody
// finishes.
bool FinishModelLoad(cJob* job, void* data)
{
    auto& op = *static_cast<cGraphicsLoadOp*>(data);
    if (op.mOk && op.mMemory)
        op.mOk = ReadGameModel(op.mMemory, *op.mModel, op.mKey, op.mVersion, op.mFactory->GetModelContext());
    op.CloseRecord();
    auto* requests = static_cast<cAsyncRequestManager*>(GetAsyncRequestManager());
    if (!op.mOk) {
        if (requests)
            requests->RemoveRequest(op.mKey, nullptr, job);
        return true;
    }
    if (requests)
        requests->RemoveRequest(op.mKey, op.mModel, job);
    else
        op.mModel->SetResourceKey(op.mKey);
    // One more reference for the job's result: the operation's own goes away with the operation,
    // while the result may be collected later.
    op.mModel->AddRef();
    job->SetResultWith(op.mModel, &ReleaseResourceObject); // the job takes that reference
    return true;
}

// Copies from where the stream stands, which is just past the dependency list. If the list ended
// at byte 40 of a 1000-byte record, 960 bytes are copied. Rewinding the record here would give
// ReadGameModel the version and the list again, where it expects the body.
bool CopyModelBody(cJob* job, void* data)
{
    auto& op = *static_cast<cGraphicsLoadOp*>(data);
    Zo::IO::IStream* stream = op.mRecord->GetStream();
    uint32_t left = 0;
    if (op.mOk && Zo::IO::GetBytesLeft(stream, left)) {
        op.mMemory = new Zo::IO::MemoryStream;
        op.mMemory->AddRef();
        op.mMemory->SetOption(Zo::IO::MemoryStream::kOptionResizable, 1.0f);
        std::vector<uint8_t> bytes(left);
        // An empty body skips both the read and the write. The memory stream is wound back
        // afterwards, because writing leaves it at its end and the next step reads from the first
        // body byte.
        op.mOk = (bytes.empty() || (Zo::IO::ReadBytes(stream, bytes.data(), left) &&
                                    op.mMemory->Write(bytes.data(), left))) &&
                 op.mMemory->SetPosition(0);
    } else {
        op.mOk = false;
    }
    return Continue(job, kJobClassMain, &FinishModelLoad, data);
}

// May run several times for one model. With three dependencies of which the second has to be
// loaded, the first run keeps number 0 and stops at number 1; the second run collects number 1,
// asks for number 2 and goes on to the copy. A dependency that cannot be loaded is passed over and
// does not fail the model. Without a resource manager none are loaded.
bool RequestModelDependencies(cJob* job, void* data)
{
    auto& op = *static_cast<cGraphicsLoadOp*>(data);
    if (op.mPending) {
        IResourceObject* object = nullptr;
        if (op.mPending->GetResult(&object))
            Keep(op, object);
        op.mPending->Release();
        op.mPending = nullptr;
        ++op.mNext;
    }
    ResourceManager* resources = ResourceManager::Get();
    while (op.mOk && resources && op.mNext < op.mDependencies.size()) {
        cAsyncRequest* request = nullptr;
        IResourceObject* object = nullptr;
        if (resources->GetResourceAsync(op.mDependencies[op.mNext], &request, &object)) {
            if (object) {
                Keep(op, object);
            } else if (request && !request->IsDone()) {
                // Runs again once the request's job has finished.
                op.mPending = request;
                // The job now waits for the request's job, and the step returns at once instead of
                // blocking a worker thread. The request's reference stays in mPending until the
                // next run collects it.
                job->AddDependency(request->GetJob());
                return Continue(job, kJobClassGeneral, &RequestModelDependencies, data);
            } else if (request) {
                if (request->GetResult(&object))
                    Keep(op, object);
                request->Release();
            }
        }
        ++op.mNext;
    }
    // One game model reads its record at a time: the copy waits for the factory's read lock,
    // which is let go when this job has finished.
    cJob* acquire = nullptr;
    cJob* release = nullptr;
    // The lock is asked for only after the dependencies are in. A dependency that is itself read
    // by this factory may need the same lock, and would wait forever on a model that held it while
    // waiting for that dependency. The acquire job runs before the copy step, the release job
    // after this whole job, so the lock also covers FinishModelLoad.
    if (op.mOk && CreateJobLock(op.mFactory->GetReadLock(), &acquire, &release)) {
        release->AddDependency(job);
        job->AddDependency(acquire);
        acquire->Submit();
        release->Submit();
        acquire->Release();
        release->Release();
    }
    return Continue(job, kJobClassWorker, &CopyModelBody, data);
}

// First step of a model load. It leaves the stream just after the dependency list, and
// CopyModelBody depends on that position. On failure mOk is false, which makes the following steps
// skip their work and the last one complete the request with nothing.
bool ReadModelDependenciesStep(cJob* job, void* data)
{
    auto& op = *static_cast<cGraphicsLoadOp*>(data);
    Zo::IO::IStream* stream = op.mRecord->GetStream();
    op.mOk = stream && stream->SetPosition(0) && ReadModelDependencies(stream, op.mVersion, &op.mDependencies);
    return Continue(job, kJobClassGeneral, &RequestModelDependencies, data);
}

// One asynchronous arena or raster load: the bytes read off the main thread, the object
// made on the main thread.
class cRecordLoadOp final : public Zo::tCounted<Zo::COM::IRefCount>
{
public:
    // mKey is what was asked for and mStoredType is what the record holds; they differ when, for
    // example, a raster is made from a PNG file. The record must already be reopened, as
    // CloseRecord gives that open count back.
    cRecordLoadOp(cGraphicsFactory* factory, IDatabaseRecord* record, const Zo::ResourceKey& key)
        : tCounted(1), mFactory(factory), mRecord(record), mKey(key), mStoredType(record->GetKey().mType)
    {
        mFactory->AddRef();
        mRecord->AddRef();
    }

    cGraphicsFactory* mFactory;
    IDatabaseRecord* mRecord; // open (one open count of ours) until the last step
    bool mRecordOpen = true;
    Zo::ResourceKey mKey;
    uint32_t mStoredType;
    std::vector<uint8_t> mBytes; // an arena image, or decoded PNG pixels
    uint32_t mWidth = 0, mHeight = 0;
    RasterRecord mLevels;
    cAsyncRequest* mPending = nullptr;
    // One reference, released by the destructor. Between RequestArena and FindArenaRaster it can
    // hold the arena that was found at once; after that it holds the object made for the request.
    IResourceObject* mResult = nullptr;
    void* mDdsStaging = nullptr; // a parsed DDS file not made into its raster yet
    bool mOk = true;

    void CloseRecord()
    {
        if (mRecordOpen)
            mRecord->Close();
        mRecordOpen = false;
    }

private:
    // A parsed DDS file is still here only when MakeRecordObject did not hand it to createDds, and
    // then it has to be given to the discard hook.
    ~cRecordLoadOp() override
    {
        if (mDdsStaging) {
            if (const GameReaderHooks hooks = GameReaders(); hooks.discardDds)
                hooks.discardDds(mDdsStaging);
        }
        CloseRecord();
        if (mPending)
            mPending->Release();
        if (mResult)
            mResult->Release();
        mRecord->Release();
        mFactory->Release();
    }
};

// The last step: the record closed and the request completed with the object, or none.
bool FinishRecordLoad(cJob* job, cRecordLoadOp& op)
{
    op.CloseRecord();
    auto* requests = static_cast<cAsyncRequestManager*>(GetAsyncRequestManager());
    // mResult may be set although the load failed, for example an arena whose image could not be
    // read. Such an object is not handed out; the operation's destructor releases it.
    IResourceObject* result = op.mOk ? op.mResult : nullptr;
    if (requests)
        requests->RemoveRequest(op.mKey, result, job);
    if (result) {
        result->AddRef();
        job->SetResultWith(result, &ReleaseResourceObject); // the job takes that reference
    }
    return true;
}

// Main-thread half of the load: turns the bytes, levels or parsed DDS file left by ReadRecordBytes
// into the resource. When reading failed it makes nothing and goes straight to completing the
// request.
bool MakeRecordObject(cJob* job, void* data)
{
    auto& op = *static_cast<cRecordLoadOp*>(data);
    if (op.mOk) {
        if (op.mKey.mType == kObjectArenaType) {
            auto* arena = new cObjectArenaResource;
            arena->AddRef();
            arena->SetResourceKey(op.mKey);
            op.mResult = arena;
            op.mOk = arena->ReadImage(op.mBytes.data(), op.mBytes.size());
            if (op.mOk)
                arena->RegisterWith(op.mFactory->GetModelContext().textures);
        } else {
            tz::graphics::Raster* raster = nullptr;
            if (op.mStoredType == kKeyOnlyRasterType) {
                // The key only: no raster.
            } else if (op.mStoredType == kDdsFileType) {
                const GameReaderHooks hooks = GameReaders();
                void* staging = op.mDdsStaging;
                // Cleared before the call because createDds takes the parsed file over whether or
                // not it succeeds; left in place, the destructor would discard it a second time.
                op.mDdsStaging = nullptr;
                // Success is the hook's answer and not the raster: a volume texture succeeds with
                // a null raster, and the resource is then made without one. For raster records and
                // PNG pixels below, a null raster is a failure.
                op.mOk = hooks.createDds && hooks.createDds(staging, &raster);
            } else {
                raster = op.mStoredType == kRasterResourceType
                             ? CreateRasterFromRecord(op.mLevels)
                             : cGraphicsFactory::CreatePngRaster(op.mWidth, op.mHeight, op.mBytes);
                op.mOk = raster != nullptr;
            }
            if (op.mOk) {
                auto* resource = new cRasterResource(raster);
                resource->AddRef();
                resource->SetResourceKey(op.mKey);
                op.mResult = resource;
            }
        }
    }
    // The bytes and levels can be large and are no longer needed, while the operation lives on for
    // as long as its job does.
    op.mBytes = {};
    op.mLevels = {};
    return FinishRecordLoad(job, op);
}

// Worker half of the load. An arena is taken as raw bytes; the other stored types are parsed or
// decoded here, so the main thread is left with creating the object.
bool ReadRecordBytes(cJob* job, void* data)
{
    auto& op = *static_cast<cRecordLoadOp*>(data);
    Zo::IO::IStream* stream = op.mRecord->GetStream();
    op.mOk = stream && stream->SetPosition(0);
    if (op.mOk) {
        if (op.mKey.mType == kObjectArenaType) {
            uint32_t left = 0;
            op.mOk = Zo::IO::GetBytesLeft(stream, left);
            if (op.mOk) {
                op.mBytes.resize(left);
                op.mOk = left == 0 || Zo::IO::ReadBytes(stream, op.mBytes.data(), left);
            }
        } else if (op.mStoredType == kRasterResourceType) {
            op.mOk = ReadRasterRecord(stream, op.mLevels);
        } else if (op.mStoredType == kKeyOnlyRasterType) {
            // Nothing to read.
        } else if (op.mStoredType == kDdsFileType) {
            const GameReaderHooks hooks = GameReaders();
            op.mDdsStaging = hooks.parseDds ? hooks.parseDds(stream) : nullptr;
            op.mOk = op.mDdsStaging != nullptr;
        } else {
            // For a raster request let in by CanConvert, the PNG file is the one stored type left:
            // arenas go through RequestArena, and the other three are handled above.
            op.mOk = cGraphicsFactory::DecodePng(stream, op.mWidth, op.mHeight, op.mBytes);
        }
    }
    return Continue(job, kJobClassMain, &MakeRecordObject, data);
}

// Takes the arena either from the finished request or from mResult, where RequestArena put it when
// it was cached. An arena without a raster fails the load, as does a request that gave nothing.
bool FindArenaRaster(cJob* job, void* data)
{
    auto& op = *static_cast<cRecordLoadOp*>(data);
    IResourceObject* owner = nullptr;
    if (op.mPending) {
        if (!op.mPending->GetResult(&owner))
            owner = nullptr;
        op.mPending->Release();
        op.mPending = nullptr;
    } else {
        owner = op.mResult; // found at once
        op.mResult = nullptr;
    }
    auto* arena = dynamic_cast<cObjectArenaResource*>(owner);
    auto* raster =
        arena ? static_cast<tz::graphics::Raster*>(arena->FindFirstObject(tz::graphics::kRasterType)) : nullptr;
    op.mOk = raster != nullptr;
    if (raster) {
        // A raster was found, so arena is not null here. The raster belongs to the arena, which is
        // why Replace is given the owner along with it.
        arena->SetCacheClass(kArenaCacheClass);
        auto* resource = new cRasterResource(static_cast<tz::graphics::Raster*>(nullptr));
        resource->AddRef();
        resource->SetResourceKey(op.mKey);
        resource->Replace(raster, owner);
        op.mResult = resource;
    }
    // Gives back the reference that came from the request or from mResult, whether or not a raster
    // was found.
    if (owner)
        owner->Release();
    return FinishRecordLoad(job, op);
}

bool RequestArena(cJob* job, void* data)
{
    auto& op = *static_cast<cRecordLoadOp*>(data);
    // Same instance and group as the record, with the arena's type. Asking the resource manager
    // for the arena, and not reading the record directly, lets rasters and other users share one
    // loaded arena. If the manager has none, neither mPending nor mResult is set and the next step
    // completes the request with nothing.
    Zo::ResourceKey arenaKey = op.mRecord->GetKey();
    arenaKey.mType = kObjectArenaType;
    ResourceManager* resources = ResourceManager::Get();
    cAsyncRequest* request = nullptr;
    IResourceObject* object = nullptr;
    if (resources && resources->GetResourceAsync(arenaKey, &request, &object)) {
        if (object) {
            op.mResult = object;
            if (request)
                request->Release();
        } else if (request) {
            // The raster is looked for once the arena's request has finished.
            op.mPending = request;
            job->AddDependency(request->GetJob());
        }
    }
    return Continue(job, kJobClassMain, &FindArenaRaster, data);
}

// A record read from its copy in memory by the factory's own reader, on the main thread:
// description and mesh lists, relocatable models (their textures loaded after them) and game
// models from geometry text.
bool ReadRecordCopy(cJob* job, void* data)
{
    // Follows the synchronous path: CreateEmpty, key, ReadFromStream, with the copied bytes as the
    // stream. The key is set before reading because the relocatable-model reader is passed the
    // object's key. On failure the half-read object stays in mResult, and FinishRecordLoad
    // withholds it.
    auto& op = *static_cast<cRecordLoadOp*>(data);
    if (op.mOk) {
        op.mResult = op.mFactory->CreateEmpty(op.mKey.mType);
        op.mOk = op.mResult != nullptr;
        if (op.mOk) {
            op.mResult->SetResourceKey(op.mKey);
            auto* memory = new Zo::IO::MemoryStream(op.mBytes.data(), uint32_t(op.mBytes.size()), true, false);
            memory->AddRef();
            op.mOk = op.mFactory->ReadFromStream(memory, op.mStoredType, op.mResult, op.mKey.mType);
            // The stream is made over mBytes, so it is let go before those bytes are dropped
            // below.
            memory->Release();
        }
    }
    op.mBytes = {};
    // A relocatable model completes in its own step, once the read lock is let go.
    return op.mKey.mType == kRelocatableModelType ? true : FinishRecordLoad(job, op);
}

// A relocatable model's textures, loaded after the read lock is let go (the next model may be
// read meanwhile); then the request completes.
bool LoadModelTexturesStep(cJob* job, void* data)
{
    auto& op = *static_cast<cRecordLoadOp*>(data);
    const GameReaderHooks hooks = GameReaders();
    // A failed load skips the textures but still goes on to FinishRecordLoad, which closes the
    // record and completes the request.
    if (op.mOk && op.mResult && hooks.loadModelTextures)
        hooks.loadModelTextures(op.mResult, op.mFactory->GetModelContext());
    return FinishRecordLoad(job, op);
}

// Copies the rest of the record into memory (the factory's read lock held).
bool CopyRecordLocked(cJob* job, void* data)
{
    auto& op = *static_cast<cRecordLoadOp*>(data);
    Zo::IO::IStream* stream = op.mRecord->GetStream();
    uint32_t left = 0;
    op.mOk = stream && Zo::IO::GetBytesLeft(stream, left);
    if (op.mOk) {
        op.mBytes.resize(left);
        op.mOk = left == 0 || Zo::IO::ReadBytes(stream, op.mBytes.data(), left);
    }
    return Continue(job, kJobClassMain, &ReadRecordCopy, data);
}

// Runs `function` as a new job holding `op` (the caller's reference, given up here), files the job as the
// request for `key` and hands the request to `request` (or drops it). With `readLock`, the job runs while
// holding that lock. With `after`, a second job on the main thread runs that step once the first job (and
// its lock) is done, and is the one filed as the request. False (nothing started) when no job can be made.
template <class tOp>
bool SubmitLoadJob(IJobManager* jobs, cAsyncRequestManager* requests, tOp* op, const Zo::ResourceKey& key,
                   JobFunction function, uint32_t classMask, const char* name, cJobSerializer* readLock,
                   void** request, JobFunction after = nullptr)
{
    // The manager stays locked from creating the jobs until they are submitted, so the
    // dependencies and the filed request are in place as one change.
    jobs->Lock();
    cJob* job = nullptr;
    cJob* last = nullptr;
    if (!jobs->CreateJob(&job) || (after && !jobs->CreateJob(&last))) {
        if (job)
            job->Release();
        jobs->Unlock();
        // Drops what may be the last reference; the load operations' destructors then close the
        // reopened record, so the caller has nothing to undo.
        op->Release();
        return false;
    }
    job->mAttachment = op; // keeps the operation while the job lives
    job->mUserData = op;
    job->mFunction = function;
    job->mClassMask = classMask;
    job->mName = name;
    if (last) {
        last->mAttachment = op;
        last->mUserData = op;
        last->mFunction = after;
        last->mClassMask = kJobClassMain;
        last->mName = name;
    }
    cJob* acquire = nullptr;
    cJob* release = nullptr;
    // With both a lock and a second step the order is acquire, job, release, last. The last job
    // depends on release and not on job, so its step starts when the lock is free for the next
    // record. Without a lock it simply follows job.
    if (readLock && CreateJobLock(readLock, &acquire, &release)) {
        job->AddDependency(acquire);
        release->AddDependency(job);
        if (last)
            last->AddDependency(release);
        acquire->Submit();
        release->Submit();
        acquire->Release();
        release->Release();
    } else if (last) {
        last->AddDependency(job);
    }
    cAsyncRequest* made = nullptr;
    // Filed before either job is submitted, so the completing step finds the request when it
    // removes it. With a second step the filed job is that one: others that depend on the request
    // must wait for the step that completes it, not for the read alone.
    requests->FindOrAddRequest(key, &made, last ? last : job);
    job->Submit();
    if (last)
        last->Submit();
    jobs->Unlock();
    job->Release();
    if (last)
        last->Release();
    op->Release();
    if (request)
        *reinterpret_cast<cAsyncRequest**>(request) = made;
    else if (made)
        made->Release();
    return true;
}

bool StartRecordLoad(cGraphicsFactory* factory, void** request, IDatabaseRecord* record, const Zo::ResourceKey& key,
                     bool copied)
{
    auto* requests = static_cast<cAsyncRequestManager*>(GetAsyncRequestManager());
    IJobManager* jobs = GetJobManager();
    // Adds an open count of our own, so the record stays usable after the caller closes it.
    // CloseRecord gives it back in the last step or in the destructor.
    if (!requests || !jobs || !record->Reopen())
        return false;
    auto* op = new cRecordLoadOp(factory, record, key);
    // A raster stored inside an arena is not read from the record's bytes: RequestArena loads the
    // arena and the raster is then looked up in it.
    const bool fromArena = key.mType == kRasterResourceType && op->mStoredType == kObjectArenaType;
    // A copied record is read holding the factory's read lock: one such record (or game model)
    // reads at a time.
    return SubmitLoadJob(jobs, requests, op, key,
                         fromArena ? &RequestArena : copied ? &CopyRecordLocked : &ReadRecordBytes,
                         fromArena ? kJobClassGeneral : kJobClassWorker,
                         fromArena ? "GraphicsFactory/ArenaRaster" : "GraphicsFactory/Record",
                         copied ? factory->GetReadLock() : nullptr, request,
                         key.mType == kRelocatableModelType ? &LoadModelTexturesStep : nullptr);
}

} // namespace

cGraphicsFactory::cGraphicsFactory() : mReadLock(new cJobSerializer), mDescriptionHooks(DefaultDescriptionListHooks()) {}

// Chooses one of three routes: straight reads for arenas and rasters, a memory copy under the read
// lock for types read by hooks, and the dependency-first load for game models. Returns false with
// nothing started when the type has no route, its hooks are not set, or there is no job or request
// manager. Without a key the record's own is used for the request.
bool cGraphicsFactory::StartAsyncCreate(void** request, void*, IDatabaseRecord* record, void*, uint32_t type,
                                        const Zo::ResourceKey* key)
{
    auto* requests = static_cast<cAsyncRequestManager*>(GetAsyncRequestManager());
    IJobManager* jobs = GetJobManager();
    if (!record || !requests || !jobs)
        return false;
    const uint32_t storedType = record->GetKey().mType;
    const GameReaderHooks hooks = GameReaders();
    const Zo::ResourceKey wanted = key ? *key : record->GetKey();
    // An arena request is tested by itself because CanConvert answers only for rasters and game
    // models. A DDS file needs both hooks, as one step parses it and a later one creates the
    // raster.
    if (type == kObjectArenaType ||
        (type == kRasterResourceType && CanConvert(storedType, kRasterResourceType) &&
         (storedType != kDdsFileType || (hooks.parseDds && hooks.createDds))))
        return StartRecordLoad(this, request, record, wanted, false);
    // Each case requires both making and reading to be possible before a job is started. A game
    // model takes this route when it is stored as geometry text; a stored game model goes on to
    // the dependency-first load below.
    const bool copied = (type == kDescriptionListType && ((hooks.createMeshList && hooks.readMeshList) ||
                                                         (mDescriptionHooks.create && mDescriptionHooks.read))) ||
                        (type == kRelocatableModelType && hooks.createModel && hooks.readModel) ||
                        (type == kGameModelType && storedType == kGeometryTextType && hooks.importGeometry);
    if (copied)
        return StartRecordLoad(this, request, record, wanted, true);
    if (type != kGameModelType)
        return false;
    if (!record->Reopen())
        return false;
    auto* op = new cGraphicsLoadOp(this, record, wanted);
    return SubmitLoadJob(jobs, requests, op, wanted, &ReadModelDependenciesStep, kJobClassWorker,
                         "GraphicsFactory/GameModel", nullptr, request);
}

// Shutdown comes first so that cache callbacks and fix-ups stop finding this factory through the
// listener pointer before its members go away.
cGraphicsFactory::~cGraphicsFactory()
{
    Shutdown();
    mReadLock->Release();
}

// Order matters in the first block: the raster type is registered before the placeholder callbacks
// wrap its fix-up, so there is something to pass ordinary rasters on to.
bool cGraphicsFactory::Initialize()
{
    if (EnsureArenaCoreStarted()) {
        tz::graphics::RegisterRasterType();
        InstallPlaceholderCallbacks();
    }
    Pixor::RegisterPNGReader();
    Pixor::RegisterPNGWriter();
    if (ResourceManager* resources = ResourceManager::Get()) {
        resources->SetTypeAliases(kRasterResourceType, kRasterSources, uint32_t(std::size(kRasterSources)));
        resources->SetTypeAliases(kGameModelType, kModelSources, uint32_t(std::size(kModelSources)));
    }
    cGraphicsFactory* none = nullptr;
    // The first factory to get here becomes the listener and adds the cache callback; a later one
    // finds the pointer taken and adds nothing, so arenas are not registered twice.
    if (gArenaListener.compare_exchange_strong(none, this))
        AddCacheListener(kObjectArenaType, &OnArenaCached);
    mInitialized = true;
    return true;
}

bool cGraphicsFactory::Shutdown()
{
    cGraphicsFactory* self = this;
    // Succeeds only for the factory that is the listener, so shutting down another one leaves the
    // callback in place. A second Shutdown finds the pointer already cleared and removes nothing.
    if (gArenaListener.compare_exchange_strong(self, nullptr))
        RemoveCacheListener(kObjectArenaType, &OnArenaCached);
    mInitialized = false;
    return true;
}

// Call with null to learn the count, then with a buffer of at least that many entries. A buffer
// one entry too small receives nothing and the result is 0; the table is not cut short.
uint32_t cGraphicsFactory::GetTypeIds(uint32_t* types, uint32_t capacity)
{
    if (!types)
        return kTypeCount;
    if (capacity < kTypeCount)
        return 0;
    std::memcpy(types, kTypes, sizeof kTypes);
    return kTypeCount;
}

// Answers for game models and rasters; other requested types give false even when the stored type
// is the same. The raster list must match kRasterSources and the model list kModelSources.
bool cGraphicsFactory::CanConvert(uint32_t storedType, uint32_t requestedType)
{
    if (requestedType == kGameModelType)
        return storedType == kGameModelType || storedType == kGeometryTextType;
    if (requestedType != kRasterResourceType)
        return false;
    return storedType == kObjectArenaType || storedType == kRasterResourceType || storedType == kKeyOnlyRasterType ||
           storedType == kDdsFileType || storedType == kPngImageFileType;
}

// Replaces the whole set, so a hook left empty in the new one is removed. Steps already running
// keep the copy they took, which means the old functions may still be called for a short while.
void cGraphicsFactory::SetGameReaders(const GameReaderHooks& hooks)
{
    std::lock_guard<std::mutex> lock(gGameReadersLock);
    gGameReaders = hooks;
}

GameReaderHooks cGraphicsFactory::GetGameReaders()
{
    return GameReaders();
}

const uint32_t* cGraphicsFactory::TypeIds()
{
    return kTypes;
}

// The caller receives one reference. Objects made here get it from the AddRef at the end; the hook
// branches return early, so a create hook must hand back an object that already carries the
// caller's reference. Export types have no empty object and give null.
IResourceObject* cGraphicsFactory::MakeEmpty(uint32_t type)
{
    IResourceObject* object = nullptr;
    switch (type) {
    case kObjectArenaType: object = new cObjectArenaResource; break;
    case kTableRecordType: object = new cTableRecord; break;
    case kRasterResourceType: object = new cRasterResource(static_cast<tz::graphics::Raster*>(nullptr)); break;
    case kGameModelType: object = new cGameModel; break;
    case kDescriptionListType: {
        const GameReaderHooks hooks = GameReaders();
        // The mesh-list hook wins when both kinds of list can be made. ReadFromStream and
        // WriteResource later go by the class of the object, so the choice made here also decides
        // which reader is used.
        if (hooks.createMeshList)
            return hooks.createMeshList();
        return mDescriptionHooks.create ? mDescriptionHooks.create(type) : nullptr;
    }
    case kRelocatableModelType: {
        const GameReaderHooks hooks = GameReaders();
        return hooks.createModel && hooks.readModel ? hooks.createModel() : nullptr;
    }
    default: return nullptr;
    }
    object->AddRef();
    return object;
}

// On failure the half-read object is released and the caller's pointer stays null; on success the
// caller owns the one reference from MakeEmpty.
bool cGraphicsFactory::CreateResource(IDatabaseRecord* record, IResourceObject** object, void* parameters,
                                      uint32_t requestedType)
{
    if (!record || !object)
        return false;
    *object = nullptr;
    IResourceObject* empty = MakeEmpty(requestedType);
    if (!empty)
        return false;
    if (!ReadResource(record, empty, parameters, requestedType)) {
        empty->Release();
        return false;
    }
    *object = empty;
    return true;
}

bool cGraphicsFactory::ReadResource(IDatabaseRecord* record, IResourceObject* object, void*, uint32_t requestedType)
{
    if (!record || !object)
        return false;
    Zo::ResourceKey key = record->GetKey();
    // The object is filed under the type asked for, not the stored one: a raster read from a PNG
    // record gets the raster type. The key is set before reading, since a reader may use it.
    key.mType = requestedType;
    object->SetResourceKey(key);
    return ReadInto(record, object, requestedType);
}

// Handles the two raster cases that need the record or nothing at all, an arena to look in and a
// key without data, and leaves the rest to the stream reader.
bool cGraphicsFactory::ReadInto(IDatabaseRecord* record, IResourceObject* object, uint32_t type)
{
    const uint32_t storedType = record->GetKey().mType;
    if (type == kRasterResourceType && storedType == kObjectArenaType) {
        cRasterResource* into = cRasterResource::From(object);
        IResourceObject* owner = nullptr;
        tz::graphics::Raster* raster = into ? ReadArenaRaster(record, &owner) : nullptr;
        if (!raster)
            return false;
        // The raster lives in the arena, so the owner is passed with it. The reference returned by
        // ReadArenaRaster is given back after Replace, not before, as it may be what keeps the
        // arena loaded until then.
        into->Replace(raster, owner);
        owner->Release();
        return true;
    }
    if (type == kRasterResourceType && storedType == kKeyOnlyRasterType)
        return cRasterResource::From(object) != nullptr; // the key only: nothing is read
    return ReadFromStream(record->GetStream(), storedType, object, type);
}

// The requested type picks the kind of object and the stored type picks the decoder. Both the
// synchronous path and ReadRecordCopy end here, so a change affects loads on either. An object of
// the wrong class gives false before anything is read.
bool cGraphicsFactory::ReadFromStream(Zo::IO::IStream* stream, uint32_t storedType, IResourceObject* object,
                                      uint32_t type)
{
    if (!stream || !object)
        return false;
    const GameReaderHooks hooks = GameReaders();
    switch (type) {
    case kObjectArenaType: {
        auto* arena = dynamic_cast<cObjectArenaResource*>(object);
        if (!arena || !arena->Read(stream))
            return false;
        arena->RegisterWith(mModelContext.textures);
        return true;
    }
    case kTableRecordType: {
        auto* table = dynamic_cast<cTableRecord*>(object);
        return table && table->Read(stream);
    }
    case kGameModelType: {
        auto* model = dynamic_cast<cGameModel*>(object);
        if (!model)
            return false;
        if (storedType == kGeometryTextType)
            return hooks.importGeometry && hooks.importGeometry(stream, *model, mModelContext);
        return ReadGameModelRecord(stream, *model, mModelContext);
    }
    case kDescriptionListType:
        // The object's class decides, not the hooks alone: a description list goes to the
        // description reader even when a mesh-list reader is set. Without a mesh-list reader
        // everything goes to the description reader.
        if (IsDescriptionList(object) || !hooks.readMeshList)
            return mDescriptionHooks.read && mDescriptionHooks.read(stream, object, type, mModelContext.materials);
        return hooks.readMeshList(stream, object, mModelContext.materials);
    case kRelocatableModelType:
        return hooks.readModel && hooks.readModel(stream, object, object->GetResourceKey(), mModelContext);
    case kRasterResourceType: {
        cRasterResource* into = cRasterResource::From(object);
        if (!into)
            return false;
        tz::graphics::Raster* raster = nullptr;
        if (storedType == kKeyOnlyRasterType)
            return true; // the key only: nothing is read
        if (storedType == kRasterResourceType) {
            RasterRecord levels;
            if (ReadRasterRecord(stream, levels))
                raster = CreateRasterFromRecord(levels);
        } else if (storedType == kPngImageFileType) {
            raster = ReadPngRaster(stream);
        } else if (storedType == kDdsFileType) {
            // The file is parsed only when createDds exists as well; otherwise the parsed data
            // would have nobody to take it over.
            void* staging = hooks.parseDds && hooks.createDds ? hooks.parseDds(stream) : nullptr;
            // A volume texture reads without a raster.
            if (!staging || !hooks.createDds(staging, &raster))
                return false;
            if (raster)
                into->Replace(raster);
            return true;
        }
        // Reached with null when decoding failed, or when the stored type has no decoder here. An
        // arena is such a type: ReadInto deals with it earlier because it needs the record.
        if (!raster)
            return false;
        into->Replace(raster);
        return true;
    }
    default: return false;
    }
}

bool cGraphicsFactory::WriteResource(IResourceObject* object, IDatabaseRecord* record, void*, uint32_t)
{
    if (!object || !record)
        return false;
    Zo::IO::IStream* stream = record->GetStream();
    if (!stream)
        return false;
    // The object's own key decides the format; the type parameter and the record's type are not
    // looked at.
    const uint32_t type = object->GetResourceKey().mType;
    switch (type) {
    case kObjectArenaType: {
        auto* arena = dynamic_cast<cObjectArenaResource*>(object);
        return arena && arena->Write(stream);
    }
    case kRasterResourceType: {
        cRasterResource* raster = cRasterResource::From(object);
        return raster && WriteRasterRecord(raster->GetRaster(), stream);
    }
    case kPngImageExportType:
    case kPngImageExportNoAlphaType: {
        // Written by a job when there is a job manager, else here.
        auto* image = dynamic_cast<cImageExport*>(object);
        // Checked before a job is started, so an image that does not fit is reported to the caller
        // as false. Once the job runs, true means the export was queued, and the result is known
        // only from the message.
        if (!image || !ExportFits(*image))
            return false;
        return StartExportJob(image, record, type) || WritePngExport(*image, stream, type);
    }
    case kGameModelType: {
        auto* model = dynamic_cast<cGameModel*>(object);
        return model && WriteGameModel(*model, stream, mModelContext);
    }
    case kDescriptionListType: {
        const GameReaderHooks hooks = GameReaders();
        if (IsDescriptionList(object) || !hooks.writeMeshList)
            return mDescriptionHooks.write && mDescriptionHooks.write(object, stream, type, mModelContext.materials);
        return hooks.writeMeshList(object, stream, mModelContext.materials);
    }
    default: return false;
    }
}

// Accepts images that decode to 32 bits per pixel and reads the first one. The pixels come out as
// tight rows of width x 4 bytes; a 256 x 128 image gives rows of 1024 bytes and 131072 bytes in
// all. On false the outputs may already have been changed and must not be used.
bool cGraphicsFactory::DecodePng(Zo::IO::IStream* stream, uint32_t& width, uint32_t& height,
                                 std::vector<uint8_t>& pixels)
{
    Pixor::ImageReader reader;
    int32_t images = 0;
    if (!reader.AttachStream(stream) || !reader.Open(Pixor::kPixorCodecPNG, &images) || images < 1)
        return false;
    Pixor::ImageInfo* info = reader.ReadInfo(0);
    if (!info)
        return false;
    bool ok = false;
    // The largest side gives a row of 65535 x 4 = 262140 bytes, well within the signed 32-bit
    // stride. The signed sizes are tested above zero before they are converted to unsigned.
    if (info->mBitsPerPixel == 32 && info->mWidth > 0 && info->mHeight > 0 && info->mWidth <= 65535 &&
        info->mHeight <= 65535) {
        width = uint32_t(info->mWidth), height = uint32_t(info->mHeight);
        pixels.assign(size_t(width) * height * 4, 0);
        ok = reader.ReadImage(info, pixels.data(), int32_t(width * 4));
    }
    // Freed while the reader is still open, and on both outcomes of the read.
    reader.FreeInfo(info);
    reader.Close();
    return ok;
}

tz::graphics::Raster* cGraphicsFactory::CreatePngRaster(uint32_t width, uint32_t height,
                                                        const std::vector<uint8_t>& pixels)
{
    // Guards the copy in SetPixels: the buffer must cover every row, so 256 x 128 needs at least
    // 131072 bytes. A larger buffer is accepted.
    if (width == 0 || height == 0 || pixels.size() < size_t(width) * height * 4)
        return nullptr;
    tz::graphics::Raster* raster = CreateRaster(width, height, 1, kPngRasterFlags, kPngRasterFormat);
    // A raster that did not take its pixels is destroyed, so callers get either a filled raster or
    // null.
    if (raster && !raster->SetPixels(pixels.data(), 0)) {
        DestroyRaster(raster);
        raster = nullptr;
    }
    return raster;
}

tz::graphics::Raster* cGraphicsFactory::ReadPngRaster(Zo::IO::IStream* stream)
{
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;
    return DecodePng(stream, width, height, pixels) ? CreatePngRaster(width, height, pixels) : nullptr;
}

// Replaces the textures of stages 1 to 3 and adds the rasters they held to replaced, without
// duplicates. PlaceholderRasterFixup uses that list to skip creating their device textures.
void cGraphicsFactory::BindStagePlaceholders(tz::graphics::RenderStateBlock* block, tz::graphics::Raster* normal,
                                             tz::graphics::Raster* specular,
                                             std::vector<tz::graphics::Raster*>& replaced)
{
    constexpr size_t kMostReplaced = 16;
    // Indexed by stage. Entry 0 is filler, since the loop starts at 1; stage 3 is bound to null,
    // so its texture is removed and not replaced.
    tz::graphics::Raster* const bound[4] = {nullptr, normal, specular, nullptr};
    // Stops at the first stage whose bit is clear. Flags of 6 (binary 0110) change stages 1 and 2;
    // flags of 12 (binary 1100) change none, because bit 1 is already clear.
    for (uint32_t stage = 1; stage <= 3 && (block->stateFlags >> stage & 1); ++stage) {
        tz::graphics::Raster* held = block->GetTexture(stage);
        // With 16 rasters noted, further stages are still rebound but their old rasters are not
        // listed, so those simply get a device texture as usual. A stage already showing its
        // placeholder adds nothing, which keeps the placeholder itself off the list.
        if (held && held != bound[stage] && replaced.size() < kMostReplaced &&
            std::find(replaced.begin(), replaced.end(), held) == replaced.end())
            replaced.push_back(held);
        block->SetTexture(stage, bound[stage]);
    }
}

// On success owner receives a reference to the arena that holds the raster, and the caller must
// release it; the raster pointer is good only while the arena is held. On failure owner stays null
// and nothing is left to release.
tz::graphics::Raster* cGraphicsFactory::ReadArenaRaster(IDatabaseRecord* record, IResourceObject** owner)
{
    *owner = nullptr;
    Zo::ResourceKey key = record->GetKey();
    key.mType = kObjectArenaType;
    IResourceObject* object = nullptr;
    ResourceManager* resources = ResourceManager::Get();
    if (!resources || !resources->GetResource(key, &object) || !object) {
        // No manager (or one without the arena): the record itself.
        auto* arena = new cObjectArenaResource;
        arena->AddRef();
        arena->SetResourceKey(key);
        if (!arena->Read(record->GetStream())) {
            arena->Release();
            return nullptr;
        }
        object = arena;
    }
    auto* arena = dynamic_cast<cObjectArenaResource*>(object);
    auto* raster = arena ? static_cast<tz::graphics::Raster*>(arena->FindFirstObject(tz::graphics::kRasterType))
                         : nullptr;
    if (!raster) {
        object->Release();
        return nullptr;
    }
    arena->SetCacheClass(kArenaCacheClass);
    *owner = object;
    return raster;
}

// The product is taken in 64 bits, as 65536 x 65536 x 4 would wrap to 0 in 32. The width limit of
// 536870911 keeps the row size at no more than 2147483644, which fits the signed stride given to
// the writer. Together the side limits also keep the 64-bit product from wrapping.
bool cGraphicsFactory::ExportFits(const cImageExport& image)
{
    const uint64_t bytes = uint64_t(image.mWidth) * image.mHeight * 4;
    return image.mWidth != 0 && image.mHeight != 0 && image.mPixels.size() >= bytes && image.mWidth <= 0x7FFFFFFF / 4 &&
           image.mHeight <= 0x7FFFFFFF;
}

// Direct path for when no job could be started. It posts the same message as the job does, but
// leaves closing the record to the caller.
bool cGraphicsFactory::WritePngExport(const cImageExport& image, Zo::IO::IStream* stream, uint32_t type)
{
    const bool ok = EncodePngExport(image, stream, type);
    if (ok)
        PostExportWritten();
    return ok;
}

bool cGraphicsFactory::EncodePngExport(const cImageExport& image, Zo::IO::IStream* stream, uint32_t type)
{
    if (!stream || !ExportFits(image))
        return false;
    Pixor::ImageWriter writer;
    if (!writer.AttachStream(stream) || !writer.Open(Pixor::kPixorCodecPNG, 1))
        return false;
    auto info = std::make_unique<Pixor::ImageInfo>();
    // Clears the comment text as well, so an image without a mark is written with an empty
    // comment.
    std::memset(info.get(), 0, sizeof(Pixor::ImageInfo));
    info->mSize = Pixor::kImageInfoSize;
    info->mVersion = Pixor::kPixorLibraryVersion;
    info->mWidth = int32_t(image.mWidth);
    info->mHeight = int32_t(image.mHeight);
    info->mBitsPerPixel = 32;
    info->mFileBitsPerPixel = 32;
    info->mRedBits = info->mGreenBits = info->mBlueBits = 8;
    // The rows handed over are 32 bits per pixel for both export types; only the declared alpha
    // depth differs.
    info->mAlphaBits = type == kPngImageExportType ? 8 : 0;
    // Each word is padded to eight hexadecimal digits: 0x1A and 0xFF become 0x0000001a:0x000000ff.
    if (image.mMark)
        std::snprintf(info->mComment, sizeof info->mComment, "0x%08x:0x%08x", image.mKeyWords[0],
                      image.mKeyWords[1]);
    const bool ok = writer.WriteImage(info.get(), image.mPixels.data(), int32_t(image.mWidth * 4));
    writer.Close();
    return ok;
}
