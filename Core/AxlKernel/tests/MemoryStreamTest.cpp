#include "Core/AxlKernel/io/MemoryStream.h"

#include "Core/AxlKernel/io/SharedPointer.h"
#include "Core/AxlKernel/memory/CoreAllocatorAdapter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Zo::IO;

namespace {

// Serves from the default allocator until told to fail; counts live blocks.
class cTestAllocator : public Zo::ICoreAllocator
{
public:
    void* Alloc(size_t size, const char* name, int flags, size_t alignment, size_t offset) override
    {
        if (mFail)
            return nullptr;
        ++mLive;
        return Zo::GetDefaultCoreAllocator()->Alloc(size, name, flags, alignment, offset);
    }
    void* Alloc(size_t size, const char* name, int flags) override
    {
        if (mFail)
            return nullptr;
        ++mLive;
        return Zo::GetDefaultCoreAllocator()->Alloc(size, name, flags);
    }
    void Free(void* block, size_t size) override
    {
        --mLive;
        Zo::GetDefaultCoreAllocator()->Free(block, size);
    }
    bool mFail = false;
    int mLive = 0;
};

std::string Contents(MemoryStream& s)
{
    return std::string(static_cast<const char*>(s.GetData()), s.GetSize());
}

} // namespace

TEST(MemoryStreamTest, ResizableGrowthFollowsFactorAndIncrement)
{
    MemoryStream s(nullptr, 1000, false);
    s.SetOption(MemoryStream::kOptionResizable, 1.0f);
    ASSERT_EQ(s.GetCapacity(), 1000u);
    ASSERT_TRUE(s.SetPosition(1000));
    EXPECT_TRUE(s.Write("x", 1));
    EXPECT_EQ(s.GetCapacity(), 1500u);
    EXPECT_EQ(s.GetSize(), 1001u);

    s.SetOption(MemoryStream::kOptionGrowthFactor, 2.0f);
    s.SetOption(MemoryStream::kOptionGrowthIncrement, 10.5f);
    std::vector<char> fill(500, 'y');
    EXPECT_TRUE(s.Write(fill.data(), 500));
    EXPECT_EQ(s.GetCapacity(), 3010u);
    // A write larger than the growth gets exactly what it needs.
    std::vector<char> big(10000, 'z');
    EXPECT_TRUE(s.Write(big.data(), 10000));
    EXPECT_EQ(s.GetCapacity(), 11501u);
    EXPECT_EQ(s.GetSize(), 11501u);
}

TEST(MemoryStreamTest, Options)
{
    MemoryStream s;
    struct Case { int32_t option; float set; float expected; };
    const Case cases[] = {
        {MemoryStream::kOptionResizable, 5.0f, 1.0f},     {MemoryStream::kOptionResizable, 0.0f, 0.0f},
        {MemoryStream::kOptionGrowthFactor, 0.5f, 1.0f},  {MemoryStream::kOptionGrowthFactor, 3.0f, 3.0f},
        {MemoryStream::kOptionGrowthIncrement, -5.0f, 0.0f}, {MemoryStream::kOptionGrowthIncrement, 7.9f, 7.0f},
        {MemoryStream::kOption16, -3.7f, -3.0f},          {99, 4.0f, 0.0f},
    };
    for (const Case& c : cases) {
        s.SetOption(c.option, c.set);
        EXPECT_EQ(s.GetOption(c.option), c.expected) << "option " << c.option << " set " << c.set;
    }
    MemoryStream fresh;
    EXPECT_EQ(fresh.GetOption(MemoryStream::kOptionGrowthFactor), 1.5f);
    EXPECT_EQ(fresh.GetType(), 0x347223D2u);
    EXPECT_EQ(fresh.GetAccessFlags(), kAccessFlagReadWrite);
}

TEST(MemoryStreamTest, FixedStreamWritesAndSeeksStopAtTheEnd)
{
    char data[10] = {};
    MemoryStream s(data, 10, false);
    ASSERT_TRUE(s.SetPosition(8));
    EXPECT_FALSE(s.Write("ABCDE", 5));
    EXPECT_EQ(s.GetPosition(), 10);
    EXPECT_EQ(Contents(s).substr(8), "AB");
    EXPECT_EQ(std::memcmp(data, "\0\0\0\0\0\0\0\0\0\0", 10), 0); // a copy, not the caller's memory

    EXPECT_TRUE(s.SetPosition(3));
    EXPECT_FALSE(s.SetPosition(20));
    EXPECT_EQ(s.GetPosition(), 10);
    EXPECT_FALSE(s.SetPosition(-1));
    EXPECT_EQ(s.GetPosition(), 10);
    EXPECT_FALSE(s.SetSize(20));
    EXPECT_TRUE(s.SetSize(10));
}

