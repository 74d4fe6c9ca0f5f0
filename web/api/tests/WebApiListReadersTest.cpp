#include "web/AccountReply.h"
#include "web/api/WebApiListReaders.h"
#include "web/api/tests/support/ReplyTree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<cAccountDeck> Decks(const std::string& entries)
{
    cReplyTree tree("<decks>" + entries + "</decks>");
    std::vector<cAccountDeck> decks;
    ReadDeckList(decks, tree.At("decks"));
    return decks;
}

TEST(WebApiListReadersTest, DeckCategoryAndLockFollowTheirExactTexts)
{
    struct Case
    {
        const char* mElements;
        bool mPvp;
        bool mLocked;
    };
    const Case cases[] = {
        {"<category>PvP</category><locked>1</locked>", false, true},
        {"<category>pvp</category><locked>2</locked>", true, false},
        {"<category> pvp </category><locked>true</locked>", true, false}, // text is trimmed
        {"<category>pve</category><locked></locked>", false, false},
        {"", false, false},
    };
    for (const Case& c : cases) {
        const std::vector<cAccountDeck> decks = Decks(std::string("<d>") + c.mElements + "</d>");
        ASSERT_EQ(decks.size(), 1u) << c.mElements;
        EXPECT_EQ(decks[0].IsPvp(), c.mPvp) << c.mElements;
        EXPECT_EQ(decks[0].mLocked, c.mLocked) << c.mElements;
    }
}

TEST(WebApiListReadersTest, CreaturesReadRealsAndDeckCreaturesHaveNoUrls)
{
    cReplyTree tree("<r><creatures>"
                    "<c><id>9007199254740993</id><name>Kel</name><png_thumb_url>t.png</png_thumb_url>"
                    "<xml_url>m.xml</xml_url><noun_id>4294967297</noun_id><version>3</version>"
                    "<gear_score>12.5</gear_score><item_points>7.25</item_points></c>"
                    "<other><gear_score>abc</gear_score></other></creatures>"
                    "<decks><d><name>A</name><id>4</id><slot>2</slot><creatures>"
                    "<x><id>9</id><png_thumb_url>u</png_thumb_url><xml_url>v</xml_url><version>5</version></x>"
                    "</creatures></d></decks></r>");
    std::vector<cAccountCreature> creatures;
    ReadCreatureList(creatures, tree.At("r/creatures"));
    ASSERT_EQ(creatures.size(), 2u); // differently named children are both entries
    EXPECT_EQ(creatures[0].mId, 9007199254740993ull); // 2^53 + 1: no trip through a double
    EXPECT_EQ(creatures[0].mName, "Kel");
    EXPECT_EQ(creatures[0].mThumbUrl, "t.png");
    EXPECT_EQ(creatures[0].mXmlUrl, "m.xml");
    EXPECT_EQ(creatures[0].mNounId, 1u); // 2^32 + 1 truncated to 32 bits
    EXPECT_EQ(creatures[0].mVersion, 3);
    EXPECT_EQ(creatures[0].mGearScore, 12.5f);
    EXPECT_EQ(creatures[0].mItemPoints, 7.25f);
    EXPECT_EQ(creatures[1].mGearScore, 0.0f);
    EXPECT_EQ(creatures[1].mId, 0u);

    std::vector<cAccountDeck> decks;
    ReadDeckList(decks, tree.At("r/decks"));
    ASSERT_EQ(decks.size(), 1u);
    EXPECT_EQ(decks[0].mName, "A");
    EXPECT_EQ(decks[0].mId, 4);
    EXPECT_EQ(decks[0].mSlot, 2);
    ASSERT_EQ(decks[0].mCreatures.size(), 1u);
    EXPECT_EQ(decks[0].mCreatures[0].mId, 9u);
    EXPECT_EQ(decks[0].mCreatures[0].mVersion, 5);
    EXPECT_TRUE(decks[0].mCreatures[0].mThumbUrl.empty());
    EXPECT_TRUE(decks[0].mCreatures[0].mXmlUrl.empty());
}

TEST(WebApiListReadersTest, FeedKeepsWideMetadataAndAnEmptyElementGivesEmptyLists)
{
    cReplyTree tree("<items><i><account_id>4294967301</account_id><id>2</id><message_id>17</message_id>"
                    "<metadata>\xE2\x98\x83 \xF0\x9F\x90\x89</metadata><time>1700000000123</time></i>"
                    "<j/></items>");
    std::vector<cAccountFeedItem> feed;
    ReadFeedList(feed, tree.At("items"));
    ASSERT_EQ(feed.size(), 2u);
    EXPECT_EQ(feed[0].mAccountId, 4294967301ull);
    EXPECT_EQ(feed[0].mId, 2u);
    EXPECT_EQ(feed[0].mMessageId, 17);
    EXPECT_EQ(feed[0].mMetadata, u"\u2603 \U0001F409");
    EXPECT_EQ(feed[0].mTime, 1700000000123);
    EXPECT_EQ(feed[1].mTime, 0);

    cReplyTree empty("<items/>");
    std::vector<cAccountCreature> creatures;
    std::vector<cAccountDeck> decks;
    feed.clear();
    ReadCreatureList(creatures, empty.At("items"));
    ReadDeckList(decks, empty.At("items"));
    ReadFeedList(feed, empty.At("items"));
    EXPECT_TRUE(creatures.empty());
    EXPECT_TRUE(decks.empty());
    EXPECT_TRUE(feed.empty());
}

} // namespace
