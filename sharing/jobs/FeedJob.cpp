/*
 * Asks the service for one feed page and turns the reply into catalog entries, metadata records
 * and queued downloads. BuildRequest makes an empty feed and a reader that fills it while the body
 * arrives; OnComplete closes the reader before it looks at the feed. ProcessFeedEntries then walks
 * the entries, and the catalog decides whether an entry updates a known asset or starts the
 * download of a new one. The feed is shared by pointer because the download jobs keep it, with an
 * entry index, after this job has ended.
 */
#include "sharing/jobs/FeedJob.h"

#include "sharing/jobs/ModelDownloadJob.h"
#include "sharing/jobs/SharingJobMessages.h"
#include "sharing/jobs/SharingJobSupport.h"
#include "sharing/jobs/ThumbnailDownloadJob.h"

#include "sharing/assets/LocalAssetCatalog.h"
#include "sharing/client/SeedvaultClient.h"
#include "sharing/client/SeedvaultEndpoints.h"
#include "sharing/feeds/AtomFeedReader.h"
#include "sharing/feeds/ContentTagId.h"
#include "sharing/metadata/MetadataLookups.h"

#include "editor/model/files/ModelKinds.h"

#include "AxlNetwork/AxlInternet/HTTPRequest.h"
#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/messaging/MessageServer.h"
#include "Core/AxlKernel/text/TextEncoding.h"
#include "app/kernel/AppLog.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/PropertyList.h"
#include "app/resources/ResourceKeyGenerator.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr uint32_t kNoLimit = 0xFFFFFFFFu;

// A property that cannot be read counts as 0, so a missing switch is off and a missing day count
// means no days back.
uint32_t AppUInt32(uint32_t id)
{
    uint32_t value = 0;
    return cPropertyList::GetUInt32(gAppServiceTable.mAppPropertyList, id, value) ? value : 0;
}

// The configured start time in seconds, or 0 when none is set.
int64_t ConfiguredStart()
{
    if (AppUInt32(kFeedSinceOnProperty) == 0) {
        return 0;
    }
    DateTime now;
    now.SetToNow(DateTime::kTimeKindUTC);
    // The cap keeps the cast and the negation within int32_t: uncapped, 0xFFFFFFFF would become -1
    // and, negated, move the start one day into the future.
    now.Add(DateTime::kFieldDayOfYear, -int32_t(std::min<uint32_t>(AppUInt32(kFeedSinceDaysProperty), 0x7FFFFFFF)));
    return now.GetSeconds();
}

// A fresh key of a downloaded creation of the kind: the kind's letter, origin code 1 (shared)
// and the saved-source variant in the group.
Zo::ResourceKey FreshModelKey(uint32_t kind)
{
    Zo::ResourceKey key{0, kind, 0};
    auto* generator = static_cast<ResourceKeyGenerator*>(GetResourceKeyGenerator());
    if (generator == nullptr) {
        // The instance is still 0 here, which ProcessFeedEntries takes as "no key" and skips the
        // entry.
        return key;
    }
    const int32_t letter = GetModelKindLetter(kind);
    if (IsModelKind(kind)) {
        generator->MakeKeyInGroup(key, kind, uint8_t(letter), 1, uint8_t('~'), 0);
    } else {
        generator->GetNextKey(key, kind, ResourceKeyGenerator::kDefaultGroup);
    }
    return key;
}

// Used for the log line only: the title, else the id text, else a placeholder, so the name is
// never empty.
std::string FeedName(const cFeed& feed)
{
    if (!feed.mTitle.empty()) {
        return ConvertToString8FromString16(feed.mTitle);
    }
    return feed.mIdText.empty() ? std::string("(unnamed)") : feed.mIdText;
}

} // namespace

// The fields 2008, 9, 7, 5, 3 and 9 give "2008-09-07T05:03:09Z", 20 characters for a four-digit
// year.
std::string FormatFeedSince(int64_t seconds)
{
    const DateTime time(seconds);
    char text[40];
    std::snprintf(text, sizeof text, "%04u-%02u-%02dT%02d:%02d:%02dZ", time.GetField(DateTime::kFieldYear),
                  time.GetField(DateTime::kFieldMonth), int(time.GetField(DateTime::kFieldDayOfMonth)),
                  int(time.GetField(DateTime::kFieldHour)), int(time.GetField(DateTime::kFieldMinute)),
                  int(time.GetField(DateTime::kFieldSecond)));
    return text;
}

// What text holds depends on the kind: the "uri" parameter for kind 1, the whole address for kind
// 2, the end of the address for kind 3. Kind 0 does not use it. For kind 2, assetFunction is the
// key of the feed's time mark.
cFeedJob::cFeedJob(cSeedvaultClient& client, uint32_t kind, uint32_t assetFunction, int32_t wanted, uint32_t page,
                   std::string text)
    : mClient(client), mKind(kind), mAssetFunction(assetFunction), mWanted(wanted), mPage(page), mText(std::move(text))
{
}

