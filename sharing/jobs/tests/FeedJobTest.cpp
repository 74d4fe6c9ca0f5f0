// The feed and download jobs: a page's merging and queueing (driven through a recording
// queue), and the round trips through the document server over TLS (the feed, the model and
// the picture; failures, redirects and a cut-off picture). The expected picture is the
// fixture itself (pngcheck reads it); the model is the default data's sample creature.

#include "support/SharingJobsFixture.h"

#include "sharing/jobs/FeedJob.h"
#include "sharing/jobs/ModelDownloadJob.h"
#include "sharing/jobs/ThumbnailDownloadJob.h"

#include "sharing/feeds/ContentTagId.h"

#include "AxlNetwork/AxlInternet/HTTPRequest.h"
#include "editor/model/files/EditorModelData.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"
#include "Core/AxlKernel/time/ClockSource.h"

#include <cstdlib>

using namespace SharingJobsTest;

namespace {

class FeedJobs : public cSharingJobsFixture
{
protected:
    // The job's request built and the document written into its reply sink, as the HTTP
    // client would; then its completion with status 0 into the queue.
    bool CompleteWith(ISeedvaultJob& job, const std::string& document, cRecordingQueue& queue)
    {
        HTTPRequest* request = nullptr;
        if (!job.BuildRequest(&request) || request == nullptr)
            return false;
        mLastUrl = request->GetURLText();
        request->GetResponseStream()->Write(document.data(), uint32_t(document.size()));
        request->Release();
        return job.OnComplete(0, nullptr, queue);
    }
    // A creation known to the catalog under a fresh key, with a metadata record from another feed.
    Zo::ResourceKey Known(uint64_t id, bool withRecord)
    {
        Zo::ResourceKey key;
        mGenerator.GetNextKey(key, kCreature, 0x41627E00);
        Catalog()->Add(id, key);
        if (withRecord) {
            auto* metadata = new cAssetMetadata();
            metadata->AddRef();
            cAssetFeedEntry entry;
            entry.mId = "tag:quillmoor.invalid,2006:asset/" + std::to_string(id);
            entry.mAuthorId = 77;
            metadata->InitFromFeedEntry(key, entry, "tag:quillmoor.invalid,2006:user/other");
            metadata->SetResourceKey({key.mInstance, kAssetMetadataType, key.mGroup});
            SaveMetadata(*metadata);
            metadata->Release();
        }
        return key;
    }
    std::string mLastUrl;
};

TEST_F(FeedJobs, APageQueuesTheNewAssetsFirstAndTheNextPageLast)
{
    // Ten entries: 1 to 6 known (1 and 2 with metadata records, 2 marked for purging), 11 to 14 new.
    const Zo::ResourceKey first = Known(1, true);
    Known(2, true);
    Catalog()->SetMark(2, true);
    for (uint64_t id = 3; id <= 6; ++id)
        Known(id, false);
    std::string entries;
    for (uint64_t id : {1, 11, 2, 12, 3, 13, 4, 14, 5, 6})
        entries += Entry(id, mBase);
    ISeedvaultJob* job = mMaker.MakeFeed(0, kCreature, 6, "");
    ASSERT_NE(job, nullptr);
    cRecordingQueue queue;
    ASSERT_TRUE(CompleteWith(*job, Feed(entries), queue));
    job->Release();
    EXPECT_EQ(mLastUrl, mBase + "/seedvault/feed?asset.function=731352134&page=0");

    // Four model-then-picture pairs at the front (the last new entry's first), the next page
    // wanting the two missing assets at the back.
    const uint32_t M = cModelDownloadJob::kType, T = cThumbnailDownloadJob::kType;
    ASSERT_EQ(queue.Types(), (std::vector<uint32_t>{M, T, M, T, M, T, M, T, cFeedJob::kType}));
    uint64_t expectedIds[] = {14, 13, 12, 11};
    for (size_t pair = 0; pair < 4; ++pair) {
        const Zo::ResourceKey key = static_cast<cModelDownloadJob*>(queue.mJobs[2 * pair])->GetModelKey();
        EXPECT_EQ(static_cast<cThumbnailDownloadJob*>(queue.mJobs[2 * pair + 1])->GetModelKey(), key);
        EXPECT_EQ(key.mType, kCreature);
        EXPECT_EQ(key.mGroup, 0x41627E00u); // origin 1, 'b', '~'
        uint64_t id = 0;
        ASSERT_TRUE(Catalog()->FindAssetId(key, &id));
        EXPECT_EQ(id, expectedIds[pair]);
        EXPECT_TRUE(Catalog()->IsMarked(id));
    }
    auto* next = static_cast<cFeedJob*>(queue.mJobs.back());
    EXPECT_EQ(next->GetKind(), 0u);
    EXPECT_EQ(next->GetAssetFunction(), kCreature);
    EXPECT_EQ(next->GetWanted(), 2);
    EXPECT_EQ(next->GetPage(), 1u);

    // The merge added this feed's id to the two records; only the unmarked asset says so.
    ASSERT_EQ(mCatcher.Count(SharingJobMsg::kAssetFeedAdded), 1u);
    const auto* added = mCatcher.Last(SharingJobMsg::kAssetFeedAdded);
    ASSERT_EQ(added->mSlots.size(), 5u);
    EXPECT_EQ(added->mSlots[0], 0xBA563AF9u); // FNV-1 of the feed id as it is written
    EXPECT_EQ(added->mSlots[1], 1u);
    EXPECT_EQ(added->mSlots[2], first.mType);
    EXPECT_EQ(added->mSlots[3], first.mGroup);
    EXPECT_EQ(added->mSlots[4], first.mInstance);
}

TEST_F(FeedJobs, PagingEnds)
{
    struct Case
    {
        const char* mName;
        std::string mEntries;
        int32_t mWanted;
        size_t mQueued; // jobs the page leaves
    };
    const Case cases[] = {
        {"an empty page ends the paging", "", 5, 0},
        {"a page with enough new assets", Entry(21, mBase) + Entry(22, mBase), 2, 4},
        {"entries without asset ids count for nothing", "<entry><id>tag:quillmoor.invalid,2006:asset/0</id></entry>"
                                                        "<entry><id>urn:other</id></entry>", 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        ISeedvaultJob* job = mMaker.MakeFeed(0, kCreature, uint32_t(c.mWanted), "");
        cRecordingQueue queue;
        ASSERT_TRUE(CompleteWith(*job, Feed(c.mEntries), queue));
        job->Release();
        EXPECT_EQ(queue.mJobs.size(), c.mQueued);
    }
}

TEST_F(FeedJobs, AFeedBringsACreationIntoTheCatalog)
{
    Route("/seedvault/feed?asset.function=731352134&page=0", Ok(Feed(Entry(501, mBase))));
    Route("/models/501.xml?context=" + kFeedIdQuery, Ok(ReadFile(QM_SAMPLE_CREATURE)));
    // The picture comes through a redirect.
    Route("/pictures/501.png", "HTTP/1.1 302 Found\r\nLocation: " + mBase + "/stored/501.png\r\nContent-Length: 0\r\n\r\n");
    Route("/stored/501.png", Ok(Fixture("picture.png")));
    ISeedvaultJob* job = mMaker.MakeFeed(0, kCreature, 1, "");
    ASSERT_TRUE(mClient.AddJob(job));
    job->Release();
    ASSERT_TRUE(WaitFor(SharingJobMsg::kAssetComplete));
    ASSERT_TRUE(WaitIdle());

    Zo::ResourceKey key;
    ASSERT_TRUE(Catalog()->FindModelKey(501, &key));
    EXPECT_FALSE(Catalog()->IsMarked(501));
    const auto* complete = mCatcher.Last(SharingJobMsg::kAssetComplete);
    EXPECT_EQ(complete->mSlots, (std::vector<uint64_t>{key.mType, key.mGroup, key.mInstance}));
    EXPECT_EQ(mClient.GetJobTypeResult(cModelDownloadJob::kType), 1);
    EXPECT_EQ(mClient.GetJobTypeResult(cThumbnailDownloadJob::kType), 1);
    // The feed's time mark is the entry's time (2008-06-18T09:00:00Z).
    EXPECT_EQ(Catalog()->GetFeedMark(0xEAFF1659u), 63349462800u);

    // The picture as served (pngcheck reads it); the model as a binary model record that loads
    // with the sample creature's eleven parts.
    const std::string picture = Record({key.mInstance, kPicture, key.mGroup});
    EXPECT_EQ(picture, Fixture("picture.png"));
    const Zo::Test::ScratchDirectory folder; // removed with the copy when the test ends
    const std::string copy = folder / "downloaded_picture.png";
    std::ofstream(copy, std::ios::binary) << picture;
    EXPECT_EQ(std::system(("pngcheck -q '" + copy + "' >/dev/null").c_str()), 0);
    EXPECT_TRUE(Exists({key.mInstance, 0x1A99B06Bu, key.mGroup}));
    mStore.Resources().FlushCaches(nullptr, nullptr);
    IResourceObject* model = nullptr;
    ASSERT_TRUE(mStore.Resources().GetResource(key, &model));
    cEditorModelData* data = cEditorModelData::From(model);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->mBlocks.size(), 11u);
    model->Release();
    // The metadata record: the entry's title and author, the feed's id.
    cAssetMetadata* metadata = nullptr;
    IResourceObject* object = nullptr;
    ASSERT_TRUE(mStore.Resources().GetResource({key.mInstance, kAssetMetadataType, key.mGroup}, &object));
    metadata = dynamic_cast<cAssetMetadata*>(object);
    ASSERT_NE(metadata, nullptr);
    EXPECT_EQ(metadata->mAssetId, 501u);
    EXPECT_EQ(metadata->mName, u"Creature 501");
    EXPECT_EQ(metadata->mAuthorName, u"Mossa");
    EXPECT_EQ(metadata->mAuthorId, 77u);
    EXPECT_FALSE(metadata->mbIsOwnCreation);
    EXPECT_EQ(metadata->mFeedIds, (std::vector<std::string>{kFeedId}));
    object->Release();
}

TEST_F(FeedJobs, FailedDownloads)
{
    const std::string sample = ReadFile(QM_SAMPLE_CREATURE);
    struct Case
    {
        const char* mName;
        std::string mModel;
        std::string mPicture;
        bool mClosePicture;
        bool mKept;      // the catalog keeps the asset
        bool mPictureLeft;
    };
    const Case cases[] = {
        // The model reader refuses the text: status 11 keeps the entry (its mark cleared).
        {"a model that is not a model", Ok("<orvelmodel><blocks count=\"1\"><blockref></orvelmodel>"), Ok(Fixture("picture.png")),
         false, true, true},
        {"the model's server fails", SeedvaultTest::Respond(503, "busy"), Ok(Fixture("picture.png")), false, false, true},
        {"the picture's server asks for a sign-in", Ok(sample), SeedvaultTest::Respond(401, "who"), false, false, false},
        // Half of the picture arrives, then the connection ends: nothing of it stays.
        {"a cut-off picture", Ok(sample),
         "HTTP/1.1 200 OK\r\nContent-Length: 4000\r\n\r\n" + Fixture("picture.png"), true, false, false},
    };
    uint64_t id = 600;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        ++id;
        const std::string n = std::to_string(id);
        Route("/seedvault/feed/asset/" + n, Ok(Feed(Entry(id, mBase))));
        Route("/models/" + n + ".xml?context=" + kFeedIdQuery, c.mModel);
        Route("/pictures/" + n + ".png", c.mPicture, c.mClosePicture);
        ISeedvaultJob* job = mMaker.MakeFeed(3, 0, 0, n);
        const size_t pictures = mCatcher.Count(cThumbnailDownloadJob::kType);
        ASSERT_TRUE(mClient.AddJob(job));
        job->Release();
        ASSERT_TRUE(WaitFor(cThumbnailDownloadJob::kType, pictures + 1));
        ASSERT_TRUE(WaitIdle());
        EXPECT_EQ(mCatcher.Count(SharingJobMsg::kAssetComplete), 0u);
        Zo::ResourceKey key;
        EXPECT_EQ(Catalog()->FindModelKey(id, &key), c.mKept);
        EXPECT_FALSE(Catalog()->IsMarked(id));
        // The keys are handed out in order from the generator's counter.
        Zo::ResourceKey made{0, 0, 0};
        ResourceKeyGenerator replay{5000};
        for (uint64_t i = 600; i < id; ++i)
            replay.MakeKeyInGroup(made, kCreature, 'b', 1, '~', 0);
        EXPECT_EQ(Exists({made.mInstance, kPicture, made.mGroup}), c.mPictureLeft);
        if (!c.mKept) {
            EXPECT_FALSE(Exists({made.mInstance, 0x1A99B06Bu, made.mGroup}));
        }
    }
}

