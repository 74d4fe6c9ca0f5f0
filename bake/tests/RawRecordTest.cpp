// Raw records: the whole data and the key of a record, a failed read leaving the resource as it
// was, and a buffer taken out surviving the resource.
#include "bake/RawRecord.h"

#include "app/resources/IDatabase.h"
#include "Core/AxlKernel/io/MemoryStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{

// A record over bytes; its stream can claim more bytes than it holds.
class cBytesRecord final : public IDatabaseRecord
{
public:
    cBytesRecord(const Zo::ResourceKey& key, std::vector<uint8_t> bytes)
        : mKey(key), mBytes(std::move(bytes)), mStream(mBytes.data(), uint32_t(mBytes.size()), true, false)
    {
    }
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
    int32_t GetRefCount() override { return 1; }
    const Zo::ResourceKey& GetKey() override { return mKey; }
    void SetKey(const Zo::ResourceKey& key) override { mKey = key; }
    Zo::IO::IStream* GetStream() override { return mNoStream ? nullptr : &mStream; }
    IDatabase* GetDatabase() override { return nullptr; }
    bool Reopen() override { return true; }
    bool Close() override { return true; }
    void Detach() override {}

    bool mNoStream = false;

private:
    Zo::ResourceKey mKey;
    std::vector<uint8_t> mBytes;
    Zo::IO::MemoryStream mStream;
};

struct Held
{
    RawRecordResource* r = new RawRecordResource;
    Held() { r->AddRef(); }
    ~Held() { r->Release(); }
};

} // namespace

TEST(RawRecord, ReadsTheWholeRecordFromItsStartAndItsKey)
{
    cBytesRecord record({1, 2, 3}, {'a', 'b', 'c', 'd'});
    record.GetStream()->SetPosition(3); // a reader left it elsewhere
    Held held;
    ASSERT_TRUE(ReadRawRecord(&record, held.r, nullptr, 0));
    EXPECT_EQ(held.r->GetResourceKey(), (Zo::ResourceKey{1, 2, 3}));
    ASSERT_EQ(held.r->GetSize(), 4u);
    EXPECT_EQ(std::memcmp(held.r->GetBuffer(), "abcd", 4), 0);

    // A second read replaces the data.
    cBytesRecord second({4, 5, 6}, {'x'});
    ASSERT_TRUE(ReadRawRecord(&second, held.r, nullptr, 0));
    ASSERT_EQ(held.r->GetSize(), 1u);
    EXPECT_EQ(held.r->GetBuffer()[0], 'x');
    EXPECT_EQ(held.r->GetResourceKey(), (Zo::ResourceKey{4, 5, 6}));
}

TEST(RawRecord, AFailedReadLeavesTheResourceAsItWas)
{
    cBytesRecord good({1, 2, 3}, {'a', 'b'});
    Held held;
    ASSERT_TRUE(ReadRawRecord(&good, held.r, nullptr, 0));
    cBytesRecord streamless({7, 7, 7}, {'z'});
    streamless.mNoStream = true;
    EXPECT_FALSE(ReadRawRecord(&streamless, held.r, nullptr, 0));
    EXPECT_FALSE(ReadRawRecord(nullptr, held.r, nullptr, 0));
    EXPECT_FALSE(ReadRawRecord(&good, nullptr, nullptr, 0));
    ASSERT_EQ(held.r->GetSize(), 2u);
    EXPECT_EQ(held.r->GetBuffer()[1], 'b');
    EXPECT_EQ(held.r->GetResourceKey(), (Zo::ResourceKey{1, 2, 3}));
}

TEST(RawRecord, ATakenBufferOutlivesTheResource)
{
    cBytesRecord record({1, 2, 3}, {'q', 'r'});
    uint8_t* taken = nullptr;
    {
        Held held;
        ASSERT_TRUE(ReadRawRecord(&record, held.r, nullptr, 0));
        taken = held.r->TakeBuffer();
        EXPECT_EQ(held.r->GetBuffer(), nullptr);
        EXPECT_EQ(held.r->GetSize(), 0u);
    }
    EXPECT_EQ(taken[1], 'r'); // ASan reports a use after free if the resource freed it
    RawRecordResource::FreeBuffer(taken);
}
