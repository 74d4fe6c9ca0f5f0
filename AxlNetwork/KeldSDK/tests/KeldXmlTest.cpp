/*
 * Checks the XML scanner and the HTTP date conversions on texts in memory. The XML functions hand
 * out positions inside the caller's text: a find or a step gives a position, the content functions
 * read the value there, and a null or empty position yields the caller's default. The text must
 * therefore outlive the positions taken from it. Dates are checked as seconds since 1970, from
 * text and to and from their parts.
 */
#include "AxlNetwork/KeldSDK/KeldHttpDate.h"
#include "AxlNetwork/KeldSDK/KeldXml.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The text in a heap block of exactly its size, so a scan past the terminator is caught.
struct tText
{
    explicit tText(const char* text) : mBytes(text, text + std::strlen(text) + 1) {}
    const char* Get() const { return mBytes.data(); }
    std::vector<char> mBytes;
};

// Without a fallback a missing value gives a negative result, shown as a marker so that it differs
// from an empty string.
std::string Content(const char* position, const char* fallback = nullptr)
{
    char out[256];
    if (KeldXmlContent(position, out, sizeof out, fallback) < 0)
        return "<none>";
    return out;
}

const char* const kSoap =
    "<?xml version=\"1.0\"?>\r\n"
    "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\">\r\n"
    "  <!-- reply -->\r\n"
    "  <s:Body>\r\n"
    "    <u:GetExternalIPAddressResponse xmlns:u=\"urn:x\">\r\n"
    "      <NewExternalIPAddress> 10.1.2.3 </NewExternalIPAddress>\r\n"
    "      <Empty/>\r\n"
    "      <Port>-3658</Port>\r\n"
    "    </u:GetExternalIPAddressResponse>\r\n"
    "  </s:Body>\r\n"
    "</s:Envelope>\r\n";

TEST(KeldXml, WildcardPrefixesFindTheBodyAndItsValues)
{
    tText text(kSoap);
    // A dot steps down one level and %* matches whatever prefix the sender chose. A path that
    // begins with a dot, as used on body below, starts among the children of the position.
    const char* body = KeldXmlFind(text.Get(), "%*:Envelope.%*:Body");
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(std::strncmp(body, "<s:Body>", 8), 0);
    const char* address = KeldXmlFind(body, ".%*:GetExternalIPAddressResponse.NewExternalIPAddress");
    EXPECT_EQ(Content(address), "10.1.2.3");
    EXPECT_EQ(KeldXmlContentAddr(address, 7), 0x0A010203u);
    EXPECT_EQ(KeldXmlContentInt(KeldXmlFind(body, ".%*:GetExternalIPAddressResponse.Port"), 0), -3658);
    EXPECT_EQ(KeldXmlFind(text.Get(), "%*:Envelope.Body"), nullptr); // prefix required by the name
    EXPECT_EQ(KeldXmlFind(body, ".Missing"), nullptr);
}

TEST(KeldXml, SelfClosingOrAbsentElementsGiveTheDefault)
{
    tText text(kSoap);
    // The element is found, so the position is not null; it just has no content to read.
    const char* empty = KeldXmlFind(text.Get(), "%*:Envelope.%*:Body.%*:GetExternalIPAddressResponse.Empty");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(Content(empty, "dflt"), "dflt");
    EXPECT_EQ(Content(empty), "<none>");
    EXPECT_EQ(Content(nullptr, "x"), "x");
    EXPECT_EQ(KeldXmlContentInt(nullptr, 42), 42);
    EXPECT_EQ(KeldXmlContentAddr(empty, 9), 9u);
}

TEST(KeldXml, EntitiesAndCdataAreDecodedOrKeptAsTheyStand)
{
    tText text("<r><a> 1 &lt; 2 &amp;&amp x&#65;&#x42;&quot;&apos;&gt;&bogus; </a>"
               "<b><![CDATA[ <not> &lt; a tag ]]></b></r>");
    // The second &amp lacks its semicolon and is decoded all the same, while the unknown &bogus;
    // is kept. Blanks at the ends are trimmed here but stay inside CDATA, where entities are not
    // decoded either.
    EXPECT_EQ(Content(KeldXmlFind(text.Get(), "r.a")), "1 < 2 && xAB\"'>&bogus;");
    EXPECT_EQ(Content(KeldXmlFind(text.Get(), "r.b")), " <not> &lt; a tag ");
}

TEST(KeldXml, MalformedAddressesGiveTheDefault)
{
    // In turn: a part too few, a part above 255, a part too many, an empty part and no number.
    for (const char* bad : {"<a>1.2.3</a>", "<a>1.2.3.256</a>", "<a>1.2.3.4.5</a>", "<a>1..3.4</a>", "<a>x</a>"}) {
        tText text(bad);
        EXPECT_EQ(KeldXmlContentAddr(text.Get(), 77), 77u) << bad;
    }
}