cFeedJob::~cFeedJob()
{
    if (mReader != nullptr) {
        mReader->Release();
    }
}

bool cFeedJob::BuildRequest(HTTPRequest** out)
{
    if (out == nullptr) {
        return false;
    }
    // Every build starts from an empty feed and a new reader, so entries read by an earlier try
    // cannot mix with the new reply.
    mFeed = std::make_shared<cFeed>();
    if (mReader != nullptr) {
        mReader->Release();
    }
    mReader = new cAtomFeedReader();
    mReader->AddRef();
    mReader->SetFeed(mFeed);
    if (!mReader->Begin()) {
        return false;
    }
    std::string url;
    switch (mKind) {
    case kKindFunction:
        url = SeedvaultUrl::Get(SeedvaultUrl::kFeed);
        break;
    case kKindUri:
        url = SeedvaultUrl::Get(SeedvaultUrl::kAggregatorFeed);
        break;
    case kKindUrl:
        url = mText;
        break;
    case kKindAsset:
        url = SeedvaultUrl::Get(SeedvaultUrl::kAssetFeed) + mText;
        break;
    default:
        return false;
    }
    HTTPRequest* request = nullptr;
    if (!CreateHTTPRequest(url.c_str(), mReader, &request) || request == nullptr) {
        return false;
    }
    request->mResponseHeadHook = GetSeedvaultResponseHook();
    bool ok = true;
    if (mKind == kKindFunction) {
        const bool function = request->AddQueryParameter("asset.function", std::to_string(mAssetFunction));
        const bool page = request->AddQueryParameter("page", std::to_string(mPage));
        ok = function || page;
    } else if (mKind == kKindUri || mKind == kKindUrl) {
        int64_t since = ConfiguredStart();
        if (mKind == kKindUri) {
            ok = request->AddQueryParameter("uri", mText);
        } else if (cLocalAssetCatalog* catalog = mClient.GetAssetCatalog()) {
            // The later of the two times wins: a configured start of 500 and a mark of 800 ask for
            // changes since 800.
            since = std::max<int64_t>(since, int64_t(catalog->GetFeedMark(mAssetFunction)));
        }
        // Kind 2 sends "since" even when it is 0; kind 1 leaves it out unless a start is
        // configured.
        if (ok && (mKind == kKindUrl || since != 0)) {
            ok = request->AddQueryParameter("since", FormatFeedSince(since));
        }
    }
    if (!ok) {
        // Until it is handed over through out, the request belongs to this function and must be
        // released on failure.
        request->Release();
        return false;
    }
    *out = request;
    return true;
}

bool cFeedJob::OnComplete(int32_t status, const HTTPJob* /*worker*/, ISeedvaultJobQueue& queue)
{
    if (mReader != nullptr) {
        mReader->Close();
    }
    Zo::Messaging::MessageServer* server = Zo::Messaging::GetMessageServer();
    if (status != 0 || mFeed == nullptr) {
        if (mKind == kKindUri && server != nullptr) {
            // The null message tells listeners that a kind 1 request ended without a feed.
            server->Send(SeedvaultMsg::kFeedListBAdd, nullptr);
        }
        AppLog("content sharing: feed request of kind %u failed, status %d", mKind, status);
        return false;
    }
    if (mKind == kKindUri) {
        auto* message = new cFeedSummaryMessage();
        message->AddRef();
        message->mSummary = MakeFeedSummary(*mFeed);
        // The client gets the summary before the server's listeners do; both share one message,
        // released after the two calls.
        mClient.HandleMessage(SeedvaultMsg::kFeedListBAdd, message);
        if (server != nullptr) {
            server->Send(SeedvaultMsg::kFeedListBAdd, message);
        }
        message->Release();
    }
    // A negative wanted count becomes a limit of 0: no entry is processed, and as 0 is not below
    // -1, no further page is queued either.
    const uint32_t limit = mKind == kKindFunction ? uint32_t(std::max<int32_t>(mWanted, 0)) : kNoLimit;
    const uint32_t count = ProcessFeedEntries(mClient, mFeed, limit, queue);
    AppLog("content sharing: feed %s, %u entries, %u new", FeedName(*mFeed).c_str(), uint32_t(mFeed->mEntries.size()),
           count);
    // With 20 wanted on page 0 and 12 new, the next job wants 8 from page 1. Known assets do not
    // count, so a page full of them still leads to the next one; an empty page ends the chain.
    if (mKind == kKindFunction && int64_t(count) < int64_t(mWanted) && !mFeed->mEntries.empty()) {
        if (auto* next = new cFeedJob(mClient, kKindFunction, mAssetFunction, mWanted - int32_t(count), mPage + 1, {})) {
            next->AddRef();
            queue.PushJobBack(next);
            next->Release();
        }
    }
    return true;
}

