// Asset ids and feed kinds read from the service's tag identifiers.

#include "sharing/feeds/ContentTagId.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string kPrefix = "tag:quillmoor.invalid,2006:";

TEST(ContentTagId, AssetIds)
{
    struct Case
    {
        std::string mText;
        uint64_t mId;
    };
    const Case cases[] = {
        {kPrefix + "asset/1234", 1234},
        {kPrefix + "1234", 1234},
        {kPrefix + "assets/1", kInvalidAssetTagId},
        {kPrefix + "asset/", 0},            // digits absent
        {kPrefix + "77abc", 77},            // stops at the first non-digit
        {kPrefix + "asset/9223372036854775807", 9223372036854775807ull},
        {kPrefix + "Asset/5", kInvalidAssetTagId}, // case-sensitive
        {"tag:other.example,2006:asset/5", kInvalidAssetTagId},
        {"tag:quillmoor.invalid,2006", kInvalidAssetTagId}, // prefix cut short
        {"", kInvalidAssetTagId},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseAssetTagId(c.mText.c_str()), c.mId) << c.mText;
    }
    EXPECT_EQ(ParseAssetTagId(nullptr), kInvalidAssetTagId);
}

TEST(ContentTagId, FeedKinds)
{
    struct Case
    {
        std::string mText;
        uint32_t mKind;
    };
    const Case cases[] = {
        {kPrefix + "user/42", 2},
        {kPrefix, 0},
        {kPrefix + "aggregator/top", 1},
        {kPrefix + "tag/red", 3},
        {kPrefix + "randomCity/", 4},
        {kPrefix + "randomAsset/x", 5},
        {kPrefix + "creatureMatch/9", 6},
        {kPrefix + "AssembledContentAndMore", 9},
        {kPrefix + "ImportedContent", 10},
        {kPrefix + "user", 0},              // the word includes its slash
        {kPrefix + "importedContent", 0},
        {"user/42", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ClassifyFeedTagId(c.mText.c_str()), c.mKind) << c.mText;
    }
    EXPECT_EQ(ClassifyFeedTagId(nullptr), 0u);
}

TEST(ContentTagId, DomainIsASetting)
{
    SetContentDomain("example.test");
    EXPECT_EQ(MakeContentTagId("ImportedContent"), "tag:example.test,2006:ImportedContent");
    EXPECT_EQ(ParseAssetTagId("tag:example.test,2006:asset/8"), 8u);
    EXPECT_EQ(ParseAssetTagId((kPrefix + "asset/8").c_str()), kInvalidAssetTagId);
    SetContentDomain(nullptr);
    EXPECT_EQ(GetContentDomain(), "quillmoor.invalid");
}

} // namespace