TEST(KeldXml, NextAndSiblingsWalkOneLevel)
{
    tText text("<l><i>1</i><j><i>nested</i></j><!-- c --><i>2</i><k/><i>3</i></l>");
    const char* first = KeldXmlFind(text.Get(), "l.i");
    ASSERT_NE(first, nullptr);
    const char* j = KeldXmlNext(first);
    ASSERT_NE(j, nullptr);
    EXPECT_EQ(std::strncmp(j, "<j>", 3), 0);
    std::string seen;
    // Goes by name on one level: it passes over j and k and does not enter j, so the nested i is
    // not seen.
    for (const char* i = first; i; i = KeldXmlNextSibling(i))
        seen += Content(i);
    EXPECT_EQ(seen, "123");
    int ended = 0;
    const char* last = KeldXmlFind(text.Get(), "l.k");
    // The element after k is the last one, so skipping it runs into the end of the list and sets
    // the flag. Skipping the first lands on j and clears it again.
    KeldXmlSkip(KeldXmlNext(last), &ended);
    EXPECT_EQ(ended, 1);
    KeldXmlSkip(first, &ended);
    EXPECT_EQ(ended, 0);
}

// Unbalanced and cut texts: every scan stops at the terminator (checked by the exact-size
// heap blocks under the address sanitizer) and nothing is found beyond it.
TEST(KeldXml, UnbalancedTextsStopAtTheTerminator)
{
    const char* const texts[] = {"<a><b>", "<a><b>text", "<a", "<a x=\"1>", "<!-- open", "<![CDATA[ open",
                                 "<?xml", "<a><!x <y", "<a>&#", "<a>&#x", "<a>&am", "<", "<a></"};
    for (const char* t : texts) {
        tText text(t);
        EXPECT_EQ(KeldXmlFind(text.Get(), "a.c"), nullptr) << t;
        // Calls whose results are not checked are here for the bytes they read.
        KeldXmlFind(text.Get(), ".%*.%*");
        int ended = 0;
        const char* end = KeldXmlSkip(text.Get(), &ended);
        EXPECT_LE(end, text.Get() + std::strlen(t)) << t;
        KeldXmlNext(text.Get());
        KeldXmlNextSibling(text.Get());
        char out[8];
        KeldXmlContent(text.Get(), out, sizeof out, "d");
        KeldXmlContentInt(text.Get(), 0);
    }
    tText cut("<a><b>text");
    EXPECT_EQ(Content(KeldXmlFind(cut.Get(), "a.b")), "text");
    int ended = 0;
    // The text has 3 + 3 + 4 = 10 characters, so the skip stops right on the terminator and
    // reports the end.
    EXPECT_EQ(KeldXmlSkip(cut.Get(), &ended), cut.Get() + 10);
    EXPECT_EQ(ended, 1);
}

TEST(KeldHttpDate, TheThreeFormsOfOneMomentAgree)
{
    const char* const forms[] = {"Sun, 06 Nov 1994 08:49:37 GMT", "Sunday, 06-Nov-94 08:49:37 GMT",
                                 "Sun Nov  6 08:49:37 1994", "  sun, 06 nov 1994 08:49:37 gmt"};
    for (const char* form : forms)
        EXPECT_EQ(KeldHttpDateParse(form), 784111777u) << form;
}

TEST(KeldHttpDate, YearsAndLimits)
{
    struct tCase
    {
        const char* mText;
        uint32_t mSeconds; // worked out with Python's calendar.timegm
    };
    // 0 stands for failure, so the earliest valid moment in the table is one second after the
    // start of 1970. The latest, 4294967295, is the largest 32-bit value.
    const tCase cases[] = {
        {"Fri, 01 Jan 49 00:00:00 GMT", 2493072000u}, // 49 is 2049
        {"Sun, 01 Jan 50 00:00:00 GMT", 0u},          // 50 is 1950, before 1970
        {"Tue, 29 Feb 2000 12:00:00 GMT", 951825600u},
        {"Thu, 29 Feb 2001 12:00:00 GMT", 0u}, // no such day
        {"Thu, 01 Jan 1970 00:00:01 GMT", 1u},
        {"Sun, 07 Feb 2106 06:28:15 GMT", 4294967295u},
        {"Sun, 07 Feb 2106 06:28:16 GMT", 0u}, // beyond 32 bits
        {"Sun, 06 Nov 1994 24:00:00 GMT", 0u},
        {"11/06/1994 08:49:37", 784111777u}, // numeric month, then day
        {"", 0u},
        {"GMT", 0u},
        {"Sun, 06 Nov", 0u},
    };
    for (const tCase& c : cases)
        EXPECT_EQ(KeldHttpDateParse(c.mText), c.mSeconds) << c.mText;
    EXPECT_EQ(KeldHttpDateParse(nullptr), 0u);
}

TEST(KeldHttpDate, PartsOfAKnownMoment)
{
    KeldTimeParts parts;
    KeldTimeToParts(&parts, 784111777u);
    // Years count from 1900 and months from 0, so 94 and 10 mean November 1994. The day of the
    // year also counts from 0: 304 + 5 = 309.
    EXPECT_EQ(parts.mYear, 94);
    EXPECT_EQ(parts.mMonth, 10);
    EXPECT_EQ(parts.mDay, 6);
    EXPECT_EQ(parts.mHour, 8);
    EXPECT_EQ(parts.mMinute, 49);
    EXPECT_EQ(parts.mSecond, 37);
    EXPECT_EQ(parts.mYearDay, 309); // 304 days before November, then the 6th
    EXPECT_EQ(KeldTimeFromParts(parts), 784111777u);
}

} // namespace
