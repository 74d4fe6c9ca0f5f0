/*
 * Builds jobs on the client given to the constructor and returns them already counted, so the
 * caller owns one reference and must release it. The asset jobs first look up the creation's
 * metadata record and give null when there is none. A feed job needs no record, and console
 * commands come back uncounted, straight from new.
 */
#include "sharing/jobs/SharingJobMaker.h"

#include "sharing/jobs/AssetUploadJobs.h"
#include "sharing/jobs/FeedJob.h"
#include "sharing/jobs/SproutCommand.h"

#include "sharing/assets/LocalAssetCatalog.h"
#include "sharing/client/SeedvaultClient.h"
#include "sharing/metadata/AssetMetadata.h"
#include "sharing/metadata/MetadataLookups.h"

#include <cstring>

ISeedvaultAssetJob* cSharingJobMaker::MakeAssetUpload(const Zo::ResourceKey& key, bool flag, uint64_t reservedId)
{
    cAssetMetadata* metadata = FindAssetMetadata(key);
    if (metadata == nullptr) {
        return nullptr;
    }
    // A record that already has an id keeps it; the reserved id is still handed to the job below,
    // so that it can go back to the client when nothing is sent.
    if (metadata->mAssetId == kNoAssetId && reservedId != kNoAssetId) {
        SetCreationAssetId(*metadata, reservedId, key);
    }
    auto* job = new cAssetUploadJob(mClient, metadata, flag, 0);
    // The lookup's reference ends here; the job holds its own.
    metadata->Release();
    if (job != nullptr) {
        job->AddRef();
        job->SetReservedId(reservedId);
    }
    return job;
}

ISeedvaultAssetJob* cSharingJobMaker::MakeAssetIdCheck(const Zo::ResourceKey& key, bool flag)
{
    cAssetMetadata* metadata = FindAssetMetadata(key);
    if (metadata == nullptr) {
        return nullptr;
    }
    auto* job = new cAssetIdCheckJob(mClient, metadata, flag, 0);
    metadata->Release();
    if (job != nullptr) {
        job->AddRef();
    }
    return job;
}

ISeedvaultJob* cSharingJobMaker::MakeFeed(uint32_t kind, uint32_t assetFunction, uint32_t count, const std::string& text)
{
    // An asset feed ignores count and passes -1; the other kinds pass it on, 20 as 20.
    const int32_t wanted = kind == cFeedJob::kKindAsset ? -1 : int32_t(count);
    auto* job = new cFeedJob(mClient, kind, assetFunction, wanted, 0, text);
    if (job != nullptr) {
        job->AddRef();
    }
    return job;
}

void cSharingJobMaker::RemoveAsset(uint64_t assetId)
{
    if (cLocalAssetCatalog* catalog = mClient.GetAssetCatalog()) {
        catalog->RemoveId(assetId, false);
    }
}

LineScript::Command* cSharingJobMaker::MakeCommand(const char* name)
{
    if (name == nullptr) {
        return nullptr;
    }
    if (std::strcmp(name, cSproutCommand::kName) == 0) {
        return new cSproutCommand(mClient);
    }
    if (std::strcmp(name, cSproutTestCommand::kName) == 0) {
        return new cSproutTestCommand();
    }
    return nullptr;
}
