/*
 * Sends text in pieces to a trace stream whose sink stores the lines, and checks what ends a line:
 * a line break, Flush, the length limit and the last Release.
 */
#include "app/kernel/TraceOutputStream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

void Keep(const char* line, void* context)
{
    static_cast<std::vector<std::string>*>(context)->push_back(line);
}

TEST(TraceOutputStream, EveryFinishedLineIsOneTraceLine)
{
    std::vector<std::string> lines;
    auto* stream = new cTraceOutputStream;
    stream->AddRef();
    stream->SetLineSink(&Keep, &lines);
    // "sec" has no line end yet, so it is held back until "ond\n" completes it as "second".
    const std::string text = "first\r\nsec";
    EXPECT_TRUE(stream->Write(text.data(), uint32_t(text.size())));
    EXPECT_EQ(lines, std::vector<std::string>{"first"});
    const std::string rest = "ond\n\nthird";
    stream->Write(rest.data(), uint32_t(rest.size()));
    EXPECT_EQ(lines, (std::vector<std::string>{"first", "second", ""}));
    EXPECT_TRUE(stream->Flush());
    EXPECT_EQ(lines.back(), "third");
    stream->Flush(); // nothing pending: nothing sent
    EXPECT_EQ(lines.size(), 4u);

    // Three characters over the limit: one full line is sent at once and "xxx" stays pending until
    // Release, so lines must still exist then.
    const std::string longLine(cTraceOutputStream::kMaxLineLength + 3, 'x');
    stream->Write(longLine.data(), uint32_t(longLine.size()));
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines.back().size(), cTraceOutputStream::kMaxLineLength);
    stream->Release(); // sends the pending rest
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines.back(), "xxx");
}

} // namespace
