/*
 * Streams a picture from its feed entry's address straight into a database record, then settles
 * the fate of the whole asset. BuildRequest opens the record and lends its stream to the HTTP
 * request, so the record has to stay open until OnComplete closes it. The picture shares the
 * model's instance and group and differs only in type. OnComplete either finishes the asset or
 * removes what was stored of it.
 */
#include "sharing/jobs/ThumbnailDownloadJob.h"

#include "sharing/jobs/SharingJobMessages.h"
#include "sharing/jobs/SharingJobSupport.h"

#include "sharing/assets/LocalAssetCatalog.h"
#include "sharing/client/SeedvaultClient.h"
#include "sharing/client/SeedvaultEndpoints.h"
#include "sharing/metadata/AssetMetadata.h"

#include "AxlNetwork/AxlInternet/HTTPRequest.h"
#include "app/kernel/AppLog.h"
#include "app/resources/AsyncSave.h"
#include "app/resources/IDatabase.h"
#include "app/resources/ResourceManager.h"

namespace {

constexpr uint32_t kRecordWrite = 2;
constexpr uint32_t kRecordCreateAlways = 2;

} // namespace

cThumbnailDownloadJob::cThumbnailDownloadJob(cSeedvaultClient& client, const Zo::ResourceKey& modelKey,
                                             cAssetMetadata* metadata, std::shared_ptr<cFeed> feed,
                                             size_t entryIndex)
    : mClient(client), mFeed(std::move(feed)), mEntryIndex(entryIndex), mModelKey(modelKey), mMetadata(metadata)
{
    if (mMetadata != nullptr) {
        mMetadata->AddRef();
    }
}

cThumbnailDownloadJob::~cThumbnailDownloadJob()
{
    // Covers a job that goes away without OnComplete.
    CloseRecord();
    if (mMetadata != nullptr) {
        mMetadata->Release();
    }
}

void cThumbnailDownloadJob::CloseRecord()
{
    // Clearing the pointer lets this run repeatedly: BuildRequest, OnComplete and the destructor
    // all come through here.
    if (mRecord != nullptr) {
        mRecord->Close();
        mRecord->Release();
        mRecord = nullptr;
    }
}

bool cThumbnailDownloadJob::BuildRequest(HTTPRequest** out)
{
    IDatabase* server = GetServerContentDatabase();
    if (out == nullptr || mFeed == nullptr || mEntryIndex >= mFeed->mEntries.size() || server == nullptr) {
        return false;
    }
    // A request built again first gives up the record of the one before.
    CloseRecord();
    const Zo::ResourceKey picture{mModelKey.mInstance, kPictureType, mModelKey.mGroup};
    if (!server->OpenRecord(picture, &mRecord, kRecordWrite, kRecordCreateAlways, true, nullptr) || mRecord == nullptr) {
        mRecord = nullptr;
        return false;
    }
    HTTPRequest* request = nullptr;
    if (!CreateHTTPRequest(mFeed->mEntries[mEntryIndex].mThumbnailUrl.c_str(), mRecord->GetStream(), &request) ||
        request == nullptr) {
        // The open above has already created the record, so it is closed and then deleted, or an
        // empty picture would stay behind.
        CloseRecord();
        server->DeleteRecord(picture);
        return false;
    }
    request->mResponseHeadHook = GetSeedvaultResponseHook();
    *out = request;
    return true;
}

bool cThumbnailDownloadJob::OnComplete(int32_t status, const HTTPJob* /*worker*/, ISeedvaultJobQueue& /*queue*/)
{
    // Remembered before CloseRecord clears mRecord; the failure branch deletes the picture only if
    // this job had it open.
    const bool opened = mRecord != nullptr;
    CloseRecord();
    cLocalAssetCatalog* catalog = mClient.GetAssetCatalog();
    uint64_t id = 0;
    const bool known = catalog != nullptr && catalog->FindAssetId(mModelKey, &id);
    if (known) {
        catalog->SetMark(id, false);
    }
    IDatabase* server = GetServerContentDatabase();
    const Zo::ResourceKey picture{mModelKey.mInstance, kPictureType, mModelKey.mGroup};
    if (status != 0) {
        // The model's save may still be on its way to the database: it lands before the delete.
        Resource::WaitForSaves();
        if (catalog != nullptr) {
            catalog->RemoveKeyAndRecord(mModelKey, false);
        }
        // What arrived of the picture is no picture.
        if (opened && server != nullptr) {
            server->DeleteRecord(picture);
        }
        return false;
    }
    ResourceManager* resources = ResourceManager::Get();
    IResourceObject* model = nullptr;
    // The model is fetched only to prove that it is there; its reference is dropped at once.
    if (resources == nullptr || !resources->GetResource(mModelKey, &model) || model == nullptr) {
        return false;
    }
    model->Release();
    // Unless the metadata save is queued, the message is not sent and the feed's mark does not
    // move.
    if (mMetadata == nullptr || !QueueRecordSave(mMetadata, server)) {
        return false;
    }
    SendSharingKeyMessage(SharingJobMsg::kAssetComplete, nullptr, 0, mModelKey);
    if (catalog != nullptr && mFeed != nullptr && mEntryIndex < mFeed->mEntries.size()) {
        catalog->SetFeedMark(mFeed->mIdHash, uint64_t(mFeed->mEntries[mEntryIndex].mUpdated.GetSeconds()));
    }
    AppLog("content sharing: asset %llu stored as %s", static_cast<unsigned long long>(known ? id : kNoAssetId),
           SharingKeyText(mModelKey).c_str());
    return true;
}
