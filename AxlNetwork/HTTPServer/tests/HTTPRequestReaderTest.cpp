/*
 * Checks how request heads are cut out of a growing receive buffer, from single lines up to whole
 * requests. The static helpers are tested on plain text first; the later tests push bytes through
 * ReceiveSpace and Received and then call ParseHead, which reports a complete head, a need for
 * more data or a failure. A completed head leaves the buffer, and what follows it stays for the
 * caller or for the next ParseHead.
 */
#include "AxlNetwork/HTTPServer/HTTPRequestReader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Feeds text into the reader the way a socket would, as far as it has room.
bool Feed(HTTPRequestReader& reader, const std::string& text)
{
    size_t at = 0;
    while (at < text.size())
    {
        uint32_t size = 0;
        // ReceiveSpace returns where to write and sets size to the room there; it returns null
        // once the buffer is full at its limit. What was copied before that stays in the reader,
        // so a false result can still leave data buffered.
        char* space = reader.ReceiveSpace(size);
        if (!space)
            return false;
        const uint32_t count = uint32_t(std::min<size_t>(size, text.size() - at));
        std::memcpy(space, text.data() + at, count);
        // The copy alone does not tell the reader how much of the space was used; this call does,
        // and it has to come before the next ReceiveSpace.
        reader.Received(count);
        at += count;
    }
    return true;
}

} // namespace

TEST(HTTPRequestReaderTest, SplitLineNeedsCarriageReturnAndLineFeed)
{
    struct Case
    {
        const char* text;
        bool found;
        const char* line;
        size_t after;
    };
    // The position moves past the line end as well: "GET / HTTP/1.1" has 14 characters, and the
    // two end characters make it 16.
    const Case cases[] = {
        {"GET / HTTP/1.1\r\nrest", true, "GET / HTTP/1.1", 16},
        {"\r\n", true, "", 2},
        {"a\nb\r\n", true, "a\nb", 5}, // a bare line feed ends nothing
        {"abc\r", false, "", 0},
        {"abc\n", false, "", 0},
        {"", false, "", 0},
    };
    for (const Case& c : cases)
    {
        const char* end = c.text + std::strlen(c.text);
        const char* position = c.text;
        std::string line;
        EXPECT_EQ(HTTPRequestReader::SplitLine(c.text, end, position, line), c.found) << c.text;
        if (c.found)
        {
            EXPECT_EQ(line, c.line);
            EXPECT_EQ(size_t(position - c.text), c.after);
        }
        else
            EXPECT_EQ(position, c.text);
    }
}

TEST(HTTPRequestReaderTest, HeaderLinesEndAtTheEmptyLineWithinTheLimit)
{
    std::vector<std::string> lines;
    const std::string head = "GET / HTTP/1.1\r\nHost: x\r\n\r\nbody";
    // The result is the size of the head with its empty line: 14 + 2 for the request line, 7 + 2
    // for the Host line and 2 for the empty line make 27. The body is not counted.
    EXPECT_EQ(HTTPRequestReader::ReadHeaderLines(head.data(), head.data() + head.size(), 64, lines), 27);
    EXPECT_EQ(lines, (std::vector<std::string>{"GET / HTTP/1.1", "Host: x"}));

    const std::string partial = "GET / HTTP/1.1\r\nHost: x\r\n";
    // 0 means that the empty line has not arrived yet, and -1 below means too many lines. Both
    // clear the vector, which still holds lines from the call before.
    EXPECT_EQ(HTTPRequestReader::ReadHeaderLines(partial.data(), partial.data() + partial.size(), 64, lines), 0);
    EXPECT_TRUE(lines.empty());

    // Two lines fit a limit of 2; a third is one too many.
    EXPECT_EQ(HTTPRequestReader::ReadHeaderLines(head.data(), head.data() + head.size(), 2, lines), 27);
    const std::string three = "GET / HTTP/1.1\r\nA: 1\r\nB: 2\r\n\r\n";
    EXPECT_EQ(HTTPRequestReader::ReadHeaderLines(three.data(), three.data() + three.size(), 2, lines), -1);
    EXPECT_TRUE(lines.empty());
}

