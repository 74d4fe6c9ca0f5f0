#pragma once
// cModelDownloadJob: the model text of a creation a feed brought, read as it arrives into a
// model data record under the creation's new model key, and stored (binary model type) in the
// server content database. A failed download forgets the asset in the catalog (unless the
// failure was the reader's own, status 11, which keeps the entry) and clears its purge mark.

#include "sharing/client/SeedvaultJobBase.h"
#include "sharing/feeds/Feed.h"

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstddef>
#include <memory>

class cEditorModelData;
class cModelReaderStream;
class cSeedvaultClient;

class cModelDownloadJob final : public tSeedvaultJob<cModelDownloadJob>
{
public:
    static constexpr uint32_t kType = 0x030D6F6B;

    cModelDownloadJob(cSeedvaultClient& client, const Zo::ResourceKey& modelKey, std::shared_ptr<cFeed> feed,
                      size_t entryIndex);

    uint32_t GetType() override { return kType; }
    bool BuildRequest(HTTPRequest** out) override;
    using ISeedvaultJob::OnComplete;
    bool OnComplete(int32_t status, const HTTPJob* worker, ISeedvaultJobQueue& queue) override;
    const Zo::ResourceKey& GetModelKey() const { return mModelKey; }

private:
    friend class tSeedvaultJob<cModelDownloadJob>;
    ~cModelDownloadJob() override;

    cSeedvaultClient& mClient;
    std::shared_ptr<cFeed> mFeed;
    size_t mEntryIndex;
    Zo::ResourceKey mModelKey;
    cModelReaderStream* mStream = nullptr; // counted
    cEditorModelData* mModel = nullptr;    // counted
};
