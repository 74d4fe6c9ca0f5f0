/*
 * Checks what the write-only stream base supplies to a small buffering subclass: counting, refusal
 * to read, seek or resize, and a Close that flushes. Written bytes wait in the subclass until
 * Flush moves them into a string owned by the test. That string and the deletion mark outlive the
 * stream, so both can be read after it is gone.
 */
#include "Core/AxlKernel/io/WriteOnlyStream.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class KeptText final : public Zo::IO::WriteOnlyStream
{
public:
    KeptText(std::string& text, bool& gone) : mText(text), mGone(gone) {}
    ~KeptText() override { mGone = true; }
    uint32_t GetType() override { return 0x1234; }
    bool Write(const void* data, uint32_t size) override
    {
        mPending.append(static_cast<const char*>(data), size);
        return true;
    }
    bool Flush() override
    {
        mText += mPending;
        mPending.clear();
        return true;
    }

private:
    std::string& mText;
    bool& mGone;
    std::string mPending;
};

} // namespace

TEST(WriteOnlyStreamTest, OnlyWritesAndTheLastReleaseDeletes)
{
    std::string text;
    bool gone = false;
    // Lives on the heap because the last Release deletes it; the count starts at zero.
    auto* stream = new KeptText(text, gone);
    EXPECT_EQ(stream->AddRef(), 1);
    EXPECT_EQ(stream->AddRef(), 2);
    EXPECT_EQ(stream->GetAccessFlags(), Zo::IO::kAccessFlagWrite);
    char buffer[4];
    EXPECT_EQ(stream->Read(buffer, sizeof buffer), 0u);
    EXPECT_FALSE(stream->SetPosition(1, Zo::IO::kPositionTypeBegin));
    EXPECT_FALSE(stream->SetSize(10));
    EXPECT_TRUE(stream->Write("abc", 3));
    EXPECT_EQ(text, "");
    EXPECT_TRUE(stream->Close()); // Close flushes
    EXPECT_EQ(text, "abc");
    EXPECT_EQ(stream->Release(), 1);
    EXPECT_FALSE(gone);
    EXPECT_EQ(stream->Release(), 0);
    EXPECT_TRUE(gone);
}
