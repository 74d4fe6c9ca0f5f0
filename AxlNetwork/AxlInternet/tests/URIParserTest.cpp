#include "AxlNetwork/AxlInternet/URIParser.h"

#include "Core/AxlKernel/net/URI.h"

#include <gtest/gtest.h>

#include <array>

using namespace URIParser;

namespace {

using Parts = std::array<const char*, 9>;

void ExpectParts(URI& uri, const Parts& expected)
{
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(GetComponent(uri, i), expected[size_t(i)]) << "part " << i << " of " << uri.GetText();
}

} // namespace

TEST(URIParserTest, SplitsByScheme)
{
    struct Case
    {
        const char* text;
        int32_t kind;
        Parts parts; // scheme, user, password, host, port, path, parameters, query, fragment
    };
    const Case cases[] = {
        {"http://h:8080/a/b;p?q=1#f", kKindHTTP, {"http", "", "", "h", "8080", "/a/b", ";p", "?q=1", "#f"}},
        {"http://host", kKindHTTP, {"http", "", "", "host", "", "/", "", "", ""}},
        {"HTTPS://Host/x?y", kKindHTTPS, {"https", "", "", "Host", "", "/x", "", "?y", ""}},
        {"http://u:pw@host/x", kKindHTTP, {"http", "u", "pw", "host", "", "/x", "", "", ""}},
        {"http://only@host/", kKindHTTP, {"http", "only", "", "host", "", "/", "", "", ""}},
        {"URL:http://h/x", kKindHTTP, {"http", "", "", "h", "", "/x", "", "", ""}},
        {"http://h/p#a?b;c", kKindHTTP, {"http", "", "", "h", "", "/p", "", "", "#a?b;c"}},
        {"www.x.com/a", kKindRelative, {"", "", "", "", "", "www.x.com/a", "", "", ""}},
        {"/a/b?c", kKindRelative, {"", "", "", "", "", "/a/b", "", "?c", ""}},
        {"//h2/z", kKindRelative, {"", "", "", "h2", "", "/z", "", "", ""}},
        {"mailto:a@b.c", kKindMailto, {"mailto", "", "", "", "", "a@b.c", "", "", ""}},
        {"file:///C:/dir/f.txt", kKindFile, {"file", "", "", "", "", "C:/dir/f.txt", "", "", ""}},
        {"file://localhost/etc/x", kKindFile, {"file", "", "", "", "", "localhost/etc/x", "", "", ""}},
        {"ftp://u@f.org/pub;type=i", kKindFTP, {"ftp", "u", "", "f.org", "", "/pub", ";type=i", "", ""}},
        {"ftp://f.org", kKindFTP, {"ftp", "", "", "f.org", "", "/", "", "", ""}},
        {"urn:isbn:1", kKindOther, {"urn", "", "", "", "", "isbn:1", "", "", ""}},
        // An "@" after the host belongs to the path: the host stays the one written first.
        {"http://site.test/a@evil.test", kKindHTTP, {"http", "", "", "site.test", "", "/a@evil.test", "", "", ""}},
        {"http://site.test?x=a@evil.test", kKindHTTP, {"http", "", "", "site.test", "", "", "", "?x=a@evil.test", ""}},
        // A "://" inside the query does not make what stands before it a scheme.
        {"/go?to=http://evil.test/", kKindRelative, {"", "", "", "", "", "/go", "", "?to=http://evil.test/", ""}},
    };
    for (const Case& c : cases) {
        URI uri(c.text);
        EXPECT_FALSE(uri.IsParsed());
        EXPECT_EQ(GetKind(uri), c.kind) << c.text;
        EXPECT_TRUE(uri.IsParsed()) << c.text;
        EXPECT_EQ(uri.GetText(), c.text); // parsing never changes the text
        ExpectParts(uri, c.parts);
    }
}

TEST(URIParserTest, StrictFlagAndMailto)
{
    URI loose;
    loose.SetSetting(0, 0);
    EXPECT_TRUE(Parse(loose, "www.x.com/a"));
    EXPECT_EQ(loose.GetParserState(), kKindHTTP);
    EXPECT_EQ(loose.GetPart(kHost), "www.x.com");
    EXPECT_EQ(loose.GetPart(kPath), "/a");
    EXPECT_FALSE(Parse(loose, "plain/text")); // not strict: no kind, no parse

    URI mail;
    EXPECT_FALSE(Parse(mail, "mailto:"));
    EXPECT_FALSE(mail.IsParsed());
    EXPECT_TRUE(Parse(mail, "mailto:x@y"));
    EXPECT_TRUE(mail.IsParsed());
}

TEST(URIParserTest, RebuildWritesPartsBack)
{
    URI uri("http://u:pw@host:81/x;p?q#f");
    EXPECT_TRUE(Rebuild(uri));
    EXPECT_EQ(uri.GetText(), "http://u:pw@host:81/x;p?q#f");

    uri.SetPart(kPort, "0");
    uri.SetPart(kPassword, nullptr);
    uri.SetPart(kQuery, "?z=1");
    EXPECT_TRUE(Rebuild(uri));
    EXPECT_EQ(uri.GetText(), "http://u@host/x;p?z=1#f");

    URI mail("mailto:a@b");
    EXPECT_TRUE(Rebuild(mail));
    EXPECT_EQ(mail.GetText(), "mailto:a@b");

    URI relative("../a?b");
    EXPECT_TRUE(Rebuild(relative));
    EXPECT_EQ(relative.GetText(), "../a?b");

    URI broken("mailto:");
    EXPECT_FALSE(Rebuild(broken));
    EXPECT_EQ(broken.GetText(), "mailto:");
}

