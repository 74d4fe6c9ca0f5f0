/*
 * Serialises a resource on the calling thread into a request, then compresses and writes that
 * request in jobs. A package destination gets a compress job and a write job that stores the
 * finished record; another destination gets one write job that goes through OpenRecord. Write jobs
 * are linked through gChain, whose mutex also guards the callbacks waiting in AfterSaves. A failed
 * write reaches the caller through a counter that WaitForSaves reads and resets. InitSaveChain has
 * to run before the first save, since jobs are not linked, and so not waited for, until then.
 */
#include "app/resources/AsyncSave.h"
#include "app/resources/AsyncSaveRequest.h"

#include "app/kernel/IJobManager.h"
#include "app/resources/IDatabase.h"
#include "app/resources/IResourceFactory.h"
#include "app/resources/LRUCache.h"
#include "app/resources/LRUCacheDatabase.h"
#include "app/resources/ResourceManager.h"
#include "app/resources/package/DatabaseBigPackedFile.h"

#include "Core/AxlKernel/io/MemoryStream.h"
#include "Core/AxlKernel/memory/IRefCount.h"
#include "Core/AxlKernel/trace/TraceHelper.h"

#include <atomic>
#include <mutex>
#include <vector>

using Zo::ResourceKey;

namespace {

// The save chain: the last submitted save job.
struct SaveChain
{
    std::mutex mMutex;
    // The chain owns one reference to this job, taken in ChainSaveJob and released when a later
    // job replaces it or the chain shuts down.
    cJob* mLastJob = nullptr;
    bool mInitialized = false;
};
SaveChain gChain;
std::atomic<uint32_t> gFailedSaves{0};

void NoteFailure(const ResourceKey& key, const char* what)
{
    ++gFailedSaves;
    ZO_TRACE("AsyncSave", 150, "Saving 0x%08x!0x%08x.0x%08x failed: %s\n", key.mGroup, key.mInstance, key.mType, what);
}

// Records of these types are stored as they are; Compress returns before the package is asked
// about them.
constexpr uint32_t kNeverCompressed[] = {0x2F7D0002u, 0x2F7D0004u, 0x2F7D0007u};

DatabasePackedFile* PackageOf(IDatabase* database)
{
    if (auto* package = static_cast<DatabasePackedFile*>(database->QueryInterface(DatabasePackedFile::kInterfaceId)))
        return package;
    return static_cast<DatabasePackedFile*>(database->QueryInterface(DatabaseBigPackedFile::kInterfaceId));
}

// A job's last step: it lets go of the request it kept alive.
bool DropAttachment(cJob* job, bool result)
{
    // Take empties the attachment, so the reference is released once. That may be the last one,
    // which is why the callers compute the result first and don't touch the request afterwards.
    if (job)
        if (Zo::COM::IRefCount* attachment = job->mAttachment.Take())
            attachment->Release();
    return result;
}

// What a job run after the saves calls; released with the job's record.
struct sAfterSaves
{
    std::function<void()> mDone;
};

// The callbacks of AfterSaves not yet called, in the order they were handed over (under the
// chain's mutex). FinishAfterSaves may call them before their jobs run; a job whose callback
// was called so finds none.
std::vector<sAfterSaves*> gWaitingAfterSaves;

// Moves the callback out under the mutex so that the caller can run it unlocked; a callback may
// start saves or call AfterSaves, which lock the same non-recursive mutex. A second call for the
// same entry returns an empty function.
std::function<void()> TakeCallback(sAfterSaves* after)
{
    std::lock_guard<std::mutex> lock(gChain.mMutex);
    std::erase(gWaitingAfterSaves, after);
    std::function<void()> done = std::move(after->mDone);
    // A moved-from std::function has an unspecified state, so it is emptied explicitly for the
    // later tests.
    after->mDone = nullptr;
    return done;
}

bool RunAfterSaves(cJob*, void* data)
{
    if (const std::function<void()> done = TakeCallback(static_cast<sAfterSaves*>(data)))
        done();
    return true;
}

void ReleaseAfterSaves(void* data)
{
    auto* after = static_cast<sAfterSaves*>(data);
    // A callback still present here was called neither by its job nor by FinishAfterSaves; it is
    // discarded uncalled.
    if (TakeCallback(after))
        ZO_TRACE("AsyncSave", 150, "A job waiting for the saves was dropped before it ran\n");
    delete after;
}

// Waits for the last save job started so far (and so for every save before it).
void WaitForLastSave()
{
    cJob* last = nullptr;
    {
        std::lock_guard<std::mutex> lock(gChain.mMutex);
        last = gChain.mLastJob;
        // The reference keeps the job alive once the mutex is released, as ChainSaveJob may
        // replace it meanwhile. The wait itself runs unlocked so that other threads can go on
        // chaining saves.
        if (last)
            last->AddRef();
    }
    if (last)
    {
        last->Wait();
        last->Release();
    }
}

} // namespace

