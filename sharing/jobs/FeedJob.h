#pragma once
// cFeedJob: one page of a feed of the content-sharing service, read as it arrives by the Atom
// feed reader. Kinds: 0 a feed by asset function (a creation subtype) with a wanted count,
// paged until enough new assets came; 1 a feed by URI; 2 a feed by full address, asking only
// for what changed since the feed's time mark; 3 the feed of one asset by id.
//
// At completion every entry is merged into the catalog and the metadata records
// (ProcessFeedEntries); an asset not known locally gets a fresh model key, a metadata record,
// a catalog entry marked for purging, and a model download followed by a picture download at
// the front of the queue. A kind-0 page that brought fewer new assets than wanted (and had
// entries) queues the next page at the back. Logs "content sharing: feed <name>, N entries,
// M new".

#include "sharing/client/SeedvaultJobBase.h"
#include "sharing/client/SeedvaultMessages.h"
#include "sharing/feeds/Feed.h"

#include <cstdint>
#include <memory>
#include <string>

class cAtomFeedReader;
class cSeedvaultClient;

class cFeedJob final : public tSeedvaultJob<cFeedJob>
{
public:
    static constexpr uint32_t kType = 0x03053C62;
    static constexpr uint32_t kKindFunction = 0;
    static constexpr uint32_t kKindUri = 1;
    static constexpr uint32_t kKindUrl = 2;
    static constexpr uint32_t kKindAsset = 3;

    // wanted: kind 0's count of new assets, -1 for a single asset.
    cFeedJob(cSeedvaultClient& client, uint32_t kind, uint32_t assetFunction, int32_t wanted, uint32_t page,
             std::string text);

    uint32_t GetType() override { return kType; }
    bool BuildRequest(HTTPRequest** out) override;
    using ISeedvaultJob::OnComplete;
    bool OnComplete(int32_t status, const HTTPJob* worker, ISeedvaultJobQueue& queue) override;

    uint32_t GetKind() const { return mKind; }
    uint32_t GetAssetFunction() const { return mAssetFunction; }
    int32_t GetWanted() const { return mWanted; }
    uint32_t GetPage() const { return mPage; }

private:
    friend class tSeedvaultJob<cFeedJob>;
    ~cFeedJob() override;

    cSeedvaultClient& mClient;
    std::shared_ptr<cFeed> mFeed;
    cAtomFeedReader* mReader = nullptr; // counted
    uint32_t mKind;
    uint32_t mAssetFunction;
    int32_t mWanted;
    uint32_t mPage;
    std::string mText;
};

// Merges the feed's entries in order into the client's catalog and metadata records, queueing
// the downloads of assets not known locally, until limit new assets were counted; returns how
// many were.
uint32_t ProcessFeedEntries(cSeedvaultClient& client, const std::shared_ptr<cFeed>& feed, uint32_t limit,
                            ISeedvaultJobQueue& queue);
// What the client keeps of a received feed.
cFeedSummary MakeFeedSummary(const cFeed& feed);
// The "since" value of a request: year, month and day, then the time, in UTC ("%04u-%02u-%02dT%02d:%02d:%02dZ").
std::string FormatFeedSince(int64_t seconds);
