// The reply sink: status, kept texts, asset ids, block boundaries and malformed documents.

#include "sharing/client/SeedvaultReply.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Parsed
{
    int32_t mStatus;
    bool mWellFormed;
    cSeedvaultReply* mReply;
};

// Writes text in blocks of step bytes (0: one block) and closes the sink.
cSeedvaultReply* Parse(const std::string& text, size_t step, bool* wellFormed)
{
    // The sink comes back holding one reference, which the calling test must give up with Release.
    auto* reply = new cSeedvaultReply();
    reply->AddRef();
    EXPECT_TRUE(reply->Open());
    // A refused write ends the loop, but the sink is closed all the same. The result is true only
    // if both the writes and Close succeeded.
    bool ok = true;
    if (step == 0) {
        ok = reply->Write(text.data(), static_cast<uint32_t>(text.size()));
    } else {
        for (size_t at = 0; at < text.size() && ok; at += step) {
            // The last block may be shorter: 10 bytes in steps of 7 go out as 7 and then 3.
            ok = reply->Write(text.data() + at, static_cast<uint32_t>(std::min(step, text.size() - at)));
        }
    }
    *wellFormed = reply->Close() && ok;
    return reply;
}

// Pins the three status values: 0 for Success, 1 for a Status with other text, 2 when no Status
// element was seen.
TEST(SeedvaultReply, StatusTexts)
{
    struct Case
    {
        const char* mBody;
        int32_t mStatus;
    };
    // The comparison is exact and case-sensitive. White space before the word is skipped, but a
    // newline after it makes the status 1.
    const Case cases[] = {
        {"<SeedvaultResponse><Status>Success</Status></SeedvaultResponse>", 0},
        {"<SeedvaultResponse><Status>\nSuccess</Status></SeedvaultResponse>", 0},
        {"<SeedvaultResponse><Status>Success\n</Status></SeedvaultResponse>", 1},
        {"<SeedvaultResponse><Status>success</Status></SeedvaultResponse>", 1},
        {"<SeedvaultResponse><Status>Failure</Status></SeedvaultResponse>", 1},
        {"<SeedvaultResponse><next-id>5</next-id></SeedvaultResponse>", 2},
        {"<Other><Status> \t Success</Status></Other>", 0}, // the root is not enforced
    };
    for (const Case& c : cases) {
        bool wellFormed = false;
        cSeedvaultReply* reply = Parse(c.mBody, 0, &wellFormed);
        // Being well formed is separate from the status: a body that says Failure still parses and
        // closes without error.
        EXPECT_TRUE(wellFormed) << c.mBody;
        EXPECT_EQ(reply->GetStatus(), c.mStatus) << c.mBody;
        reply->Release();
    }
}

const char kUploadReply[] = "<?xml version=\"1.0\"?>\n"
                            "<SeedvaultResponse>\n"
                            "  <Status>Success</Status>\n"
                            "  <next-id>\n 500123 \r\n</next-id>\n"
                            "  <next-id>999</next-id>\n"
                            "  <AssetIdList><Id> 17 </Id><Id>18</Id></AssetIdList>\n"
                            "</SeedvaultResponse>\n";

// The bytes C3 A9 are one character, U+00E9, in UTF-8. Here id and Id differ only in case and must
// be kept apart: the first is a kept text, the second an asset id.
const char kAtomReply[] = "<?xml version='1.0' encoding='UTF-8'?>"
                          "<entry xmlns='http://www.w3.org/2005/Atom'>"
                          "<id>http://video.example/feeds/videos/Zx_9\xC3\xA9</id>"
                          "<title>My creature</title><Id>77</Id></entry>";

