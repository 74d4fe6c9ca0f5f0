#include "editor/model/LocalCatalogHooks.h"

#include "editor/model/files/ModelFileResource.h"

#include "app/resources/AppDatabases.h"
#include "app/kernel/AppServiceTables.h"
#include "app/resources/ResourceManager.h"
#include "sharing/ILocalAssetCatalog.h"
#include "sharing/ISeedvaultClient.h"

#include "Core/AxlKernel/messaging/MessageServer.h"
#include "Core/AxlKernel/thread/Mutex.h"

namespace {

// Matches a registration of any priority.
constexpr int32_t kAnyPriority = -9999;

cCatalogSaveTask gCatalogSaveTask;

class cCatalogLock
{
public:
    explicit cCatalogLock(ILocalAssetCatalog& catalog) : mLock(catalog.GetLock()) { mLock.Lock(); }
    ~cCatalogLock() { mLock.Unlock(); }
    cCatalogLock(const cCatalogLock&) = delete;
    cCatalogLock& operator=(const cCatalogLock&) = delete;

private:
    Zo::Thread::Mutex& mLock;
};

} // namespace

bool CloseLocalCatalog(ILocalAssetCatalog& catalog)
{
    bool unsaved = false;
    cJob* saveJob = nullptr;
    {
        cCatalogLock lock(catalog);
        unsaved = catalog.GetChangeCount() != 0;
        catalog.SetOpen(false);
        saveJob = catalog.GetSaveJob();
        catalog.SetSaveJob(nullptr);
    }
    if (saveJob)
    {
        // A job that had not started yet is called off; its changes are saved here instead.
        // One that runs is waited for, so nothing uses the catalog once it is destroyed.
        if (saveJob->Cancel(true))
            unsaved = true;
        saveJob->Release();
    }
    if (unsaved)
        catalog.Save();
    if (Zo::Messaging::MessageServer* server = Zo::Messaging::GetMessageServer())
        server->RemoveHandler(catalog.GetWindowQueryHandler(), kMsgWindowQuery, kAnyPriority);
    return true;
}

void SetLocalCatalogStamp(ILocalAssetCatalog& catalog, uint32_t stamp)
{
    cCatalogLock lock(catalog);
    catalog.SetStampValue(stamp);
}

bool QueueLocalCatalogSave(ILocalAssetCatalog& catalog)
{
    IJobManager* jobs = GetJobManager();
    cCatalogLock lock(catalog);
    if (catalog.GetChangeCount() == 0 || !jobs)
        return false;
    // One save at a time, so that closing has one job to wait for: while the last one has not
    // ended, the changes stay counted (a queued save writes them, a running one leaves them for
    // the next query).
    if (cJob* previous = catalog.GetSaveJob())
    {
        const int32_t state = previous->GetState();
        if (state != kJobDone && state != kJobCancelled)
            return false;
        previous->Release();
        catalog.SetSaveJob(nullptr);
    }
    cJob* job = nullptr;
    if (!jobs->CreateJob(&job) || !job)
        return false;
    job->mFunction = &RunObjectJob;
    job->mUserData = static_cast<IJobRunnable*>(&GetCatalogSaveTask());
    job->mClassMask = kJobClassGeneral;
    job->mName = "CatalogSave";
    // The catalog keeps the creator's reference.
    catalog.SetSaveJob(job);
    catalog.SetChangeCount(0);
    job->Submit();
    return true;
}

bool DeleteServerRecord(const Zo::ResourceKey& key)
{
    ResourceManager* resources = ResourceManager::Get();
    if (!resources)
        return false;
    Zo::ResourceKey found = key;
    IDatabase* holder = resources->FindDatabase(found);
    if (!holder)
    {
        // A model of a kind type is stored as a binary model record.
        found.mType = kBinaryModelType;
        holder = resources->FindDatabase(found);
    }
    IDatabase* server = GetAppDatabase(kServerContentDatabase);
    if (!holder || !server || holder != server)
        return false;
    return holder->DeleteRecord(found);
}

bool cCatalogSaveTask::Run(cJob* job)
{
    (void)job;
    auto* client = static_cast<ISeedvaultClient*>(GetSeedvaultClient());
    ILocalAssetCatalog* catalog = client ? client->GetLocalCatalog() : nullptr;
    if (!catalog)
        return false;
    return catalog->Save();
}

cCatalogSaveTask& GetCatalogSaveTask()
{
    return gCatalogSaveTask;
}
