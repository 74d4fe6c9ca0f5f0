/*
 * Exercises a URI record as plain storage, in which text, parts, port and parsed mark are set
 * separately. Setting the text splits nothing, and the port is computed from the text of its part.
 * One object runs through the whole test, so later expectations rest on parts set earlier.
 */
#include "Core/AxlKernel/net/URI.h"

#include <gtest/gtest.h>

TEST(URITest, RecordOperations)
{
    URI uri("http://example.test:8080/path");
    EXPECT_EQ(uri.GetText(), "http://example.test:8080/path");
    EXPECT_FALSE(uri.IsParsed());
    EXPECT_EQ(uri.GetSetting(0), 1);
    EXPECT_EQ(uri.GetSetting(1), 128);
    EXPECT_EQ(uri.GetPort(), 0u); // nothing in the port part yet

    uri.SetPort(8080);
    EXPECT_EQ(uri.GetPart(URI::kPartPort), "8080");
    EXPECT_EQ(uri.GetPort(), 8080u);
    uri.SetPart(URI::kPartPort, "abc");
    EXPECT_EQ(uri.GetPort(), 0u);
    uri.SetPart(URI::kPartPort, "99999999999");
    EXPECT_EQ(uri.GetPort(), 0u); // beyond 32 bits
    uri.SetPart(URI::kPartScheme, "http");
    uri.SetPart(URI::kPartPath, "/path");
    // An index outside the parts is ignored on writing and reads back as empty text.
    uri.SetPart(9, "ignored");
    EXPECT_EQ(uri.GetPart(9), "");

    uri.SetParsed(true);
    // The second argument decides whether the parsed mark is cleared: false keeps it.
    uri.SetText("ftp://other/", false);
    EXPECT_TRUE(uri.IsParsed());
    EXPECT_EQ(uri.GetPart(URI::kPartScheme), "http"); // the old parts stay
    uri.SetText(nullptr, true);
    EXPECT_FALSE(uri.IsParsed());
    EXPECT_EQ(uri.GetText(), "");

    URI copy;
    uri.SetParserState(3);
    uri.SetSetting(1, 64);
    copy = uri;
    EXPECT_EQ(copy.GetPart(URI::kPartPath), "/path");
    EXPECT_EQ(copy.GetParserState(), 3);
    EXPECT_EQ(copy.GetSetting(1), 64);
    copy.SetPart(URI::kPartPath, nullptr);
    EXPECT_EQ(copy.GetPart(URI::kPartPath), "");
    EXPECT_EQ(uri.GetPart(URI::kPartPath), "/path");
}
