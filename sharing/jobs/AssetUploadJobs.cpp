#include "sharing/jobs/AssetUploadJobs.h"

#include "sharing/jobs/SharingJobMessages.h"
#include "sharing/jobs/SharingJobSupport.h"

#include "sharing/assets/LocalAssetCatalog.h"
#include "sharing/assets/ThumbnailLibrary.h"
#include "sharing/client/SeedvaultClient.h"
#include "sharing/client/SeedvaultEndpoints.h"
#include "sharing/client/SeedvaultReply.h"
#include "sharing/metadata/AssetMetadata.h"
#include "sharing/metadata/MetadataLookups.h"

#include "AxlNetwork/AxlInternet/HTTPJob.h"
#include "AxlNetwork/AxlInternet/HTTPMultipartBody.h"
#include "AxlNetwork/AxlInternet/HTTPRequest.h"
#include "Core/AxlKernel/io/MemoryStream.h"
#include "Core/AxlKernel/text/NumberText.h"
#include "Core/AxlKernel/text/TextEncoding.h"
#include "app/kernel/AppLog.h"
#include "app/resources/ResourceManager.h"
#include "editor/model/files/XmlModelFile.h"

#include <cstdio>
#include <string>

namespace {

// The reply's "next-id" as a decimal id; false when the reply has none.
bool NextId(const cSeedvaultReply& reply, uint64_t& id)
{
    const std::u16string* text = reply.GetText(u"next-id");
    if (text == nullptr || text->empty()) {
        return false;
    }
    id = Zo::StdC::StrtoU64(text->c_str(), nullptr, 10);
    return true;
}

void SendShared(uint32_t success, const Zo::ResourceKey& key)
{
    SendSharingKeyMessage(SharingJobMsg::kAssetShared, &success, 1, key);
}

// The model as the XML model writer writes it, in a memory stream at position 0 (one reference);
// null when the model cannot be read or written.
Zo::IO::IStream* ModelText(const Zo::ResourceKey& key)
{
    ResourceManager* resources = ResourceManager::Get();
    IResourceObject* model = nullptr;
    if (resources == nullptr || !resources->GetResource(key, &model) || model == nullptr) {
        return nullptr;
    }
    auto* text = new Zo::IO::MemoryStream();
    text->AddRef();
    text->SetOption(Zo::IO::MemoryStream::kOptionResizable, 1.0f);
    const bool written = WriteXmlModel(text, model, key.mType) && text->SetPosition(0);
    model->Release();
    if (!written) {
        text->Release();
        return nullptr;
    }
    return text;
}

bool AddFile(HTTPMultipartBody& body, const char* name, Zo::IO::IStream* data, const char* type, const char* file)
{
    if (data == nullptr) {
        return false;
    }
    const bool added = body.AddFilePart(name, data, type, file, nullptr);
    data->Release();
    return added;
}

template <class Job>
Job* MakeJob(cSeedvaultClient& client, cAssetMetadata* metadata, bool slurp, uint32_t attempt)
{
    Job* job = new Job(client, metadata, slurp, attempt);
    if (job != nullptr) {
        job->AddRef();
    }
    return job;
}

} // namespace

bool WriteBackMetadata(cAssetMetadata* metadata)
{
    ResourceManager* resources = ResourceManager::Get();
    if (metadata == nullptr || resources == nullptr) {
        return false;
    }
    const Zo::ResourceKey key = metadata->GetResourceKey();
    IDatabase* database = resources->FindDatabase(key);
    return resources->SaveResource(metadata, nullptr, database, nullptr, &key);
}

void RefreshCreationPictures(const Zo::ResourceKey& modelKey)
{
    if (cImportExport* library = GetThumbnailImportExport()) {
        library->RefreshThumbnails(modelKey);
    }
}

void SetCreationAssetId(cAssetMetadata& metadata, uint64_t assetId, const Zo::ResourceKey& modelKey)
{
    metadata.mAssetId = assetId;
    WriteBackMetadata(&metadata);
    RefreshCreationPictures(modelKey);
}

void cAssetUploadJob::CleanUp()
{
    // Only the server id goes: the creation stays what it was (a downloaded one keeps its
    // author, times, parent and feeds).
    if (mMetadata != nullptr) {
        SetCreationAssetId(*mMetadata, kNoAssetId, mModelKey);
    }
    // A first upload hands back the id the client had reserved (an own creation's id is that
    // id; a creation that came with an id keeps it to itself); a re-upload its checked id.
    if (mAttempt == 0) {
        mAssetId = mReservedId;
    }
    AppLog("content sharing: creation %s not uploaded; its server id is cleared", SharingKeyText(mModelKey).c_str());
}

bool cAssetUploadJob::BuildRequest(HTTPRequest** out)
{
    if (Build(out)) {
        return true;
    }
    CleanUp();
    return false;
}