TEST_F(FeedJobs, AFailedFeedChangesNothing)
{
    Route("/seedvault/feed?asset.function=731352134&page=0", SeedvaultTest::Respond(500, Feed(Entry(700, mBase))));
    ISeedvaultJob* job = mMaker.MakeFeed(0, kCreature, 3, "");
    ASSERT_TRUE(mClient.AddJob(job));
    job->Release();
    ASSERT_TRUE(WaitFor(cFeedJob::kType));
    EXPECT_EQ(mClient.GetJobTypeResult(cFeedJob::kType), 0);
    EXPECT_EQ(Catalog()->GetCount(), 0u);
    EXPECT_EQ(mClient.WaitingCount(), 0u);
}

TEST_F(FeedJobs, FeedsByAddressAndByUri)
{
    // By address: "since" is always asked, from the feed's time mark (2008-06-17T21:05:33Z).
    Catalog()->SetFeedMark(0xEAFF1659u, 63349419933u);
    auto* byAddress = new cFeedJob(mClient, cFeedJob::kKindUrl, 0xEAFF1659u, 0, 0, mBase + "/feeds/mine");
    byAddress->AddRef();
    cRecordingQueue queue;
    ASSERT_TRUE(CompleteWith(*byAddress, Feed(Entry(801, mBase)), queue));
    byAddress->Release();
    EXPECT_EQ(mLastUrl, mBase + "/feeds/mine?since=2008-06-17T21%3A05%3A33Z");
    EXPECT_EQ(queue.mJobs.size(), 2u); // no limit, no paging

    // By URI: the feed's summary joins the client's second feed list and is sent.
    mStore.Server().AddHandler(&mCatcher, SeedvaultMsg::kFeedListBAdd);
    mCatcher.mBasic = false;
    auto* byUri = new cFeedJob(mClient, cFeedJob::kKindUri, 0, 0, 0, "user/Mossa");
    byUri->AddRef();
    ASSERT_TRUE(CompleteWith(*byUri, Feed("", "tag:quillmoor.invalid,2006:user/Mossa"), queue));
    EXPECT_EQ(mLastUrl, mBase + "/seedvault/feed/aggregator?uri=user%2FMossa");
    ASSERT_EQ(mClient.GetFeedListB().size(), 1u);
    const cFeedSummary& summary = mClient.GetFeedListB()[0];
    EXPECT_EQ(summary.mIdText, "tag:quillmoor.invalid,2006:user/Mossa");
    EXPECT_EQ(summary.mKind, uint32_t(kFeedTagUser));
    EXPECT_EQ(summary.mTitle, u"Newest creatures");
    EXPECT_EQ(mCatcher.Count(SeedvaultMsg::kFeedListBAdd), 1u);
    // A failed request by URI says so with an empty message.
    EXPECT_FALSE(byUri->OnComplete(9, nullptr, queue));
    EXPECT_EQ(mCatcher.Count(SeedvaultMsg::kFeedListBAdd), 2u);
    EXPECT_EQ(mClient.GetFeedListB().size(), 1u);
    byUri->Release();
}

