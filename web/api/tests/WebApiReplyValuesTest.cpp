#include "web/api/WebApiReplyValues.h"
#include "web/api/WebApiXmlReader.h"

#include <gtest/gtest.h>

#include <string>

namespace {

cWebApiXmlReader* Parse(const std::string& document)
{
    auto* reader = new cWebApiXmlReader();
    reader->AddRef();
    EXPECT_TRUE(reader->Open());
    reader->Write(document.data(), static_cast<uint32_t>(document.size()));
    reader->Close();
    return reader;
}

TEST(WebApiReplyEnvelope, OnlyAnExactOkInsideResponseSucceeds)
{
    const struct
    {
        const char* document;
        bool ok;
    } cases[] = {
        {"<response><stat>ok</stat></response>", true},
        {"<response><stat>\n ok\t</stat></response>", true},
        {"<response><stat>OK</stat></response>", false},
        {"<response><stat>okay</stat></response>", false},
        {"<response></response>", false},
        {"<reply><stat>ok</stat></reply>", false},
        {"<response><data><stat>ok</stat></data></response>", false},
        {"", false},
    };
    for (const auto& c : cases) {
        cWebApiXmlReader* reader = Parse(c.document);
        const size_t before = reader->Root().ChildCount();
        EXPECT_EQ(IsWebApiReplyOk(reader->Root()), c.ok) << c.document;
        EXPECT_EQ(reader->Root().ChildCount(), before) << "the envelope test grew the tree";
        reader->Release();
    }
}

TEST(WebApiReplyEnvelope, ErrorCodeReadsZeroWhenMissing)
{
    cWebApiXmlReader* failed = Parse("<response><stat>fail</stat><code> 102</code></response>");
    EXPECT_EQ(ReadWebApiErrorCode(failed->Root()), 102);
    failed->Release();
    cWebApiXmlNode empty;
    EXPECT_EQ(ReadWebApiErrorCode(empty), 0);
}

TEST(WebApiReplyValues, NumbersFollowTheDecimalRules)
{
    const struct
    {
        const char* text;
        int64_t integer;
        int32_t small;
        float real;
    } cases[] = {
        {"42", 42, 42, 42.0f},
        {"  -17xyz", -17, -17, -17.0f},
        {"+8", 8, 8, 8.0f},
        {"", 0, 0, 0.0f},
        {"abc", 0, 0, 0.0f},
        {"4294967297", 4294967297LL, 1, 4294967297.0f},
        {"2.5e2", 2, 2, 250.0f},
        {"-0.125", 0, 0, -0.125f},
    };
    for (const auto& c : cases) {
        cWebApiXmlReader* reader = Parse(std::string("<v>") + c.text + "</v>");
        const cWebApiXmlNode& v = reader->Root().GetChild("v");
        EXPECT_EQ(ReadWebApiInteger(v), c.integer) << c.text;
        EXPECT_EQ(ReadWebApiSmallInteger(v), c.small) << c.text;
        EXPECT_FLOAT_EQ(ReadWebApiReal(v), c.real) << c.text;
        reader->Release();
    }
}

TEST(WebApiReplyValues, TextAndFlags)
{
    cWebApiXmlReader* reader = Parse("<r><name>Sk\xC3\xB6ll</name><on>True</on></r>");
    cWebApiXmlNode& r = reader->Root().GetChild("r");
    EXPECT_EQ(ReadWebApiText(r.GetChild("name")), "Sk\xC3\xB6ll");
    EXPECT_TRUE(ReadWebApiFlag(r.GetChild("on"), "true", true));
    EXPECT_FALSE(ReadWebApiFlag(r.GetChild("on"), "true", false));
    EXPECT_FALSE(ReadWebApiFlag(r.GetChild("on"), "tru", true));
    EXPECT_FALSE(ReadWebApiFlag(r.GetChild("missing"), "true", true));
    reader->Release();
}

} // namespace
