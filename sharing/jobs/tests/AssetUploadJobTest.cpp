// The asset upload and id check jobs against the document server over TLS: the form and its
// query, the reserved ids, the check chain, the clean-up of a creation that cannot be sent,
// and a cancelled check. Expected forms are written from the field list by hand.

#include "support/SharingJobsFixture.h"

#include "sharing/jobs/AssetUploadJobs.h"

#include "sharing/client/SeedvaultMessages.h"
#include "sharing/metadata/MetadataLookups.h"

using namespace SharingJobsTest;

namespace {

// The low bit is clear: Creation stores the second picture under this group with that bit set,
// 0x40626201.
constexpr uint32_t kSavedGroup = 0x40626200;

// Fixture with helpers that put creations into the store, ask the client to upload them and read
// their metadata records back.
class UploadJobs : public cSharingJobsFixture
{
protected:
    // A saved creation: its model (the sample creature), its two pictures and its metadata
    // record; parent names its parent creation's key (none: no parent).
    Zo::ResourceKey Creation(uint32_t instance, uint64_t assetId, const Zo::ResourceKey* parent = nullptr,
                             bool pictures = true)
    {
        // Model, pictures and metadata record share the instance; the type, and for the second
        // picture the group, tells them apart. With pictures false only the model and the record
        // are written.
        const Zo::ResourceKey key{instance, kCreature, kSavedGroup};
        const std::string model = ReadFile(QM_SAMPLE_CREATURE);
        const std::string png = Fixture("picture.png");
        EXPECT_TRUE(mStore.Write(key, {model.begin(), model.end()}));
        if (pictures) {
            EXPECT_TRUE(mStore.Write({instance, kPicture, kSavedGroup}, {png.begin(), png.end()}));
            EXPECT_TRUE(mStore.Write({instance, kPicture, kSavedGroup | 1u}, {png.begin(), png.end()}));
        }
        auto* metadata = new cAssetMetadata();
        metadata->AddRef();
        const Zo::ResourceKey none{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
        // The capital in Night matters to the upload test, where the form must carry the tags as
        // bat, night.
        metadata->InitNewCreation(key, u"Gloomwing", u"A bat", u"bat, Night", parent != nullptr ? *parent : none);
        metadata->mAssetId = assetId;
        metadata->SetResourceKey({instance, kAssetMetadataType, kSavedGroup});
        SaveMetadata(*metadata);
        metadata->Release();
        return key;
    }
    cAssetMetadata* Metadata(const Zo::ResourceKey& key)
    {
        // The caches are emptied first so that the lookup reads the stored record, not an object
        // still in memory. The caller releases the result.
        mStore.Resources().FlushCaches(nullptr, nullptr);
        return FindAssetMetadata(key);
    }
    void RequestUpload(const Zo::ResourceKey& key, bool slurp)
    {
        auto* message = new cAssetKeyMessage();
        message->AddRef();
        message->mKey = key;
        mClient.HandleMessage(slurp ? SeedvaultMsg::kUploadRequestFlag : SeedvaultMsg::kUploadRequest, message);
        message->Release();
    }
    static std::string Reply(const std::string& status, const std::string& nextId)
    {
        // An empty nextId leaves the element out altogether, which gives a reply that reserves
        // nothing.
        return Ok("<SeedvaultResponse><Status>" + status + "</Status>" +
                  (nextId.empty() ? "" : "<next-id>" + nextId + "</next-id>") + "</SeedvaultResponse>");
    }
    static std::string Field(const std::string& name, const std::string& value)
    {
        // The match runs on to the two dashes that open the next boundary, so the value must be
        // whole: 555 does not match 5551.
        return "Content-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n--";
    }
};

// Sends one creation per case under the reserved id 555 and checks the query, the form, the end
// message, the next reserved id, the catalog and the stored metadata.
TEST_F(UploadJobs, AnUploadSendsTheCreationAndReservesTheNextId)
{
    struct Case
    {
        const char* mName;
        bool mSlurp;
        uint64_t mParentAssetId; // the parent creation's asset id (none: no parent)
        std::string mQuery;
        std::string mNextId;
        uint64_t mReserved;
    };
    // The last two cases differ in the parent's id: 321 is not 555 and goes into the query, while
    // 555 is the id the creation itself is sent under and is left out.
    const Case cases[] = {
        {"no next id: nothing is reserved", false, kNoAssetId, "?slurp=0", "", kNoAssetId},
        {"the next id is reserved", true, kNoAssetId, "?slurp=1", "556", 556},
        {"a parent with another id is named", false, 321, "?parent=321&slurp=0", "557", 557},
        {"an ancestor with the asset's own id is not", false, 555, "?slurp=0", "558", 558},
    };
    // Creations take instances 0x7001 to 0x7004, and parents lie 0x100 above, at 0x7103 and
    // 0x7104, so no case meets another's records.
    uint32_t instance = 0x7000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        ++instance;
        Zo::ResourceKey parentKey{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
        if (c.mParentAssetId != kNoAssetId)
            parentKey = Creation(instance + 0x100, c.mParentAssetId);
        const Zo::ResourceKey key = Creation(instance, kNoAssetId, c.mParentAssetId != kNoAssetId ? &parentKey : nullptr);
        Route("/seedvault/asset/upload" + c.mQuery, Reply("Success", c.mNextId));
        mClient.SetReservedAssetId(555);
        // Messages of earlier cases are still counted, so the wait is for one more than now.
        const size_t shared = mCatcher.Count(SharingJobMsg::kAssetShared);
        RequestUpload(key, c.mSlurp);
        ASSERT_TRUE(WaitFor(SharingJobMsg::kAssetShared, shared + 1));
        const auto* done = mCatcher.Last(SharingJobMsg::kAssetShared);
        EXPECT_EQ(done->mSlots, (std::vector<uint64_t>{1, key.mType, key.mGroup, key.mInstance}));
        // The upload has used up 555; what the client holds now came from the reply, or is none.
        EXPECT_EQ(mClient.GetReservedAssetId(), c.mReserved);
        uint64_t id = 0;
        ASSERT_TRUE(Catalog()->FindAssetId(key, &id));
        EXPECT_EQ(id, 555u);
        // The next case sends under 555 again, so this key must give up the id first.
        Catalog()->RemoveKey(key);
        const AxlTest::tDocRequest request = mDocs.Requests().back();
        EXPECT_EQ(request.mMethod, "POST");
        EXPECT_EQ(request.mPath, "/seedvault/asset/upload" + c.mQuery);
        const std::string& body = request.mBody;
        const size_t type = body.find(Field("TypeId", "0x2b978c46"));
        const size_t asset = body.find(Field("assetId", "555"));
        const size_t description = body.find(Field("description", "A bat"));
        const size_t tags = body.find(Field("tags", "bat, night"));
        const size_t model = body.find("name=\"ModelData\"; filename=\"Gloomwing\"\r\nContent-Type: text/xml\r\n\r\n<");
        const size_t thumbnail = body.find("name=\"ThumbnailData\"; filename=\"Gloomwing\"\r\nContent-Type: image/png\r\n\r\n" +
                                           Fixture("picture.png"));
        const size_t image = body.find("name=\"ImageData\"; filename=\"Gloomwing\"\r\nContent-Type: image/png\r\n\r\n" +
                                       Fixture("picture.png"));
        // A part not found is npos, the largest size_t, and so fails the comparison with the one
        // after it. The image has none after it and needs its own check at the end.
        ASSERT_NE(type, std::string::npos) << body.substr(0, 400);
        EXPECT_LT(type, asset);
        EXPECT_LT(asset, description);
        EXPECT_LT(description, tags);
        EXPECT_LT(tags, model);
        EXPECT_LT(model, thumbnail);
        EXPECT_LT(thumbnail, image);
        EXPECT_NE(image, std::string::npos);
        // The metadata record carries the id it was sent under.
        cAssetMetadata* metadata = Metadata(key);
        ASSERT_NE(metadata, nullptr);
        EXPECT_EQ(metadata->mAssetId, 555u);
        // The record keeps the parent's id even where the query left it out, as in the last case
        // with 555.
        EXPECT_EQ(metadata->mParentAssetId, c.mParentAssetId);
        metadata->Release();
    }
}

// Uploads are answered with 500 and checks with Failure, so upload and check alternate four times.
// After the fourth check the chain ends: the asset id is cleared, the end is reported with 0 and
// the client is disabled.
TEST_F(UploadJobs, FourRefusedChecksClearTheIdAndDisableTheClient)
{
    const Zo::ResourceKey key = Creation(0x7100, kNoAssetId);
    Route("/seedvault/asset/upload?slurp=0", SeedvaultTest::Respond(500, "down"));
    // Both checks offer 600 as the next id. The first check asks about 555, the later three about
    // 600, because the refused id is offered again.
    for (const char* id : {"555", "600"})
        Route(std::string("/seedvault/asset/check/") + id, Reply("Failure", "600"));
    mClient.SetReservedAssetId(555);
    RequestUpload(key, false);
    ASSERT_TRUE(WaitFor(SharingJobMsg::kAssetShared));
    ASSERT_TRUE(WaitFor(cAssetIdCheckJob::kType, 4));
    EXPECT_EQ(mCatcher.Count(cAssetUploadJob::kType), 4u); // attempts 0 to 3
    EXPECT_EQ(mCatcher.Last(SharingJobMsg::kAssetShared)->mSlots,
              (std::vector<uint64_t>{0, key.mType, key.mGroup, key.mInstance}));
    EXPECT_FALSE(mClient.IsEnabled());
    cAssetMetadata* metadata = Metadata(key);
    ASSERT_NE(metadata, nullptr);
    EXPECT_EQ(metadata->mAssetId, kNoAssetId);
    metadata->Release();
    std::vector<std::string> paths;
    for (const AxlTest::tDocRequest& request : mDocs.Requests())
        paths.push_back(request.mPath);
    EXPECT_EQ(paths, (std::vector<std::string>{"/seedvault/asset/upload?slurp=0", "/seedvault/asset/check/555",
                                               "/seedvault/asset/upload?slurp=0", "/seedvault/asset/check/600",
                                               "/seedvault/asset/upload?slurp=0", "/seedvault/asset/check/600",
                                               "/seedvault/asset/upload?slurp=0", "/seedvault/asset/check/600"}));
}

// An upload that ends in 502 may still have reached the server. The check for 555 answers Success,
// so the creation is recorded under 555, and the check's next id 590 becomes the reserved one.
TEST_F(UploadJobs, ACheckThatFindsTheAssetRecordsIt)
{
    const Zo::ResourceKey key = Creation(0x7200, kNoAssetId);
    Route("/seedvault/asset/upload?slurp=0", SeedvaultTest::Respond(502, "gateway"));
    Route("/seedvault/asset/check/555", Reply("Success", "590"));
    mClient.SetReservedAssetId(555);
    RequestUpload(key, false);
    ASSERT_TRUE(WaitFor(cAssetIdCheckJob::kType));
    EXPECT_EQ(mClient.GetJobTypeResult(cAssetIdCheckJob::kType), 1);
    EXPECT_EQ(mClient.GetReservedAssetId(), 590u);
    EXPECT_TRUE(mClient.IsEnabled());
    uint64_t id = 0;
    ASSERT_TRUE(Catalog()->FindAssetId(key, &id));
    EXPECT_EQ(id, 555u);
}

// The record comes with its own asset id, so the reserved 999 is not written into it but travels
// with the job. The failed upload must hand 999 back and clear the record's id, while author,
// date, parent, feeds and name stay as they were.
TEST_F(UploadJobs, ACreationThatCannotBeSentKeepsEverythingButItsServerId)
{
    // A downloaded creation (another player's, from a feed) whose pictures are missing.
    const Zo::ResourceKey key{0x7300, kCreature, kSavedGroup};
    const std::string model = ReadFile(QM_SAMPLE_CREATURE);
    ASSERT_TRUE(mStore.Write(key, {model.begin(), model.end()}));
    auto* downloaded = new cAssetMetadata();
    downloaded->AddRef();
    cAssetFeedEntry entry;
    entry.mId = "tag:quillmoor.invalid,2006:asset/501";
    entry.mUpdated = DateTime(63349462800);
    entry.mAuthorName = u"Mossa";
    entry.mAuthorId = 77;
    entry.mTitle = u"Gloomwing";
    ASSERT_TRUE(downloaded->InitFromFeedEntry(key, entry, kFeedId));
    downloaded->mParentAssetId = 42;
    downloaded->SetResourceKey({key.mInstance, kAssetMetadataType, key.mGroup});
    SaveMetadata(*downloaded);
    downloaded->Release();

    mClient.SetReservedAssetId(999);
    RequestUpload(key, false);
    // Nothing is sent, so the test waits for the client to run idle instead of for a reply.
    ASSERT_TRUE(WaitIdle());
    EXPECT_TRUE(mDocs.Requests().empty());
    // The reserved id comes back to the client, not the other player's asset id.
    EXPECT_EQ(mClient.GetReservedAssetId(), 999u);
    cAssetMetadata* metadata = Metadata(key);
    ASSERT_NE(metadata, nullptr);
    EXPECT_EQ(metadata->mAssetId, kNoAssetId);
    EXPECT_EQ(metadata->mAuthorName, u"Mossa");
    EXPECT_EQ(metadata->mAuthorId, 77u);
    EXPECT_FALSE(metadata->mbIsOwnCreation);
    EXPECT_EQ(metadata->mCreated.GetSeconds(), 63349462800);
    EXPECT_EQ(metadata->mParentAssetId, 42u);
    EXPECT_EQ(metadata->mFeedIds, (std::vector<std::string>{kFeedId}));
    EXPECT_EQ(metadata->mName, u"Gloomwing");
    metadata->Release();
}

// Calls OnComplete by hand with the cancelled result, without a transfer or a worker, on a
// creation saved with id 555.
TEST_F(UploadJobs, ACancelledCheckResetsTheIdAndReportsTheEnd)
{
    const Zo::ResourceKey key = Creation(0x7400, 555);
    cAssetMetadata* metadata = Metadata(key);
    ASSERT_NE(metadata, nullptr);
    auto* check = new cAssetIdCheckJob(mClient, metadata, false, 0);
    check->AddRef();
    metadata->Release();
    // Catches whatever job the check would queue next; it has to stay empty, since a cancelled
    // check must not go on with another upload.
    cRecordingQueue queue;
    EXPECT_FALSE(check->OnComplete(kSeedvaultResultCancelled, nullptr, queue));
    EXPECT_EQ(check->GetAssetId(), kNoAssetId);
    check->Release();
    EXPECT_TRUE(queue.mJobs.empty());
    EXPECT_EQ(mCatcher.Last(SharingJobMsg::kAssetShared)->mSlots,
              (std::vector<uint64_t>{0, key.mType, key.mGroup, key.mInstance}));
    // Looked up again from the store: the reset must reach the saved record, not just the job.
    cAssetMetadata* after = Metadata(key);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->mAssetId, kNoAssetId);
    after->Release();
}

} // namespace