// Returns 0 without a feed or a catalog. The limit applies to new assets alone, so known entries
// are merged without using it up, but nothing after the entry that reaches the limit is looked at.
uint32_t ProcessFeedEntries(cSeedvaultClient& client, const std::shared_ptr<cFeed>& feed, uint32_t limit,
                            ISeedvaultJobQueue& queue)
{
    cLocalAssetCatalog* catalog = client.GetAssetCatalog();
    if (feed == nullptr || catalog == nullptr) {
        return 0;
    }
    const uint32_t feedHash = Zo::StdC::FNV1HashString8(feed->mIdText.c_str());
    uint32_t count = 0;
    for (size_t index = 0; index < feed->mEntries.size() && count < limit; ++index) {
        const cFeedEntry& entry = feed->mEntries[index];
        const uint64_t id = entry.mAssetId;
        if (id == 0 || id == kInvalidAssetTagId) {
            continue;
        }
        const cAssetFeedEntry merged = ToAssetFeedEntry(entry);
        Zo::ResourceKey modelKey;
        if (catalog->FindModelKey(id, &modelKey)) {
            if (cAssetMetadata* metadata = FindAssetMetadata(modelKey)) {
                // Comparing the number of feed ids before and after the merge shows whether this
                // feed is new to the asset.
                const size_t feedIds = metadata->mFeedIds.size();
                if (metadata->MergeFeedEntry(merged, feed->mIdText)) {
                    // The record is saved under the model's instance and group with the metadata
                    // type, so its key can be derived from the model key.
                    metadata->SetResourceKey({modelKey.mInstance, kAssetMetadataType, modelKey.mGroup});
                    QueueRecordSave(metadata, GetServerContentDatabase());
                }
                // An asset that still carries the mark set below for new downloads sends no
                // message.
                if (!catalog->IsMarked(id) && feedIds != metadata->mFeedIds.size()) {
                    const uint32_t leading[2] = {feedHash, 1};
                    SendSharingKeyMessage(SharingJobMsg::kAssetFeedAdded, leading, 2, modelKey);
                }
                metadata->Release();
            }
            continue;
        }
        modelKey = FreshModelKey(entry.mContentType);
        auto* metadata = new cAssetMetadata();
        metadata->AddRef();
        if (modelKey.mInstance == 0 || !metadata->InitFromFeedEntry(modelKey, merged, feed->mIdText)) {
            metadata->Release();
            continue;
        }
        metadata->SetResourceKey({modelKey.mInstance, kAssetMetadataType, modelKey.mGroup});
        auto* picture = new cThumbnailDownloadJob(client, modelKey, metadata, feed, index);
        auto* model = new cModelDownloadJob(client, modelKey, feed, index);
        metadata->Release();
        if (picture != nullptr) {
            picture->AddRef();
        }
        if (model != nullptr) {
            model->AddRef();
        }
        // Both jobs or neither: an asset entered in the catalog without its downloads would pass
        // as known in the next feed and never be fetched.
        const bool made = picture != nullptr && model != nullptr;
        if (made) {
            // Entering the id at once makes a second entry with the same id in this feed take the
            // known-asset path instead of starting another download.
            catalog->Add(id, modelKey);
            catalog->SetMark(id, true);
            // Pushing to the front reverses the order, so the model goes in last to run before its
            // picture. Entries A and B leave the queue as B's model, B's picture, A's model, A's
            // picture.
            queue.PushJobFront(picture);
            queue.PushJobFront(model);
        }
        if (picture != nullptr) {
            picture->Release();
        }
        if (model != nullptr) {
            model->Release();
        }
        if (!made) {
            break; // the job pools are exhausted: the rest comes with the next feed
        }
        ++count;
    }
    return count;
}

cFeedSummary MakeFeedSummary(const cFeed& feed)
{
    cFeedSummary summary;
    summary.mIdText = feed.mIdText;
    summary.mId = feed.mIdHash;
    summary.mTitle = feed.mTitle;
    summary.mSubtitle = feed.mSubtitle;
    summary.mUpdated = feed.mUpdated.GetSeconds();
    summary.mSubCount = feed.mSubCount;
    summary.mSelfUrl = feed.mSelfUrl;
    summary.mKind = ClassifyFeedTagId(feed.mIdText.c_str());
    // A feed without an author leaves the author fields as the summary was constructed; mHasAuthor
    // tells that apart from an author with an empty name.
    if (feed.mAuthor != nullptr) {
        summary.mHasAuthor = true;
        summary.mAuthorName = feed.mAuthor->mName;
        summary.mAuthorId = feed.mAuthor->mId;
    }
    return summary;
}
