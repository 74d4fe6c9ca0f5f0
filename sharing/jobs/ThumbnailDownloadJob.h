#pragma once
// cThumbnailDownloadJob: the picture of a creation a feed brought, written as it arrives into
// its PNG record in the server content database. It runs after the model download; when both
// succeeded the metadata record is stored, the asset's purge mark cleared, the feed's time
// mark moved to the entry's time and kAssetComplete sent. A failed picture forgets the asset:
// the catalog entry goes with the model record and the picture's half-written record.

#include "sharing/client/SeedvaultJobBase.h"
#include "sharing/client/SeedvaultMessages.h"
#include "sharing/feeds/Feed.h"

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstddef>
#include <memory>

class IDatabaseRecord;
class cAssetMetadata;
class cSeedvaultClient;

class cThumbnailDownloadJob final : public tSeedvaultJob<cThumbnailDownloadJob>
{
public:
    static constexpr uint32_t kType = kThumbnailDownloadJobType;
    static constexpr uint32_t kPictureType = 0x2F7D0004;

    // metadata: the creation's new record (a reference is taken).
    cThumbnailDownloadJob(cSeedvaultClient& client, const Zo::ResourceKey& modelKey, cAssetMetadata* metadata,
                          std::shared_ptr<cFeed> feed, size_t entryIndex);

    uint32_t GetType() override { return kType; }
    bool BuildRequest(HTTPRequest** out) override;
    using ISeedvaultJob::OnComplete;
    bool OnComplete(int32_t status, const HTTPJob* worker, ISeedvaultJobQueue& queue) override;
    const Zo::ResourceKey& GetModelKey() const { return mModelKey; }

private:
    friend class tSeedvaultJob<cThumbnailDownloadJob>;
    ~cThumbnailDownloadJob() override;
    void CloseRecord();

    cSeedvaultClient& mClient;
    std::shared_ptr<cFeed> mFeed;
    size_t mEntryIndex;
    Zo::ResourceKey mModelKey;
    cAssetMetadata* mMetadata;         // counted
    IDatabaseRecord* mRecord = nullptr; // counted; its stream is the reply sink
};
