// The trace channel: the default handler's 255-character cut and line end, silence for an empty
// text, and an installed handler receiving the channel's name and level.
#include "bake/trace/TraceChannel.h"

#include "Core/AxlKernel/trace/DebugOutput.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Sink
{
    std::vector<std::string> mWrites;
    static void Take(const char* text, void* context) { static_cast<Sink*>(context)->mWrites.emplace_back(text); }
};

class TraceChannelTest : public ::testing::Test
{
protected:
    void SetUp() override { Zo::Trace::SetDebugOutputFunction(&Sink::Take, &mSink); }
    void TearDown() override
    {
        Zo::Trace::SetDebugOutputFunction(nullptr, nullptr);
        BakeTrace::SetTraceHandler(&BakeTrace::DefaultTraceHandler);
    }
    Sink mSink;
    BakeTrace::TraceChannel mChannel{"PixelShader"};
};

TEST_F(TraceChannelTest, TheDefaultHandlerIsInPlaceFromTheFirstUse)
{
    EXPECT_EQ(BakeTrace::GetTraceHandler(), &BakeTrace::DefaultTraceHandler);
}

TEST_F(TraceChannelTest, TheDefaultHandlerCutsAt255AndEndsTheLine)
{
    const std::string longText(300, 'x');
    BakeTrace::TraceChannelPrint(mChannel, 1, "%s", longText.c_str());
    ASSERT_EQ(mSink.mWrites.size(), 2u);
    EXPECT_EQ(mSink.mWrites[0], std::string(255, 'x'));
    EXPECT_EQ(mSink.mWrites[1], "\n");
    mSink.mWrites.clear();
    BakeTrace::TraceChannelPrint(mChannel, 1, "pixel shader %u.%u", 3u, 0u);
    EXPECT_EQ(mSink.mWrites, (std::vector<std::string>{"pixel shader 3.0", "\n"}));
}

TEST_F(TraceChannelTest, AnEmptyTextWritesNothing)
{
    BakeTrace::TraceChannelPrint(mChannel, 1, "%s", "");
    EXPECT_TRUE(mSink.mWrites.empty());
}

struct Seen
{
    std::string mName, mText;
    uint32_t mLength = 0;
    int32_t mLevel = 0;
};
Seen gSeen;

void Recording(const char* name, uint32_t length, int32_t level, const char* format, va_list arguments)
{
    char text[64];
    std::vsnprintf(text, sizeof text, format, arguments);
    gSeen = {name, text, length, level};
}

TEST_F(TraceChannelTest, AnInstalledHandlerTakesTheChannelAndANullOneSilencesIt)
{
    EXPECT_EQ(BakeTrace::SetTraceHandler(&Recording), &BakeTrace::DefaultTraceHandler);
    BakeTrace::TraceChannelPrint(mChannel, 7, "version %x", 0xFFFF0300u);
    EXPECT_EQ(gSeen.mName, "PixelShader");
    EXPECT_EQ(gSeen.mLength, 11u);
    EXPECT_EQ(gSeen.mLevel, 7);
    EXPECT_EQ(gSeen.mText, "version ffff0300");
    EXPECT_TRUE(mSink.mWrites.empty());
    BakeTrace::SetTraceHandler(nullptr);
    gSeen = {};
    BakeTrace::TraceChannelPrint(mChannel, 7, "again");
    EXPECT_EQ(gSeen.mText, "");
    EXPECT_TRUE(mSink.mWrites.empty());
}

} // namespace
