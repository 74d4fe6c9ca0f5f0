/*
 * Pins down the message buffer's contract: a write takes what fits and returns that count, while a
 * read copies what is left and advances a separate context, so the read position belongs to the
 * reader. Reference counting deletes the message on the last release. One test diverts debug
 * output into a string to check what is logged about a context that has run too far.
 */
#include "src/Message.h"
#include "src/MessageReadContext.h"

#include "Core/AxlKernel/trace/DebugOutput.h"

#include <gtest/gtest.h>

#include <string>

using nOrvelNet::cMessage;
using nOrvelNet::cMessageReadContext;

namespace {

void Capture(const char* text, void* context)
{
    static_cast<std::string*>(context)->append(text);
}

// Holds the capture in place for its own lifetime. The destructor removes it while the text still
// exists, so later output is never appended to a dead string.
struct DebugCapture
{
    std::string text;
    DebugCapture() { Zo::Trace::SetDebugOutputFunction(&Capture, &text); }
    ~DebugCapture() { Zo::Trace::SetDebugOutputFunction(nullptr, nullptr); }
};

} // namespace

TEST(MessageTest, WritesStopAtTheCapacity)
{
    cMessage message(0x42, 5);
    EXPECT_EQ(message.Write("abc", 3), 3u);
    EXPECT_EQ(message.Write("defg", 4), 2u); // room for two more
    EXPECT_EQ(message.Write("h", 1), 0u);
    EXPECT_EQ(message.GetLength(), 5u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(message.GetStart()), 5), "abcde");
}

TEST(MessageTest, ReadsAdvanceTheContextByWhatWasCopied)
{
    const char payload[] = {1, 2, 3, 4, 5, 6, 7};
    cMessage message(7, payload, 7);
    cMessageReadContext context;
    char out[8] = {};
    EXPECT_EQ(message.Read(out, 4, context), 4u);
    EXPECT_EQ(context.GetPosition(), 4u);
    EXPECT_EQ(message.GetRemaining(context), 3u);
    EXPECT_EQ(message.Read(out + 4, 10, context), 3u); // only three left
    EXPECT_EQ(context.GetPosition(), 7u);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(out[i], i + 1);
    EXPECT_EQ(message.Read(out, 1, context), 0u);
}

TEST(MessageTest, TwoContextsReadIndependently)
{
    cMessage message(1, "xyz", 3);
    cMessageReadContext first, second;
    char a = 0, b = 0;
    message.Read(&a, 1, first);
    message.Read(&a, 1, first);
    message.Read(&b, 1, second);
    EXPECT_EQ(a, 'y');
    EXPECT_EQ(b, 'x');
}

TEST(MessageTest, AContextBeyondThePayloadHasNothingLeftAndIsLogged)
{
    DebugCapture capture;
    cMessage message(0x1234, "ab", 2);
    cMessageReadContext context;
    // Position 5 in a payload of 2: an unsigned 2 - 5 would wrap to a huge count, so the remainder
    // has to be held at 0.
    context.Advance(5);
    EXPECT_EQ(message.GetRemaining(context), 0u);
    EXPECT_NE(capture.text.find("0x00001234"), std::string::npos);
    char out[4] = {'q', 'q', 'q', 'q'};
    // A read with nothing left changes neither the output nor the position.
    EXPECT_EQ(message.Read(out, 4, context), 0u);
    EXPECT_EQ(out[0], 'q');
    EXPECT_EQ(context.GetPosition(), 5u);
}

TEST(MessageTest, AnEmptyMessageTakesNoBytes)
{
    cMessage message(3, 0);
    EXPECT_EQ(message.Write("a", 1), 0u);
    cMessageReadContext context;
    EXPECT_EQ(message.GetRemaining(context), 0u);
}

TEST(MessageTest, TheLastReferenceDeletesTheMessage)
{
    // It must come from new, because the last Release deletes it. The count starts at 0: two
    // AddRefs make it 2, then the releases return 1 and 0.
    auto* message = new cMessage(9, 4);
    message->AddRef();
    message->AddRef();
    EXPECT_EQ(message->Release(), 1);
    EXPECT_EQ(message->Release(), 0); // deleted; ASan would report a leak otherwise
}