// Leaves mData pointing into either mStream or mCompressed, so both must stay untouched until the
// write. A 1000-byte stream compressed to 400 bytes gives mStoredSize 400, mMemorySize 1000 and
// the package's code; without compression both sizes are 1000 and the code is 0.
bool AsyncSaveRequest::Compress()
{
    mMemorySize = mStream.GetSize();
    mCompression = 0;
    mData = static_cast<const uint8_t*>(mStream.GetData());
    mStoredSize = mMemorySize;
    for (uint32_t type : kNeverCompressed)
        if (mKey.mType == type)
            return true;
    DatabasePackedFile* package = PackageOf(mDatabase);
    if (package && mData && package->ShouldCompressRecord(mKey, mMemorySize))
    {
        uint16_t code = 0;
        if (package->TryCompressRecord(mData, mMemorySize, mCompressed, code))
        {
            mData = mCompressed.data();
            mStoredSize = uint32_t(mCompressed.size());
            mCompression = code;
        }
    }
    return true;
}

bool AsyncSaveRequest::WriteCompressed()
{
    if (!mData && mMemorySize == 0)
        mData = static_cast<const uint8_t*>(mStream.GetData());
    DatabasePackedFile* package = PackageOf(mDatabase);
    static const uint8_t kEmpty = 0;
    // An empty resource may have no data pointer, so kEmpty supplies a valid address for a record
    // of size 0.
    bool written = package && package->WriteRawRecord(mKey, mData ? mData : &kEmpty, mStoredSize, mMemorySize,
                                                      mCompression);
    // When a cache wraps the package, it is told the stored size, which is the compressed one if
    // compression took place.
    if (written)
        if (auto* wrapper = static_cast<LRUCacheDatabase*>(mDatabase->QueryInterface(LRUCacheDatabase::kType)))
            wrapper->GetCache()->RecordWritten(mKey, mStoredSize);
    if (!written)
        NoteFailure(mKey, "the package refused the record");
    Finish();
    return written;
}

bool AsyncSaveRequest::Write()
{
    IDatabaseRecord* record = nullptr;
    bool ok = mDatabase->OpenRecord(mKey, &record, 3, 2, true, nullptr) && record;
    if (ok)
    {
        Zo::IO::IStream* stream = record->GetStream();
        uint32_t size = mStream.GetSize();
        ok = stream && (size == 0 || stream->Write(mStream.GetData(), size));
        // Close comes first in the expression so that the record is closed even when the stream
        // write failed; either failure makes the save fail.
        ok = record->Close() && ok;
    }
    if (record)
        record->Release();
    if (!ok)
        NoteFailure(mKey, "the record could not be written");
    Finish();
    return ok;
}

bool AsyncSaveRequest::CompressJob(cJob* job, void* data)
{
    return DropAttachment(job, static_cast<AsyncSaveRequest*>(data)->Compress());
}

bool AsyncSaveRequest::WriteCompressedJob(cJob* job, void* data)
{
    return DropAttachment(job, static_cast<AsyncSaveRequest*>(data)->WriteCompressed());
}

bool AsyncSaveRequest::WriteJob(cJob* job, void* data)
{
    return DropAttachment(job, static_cast<AsyncSaveRequest*>(data)->Write());
}

