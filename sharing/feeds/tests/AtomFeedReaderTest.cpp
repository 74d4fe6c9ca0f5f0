// The Atom feed reader on fixtures that xmllint accepts (creatures.xml, doctype.xml) or refuses
// (truncated.xml). Expected values are read off the fixtures by hand; the feed id's hash and the
// times come from a few lines of Python (FNV-1 over the lower-cased bytes; seconds counted from
// 1 January of year 1 as 86,400).

#include "sharing/feeds/AtomFeedReader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace {

std::string Fixture(const char* name)
{
    std::ifstream in(std::string(QM_FEED_FIXTURES) + "/" + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

struct tRead
{
    std::shared_ptr<cFeed> mFeed = std::make_shared<cFeed>();
    bool mWritten = true;
    bool mClosed = false;
    int32_t mStateBeforeClose = 0;
};

// The document written in pieces of `piece` bytes (0: whole).
tRead Read(const std::string& document, size_t piece = 0)
{
    tRead read;
    auto* reader = new cAtomFeedReader();
    reader->AddRef();
    reader->SetFeed(read.mFeed);
    EXPECT_TRUE(reader->Begin());
    const size_t step = piece == 0 ? document.size() : piece;
    for (size_t at = 0; at < document.size() && read.mWritten; at += step) {
        const size_t count = std::min(step, document.size() - at);
        read.mWritten = reader->Write(document.data() + at, uint32_t(count));
    }
    read.mStateBeforeClose = reader->GetState();
    read.mClosed = reader->Close();
    reader->Release();
    return read;
}

TEST(AtomFeedReader, ReadsTheFeedAndItsEntries)
{
    for (size_t piece : {size_t(0), size_t(1), size_t(7), size_t(64)}) {
        SCOPED_TRACE(piece);
        const tRead read = Read(Fixture("creatures.xml"), piece);
        ASSERT_TRUE(read.mWritten);
        ASSERT_TRUE(read.mClosed);
        const cFeed& feed = *read.mFeed;
        EXPECT_EQ(feed.mIdText, "tag:quillmoor.invalid,2006:aggregator/Creature"); // trimmed
        EXPECT_EQ(feed.mIdHash, 0xEAFF1659u);
        EXPECT_EQ(feed.mTitle, u"Newest creatures");
        EXPECT_EQ(feed.mSubtitle, u"Made by players");
        EXPECT_EQ(feed.mSubCount, 42u);
        EXPECT_EQ(feed.mUpdated.GetSeconds(), 63349419933); // 21:05:33 UTC
        EXPECT_EQ(feed.mSelfUrl, "https://feeds.quillmoor.invalid/seedvault/feed?page=0");
        ASSERT_NE(feed.mAuthor, nullptr);
        EXPECT_EQ(feed.mAuthor->mName, u"Feed Keeper");
        EXPECT_EQ(feed.mAuthor->mId, 7001);
        ASSERT_EQ(feed.mEntries.size(), 2u);

        const cFeedEntry& bat = feed.mEntries[0];
        EXPECT_EQ(bat.mIdText, "tag:quillmoor.invalid,2006:asset/501");
        EXPECT_EQ(bat.mAssetId, 501u);
        EXPECT_EQ(bat.mTitle, u"Gloomwing");
        EXPECT_EQ(bat.mUpdated.GetSeconds(), 63349462800);
        EXPECT_EQ(bat.mSummary, u"A bat with <wings> & teeth");
        // Without an author of its own the entry shares the feed's.
        EXPECT_EQ(bat.mAuthor, feed.mAuthor);
        // The alternate link and the enclosure of an unlisted type are ignored.
        EXPECT_EQ(bat.mDataUrl, "https://dl.quillmoor.invalid/501.xml");
        EXPECT_EQ(bat.mContentType, 0x2B978C46u);
        EXPECT_EQ(bat.mThumbnailUrl, "https://dl.quillmoor.invalid/501.png");
        // "TAG" counts as the tag scheme; another scheme and none do not.
        EXPECT_EQ(bat.mCategories, (std::vector<std::u16string>{u"bat", u"night"}));

        const cFeedEntry& root = feed.mEntries[1];
        EXPECT_EQ(root.mAssetId, 502u);
        EXPECT_EQ(root.mUpdated.GetSeconds(), 0);
        ASSERT_NE(root.mAuthor, nullptr);
        EXPECT_NE(root.mAuthor, feed.mAuthor);
        EXPECT_EQ(root.mAuthor->mName, u"Mossa");
        EXPECT_EQ(root.mAuthor->mId, -12);
        EXPECT_EQ(root.mContentType, 0x438F6347u);
        EXPECT_EQ(root.mThumbnailUrl, "https://dl.quillmoor.invalid/502.png");
        EXPECT_TRUE(root.mCategories.empty());
    }
}

TEST(AtomFeedReader, RefusesWhatItMustNotRead)
{
    // A document type declaration fails before any entity is expanded.
    const tRead doctype = Read(Fixture("doctype.xml"));
    EXPECT_FALSE(doctype.mWritten);
    EXPECT_EQ(doctype.mStateBeforeClose, cAtomFeedReader::kStateDoctype);
    EXPECT_FALSE(doctype.mClosed);
    EXPECT_TRUE(doctype.mFeed->mEntries.empty());

    // A malformed document fails; the entries read before the fault stay.
    const tRead truncated = Read(Fixture("truncated.xml"), 16);
    EXPECT_FALSE(truncated.mWritten && truncated.mClosed);
    ASSERT_GE(truncated.mFeed->mEntries.size(), 1u);
    EXPECT_EQ(truncated.mFeed->mEntries[0].mTitle, u"Kept");
    EXPECT_EQ(truncated.mFeed->mEntries[0].mAssetId, 7u);
}

TEST(AtomFeedReader, ElementLimit)
{
    // The feed element and 262,143 others make 262,144 elements: read; one more fails.
    std::string body;
    for (uint32_t i = 0; i + 1 < cAtomFeedReader::kMaxElements; ++i) {
        body += "<a/>";
    }
    EXPECT_TRUE(Read("<feed>" + body + "</feed>", 4096).mClosed);
    const tRead over = Read("<feed>" + body + "<a/></feed>", 4096);
    EXPECT_FALSE(over.mWritten);
    EXPECT_EQ(over.mStateBeforeClose, cAtomFeedReader::kStateTooLarge);
}

TEST(AtomFeedReader, ByteLimitAndStreamState)
{
    auto* reader = new cAtomFeedReader();
    reader->AddRef();
    EXPECT_FALSE(reader->Begin()); // no feed attached
    EXPECT_FALSE(reader->Close());
    reader->SetFeed(std::make_shared<cFeed>());
    EXPECT_EQ(reader->GetState(), cAtomFeedReader::kStateNotActive);
    EXPECT_EQ(reader->GetAccessFlags(), Zo::IO::kAccessFlagNone);
    EXPECT_FALSE(reader->Write("<feed/>", 7));
    ASSERT_TRUE(reader->Begin());
    EXPECT_FALSE(reader->Begin()); // already active
    EXPECT_EQ(reader->GetAccessFlags(), Zo::IO::kAccessFlagWrite);
    EXPECT_EQ(reader->GetType(), 0x02FBED71u);
    // 16 MiB of white space inside the feed element is accepted; one byte more is not.
    const std::string open = "<feed>";
    ASSERT_TRUE(reader->Write(open.data(), uint32_t(open.size())));
    const std::string blanks(cAtomFeedReader::kMaxBytes - open.size(), ' ');
    ASSERT_TRUE(reader->Write(blanks.data(), uint32_t(blanks.size())));
    EXPECT_EQ(reader->GetPosition(Zo::IO::kPositionTypeBegin), int32_t(cAtomFeedReader::kMaxBytes));
    EXPECT_EQ(reader->GetPosition(Zo::IO::kPositionTypeCurrent), 0);
    EXPECT_TRUE(reader->SetPosition(int32_t(cAtomFeedReader::kMaxBytes)));
    EXPECT_FALSE(reader->SetPosition(0));
    EXPECT_EQ(reader->GetState(), 0);
    EXPECT_FALSE(reader->Write(">", 1));
    EXPECT_EQ(reader->GetState(), cAtomFeedReader::kStateTooLarge);
    EXPECT_FALSE(reader->Close());
    // Begin again starts a new document on the same parser.
    ASSERT_TRUE(reader->Begin());
    EXPECT_TRUE(reader->Write("<feed><id>x</id></feed>", 23));
    EXPECT_TRUE(reader->Close());
    EXPECT_EQ(reader->GetFeed()->mIdText, "x");
    reader->Release();
}

} // namespace
