#include "AxlNetwork/AxlInternet/HTTPDate.h"
#include "AxlNetwork/AxlInternet/HTTPVocabulary.h"
#include "AxlNetwork/AxlInternet/MIMEType.h"

#include "Core/AxlKernel/time/ClockSource.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(HTTPVocabularyTest, MethodNamesAndCodes)
{
    struct Case
    {
        int32_t code;
        const char* name;
    };
    for (const Case& c : {Case{0, "OPTIONS"}, Case{1, "OPTIONS"}, Case{2, "GET"}, Case{4, "POST"}, Case{8, "PATCH"},
                          Case{10, "UNLINK"}, Case{11, "OPTIONS"}, Case{-3, "OPTIONS"}})
        EXPECT_STREQ(HTTPMethodName(c.code), c.name) << c.code;

    EXPECT_EQ(HTTPMethodFromName("GET"), 2);
    EXPECT_EQ(HTTPMethodFromName("OPTIONS"), 1);
    EXPECT_EQ(HTTPMethodFromName("UNLINK"), 10);
    EXPECT_EQ(HTTPMethodFromName("get"), 0);
    EXPECT_EQ(HTTPMethodFromName("GETX"), 0);
    EXPECT_EQ(HTTPMethodFromName(""), 0);
    EXPECT_EQ(HTTPMethodFromName(nullptr), 0);
}

TEST(HTTPVocabularyTest, HeaderNames)
{
    EXPECT_STREQ(HTTPHeaderName(1), "Cache-Control");
    EXPECT_STREQ(HTTPHeaderName(38), "Content-Length");
    EXPECT_STREQ(HTTPHeaderName(42), "Content-Type");
    EXPECT_STREQ(HTTPHeaderName(54), "Cookie");
    EXPECT_STREQ(HTTPHeaderName(0), "Unknown");
    EXPECT_STREQ(HTTPHeaderName(55), "Unknown");
}

TEST(HTTPVocabularyTest, StatusTexts)
{
    EXPECT_STREQ(HTTPStatusText(200), "OK");
    EXPECT_STREQ(HTTPStatusText(416), "Request ranget not satisfiable");
    EXPECT_STREQ(HTTPStatusText(307), "Temporary redirect");
    EXPECT_STREQ(HTTPStatusText(306), "Error");

    std::string line;
    HTTPStatusLineText(306, line);
    EXPECT_EQ(line, "Temporary Redirect");
    HTTPStatusLineText(416, line);
    EXPECT_EQ(line, "RequestRange Not Satisfiable");
    HTTPStatusLineText(500, line);
    EXPECT_EQ(line, "Internal Server Error");
    HTTPStatusLineText(299, line);
    EXPECT_EQ(line, "(status code 299)");
    HTTPStatusLineText(-1, line);
    EXPECT_EQ(line, "(status code -1)");
}

TEST(MIMETypeTest, FormatWithAndWithoutRoom)
{
    char buffer[16];
    std::memset(buffer, 'x', sizeof(buffer));
    EXPECT_EQ(FormatMIMEType(1, 12, buffer, 16), 9u);
    EXPECT_STREQ(buffer, "text/html");

    // type + subtype + 2 must be below the capacity: 10 is not enough.
    std::memset(buffer, 'x', sizeof(buffer));
    EXPECT_EQ(FormatMIMEType(1, 12, buffer, 10), 9u);
    EXPECT_EQ(buffer[0], 'x');

    EXPECT_EQ(FormatMIMEType(4, 50, nullptr, 0), std::strlen("application/x-www-form-urlencoded"));
    EXPECT_EQ(FormatMIMEType(5, 62, buffer, 16), 0u); // bmp has no subtype name
    EXPECT_EQ(FormatMIMEType(37, 9, buffer, 16), 0u);
    EXPECT_EQ(MIMEName(62), nullptr);
    EXPECT_STREQ(MIMEName(69), "x-msvideo");
}

TEST(MIMETypeTest, ExtensionTable)
{
    struct Case
    {
        const char16_t* extension;
        bool found;
        int32_t type;
        int32_t subtype;
    };
    const Case cases[] = {
        {u".png", true, 5, 57}, {u"json", true, 4, 38}, {u"jpeg", true, 5, 53}, {u".jpg", true, 5, 53},
        {u"js", true, 1, 19},   {u"bmp", true, 5, 62},  {u"PNG", false, 0, 0},  {u"htm", false, 0, 0},
        {u"tif", false, 0, 0},  {u"", false, 0, 0},     {u"..png", false, 0, 0},
    };
    for (const Case& c : cases) {
        int32_t type = -1, subtype = -1;
        EXPECT_EQ(MIMETypeFromExtension(c.extension, type, subtype), c.found);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(subtype, c.subtype);
    }
    // Only the first 31 characters count.
    std::u16string longName(31, u'a');
    int32_t type = -1, subtype = -1;
    EXPECT_FALSE(MIMETypeFromExtension((longName + u"png").c_str(), type, subtype));
}

TEST(HTTPDateTest, FormatsGivenAndCurrentTime)
{
    std::string date;
    FormatHTTPDate(date, 86400);
    EXPECT_EQ(date, "Fri, 02 Jan 1970 00:00:00 GMT");
    FormatHTTPDate(date, 951782400 + 3723); // 2000-02-29 01:02:03
    EXPECT_EQ(date, "Tue, 29 Feb 2000 01:02:03 GMT");

    Zo::Time::cManualClock clock;
    clock.SetWallTimeMicroseconds(int64_t(951782400) * 1000000 + 999999);
    Zo::Time::cScopedClock scoped(clock);
    EXPECT_EQ(CurrentTimeSeconds(), 951782400);
    FormatHTTPDate(date, 0);
    EXPECT_EQ(date, "Tue, 29 Feb 2000 00:00:00 GMT");
}