// Returns true once the work is handed over, which says nothing about the write itself. False
// means that a job could not be created and nothing was submitted.
bool AsyncSaveRequest::ScheduleSave()
{
    bool package = IsPackageDestination();
    IJobManager* jobs = GetJobManager();
    if (!jobs)
    {
        // No job system: the same work, here and now. As with jobs, a failure of the write
        // is recorded for WaitForSaves rather than returned.
        AddRef();
        if (package)
            Compress() && WriteCompressed();
        else
            Write();
        Release();
        return true;
    }
    jobs->Lock();
    cJob* write = nullptr;
    if (!jobs->CreateJob(&write) || !write)
    {
        jobs->Unlock();
        return false;
    }
    write->AddRef();
    if (package)
    {
        cJob* compress = nullptr;
        if (!jobs->CreateJob(&compress) || !compress)
        {
            // The compress job is created before anything is submitted or chained, so giving up
            // here leaves the chain as it was.
            write->Release();
            jobs->Unlock();
            return false;
        }
        compress->AddRef();
        compress->mClassMask = kJobClassGeneral;
        compress->mFunction = &AsyncSaveRequest::CompressJob;
        compress->mUserData = this;
        compress->mAttachment = static_cast<Zo::COM::IRefCount*>(this);
        compress->mName = "AsyncSave/Compress";
        // A full dependency, unlike the soft ones of the chain, because the write reads the data
        // and sizes that Compress sets. It is added before either job is submitted.
        write->AddDependency(compress);
        compress->Submit();
        compress->Release();
        write->mFunction = &AsyncSaveRequest::WriteCompressedJob;
    }
    else
        write->mFunction = &AsyncSaveRequest::WriteJob;
    write->mUserData = this;
    write->mAttachment = static_cast<Zo::COM::IRefCount*>(this);
    write->mName = "AsyncSave/Write";
    // Only the write joins the chain, so compressions of different saves may overlap while their
    // writes keep their order. This must precede Submit, or the write could start before its
    // predecessor ended.
    Resource::ChainSaveJob(write);
    write->Submit();
    write->Release();
    jobs->Unlock();
    return true;
}

void* AsyncSaveRequest::Cast(uint32_t id)
{
    return id == kTypeId || id == 0xAE9CB0FAu || id == 0xEE3F516Eu ? this : nullptr;
}

// Succeeds only while the request is still open; a count that has dropped to zero can't be raised
// again here.
bool AsyncSaveRequest::Open()
{
    if (mOpenCount <= 0)
        return false;
    ++mOpenCount;
    return true;
}

bool AsyncSaveRequest::IsPackageDestination()
{
    const uint32_t type = mDatabase->GetType();
    if (type == DatabasePackedFile::kType || type == DatabaseBigPackedFile::kType)
        return true;
    // A cache database reports its own type, so it counts as a package only if it answers to one
    // of the two package interfaces.
    return type == LRUCacheDatabase::kType &&
           (mDatabase->QueryInterface(DatabasePackedFile::kInterfaceId) || Resource::CastToBigPackedFile(mDatabase));
}