TEST(SeedvaultReply, KeptTextsAndIds)
{
    // Blocks of one byte split every tag and also the two-byte character, so the results must not
    // depend on where a write ends.
    for (size_t step : {size_t(0), size_t(1), size_t(7)}) {
        bool wellFormed = false;
        cSeedvaultReply* reply = Parse(kUploadReply, step, &wellFormed);
        EXPECT_TRUE(wellFormed);
        EXPECT_EQ(reply->GetStatus(), 0);
        // ASSERT rather than EXPECT, because the next line dereferences the pointer.
        ASSERT_NE(reply->GetText(u"next-id"), nullptr);
        EXPECT_EQ(*reply->GetText(u"next-id"), u"500123"); // the first one, trimmed
        EXPECT_EQ(reply->GetAssetIds(), (std::vector<std::u16string>{u"17", u"18"}));
        // Only certain elements are kept as texts: Status shows up through GetStatus alone, and
        // the list element is not kept.
        EXPECT_EQ(reply->GetText(u"Status"), nullptr);
        EXPECT_EQ(reply->GetText(u"AssetIdList"), nullptr);
        reply->Release();

        reply = Parse(kAtomReply, step, &wellFormed);
        EXPECT_TRUE(wellFormed);
        ASSERT_NE(reply->GetText(u"id"), nullptr);
        EXPECT_EQ(*reply->GetText(u"id"), u"http://video.example/feeds/videos/Zx_9\u00E9");
        EXPECT_EQ(reply->GetAssetIds(), (std::vector<std::u16string>{u"77"}));
        EXPECT_EQ(reply->GetStatus(), 2);
        reply->Release();
    }
}

TEST(SeedvaultReply, MalformedStopsTheParse)
{
    auto* reply = new cSeedvaultReply();
    reply->AddRef();
    EXPECT_EQ(reply->GetState(), cSeedvaultReply::kStateNotOpen);
    EXPECT_FALSE(reply->Write("<a/>", 4));
    ASSERT_TRUE(reply->Open());
    EXPECT_EQ(reply->GetAccessFlags(), Zo::IO::kAccessFlagWrite);
    EXPECT_TRUE(reply->Write("<a><Status>Success</Status>", 27));
    // The open element is a, so this end tag is a mismatch and the parse fails here.
    EXPECT_FALSE(reply->Write("</b>", 4));
    EXPECT_NE(reply->GetState(), 0);
    // This tag would have matched, but a failed document takes no more input.
    EXPECT_FALSE(reply->Write("</a>", 4));
    // The status read before the error stays available.
    EXPECT_EQ(reply->GetStatus(), 0);
    EXPECT_FALSE(reply->Close());
    EXPECT_EQ(reply->GetAccessFlags(), Zo::IO::kAccessFlagNone);

    // A document cut short is not well formed either.
    ASSERT_TRUE(reply->Open());
    // An unfinished prefix is no error while more may follow; only Close can tell that a and b
    // were never ended.
    EXPECT_TRUE(reply->Write("<a><b>", 6));
    EXPECT_FALSE(reply->Close());
    reply->Release();
}

TEST(SeedvaultReply, RewindStartsANewDocumentKeepingTexts)
{
    auto* reply = new cSeedvaultReply();
    reply->AddRef();
    ASSERT_TRUE(reply->Open());
    // The root r is left open on purpose. Had the rewind not restarted the parser, the second
    // document would nest inside it and Close would fail.
    const std::string first = "<r><next-id>1</next-id><Id>4</Id>";
    ASSERT_TRUE(reply->Write(first.data(), static_cast<uint32_t>(first.size())));
    EXPECT_EQ(reply->GetPosition(Zo::IO::kPositionTypeBegin), static_cast<int32_t>(first.size()));
    // Seeking to the current position, 33 bytes here, succeeds. Offset 3 is refused, while 0
    // starts over.
    EXPECT_TRUE(reply->SetPosition(static_cast<int32_t>(first.size()), Zo::IO::kPositionTypeBegin));
    EXPECT_FALSE(reply->SetPosition(3, Zo::IO::kPositionTypeBegin));
    ASSERT_TRUE(reply->SetPosition(0, Zo::IO::kPositionTypeBegin));
    EXPECT_EQ(reply->GetPosition(Zo::IO::kPositionTypeBegin), 0);
    const std::string second = "<r><next-id>2</next-id><Id>5</Id></r>";
    ASSERT_TRUE(reply->Write(second.data(), static_cast<uint32_t>(second.size())));
    EXPECT_TRUE(reply->Close());
    // The first next-id wins even across documents, while asset ids add up in order of arrival.
    EXPECT_EQ(*reply->GetText(u"next-id"), u"1");
    EXPECT_EQ(reply->GetAssetIds(), (std::vector<std::u16string>{u"4", u"5"}));
    reply->Release();
}

} // namespace
