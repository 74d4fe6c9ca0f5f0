/*
 * Checks that the movie factory lists its type ids, turns a record's stream into a resource with
 * the same bytes, writes those bytes back out, and refuses a stream that ends early. Each test
 * builds its doubles on the stack: a byte stream goes into a record, and the factory gets the
 * record. The doubles answer 1 to AddRef and Release and free nothing, so scope alone ends them.
 * Movies handed out by the factory are released by the test that received them.
 */
#include "ui/flash/host/SwfFactory.h"
#include "ui/flash/host/SwfResource.h"

#include "app/resources/IDatabase.h"

#include "Core/AxlKernel/io/IStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// A stream over bytes that may claim more than it gives.
class cBytesStream final : public Zo::IO::IStream
{
public:
    // The claimed size is kept apart from the bytes: with four bytes and a claim of 10, GetSize
    // answers 10 while Read can give no more than 4.
    cBytesStream(std::vector<uint8_t> bytes, uint32_t claimedSize) : mBytes(std::move(bytes)), mClaimed(claimedSize) {}
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
    uint32_t GetType() override { return 1; }
    int32_t GetAccessFlags() override { return 3; }
    int32_t GetState() override { return 0; }
    bool Close() override { return true; }
    uint32_t GetSize() override { return mClaimed; }
    bool SetSize(uint32_t) override { return false; }
    int32_t GetPosition(int32_t) override { return int32_t(mPosition); }
    bool SetPosition(int32_t, int32_t) override { return false; }
    // Counts what is really left, not what is claimed. Read never moves the position past the end,
    // so the subtraction cannot wrap.
    uint32_t GetAvailable() override { return uint32_t(mBytes.size() - mPosition); }
    uint32_t Read(void* data, uint32_t size) override
    {
        // Asking for 10 of 4 bytes copies 4 and returns 4; asking again returns 0.
        const uint32_t n = std::min<uint32_t>(size, GetAvailable());
        std::memcpy(data, mBytes.data() + mPosition, n);
        mPosition += n;
        return n;
    }
    bool Flush() override { return true; }
    bool Write(const void* data, uint32_t size) override
    {
        const auto* bytes = static_cast<const uint8_t*>(data);
        // Appends at the end whatever the read position, and leaves the claimed size alone, so a
        // test looks at mBytes to see what was written.
        mBytes.insert(mBytes.end(), bytes, bytes + size);
        return true;
    }
    std::vector<uint8_t> mBytes;

private:
    uint32_t mClaimed;
    size_t mPosition = 0;
};

class cRecord final : public IDatabaseRecord
{
public:
    // Holds the stream without taking a reference, so the stream must outlive the record.
    cRecord(const Zo::ResourceKey& key, Zo::IO::IStream* stream) : mKey(key), mpStream(stream) {}
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
    int32_t GetRefCount() override { return 1; }
    const Zo::ResourceKey& GetKey() override { return mKey; }
    void SetKey(const Zo::ResourceKey& key) override { mKey = key; }
    Zo::IO::IStream* GetStream() override { return mpStream; }
    IDatabase* GetDatabase() override { return nullptr; }
    bool Reopen() override { return true; }
    bool Close() override { return true; }
    void Detach() override {}

private:
    Zo::ResourceKey mKey;
    Zo::IO::IStream* mpStream;
};

TEST(SwfFactoryTest, ServesTheTwoMovieTypes)
{
    cSwfFactory factory;
    EXPECT_EQ(factory.GetFactoryId(), 0x558122B8u);
    uint32_t types[3] = {};
    // A null buffer with no room asks for the number of types.
    EXPECT_EQ(factory.GetTypeIds(nullptr, 0), 2u);
    EXPECT_EQ(factory.GetTypeIds(types, 3), 2u);
    // FNV-1 of "gfx" and "swf", worked out by a script.
    EXPECT_EQ(types[0], 0x278CF8F2u);
    EXPECT_EQ(types[1], 0x2870786Fu);
    // With a buffer, the answer is limited by its room: 1 here, though two types exist.
    EXPECT_EQ(factory.GetTypeIds(types, 1), 1u);
}

TEST(SwfFactoryTest, ARecordIsReadWholeAndKeptAsRead)
{
    cSwfFactory factory;
    // The zero in the middle would cut the data to four bytes if it were handled as text.
    const std::vector<uint8_t> bytes = {'G', 'F', 'X', 0x0A, 0x00, 0xFF};
    cBytesStream stream(bytes, uint32_t(bytes.size()));
    const Zo::ResourceKey key{0x1234, kFlashTypeGfx, 0};
    cRecord record(key, &stream);
    IResourceObject* object = nullptr;
    ASSERT_TRUE(factory.CreateResource(&record, &object, nullptr, kFlashTypeGfx));
    auto* movie = dynamic_cast<cSwfResource*>(object);
    ASSERT_NE(movie, nullptr);
    // The one reference belongs to the caller and is given up by the Release at the end of the
    // test.
    EXPECT_EQ(movie->GetRefCount(), 1);
    EXPECT_EQ(movie->GetResourceKey(), key);
    EXPECT_EQ(std::vector<uint8_t>(movie->GetData(), movie->GetData() + movie->GetSize()), bytes);

    cBytesStream out({}, 0);
    cRecord target(key, &out);
    ASSERT_TRUE(factory.WriteResource(movie, &target, nullptr, kFlashTypeGfx));
    EXPECT_EQ(out.mBytes, bytes);
    object->Release();
}

TEST(SwfFactoryTest, AShortStreamFailsTheRead)
{
    cSwfFactory factory;
    cBytesStream stream({1, 2, 3, 4}, 10);
    cRecord record(Zo::ResourceKey{1, kFlashTypeSwf, 0}, &stream);
    // Starts as a non-null pointer that is never followed, so the null check below proves that a
    // failed create clears it.
    IResourceObject* object = reinterpret_cast<IResourceObject*>(&factory);
    EXPECT_FALSE(factory.CreateResource(&record, &object, nullptr, kFlashTypeSwf));
    EXPECT_EQ(object, nullptr);

    // A read into an existing movie replaces its bytes, and a failed one leaves none.
    IResourceObject* existing = nullptr;
    // Creation without a record succeeds too and gives a movie for ReadResource to fill.
    ASSERT_TRUE(factory.CreateResource(nullptr, &existing, nullptr, kFlashTypeSwf));
    cBytesStream good({9, 9}, 2);
    cRecord goodRecord(Zo::ResourceKey{2, kFlashTypeSwf, 0}, &good);
    ASSERT_TRUE(factory.ReadResource(&goodRecord, existing, nullptr, kFlashTypeSwf));
    EXPECT_EQ(static_cast<cSwfResource*>(existing)->GetSize(), 2u);
    // Claims five bytes and holds one. The size must fall from 2 to 0, so neither the old bytes
    // nor the partial read may stay.
    cBytesStream shortStream({1}, 5);
    cRecord shortRecord(Zo::ResourceKey{2, kFlashTypeSwf, 0}, &shortStream);
    EXPECT_FALSE(factory.ReadResource(&shortRecord, existing, nullptr, kFlashTypeSwf));
    EXPECT_EQ(static_cast<cSwfResource*>(existing)->GetSize(), 0u);
    existing->Release();
}

} // namespace