namespace Resource {

DatabaseBigPackedFile* CastToBigPackedFile(IDatabase* database)
{
    if (!database)
        return nullptr;
    return static_cast<DatabaseBigPackedFile*>(database->QueryInterface(DatabaseBigPackedFile::kInterfaceId));
}


bool AsyncSave(IResourceObject* resource, IDatabase* database, IResourceFactory* factory, const ResourceKey* key)
{
    if (!resource)
        return false;
    ResourceKey saveKey = key ? *key : resource->GetResourceKey();
    ResourceManager* manager = ResourceManager::Get();
    if (!database && manager)
        database = manager->FindDatabase(saveKey);
    if (!database)
        return false;
    // The lookup takes both the type being saved and the resource's own type, which differ when
    // the caller passes a key of another type.
    if (!factory && manager)
        factory = manager->FindFactory(saveKey.mType, resource->GetResourceKey().mType);
    if (!factory)
        return false;
    auto* request = new AsyncSaveRequest(resource, saveKey, database);
    // This reference keeps the request alive through Close or Abandon, whatever the jobs have
    // released by then.
    request->AddRef();
    bool written = factory->WriteResource(resource, request, nullptr, saveKey.mType);
    if (written)
        written = request->Close();
    else
        request->Abandon();
    request->Release();
    return written;
}

void ChainSaveJob(cJob* job)
{
    std::lock_guard<std::mutex> lock(gChain.mMutex);
    if (!gChain.mInitialized || !job)
        return;
    if (gChain.mLastJob)
    {
        // With saves A, B and C, B waits for A and C for B, so waiting for C covers all three. The
        // dependency is soft, so a failed save does not hold back the next.
        job->AddSoftDependency(gChain.mLastJob);
        gChain.mLastJob->Release();
    }
    job->AddRef();
    gChain.mLastJob = job;
}

bool WaitForSaves()
{
    WaitForLastSave();
    // Reading and resetting in one step means that a failure recorded at the same moment counts
    // for this call or the next and is not lost. After two failures the first call returns false
    // and the next, with no new failure, true.
    return gFailedSaves.exchange(0) == 0;
}

void AfterSaves(std::function<void()> done)
{
    IJobManager* jobs = GetJobManager();
    cJob* last = nullptr;
    {
        std::lock_guard<std::mutex> lock(gChain.mMutex);
        last = gChain.mLastJob;
        if (last)
            last->AddRef();
    }
    cJob* job = nullptr;
    if (last && jobs)
    {
        jobs->Lock();
        if (jobs->CreateJob(&job) && job)
        {
            auto* after = new sAfterSaves{std::move(done)};
            if (after->mDone)
            {
                std::lock_guard<std::mutex> lock(gChain.mMutex);
                // Listed before Submit, so the entry is already there when the job runs or
                // FinishAfterSaves looks for it.
                gWaitingAfterSaves.push_back(after);
            }
            job->mFunction = &RunAfterSaves;
            job->mUserData = after;
            job->mClassMask = kJobClassMain;
            job->mName = "AsyncSave/After";
            // Hands the entry to the job, which frees it through ReleaseAfterSaves whether or not
            // it ran.
            job->SetResultWith(after, &ReleaseAfterSaves);
            // Soft: a failed save is reported by WaitForSaves, and what waits still runs.
            job->AddSoftDependency(last);
            job->Submit();
            job->Release();
        }
        jobs->Unlock();
    }
    if (last)
        last->Release();
    // The callback is moved from only after a job was obtained, so it is still intact here, and it
    // runs with no lock held.
    if (!job && done)
        done();
}

uint32_t GetFailedSaveCount() { return gFailedSaves.load(); }

uint32_t GetWaitingAfterSavesCount()
{
    std::lock_guard<std::mutex> lock(gChain.mMutex);
    return uint32_t(gWaitingAfterSaves.size());
}

uint32_t FinishAfterSaves(uint32_t rounds)
{
    for (uint32_t round = 0; round < rounds && GetWaitingAfterSavesCount() != 0; ++round)
    {
        // Every callback waiting now waits for saves started before this wait: all ended.
        WaitForLastSave();
        std::vector<std::function<void()>> due;
        {
            std::lock_guard<std::mutex> lock(gChain.mMutex);
            for (sAfterSaves* after : gWaitingAfterSaves)
            {
                due.push_back(std::move(after->mDone));
                after->mDone = nullptr;
            }
            // Cleared under the same lock that took the callbacks, so a job running at this moment
            // gets its callback or finds none, and no callback runs twice. The entries themselves
            // still belong to their jobs and are not deleted here.
            gWaitingAfterSaves.clear();
        }
        // What they start (more saves, more callbacks after them) is the next round's.
        for (const std::function<void()>& done : due)
            done();
    }
    return GetWaitingAfterSavesCount();
}

void InitSaveChain()
{
    std::lock_guard<std::mutex> lock(gChain.mMutex);
    gChain.mInitialized = true;
}

// Drops the chain's reference without waiting for the job, so WaitForSaves has to come first if
// the saves must have ended; afterwards it finds no job to wait for.
void ShutdownSaveChain()
{
    std::lock_guard<std::mutex> lock(gChain.mMutex);
    if (gChain.mLastJob)
        gChain.mLastJob->Release();
    gChain.mLastJob = nullptr;
    gChain.mInitialized = false;
}

} // namespace Resource
