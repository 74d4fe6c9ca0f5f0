/*
 * Checks a stream that presents a window of a parent stream as a stream of its own, with positions
 * counted from the window's start. The fixture's parent holds 100 bytes, each equal to its own
 * offset, so a value read through a child tells which parent byte it came from. The parent is a
 * fixture member and therefore outlives the children made in the test bodies.
 */
#include "Core/AxlKernel/io/StreamChild.h"

#include "Core/AxlKernel/io/MemoryStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <vector>

namespace {

class StreamChildTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::vector<uint8_t> bytes(100);
        std::iota(bytes.begin(), bytes.end(), uint8_t(0));
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on an
        // empty parent.
        ASSERT_TRUE(mParent.SetData(bytes.data(), uint32_t(bytes.size()), false, true, nullptr));
    }
    Zo::IO::MemoryStream mParent;
};

// A parent that cannot be read.
class WriteOnlyStream final : public Zo::IO::IStream
{
public:
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
    uint32_t GetType() override { return 1; }
    // Write access alone, together with a size of 100, means that a window of 0+1 would fit: Open
    // can refuse this parent only for its missing read access.
    int32_t GetAccessFlags() override { return Zo::IO::kAccessFlagWrite; }
    int32_t GetState() override { return 0; }
    bool Close() override { return true; }
    uint32_t GetSize() override { return 100; }
    bool SetSize(uint32_t) override { return false; }
    int32_t GetPosition(int32_t) override { return 0; }
    bool SetPosition(int32_t, int32_t) override { return true; }
    uint32_t GetAvailable() override { return 100; }
    uint32_t Read(void*, uint32_t) override { return Zo::IO::kSizeTypeError; }
    bool Flush() override { return true; }
    bool Write(const void*, uint32_t) override { return true; }
};

TEST_F(StreamChildTest, OpenChecksTheWindowAgainstTheParent)
{
    struct Case
    {
        uint32_t start, size;
        bool opens;
    };
    // A start must lie inside the parent even for an empty window. In 32 bits 10 + 0xFFFFFFFF
    // wraps to 9, which would seem to fit, so the check must not rely on the wrapped sum.
    const Case cases[] = {
        {100, 0, false},          // start at the parent's end
        {90, 10, true},           // ends exactly at the parent's end
        {90, 11, false},          // one byte past it
        {10, 0xFFFFFFFFu, false}, // start + size beyond 32 bits
        {0, 100, true},
    };
    for (const Case& c : cases) {
        Zo::IO::StreamChild child;
        EXPECT_EQ(child.Open(&mParent, c.start, c.size), c.opens) << c.start << "+" << c.size;
        // The access flags also tell whether a window is open: a failed Open leaves
        // kAccessFlagNone.
        EXPECT_EQ(child.GetAccessFlags(), c.opens ? Zo::IO::kAccessFlagRead : Zo::IO::kAccessFlagNone);
    }
    Zo::IO::StreamChild child;
    EXPECT_FALSE(child.Open(nullptr, 0, 1));
    WriteOnlyStream writeOnly;
    EXPECT_FALSE(child.Open(&writeOnly, 0, 1));
    ASSERT_TRUE(child.Open(&mParent, 0, 1));
    // Open does not replace a window; the child has to be closed first.
    EXPECT_FALSE(child.Open(&mParent, 5, 1)); // a window is already open
}

TEST_F(StreamChildTest, ReadsAreLimitedToTheWindow)
{
    Zo::IO::StreamChild child(&mParent, 40, 30);
    uint8_t buffer[100] = {};
    ASSERT_TRUE(child.SetPosition(20, Zo::IO::kPositionTypeBegin));
    // Window position 20 is parent offset 60. The window ends before offset 70, so 10 of the 100
    // requested bytes arrive although the parent has more.
    EXPECT_EQ(child.Read(buffer, 100), 10u);
    EXPECT_EQ(buffer[0], 60);
    EXPECT_EQ(buffer[9], 69);
    EXPECT_EQ(child.GetAvailable(), 0u);
    EXPECT_EQ(child.Read(buffer, 100), 0u);

    ASSERT_TRUE(child.SetPosition(0, Zo::IO::kPositionTypeBegin));
    // Relative to position 0 this gives 5, parent offset 45; reading 2 bytes then leads to 7.
    ASSERT_TRUE(child.SetPosition(5, Zo::IO::kPositionTypeCurrent));
    EXPECT_EQ(child.Read(buffer, 2), 2u);
    EXPECT_EQ(buffer[0], 45);
    EXPECT_EQ(child.GetPosition(Zo::IO::kPositionTypeBegin), 7);
}

