/*
 * Downloads the model of one feed entry through a stream that parses it on arrival, and queues the
 * finished record for saving. BuildRequest ties model, stream and request together; OnComplete
 * closes the stream, then either saves the model or corrects the catalog entry made when the job
 * was queued.
 */
#include "sharing/jobs/ModelDownloadJob.h"

#include "sharing/jobs/ModelReaderStream.h"
#include "sharing/jobs/SharingJobSupport.h"

#include "sharing/assets/LocalAssetCatalog.h"
#include "sharing/client/SeedvaultClient.h"
#include "sharing/client/SeedvaultEndpoints.h"

#include "AxlNetwork/AxlInternet/HTTPJob.h"
#include "AxlNetwork/AxlInternet/HTTPRequest.h"
#include "editor/model/files/EditorModelData.h"

cModelDownloadJob::cModelDownloadJob(cSeedvaultClient& client, const Zo::ResourceKey& modelKey,
                                     std::shared_ptr<cFeed> feed, size_t entryIndex)
    : mClient(client), mFeed(std::move(feed)), mEntryIndex(entryIndex), mModelKey(modelKey)
{
}

cModelDownloadJob::~cModelDownloadJob()
{
    if (mStream != nullptr) {
        mStream->Release();
    }
    if (mModel != nullptr) {
        mModel->Release();
    }
}

bool cModelDownloadJob::BuildRequest(HTTPRequest** out)
{
    // The database is checked before anything is requested, since a model that arrives could not
    // be stored without it.
    if (out == nullptr || mFeed == nullptr || mEntryIndex >= mFeed->mEntries.size() ||
        GetServerContentDatabase() == nullptr) {
        return false;
    }
    if (mModel == nullptr) {
        mModel = new cEditorModelData();
        mModel->AddRef();
        mModel->SetResourceKey(mModelKey);
    }
    if (mStream != nullptr) {
        mStream->Release();
    }
    mStream = new cModelReaderStream(mModel);
    mStream->AddRef();
    const cFeedEntry& entry = mFeed->mEntries[mEntryIndex];
    HTTPRequest* request = nullptr;
    if (!CreateHTTPRequest(entry.mDataUrl.c_str(), mStream, &request) || request == nullptr) {
        return false;
    }
    request->AddQueryParameter("context", mFeed->mIdText);
    request->mResponseHeadHook = GetSeedvaultResponseHook();
    *out = request;
    return true;
}

bool cModelDownloadJob::OnComplete(int32_t status, const HTTPJob* /*worker*/, ISeedvaultJobQueue& /*queue*/)
{
    // Closing comes first, whatever the status, because it does the final parse and validation: a
    // transfer with status 0 can still carry a model that is cut short.
    const bool valid = mStream != nullptr && mStream->Close();
    cLocalAssetCatalog* catalog = mClient.GetAssetCatalog();
    if (!valid || status != 0) {
        uint64_t id = 0;
        if (catalog != nullptr && catalog->FindAssetId(mModelKey, &id)) {
            // Once its id is removed, the asset is unknown again, and the next feed listing it
            // starts a new download. After a body stream error the entry stays, so a model the
            // reader refused is not requested again with every feed.
            if (status != kHTTPResultBodyStreamError) {
                catalog->RemoveId(id, false);
            }
            catalog->SetMark(id, false);
        }
        return false;
    }
    const Zo::ResourceKey stored{mModelKey.mInstance, kBinaryModelType, mModelKey.mGroup};
    return QueueRecordSave(mModel, GetServerContentDatabase(), &stored);
}
