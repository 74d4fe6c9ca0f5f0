// The editor host's upload of a creation saved for publication, from the host into the real
// content-sharing client and its upload and id check jobs, answered by the document server over
// TLS. The client starts with no reserved id: the first creation is checked, the answer's next
// id becomes its id and it is uploaded; the upload's answer reserves the id of the next one.

#include "sharing/jobs/tests/support/SharingJobsFixture.h"

#include "editor/mode/EditorCreatureInfo.h"
#include "editor/mode/game/EditorHost.h"

#include "sharing/client/SeedvaultMessages.h"
#include "sharing/metadata/MetadataLookups.h"

using namespace SharingJobsTest;

namespace {

constexpr uint32_t kSavedGroup = 0x40626200;

class EditorHostShare : public cSharingJobsFixture
{
protected:
    void SetUp() override
    {
        cSharingJobsFixture::SetUp();
        mSaved = EditorHostGame();
        EditorHostGame() = {}; // no creature update: only the sharing upload
        mHost = new cEditorHost({}, &mStore.Server());
        mHost->AddRef();
    }
    void TearDown() override
    {
        mHost->Release();
        EditorHostGame() = mSaved;
        cSharingJobsFixture::TearDown();
    }
    // A saved creation: the sample creature's model, its two pictures and a metadata record
    // without a server id.
    Zo::ResourceKey Creation(uint32_t instance)
    {
        const Zo::ResourceKey key{instance, kCreature, kSavedGroup};
        const std::string model = ReadFile(QM_SAMPLE_CREATURE);
        const std::string png = Fixture("picture.png");
        EXPECT_TRUE(mStore.Write(key, {model.begin(), model.end()}));
        EXPECT_TRUE(mStore.Write({instance, kPicture, kSavedGroup}, {png.begin(), png.end()}));
        EXPECT_TRUE(mStore.Write({instance, kPicture, kSavedGroup | 1u}, {png.begin(), png.end()}));
        auto* metadata = new cAssetMetadata();
        metadata->AddRef();
        metadata->InitNewCreation(key, u"Gloomwing", u"A bat", nullptr, {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu});
        metadata->SetResourceKey({instance, kAssetMetadataType, kSavedGroup});
        SaveMetadata(*metadata);
        metadata->Release();
        return key;
    }
    // The editor's announcement of a finished save, as the host receives it.
    void Saved(const Zo::ResourceKey& key, bool forPublication)
    {
        auto* record = new cEditorCreationRecord;
        record->AddRef();
        record->mbUpload = forPublication ? 1 : 0;
        record->mModelKey = key;
        record->mLastSavedKey = key;
        mHost->HandleMessage(kMsgEditorCreationSaved, record);
        record->Release();
    }
    uint64_t StoredAssetId(const Zo::ResourceKey& key)
    {
        Resource::WaitForSaves();
        mStore.Resources().FlushCaches(nullptr, nullptr);
        cAssetMetadata* metadata = FindAssetMetadata(key);
        const uint64_t id = metadata != nullptr ? metadata->mAssetId : 0;
        if (metadata != nullptr)
            metadata->Release();
        return id;
    }
    static std::string Reply(const std::string& status, const std::string& nextId)
    {
        return Ok("<SeedvaultResponse><Status>" + status + "</Status><next-id>" + nextId +
                  "</next-id></SeedvaultResponse>");
    }
    static bool HasField(const std::string& body, const std::string& name, const std::string& value)
    {
        return body.find("Content-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n--") !=
               std::string::npos;
    }

    sEditorHostGame mSaved;
    cEditorHost* mHost = nullptr;
};

TEST_F(EditorHostShare, ASavedCreationIsUploadedUnderTheIdsTheServiceHandsOut)
{
    ASSERT_EQ(mClient.GetReservedAssetId(), kNoAssetId);
    Route("/seedvault/asset/check/-1", Reply("Unknown", "9000"));
    Route("/seedvault/asset/upload?slurp=0", Reply("Success", "9001"));

    const Zo::ResourceKey first = Creation(0x7101);
    Saved(first, true);
    ASSERT_TRUE(WaitFor(SharingJobMsg::kAssetShared, 1));
    EXPECT_EQ(mCatcher.Last(SharingJobMsg::kAssetShared)->mSlots,
              (std::vector<uint64_t>{1, first.mType, first.mGroup, first.mInstance}));
    ASSERT_EQ(mDocs.Requests().size(), 2u);
    EXPECT_EQ(mDocs.Requests()[0].mMethod, "GET");
    EXPECT_EQ(mDocs.Requests()[0].mPath, "/seedvault/asset/check/-1");
    EXPECT_EQ(mDocs.Requests()[1].mMethod, "POST");
    EXPECT_TRUE(HasField(mDocs.Requests()[1].mBody, "assetId", "9000")) << mDocs.Requests()[1].mBody.substr(0, 300);
    uint64_t id = 0;
    ASSERT_TRUE(Catalog()->FindAssetId(first, &id));
    EXPECT_EQ(id, 9000u);
    EXPECT_EQ(StoredAssetId(first), 9000u);
    EXPECT_EQ(mClient.GetReservedAssetId(), 9001u);

    // The next creation takes the reserved id at once; a save not for publication sends nothing.
    const Zo::ResourceKey second = Creation(0x7102);
    const Zo::ResourceKey kept = Creation(0x7103);
    Route("/seedvault/asset/upload?slurp=0", Reply("Success", "9002"));
    Saved(kept, false);
    Saved(second, true);
    ASSERT_TRUE(WaitFor(SharingJobMsg::kAssetShared, 2));
    ASSERT_TRUE(WaitIdle());
    ASSERT_EQ(mDocs.Requests().size(), 3u);
    EXPECT_TRUE(HasField(mDocs.Requests()[2].mBody, "assetId", "9001"));
    EXPECT_EQ(StoredAssetId(second), 9001u);
    EXPECT_EQ(StoredAssetId(kept), kNoAssetId);
    EXPECT_EQ(mClient.GetReservedAssetId(), 9002u);
}

TEST_F(EditorHostShare, ACheckTheServiceDoesNotAnswerLeavesTheCreationWithoutAnId)
{
    Route("/seedvault/asset/check/-1", SeedvaultTest::Respond(503, "busy"));
    const Zo::ResourceKey key = Creation(0x7201);
    Saved(key, true);
    ASSERT_TRUE(WaitFor(SharingJobMsg::kAssetShared, 1));
    EXPECT_EQ(mCatcher.Last(SharingJobMsg::kAssetShared)->mSlots,
              (std::vector<uint64_t>{0, key.mType, key.mGroup, key.mInstance}));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(mDocs.Requests().size(), 1u);
    EXPECT_EQ(StoredAssetId(key), kNoAssetId);
    EXPECT_FALSE(Catalog()->FindAssetId(key, nullptr));
    EXPECT_EQ(mClient.GetReservedAssetId(), kNoAssetId);
}

} // namespace