TEST_F(StreamChildTest, PositionsStayInsideTheWindow)
{
    Zo::IO::StreamChild child(&mParent, 0, 50);
    // Measured from the end, the position is the current one minus the size: 0 - 50.
    EXPECT_EQ(child.GetPosition(Zo::IO::kPositionTypeEnd), -50);
    EXPECT_EQ(child.GetPosition(Zo::IO::kPositionTypeCurrent), 0);
    EXPECT_FALSE(child.SetPosition(51, Zo::IO::kPositionTypeBegin));
    EXPECT_FALSE(child.SetPosition(-1, Zo::IO::kPositionTypeBegin));
    EXPECT_TRUE(child.SetPosition(-10, Zo::IO::kPositionTypeEnd));
    EXPECT_EQ(child.GetPosition(Zo::IO::kPositionTypeBegin), 40);
    // 40 + 11 = 51 is one past the end at 50. A refused move leaves the position as it was.
    EXPECT_FALSE(child.SetPosition(11, Zo::IO::kPositionTypeCurrent)); // past the end
    EXPECT_EQ(child.GetPosition(Zo::IO::kPositionTypeBegin), 40);
    EXPECT_TRUE(child.SetPosition(10, Zo::IO::kPositionTypeCurrent)); // the end itself
    EXPECT_EQ(child.GetAvailable(), 0u);
    // A window's size is fixed when it is opened.
    EXPECT_FALSE(child.SetSize(10));
}

TEST_F(StreamChildTest, AClosedChildRefusesEverything)
{
    Zo::IO::StreamChild child(&mParent, 10, 20);
    EXPECT_TRUE(child.Close());
    EXPECT_EQ(child.GetSize(), 0u);
    EXPECT_EQ(child.GetAccessFlags(), Zo::IO::kAccessFlagNone);
    EXPECT_EQ(child.GetState(), 0);
    uint8_t byte = 0;
    // A closed child reports an error, whereas an open one at its end returns 0.
    EXPECT_EQ(child.Read(&byte, 1), Zo::IO::kSizeTypeError);
    EXPECT_FALSE(child.Write(&byte, 1));
    EXPECT_FALSE(child.SetPosition(0, Zo::IO::kPositionTypeBegin));
    // A child that was never opened has no parent to write to, so Write must fail cleanly here as
    // well.
    Zo::IO::StreamChild never;
    EXPECT_FALSE(never.Write(&byte, 1));
    EXPECT_TRUE(child.Open(&mParent, 0, 5)); // a closed child opens again
}

TEST_F(StreamChildTest, WritesGoToTheParentUpToTheWindowEnd)
{
    Zo::IO::StreamChild child(&mParent, 95, 5);
    ASSERT_TRUE(child.SetPosition(3, Zo::IO::kPositionTypeBegin));
    const uint8_t bytes[4] = {0xA0, 0xA1, 0xA2, 0xA3};
    // Position 3 is parent offset 98, so only 2 of the 4 bytes fit before the window ends at 100.
    // They are stored, the rest is dropped, and the result is still true.
    EXPECT_TRUE(child.Write(bytes, 4));
    EXPECT_EQ(child.GetAvailable(), 0u);
    auto* data = static_cast<const uint8_t*>(mParent.GetData());
    EXPECT_EQ(data[97], 0x61); // untouched
    EXPECT_EQ(data[98], 0xA0);
    EXPECT_EQ(data[99], 0xA1);
    // The window ends where the parent does, so this also shows that a long write does not enlarge
    // the parent.
    EXPECT_EQ(mParent.GetSize(), 100u);
}

TEST_F(StreamChildTest, ReportsItsTypeAndFreesItselfOnTheLastRelease)
{
    // Must come from new, because the last Release deletes it. The count starts at 0, so the first
    // AddRef returns 1.
    auto* child = new Zo::IO::StreamChild(&mParent, 0, 1);
    EXPECT_EQ(child->GetType(), 0x3472233Au);
    EXPECT_EQ(child->AddRef(), 1);
    EXPECT_EQ(child->AddRef(), 2);
    EXPECT_EQ(child->Release(), 1);
    EXPECT_EQ(child->Release(), 0); // freed; the sanitizer reports a leak otherwise
}

} // namespace
