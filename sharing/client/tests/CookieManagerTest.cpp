// The session cookie jar: parsing (checked against Python's http.cookies, see
// cookie_reference.py), storing, replacing and removing, the limits, and the Cookie header.

#include "sharing/client/CookieManager.h"

#include "AxlNetwork/AxlInternet/HTTPRequest.h"
#include "AxlNetwork/AxlInternet/HTTPResponse.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CookieManager, ParsesLikePython)
{
    // From cookie_reference.py. Differences from http.cookies: a Domain of two characters or
    // fewer is not taken (Python keeps "ab"); Max-Age and Version are read only for "0..." and
    // "1"; the value is kept as written (Python would unquote a quoted one).
    struct Case
    {
        const char* mText;
        const char* mName;
        const char* mValue;
        const char* mDomain; // empty: from the request
        const char* mPath;   // empty: from the request
        bool mKeep;
        uint16_t mVersion;
    };
    const Case cases[] = {
        {"sid=abc123; Path=/a; Domain=.example.com", "sid", "abc123", ".example.com", "/a", true, 0},
        {"  lang = en-GB ;  path = /shop ; VERSION=1", "lang", "en-GB", "", "/shop", true, 1},
        {"token=x=y; Max-Age=0", "token", "x=y", "", "", false, 0},
        {"theme=dark; Max-Age=3600; Expires=Wed, 09 Jun 2021 10:18:14 GMT", "theme", "dark", "", "", true, 0},
        {"k=; Domain=ab", "k", "", "", "", true, 0},
    };
    CookieManager jar(10, 2048);
    for (const Case& c : cases) {
        SessionCookie cookie;
        ASSERT_TRUE(jar.Parse(c.mText, cookie)) << c.mText;
        EXPECT_EQ(cookie.mName, c.mName);
        EXPECT_EQ(cookie.mValue, c.mValue);
        EXPECT_EQ(cookie.mDomain, c.mDomain);
        EXPECT_EQ(cookie.mDomainFromRequest, std::string(c.mDomain).empty());
        EXPECT_EQ(cookie.mPath, c.mPath);
        EXPECT_EQ(cookie.mPathFromRequest, std::string(c.mPath).empty());
        EXPECT_EQ(cookie.mKeep, c.mKeep);
        EXPECT_EQ(cookie.mVersion, c.mVersion);
    }
    SessionCookie cookie;
    for (const char* ignored : {"$Version=1; a=b", "=value", "", "  ; Path=/"}) {
        EXPECT_FALSE(jar.Parse(ignored, cookie)) << ignored;
    }
}

TEST(CookieManager, TextLengthLimit)
{
    CookieManager jar(10, 2048);
    const std::string keep = "a=" + std::string(2045, 'v');
    const std::string drop = "b=" + std::string(2046, 'v');
    ASSERT_EQ(keep.size(), 2047u);
    ASSERT_EQ(drop.size(), 2048u);
    EXPECT_TRUE(jar.AddCookie(keep, "https://svc.example.com/a/b"));
    EXPECT_FALSE(jar.AddCookie(drop, "https://svc.example.com/a/b"));
    EXPECT_EQ(jar.GetCount(), 1u);
}

TEST(CookieManager, MaxAgeZeroRemovesOrIsStored)
{
    CookieManager jar(10, 2048);
    const char* url = "https://svc.example.com/a/b";
    ASSERT_TRUE(jar.AddCookie("sid=1", url));
    ASSERT_TRUE(jar.AddCookie("other=2", url));
    EXPECT_TRUE(jar.AddCookie("sid=gone; Max-Age=0", url));
    ASSERT_EQ(jar.GetCount(), 1u);
    EXPECT_EQ(jar.GetCookies().front().mName, "other");
    // None of that name stored: the cookie itself is stored.
    EXPECT_TRUE(jar.AddCookie("fresh=3; Max-Age=0", url));
    EXPECT_EQ(jar.GetCount(), 2u);
    // Same name, other path: a cookie of its own.
    EXPECT_TRUE(jar.AddCookie("other=4; Path=/a/b", url));
    EXPECT_EQ(jar.GetCount(), 3u);
    // Same name, domain and path: replaced in its place.
    EXPECT_TRUE(jar.AddCookie("fresh=5", url));
    EXPECT_EQ(jar.GetCount(), 3u);
    EXPECT_EQ(jar.MakeCookieHeader("https://svc.example.com/a/b/c"), "other=4; fresh=5; other=2; ");
}

TEST(CookieManager, EleventhPushesOutTheOldest)
{
    CookieManager jar(10, 2048);
    for (int i = 0; i < 11; ++i) {
        ASSERT_TRUE(jar.AddCookie("c" + std::to_string(i) + "=" + std::to_string(i), "https://svc.example.com/x"));
    }
    ASSERT_EQ(jar.GetCount(), 10u);
    EXPECT_EQ(jar.GetCookies().front().mName, "c10");
    EXPECT_EQ(jar.GetCookies().back().mName, "c1");
}