TEST(HTTPRequestReaderTest, RequestLineMethodIsUpperCasedAndTheBodyStaysBuffered)
{
    HTTPRequestReader reader(16384, 64);
    ASSERT_TRUE(Feed(reader, "get /x?y=1 HTTP/1.1\r\nContent-Length:   4\r\n\r\nabcdNEXT"));
    ASSERT_EQ(reader.ParseHead(), HTTPRequestReader::Head::kComplete);
    EXPECT_EQ(reader.Method(), "GET");
    EXPECT_EQ(reader.Target(), "/x?y=1");
    EXPECT_EQ(reader.ContentLength(), 4u);
    // The reader drops the head but does not cut at the content length: all eight bytes remain,
    // and the caller must take the four of the body itself.
    EXPECT_EQ(std::string(reader.Buffered(), reader.BufferedSize()), "abcdNEXT");
    EXPECT_EQ(reader.RequestCount(), 1u);

    HTTPRequestReader bare(16384, 64);
    ASSERT_TRUE(Feed(bare, "OPTIONS\r\n\r\n"));
    ASSERT_EQ(bare.ParseHead(), HTTPRequestReader::Head::kComplete);
    EXPECT_EQ(bare.Method(), "OPTIONS");
    EXPECT_EQ(bare.Target(), "");
}

TEST(HTTPRequestReaderTest, ContentLengthAboveFiftyMillionFailsTheRequest)
{
    // The limit itself is accepted and one more fails. The very long number does not fit in 64
    // bits and must fail too, not wrap round to a small length. Header names match in any case,
    // but only as a whole.
    const std::pair<const char*, HTTPRequestReader::Head> cases[] = {
        {"content-LENGTH: 50000000", HTTPRequestReader::Head::kComplete},
        {"Content-Length: 50000001", HTTPRequestReader::Head::kFailed},
        {"Content-Length: 60000000", HTTPRequestReader::Head::kFailed},
        {"Content-Length: 99999999999999999999999", HTTPRequestReader::Head::kFailed},
        {"Content-Lengthy: 60000000", HTTPRequestReader::Head::kComplete}, // another header
    };
    for (const auto& [header, result] : cases)
    {
        HTTPRequestReader reader(16384, 64);
        ASSERT_TRUE(Feed(reader, std::string("POST / HTTP/1.1\r\n") + header + "\r\n\r\n"));
        EXPECT_EQ(reader.ParseHead(), result) << header;
    }
}

TEST(HTTPRequestReaderTest, TheBufferDoublesUpToItsLimit)
{
    HTTPRequestReader reader(3000, 64);
    uint32_t size = 0;
    ASSERT_NE(reader.ReceiveSpace(size), nullptr);
    EXPECT_EQ(size, 1024u);
    // Lines ended by bare line feeds never complete a head: the buffer fills and stops.
    std::string lines;
    while (lines.size() < 4000)
        lines += "X-Filler: 0123456789\n";
    // 191 lines of 21 characters give 4011 bytes, of which the first 3000 fit.
    EXPECT_FALSE(Feed(reader, lines));
    // A full buffer still reads as needing more data; it is the null from ReceiveSpace that shows
    // no more can come in.
    EXPECT_EQ(reader.ParseHead(), HTTPRequestReader::Head::kNeedMore);
    EXPECT_EQ(reader.BufferedSize(), 3000u); // 1024, 2048, then the limit
    EXPECT_EQ(reader.ReceiveSpace(size), nullptr);
    EXPECT_EQ(size, 0u);
}

TEST(HTTPRequestReaderTest, RequestsFollowOneAnotherInOneBuffer)
{
    HTTPRequestReader reader(16384, 64);
    ASSERT_TRUE(Feed(reader, "GET /a HTTP/1.1\r\n\r\nHEAD /b HTTP/1.1\r\n\r\n"));
    ASSERT_EQ(reader.ParseHead(), HTTPRequestReader::Head::kComplete);
    EXPECT_EQ(reader.Target(), "/a");
    // The first request has no body, so the second head now starts the buffer and can be parsed
    // without feeding anything more.
    ASSERT_EQ(reader.ParseHead(), HTTPRequestReader::Head::kComplete);
    EXPECT_EQ(reader.Method(), "HEAD");
    EXPECT_EQ(reader.Target(), "/b");
    EXPECT_EQ(reader.ParseHead(), HTTPRequestReader::Head::kNeedMore);
    // The third call found nothing complete and so did not count.
    EXPECT_EQ(reader.RequestCount(), 2u);
}