TEST(URIParserTest, Resolve)
{
    struct Case
    {
        const char* reference;
        const char* base;
        const char* expected;
    };
    const Case cases[] = {
        {"../c", "http://h/a/b/d", "http://h/a/c"},
        {"?x", "http://h/p", "http://h/p?x"},
        {"#g", "http://h/p;s?q#f", "http://h/p;s?q#g"},
        {"c", "http://u@h:81/a/b", "http://u@h:81/a/c"},
        {"/abs/./x", "http://h/a/b", "http://h/abs/./x"},
        {"//other/z", "https://h/a", "https://other/z"},
        {"https://o/z", "http://h/p", "https://o/z"},
        {"/login?next=http://evil.test/", "http://site.test/a", "http://site.test/login?next=http://evil.test/"},
        {"", "http://h/p", "http://h/p"},
        {"http://r/s", "", "http://r/s"},
    };
    for (const Case& c : cases) {
        URI uri("http://stale/old?left");
        EXPECT_TRUE(Resolve(uri, c.reference, c.base)) << c.reference;
        EXPECT_EQ(uri.GetText(), c.expected) << c.reference << " against " << c.base;
        EXPECT_TRUE(uri.IsParsed());
    }
    URI uri;
    ASSERT_TRUE(Resolve(uri, "../c", "http://h/a/b/d"));
    EXPECT_EQ(uri.GetParserState(), kKindHTTP);
    EXPECT_EQ(uri.GetPart(kHost), "h");
    EXPECT_EQ(uri.GetPart(kPath), "/a/c");
}

TEST(URIParserTest, IsRelativeURL)
{
    EXPECT_TRUE(IsRelativeURL("/a/b"));
    EXPECT_TRUE(IsRelativeURL("a"));
    EXPECT_FALSE(IsRelativeURL("http://h/"));
    EXPECT_FALSE(IsRelativeURL("urn:x"));
    EXPECT_FALSE(IsRelativeURL("mailto:"));
}

TEST(URIParserTest, NormalizePath)
{
    const std::pair<const char*, const char*> cases[] = {
        {"a/b/../c", "a/c"},   {"/../c", "/c"},         {"a/b/..", "a/"},     {"/a/b/../../c", "/c"},
        {"./a", "a"},          {"a/./b", "a/b"},        {"a/././b", "a/b"},   {"a/.", "a/"},
        {".", ""},             {"/..", "/.."},          {"a/../c", "c"},      {"/a/..", "/"},
        {"../x", "../x"},      {"a./b", "a./b"},        {"a../b", "a../b"},   {"", ""},
    };
    for (const auto& [text, expected] : cases) {
        std::string out = "stale";
        NormalizePath(text, out);
        EXPECT_EQ(out, expected) << text;
    }
}

TEST(URIParserTest, EncodeAndDecode)
{
    std::string out;
    URLEncode("a b/c", out);
    EXPECT_EQ(out, "a%20b%2Fc");
    URLEncode("a b/c", out, "/");
    EXPECT_EQ(out, "a%20b/c");
    URLEncode("$-_.+!*(),Az09", out);
    EXPECT_EQ(out, "$-_.+!*(),Az09");
    URLEncode(std::string("\xC3\xA9\x00~", 4), out);
    EXPECT_EQ(out, "%C3%A9%00%7E");
    std::string same = "x y";
    URLEncode(same, same);
    EXPECT_EQ(same, "x%20y");

    const std::pair<const char*, const char*> decodes[] = {
        {"a%2Fb", "a/b"}, {"a%zzb", "a b"}, {"a%2zb", "a b"}, {"%41%62", "Ab"},
        {"a%2", "a%2"},   {"%", "%"},       {"a+b", "a+b"},   {"100%", "100%"},
    };
    for (const auto& [text, expected] : decodes) {
        URLDecode(text, out);
        EXPECT_EQ(out, expected) << text;
    }
    same = "a%20b";
    URLDecode(same, same);
    EXPECT_EQ(same, "a b");
}

TEST(URIParserTest, BuildHTTPURL)
{
    std::string out;
    BuildHTTPURL(out, "h", 8080, nullptr, "/p", "x", "q=1", "#f", "u", "pw");
    EXPECT_EQ(out, "http://u:pw@h:8080/p;x?q=1#f");
    BuildHTTPURL(out, "h", 8080, ":81", "/p", ";x", "?q", "f", nullptr, "ignored");
    EXPECT_EQ(out, "http://h:81/p;x?q#f");
    BuildHTTPURL(out, "h", 0, "82", "", nullptr, "", nullptr, "u", "");
    EXPECT_EQ(out, "http://u:@h:82");
    BuildHTTPURL(out, "h", 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(out, "http://h");
}

TEST(URIParserTest, FilePaths)
{
    std::string out;
    URLPathToFilePath("/C|/dir/a%20b", out);
    EXPECT_EQ(out, "C:\\dir\\a b");
    URLPathToFilePath("/x/y", out);
    EXPECT_EQ(out, "\\x\\y");
    FilePathToURLPath("C:\\dir\\a b", out);
    EXPECT_EQ(out, "C%7C/dir/a%20b"); // "|" is not among the safe characters
    FilePathToURLPath("rel\\p#", out);
    EXPECT_EQ(out, "rel/p%23");
}