TEST(CookieManager, DomainsAndPaths)
{
    struct Case
    {
        const char* mSetCookie;
        const char* mFrom;
        bool mStored;
        const char* mDomain;
        const char* mPath;
    };
    const Case cases[] = {
        {"a=1", "https://www.example.com/a/b", true, ".example.com", "/a"},
        {"a=1", "https://example.com/a/b", true, "example.com", "/a"},
        {"a=1", "https://example.com/", true, "example.com", ""},
        {"a=1; Domain=.example.com", "https://www.example.com/", true, ".example.com", ""},
        {"a=1; Domain=example.com", "https://www.example.com/", true, "example.com", ""},
        {"a=1; Domain=ample.com", "https://www.example.com/", false, "", ""},
        {"a=1; Domain=other.org", "https://www.example.com/", false, "", ""},
        {"a=1; Domain=localhost", "https://LOCALHOST/p", true, "localhost", ""}, // no inner dot: equal, case-blind
        {"a=1; Domain=.com", "https://www.example.com/", false, "", ""},
        {"a=1; Path=/a", "https://example.com/a/b", true, "example.com", "/a"},
        {"a=1; Path=/z", "https://example.com/a/b", false, "", ""},
    };
    for (const Case& c : cases) {
        CookieManager jar(10, 2048);
        EXPECT_EQ(jar.AddCookie(c.mSetCookie, c.mFrom), c.mStored) << c.mSetCookie << " from " << c.mFrom;
        if (c.mStored && jar.GetCount() == 1) {
            EXPECT_EQ(jar.GetCookies().front().mDomain, c.mDomain) << c.mSetCookie;
            EXPECT_EQ(jar.GetCookies().front().mPath, c.mPath) << c.mSetCookie;
        }
    }
}

TEST(CookieManager, CookieHeader)
{
    CookieManager jar(10, 2048);
    ASSERT_TRUE(jar.AddCookie("sid=s1", "https://svc.example.com/a/b"));
    EXPECT_EQ(jar.MakeCookieHeader("https://svc.example.com/a/c"), "sid=s1; ");
    EXPECT_EQ(jar.MakeCookieHeader("https://svc.example.com/x"), "");
    EXPECT_EQ(jar.MakeCookieHeader("https://other.example.org/a/c"), "");

    // Versions 1 and 0 together: no "$Version".
    ASSERT_TRUE(jar.AddCookie("v1=one; Version=1; Path=/a", "https://svc.example.com/a/b"));
    EXPECT_EQ(jar.MakeCookieHeader("https://svc.example.com/a/c"), "v1=one; sid=s1; ");

    // Only version 1: "$Version" and the explicit attributes.
    CookieManager v1(10, 2048);
    ASSERT_TRUE(v1.AddCookie("v=1; Version=1; Path=/a; Domain=.example.com", "https://svc.example.com/a/b"));
    ASSERT_TRUE(v1.AddCookie("w=2; Version=1", "https://svc.example.com/a/b"));
    EXPECT_EQ(v1.MakeCookieHeader("https://www.example.com/a/q"), "$Version=1; w=2; v=1; $Domain=.example.com; $Path=/a; ");

    // The filter replaces any Cookie header the request had.
    HTTPRequest* request = nullptr;
    ASSERT_TRUE(CreateHTTPRequest("https://svc.example.com/a/c", nullptr, &request));
    request->GetHeaders().Add("Cookie", "forged=1");
    request->GetHeaders().Add("Cookie", "forged=2");
    EXPECT_TRUE(jar.OnRequest(*request));
    std::string value;
    ASSERT_TRUE(request->GetHeaders().Find("Cookie", value));
    EXPECT_EQ(value, "v1=one; sid=s1; ");
    EXPECT_FALSE(request->GetHeaders().Find("Cookie", value, 1));
    request->Release();
}

TEST(CookieManager, ResponseOffersSetCookieThenSetCookie2)
{
    CookieManager jar(10, 2048);
    HTTPResponse* response = new HTTPResponse();
    response->AddRef();
    response->SetURL("https://svc.example.com/login/form");
    response->GetHeaders().Add("Set-Cookie2", "b=2");
    response->GetHeaders().Add("Set-Cookie", "a=1");
    response->GetHeaders().Add("Set-Cookie", "a=3");
    EXPECT_TRUE(jar.OnResponse(*response));
    response->Release();
    EXPECT_EQ(jar.MakeCookieHeader("https://svc.example.com/login/x"), "b=2; a=3; ");
}

} // namespace