bool cAssetUploadJob::Build(HTTPRequest** out)
{
    if (out == nullptr || mMetadata == nullptr) {
        return false;
    }
    mAssetId = mMetadata->mAssetId;
    if (mAssetId == kNoAssetId) {
        return false;
    }
    auto* body = new HTTPMultipartBody();
    body->AddRef();
    char text[32];
    std::snprintf(text, sizeof text, "0x%08x", mModelKey.mType);
    bool ok = body->AddField("TypeId", text);
    ok = ok && body->AddField("assetId", std::to_string(mAssetId).c_str());
    if (ok && !mMetadata->mDescription.empty()) {
        ok = body->AddField("description", ConvertToString8FromString16(mMetadata->mDescription).c_str());
    }
    if (ok && !mMetadata->mTags.empty()) {
        std::u16string tags;
        for (const std::u16string& tag : mMetadata->mTags) {
            tags += (tags.empty() ? u"" : u", ") + tag;
        }
        ok = body->AddField("tags", ConvertToString8FromString16(tags).c_str());
    }
    const std::string file = ConvertToString8FromString16(mMetadata->mName);
    const Zo::ResourceKey thumbnail{mModelKey.mInstance, kPictureType, mModelKey.mGroup};
    const Zo::ResourceKey image{mModelKey.mInstance, kPictureType, (mModelKey.mGroup & ~0xFEu) | 1u};
    ok = ok && AddFile(*body, "ModelData", ModelText(mModelKey), "text/xml", file.c_str());
    ok = ok && AddFile(*body, "ThumbnailData", ReadSeedvaultResource(0, thumbnail), "image/png", file.c_str());
    ok = ok && AddFile(*body, "ImageData", ReadSeedvaultResource(0, image), "image/png", file.c_str());
    NewReply();
    HTTPRequest* request = nullptr;
    ok = ok && CreatePostRequest(SeedvaultUrl::Get(SeedvaultUrl::kAssetUpload).c_str(), body, mReply, &request) &&
         request != nullptr;
    body->Release();
    if (!ok) {
        return false;
    }
    const uint64_t ancestor = GetAncestorAssetId(mMetadata);
    if (ancestor != kNoAssetId && ancestor != mAssetId) {
        request->AddQueryParameter("parent", std::to_string(ancestor));
    }
    if (mMetadata->mParentAssetId != ancestor) {
        mMetadata->mParentAssetId = ancestor;
        WriteBackMetadata(mMetadata);
    }
    request->AddQueryParameter("slurp", mSlurp ? "1" : "0");
    request->mResponseHeadHook = GetSeedvaultResponseHook();
    *out = request;
    return true;
}

bool cAssetUploadJob::OnComplete(int32_t status, const HTTPJob* worker, ISeedvaultJobQueue& queue)
{
    if (status == 0 && mReply != nullptr) {
        const bool parsed = mReply->Close();
        if (parsed && mReply->GetStatus() == cSeedvaultReply::kStatusSuccess) {
            if (cLocalAssetCatalog* catalog = mClient.GetAssetCatalog()) {
                catalog->Add(mAssetId, mModelKey);
            }
            const uint64_t uploaded = mAssetId;
            // Without a next id nothing is reserved: the uploaded asset's own id is taken.
            if (!NextId(*mReply, mAssetId)) {
                mAssetId = kNoAssetId;
            }
            AppLog("content sharing: creation %s uploaded as asset %llu, next id %s", SharingKeyText(mModelKey).c_str(),
                   static_cast<unsigned long long>(uploaded),
                   mAssetId == kNoAssetId ? "none" : std::to_string(mAssetId).c_str());
            SendShared(1, mModelKey);
            return true;
        }
    } else if (worker != nullptr && mReply != nullptr) {
        mReply->Close();
    }
    if (status == kHTTPResultCancelled) {
        return false;
    }
    mAssetId = kNoAssetId;
    if (cAssetIdCheckJob* check = MakeJob<cAssetIdCheckJob>(mClient, mMetadata, mSlurp, mAttempt)) {
        queue.PushJobFront(check);
        check->Release();
    }
    return false;
}

bool cAssetIdCheckJob::BuildRequest(HTTPRequest** out)
{
    if (out == nullptr || mMetadata == nullptr) {
        return false;
    }
    char id[32];
    std::snprintf(id, sizeof id, "%lld", static_cast<long long>(mMetadata->mAssetId));
    NewReply();
    HTTPRequest* request = nullptr;
    if (!CreateHTTPRequest((SeedvaultUrl::Get(SeedvaultUrl::kAssetIdCheck) + id).c_str(), mReply, &request) ||
        request == nullptr) {
        return false;
    }
    request->mResponseHeadHook = GetSeedvaultResponseHook();
    *out = request;
    return true;
}

bool cAssetIdCheckJob::OnComplete(int32_t status, const HTTPJob* /*worker*/, ISeedvaultJobQueue& queue)
{
    const bool parsed = mReply != nullptr && mReply->Close();
    if (status == 0 && parsed && mMetadata != nullptr) {
        NextId(*mReply, mAssetId);
        if (mReply->GetStatus() == cSeedvaultReply::kStatusSuccess) {
            if (cLocalAssetCatalog* catalog = mClient.GetAssetCatalog()) {
                catalog->Add(mMetadata->mAssetId, mModelKey);
            }
            return true;
        }
        if (mAttempt < kMaxReuploads) {
            SetCreationAssetId(*mMetadata, mAssetId, mModelKey);
            mAssetId = kNoAssetId;
            if (cAssetUploadJob* upload = MakeJob<cAssetUploadJob>(mClient, mMetadata, mSlurp, mAttempt + 1)) {
                queue.PushJobFront(upload);
                upload->Release();
            }
            return true;
        }
    }
    if (mMetadata != nullptr) {
        SetCreationAssetId(*mMetadata, kNoAssetId, mModelKey);
    }
    SendShared(0, mModelKey);
    return false;
}
