#pragma once
// The upload of a creation to the content-sharing service under the asset id the service
// reserved for it, and the id check that follows a failed upload.
//
// cAssetUploadJob posts a form: "TypeId" (0x%08x), "assetId", "description" and "tags" when
// present, then the files "ModelData" (the model as XML), "ThumbnailData" and "ImageData" (the
// creation's two pictures), with the query "parent" (the nearest ancestor's asset id, unless it
// is the asset's own) and "slurp". A reply with Status "Success" records the asset in the
// catalog and sends kAssetShared {1, key}; its "next-id" becomes the id the client reserves
// next; without one, nothing is reserved. Any other end but a cancel puts an id check first.
// A build that cannot send the creation (no metadata, no id, a missing record) only clears the
// asset's server id: the record keeps its author, times, parent and feeds.
//
// cAssetIdCheckJob asks about the asset's id: "Success" records the asset (the service has
// it); another answer, for attempts 0 to 2, gives the asset the answer's "next-id" and uploads
// again; every other end clears the asset's id and sends kAssetShared {0, key}, and (unless
// cancelled) the client then disables itself.

#include "sharing/IAssetMetadata.h"
#include "sharing/client/ISeedvaultJobMaker.h"
#include "sharing/client/SeedvaultJobBase.h"
#include "sharing/client/SeedvaultMessages.h"
#include "sharing/client/SeedvaultReply.h"
#include "sharing/metadata/AssetMetadata.h"

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>

class cSeedvaultClient;

// What both jobs hold: the client, the creation's model key (from its metadata), the metadata
// record (counted), the asset id the job works with (at completion the next id to reserve),
// the slurp flag, the attempt (0 for the first upload) and the reply parser of the request.
template <class T>
class tSharingAssetJob : public tSeedvaultJob<T, ISeedvaultAssetJob>
{
public:
    uint64_t GetAssetId() override { return mAssetId; }
    Zo::ResourceKey GetAssetKey() override { return mModelKey; }

protected:
    tSharingAssetJob(cSeedvaultClient& client, cAssetMetadata* metadata, bool slurp, uint32_t attempt)
        : mClient(client), mMetadata(metadata), mSlurp(slurp), mAttempt(attempt)
    {
        if (mMetadata != nullptr) {
            mMetadata->AddRef();
            mModelKey = mMetadata->mModelKey;
        }
    }
    ~tSharingAssetJob() override
    {
        DropReply();
        if (mMetadata != nullptr) {
            mMetadata->Release();
        }
    }
    // A new reply parser, ready for the request.
    cSeedvaultReply* NewReply()
    {
        DropReply();
        mReply = new cSeedvaultReply();
        mReply->AddRef();
        mReply->Open();
        return mReply;
    }
    void DropReply()
    {
        if (mReply != nullptr) {
            mReply->Release();
            mReply = nullptr;
        }
    }

    cSeedvaultClient& mClient;
    Zo::ResourceKey mModelKey;
    cAssetMetadata* mMetadata; // counted
    uint64_t mAssetId = kNoAssetId;
    bool mSlurp;
    uint32_t mAttempt;
    cSeedvaultReply* mReply = nullptr; // counted
};

class cAssetUploadJob final : public tSharingAssetJob<cAssetUploadJob>
{
public:
    static constexpr uint32_t kType = kAssetUploadJobType;
    static constexpr uint32_t kPictureType = 0x2F7D0004;

    // metadata: the creation's record (a reference is taken); the model key comes from it.
    cAssetUploadJob(cSeedvaultClient& client, cAssetMetadata* metadata, bool slurp, uint32_t attempt)
        : tSharingAssetJob(client, metadata, slurp, attempt)
    {
    }

    uint32_t GetType() override { return kType; }
    bool BuildRequest(HTTPRequest** out) override;
    using ISeedvaultJob::OnComplete;
    bool OnComplete(int32_t status, const HTTPJob* worker, ISeedvaultJobQueue& queue) override;
    // The id the client had reserved when it asked for the upload: a build that fails hands
    // it back (a creation that came with an id of its own must not pass that id on).
    void SetReservedId(uint64_t id) { mReservedId = id; }

private:
    friend class tSeedvaultJob<cAssetUploadJob, ISeedvaultAssetJob>;
    ~cAssetUploadJob() override = default;
    bool Build(HTTPRequest** out);
    void CleanUp();

    uint64_t mReservedId = kNoAssetId;
};

class cAssetIdCheckJob final : public tSharingAssetJob<cAssetIdCheckJob>
{
public:
    static constexpr uint32_t kType = kAssetIdCheckJobType;
    static constexpr uint32_t kMaxReuploads = 3;

    cAssetIdCheckJob(cSeedvaultClient& client, cAssetMetadata* metadata, bool slurp, uint32_t attempt)
        : tSharingAssetJob(client, metadata, slurp, attempt)
    {
    }

    uint32_t GetType() override { return kType; }
    bool BuildRequest(HTTPRequest** out) override;
    using ISeedvaultJob::OnComplete;
    bool OnComplete(int32_t status, const HTTPJob* worker, ISeedvaultJobQueue& queue) override;

private:
    friend class tSeedvaultJob<cAssetIdCheckJob, ISeedvaultAssetJob>;
    ~cAssetIdCheckJob() override = default;
};

// Writes the metadata record back into the database that holds it; false when it could not.
bool WriteBackMetadata(cAssetMetadata* metadata);
// Rewrites the creation's pictures with its metadata as it now stands (its server id), when
// the thumbnail library runs and holds pictures of the creation.
void RefreshCreationPictures(const Zo::ResourceKey& modelKey);
// Gives the creation of modelKey the server id: into its metadata, written back, and into its
// pictures.
void SetCreationAssetId(cAssetMetadata& metadata, uint64_t assetId, const Zo::ResourceKey& modelKey);