TEST(FeedSince, WrittenAsUtc)
{
    // 2008-06-17T21:05:33Z; the first of January of year 1 at midnight.
    EXPECT_EQ(FormatFeedSince(63349419933), "2008-06-17T21:05:33Z");
    EXPECT_EQ(FormatFeedSince(86400), "0001-01-01T00:00:00Z");
}

} // namespace

namespace {

// A model whose body stalls after its first bytes: the request ends with the HTTP client's
// time-out once 30 seconds of the clock seam's time pass without progress, and the asset
// leaves the catalog (unlike a model the reader refuses) so that the next feed brings it again.
TEST_F(FeedJobs, AStalledModelTimesOutAfterThirtySecondsAndTheAssetGoes)
{
    ASSERT_EQ(mClient.GetSocketTimeout(), 30u);
    Route("/seedvault/feed/asset/801", Ok(Feed(Entry(801, mBase))));
    Route("/models/801.xml?context=" + kFeedIdQuery, SeedvaultTest::Stalled());
    Route("/pictures/801.png", Ok(Fixture("picture.png")));
    Zo::Time::cManualClock clock(0, Zo::Time::SystemClock().WallTimeMicroseconds());
    {
        Zo::Time::cScopedClock scoped(clock);
        ISeedvaultJob* job = mMaker.MakeFeed(3, 0, 0, "801");
        ASSERT_TRUE(mClient.AddJob(job));
        job->Release();
        const auto modelAsked = [&] {
            for (const AxlTest::tDocRequest& request : mDocs.Requests())
                if (request.mPath.rfind("/models/801.xml", 0) == 0)
                    return true;
            return false;
        };
        ASSERT_TRUE(SeedvaultTest::TickUntil(mClient, modelAsked));
        EXPECT_TRUE(Catalog()->IsMarked(801));
        // Virtual time moves on in steps past the time-out until the stalled request ends; a
        // first step may still meet the body's first bytes, which push the deadline.
        ASSERT_TRUE(SeedvaultTest::TickUntil(mClient, [&] {
            clock.AdvanceMilliseconds(31'000);
            return mCatcher.Count(cModelDownloadJob::kType) >= 1;
        }));
    }
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(mCatcher.Last(cModelDownloadJob::kType)->mSlots[kSeedvaultJobDoneSlotSuccess], 0u);
    Zo::ResourceKey key;
    EXPECT_FALSE(Catalog()->FindModelKey(801, &key));
    EXPECT_FALSE(Catalog()->IsMarked(801));
    EXPECT_EQ(mCatcher.Count(SharingJobMsg::kAssetComplete), 0u);
}

} // namespace