TEST(MemoryStreamTest, PositionsAndReads)
{
    MemoryStream s(nullptr, 100, false);
    ASSERT_TRUE(s.SetPosition(30));
    EXPECT_EQ(s.GetPosition(kPositionTypeEnd), -70);
    EXPECT_EQ(s.GetPosition(kPositionTypeCurrent), 0);
    EXPECT_EQ(s.GetAvailable(), 70u);
    EXPECT_TRUE(s.SetPosition(-10, kPositionTypeEnd));
    EXPECT_EQ(s.GetPosition(), 90);
    EXPECT_TRUE(s.SetPosition(5, kPositionTypeCurrent));
    EXPECT_EQ(s.GetPosition(), 95);
    EXPECT_TRUE(s.SetPosition(1, 7)); // an unknown type leaves the position
    EXPECT_EQ(s.GetPosition(), 95);
    char buffer[16];
    EXPECT_EQ(s.Read(buffer, 16), 5u);
    EXPECT_EQ(s.Read(buffer, 16), 0u);
    EXPECT_EQ(s.Read(buffer, 0), 0u);
}

TEST(MemoryStreamTest, ResizablePastTheEnd)
{
    MemoryStream s(const_cast<char*>("abcd"), 4, false);
    s.SetOption(MemoryStream::kOptionResizable, 1.0f);
    ASSERT_TRUE(s.SetPosition(10));
    EXPECT_EQ(s.GetSize(), 4u);
    EXPECT_GE(s.GetCapacity(), 11u);
    EXPECT_EQ(s.GetAvailable(), 0u);
    EXPECT_TRUE(s.Write("Z", 1));
    EXPECT_EQ(Contents(s), std::string("abcd\0\0\0\0\0\0Z", 11)); // the gap reads as zeros

    EXPECT_TRUE(s.SetSize(2));
    EXPECT_EQ(s.GetPosition(), 2);
    EXPECT_TRUE(s.SetSize(6));
    EXPECT_EQ(Contents(s), std::string("ab\0\0\0\0", 6));
}

TEST(MemoryStreamTest, SharedBlocks)
{
    SharedPointer* block = SharedPointer::Create(8, nullptr, nullptr, nullptr);
    ASSERT_NE(block, nullptr);
    auto* a = new MemoryStream(block, 8);
    auto* b = new MemoryStream(block, 8);
    a->AddRef();
    b->AddRef();
    EXPECT_EQ(block->GetRefCount(), 2);
    EXPECT_TRUE(a->Write("shared!!", 8));
    char out[8];
    EXPECT_EQ(b->Read(out, 8), 8u);
    EXPECT_EQ(std::string(out, 8), "shared!!");
    EXPECT_EQ(a->Release(), 0);
    EXPECT_EQ(block->GetRefCount(), 1);
    EXPECT_EQ(b->AddRef(), 2);
    EXPECT_EQ(b->Release(), 1);
    EXPECT_EQ(b->Release(), 0);
}

TEST(MemoryStreamTest, SetDataAndAllocationFailures)
{
    cTestAllocator allocator;
    {
        MemoryStream s(const_cast<char*>("hello"), 5, false, false, &allocator);
        EXPECT_EQ(Contents(s), "hello");
        EXPECT_EQ(allocator.mLive, 2); // the block and its shared pointer, owned though ownsData was false

        allocator.mFail = true;
        EXPECT_FALSE(s.SetData(const_cast<char*>("other!"), 6, false, true, nullptr));
        EXPECT_EQ(Contents(s), "hello"); // unchanged
        EXPECT_FALSE(s.SetData(nullptr, 6, true, false, nullptr)); // no caller memory to use
        EXPECT_EQ(Contents(s), "hello");
        s.SetOption(MemoryStream::kOptionResizable, 1.0f);
        ASSERT_TRUE(s.SetPosition(5));
        EXPECT_FALSE(s.Write("!", 1));
        EXPECT_FALSE(s.SetSize(50));
        EXPECT_EQ(s.GetSize(), 5u);
        EXPECT_EQ(s.GetCapacity(), 5u);
        EXPECT_EQ(s.GetPosition(), 5);
        allocator.mFail = false;

        char mine[4] = {'m', 'i', 'n', 'e'};
        EXPECT_TRUE(s.SetData(mine, 4, true, false, nullptr));
        EXPECT_EQ(s.GetData(), static_cast<void*>(mine));
        EXPECT_TRUE(s.Close());
        EXPECT_EQ(s.GetSize(), 0u);
        EXPECT_EQ(s.GetData(), nullptr);
    }
    EXPECT_EQ(allocator.mLive, 0);
}
