// The raw sound data load and save: the optional big-endian header, a stream of just the
// header, a short read, a header of 0xFFFFFFFF read as a value, and the bytes written back.
#include "bake/RawRecord.h"

#include "app/resources/IDatabase.h"
#include "Core/AxlKernel/io/IStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{

// A stream over bytes that may claim a larger size than it holds.
class cClaimingStream final : public Zo::IO::IStream
{
public:
    std::vector<uint8_t> mBytes;
    // The size reported to callers, independent of mBytes: with 9 claimed and 5 held, a read of 9
    // returns 5.
    uint32_t mClaimed = 0;
    uint32_t mPosition = 0;
    bool mWritable = true;

    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
    uint32_t GetType() override { return 0x5EED; }
    int32_t GetAccessFlags() override { return 3; }
    int32_t GetState() override { return 0; }
    bool Close() override { return true; }
    uint32_t GetSize() override { return mClaimed; }
    bool SetSize(uint32_t size) override { return mBytes.resize(size), mClaimed = size, true; }
    int32_t GetPosition(int32_t) override { return int32_t(mPosition); }
    // The second argument is ignored, so offsets count from the start. A negative offset is
    // refused and leaves the position alone; one past the end is accepted.
    bool SetPosition(int32_t offset, int32_t) override { return offset >= 0 && (mPosition = uint32_t(offset), true); }
    uint32_t GetAvailable() override { return mClaimed - std::min(mClaimed, mPosition); }
    uint32_t Read(void* data, uint32_t size) override
    {
        // The inner min keeps the unsigned subtraction from wrapping when the position is past the
        // end. With 5 bytes held, position 4 and size 4, n is 1.
        const uint32_t n = std::min<uint32_t>(size, uint32_t(mBytes.size()) - std::min<uint32_t>(mPosition, uint32_t(mBytes.size())));
        std::memcpy(data, mBytes.data() + mPosition, n);
        mPosition += n;
        return n;
    }
    bool Flush() override { return true; }
    bool Write(const void* data, uint32_t size) override
    {
        if (!mWritable)
            return false;
        // Grows the data only when the write runs past its end; an overwrite keeps the bytes after
        // it.
        if (mBytes.size() < mPosition + size)
            mBytes.resize(mPosition + size);
        std::memcpy(mBytes.data() + mPosition, data, size);
        mPosition += size;
        mClaimed = std::max<uint32_t>(mClaimed, mPosition);
        return true;
    }
};

// Owns its stream by value, and the reference counts of both are constants that free nothing, so a
// record can live on the stack but must outlast every use of its stream.
class cStreamRecord final : public IDatabaseRecord
{
public:
    cStreamRecord(std::vector<uint8_t> bytes, uint32_t claimed)
    {
        mStream.mBytes = std::move(bytes);
        mStream.mClaimed = claimed;
    }
    // Passes a copy of bytes on purpose: arguments have no fixed evaluation order, so with a move
    // here size() could be read from an emptied vector.
    explicit cStreamRecord(std::vector<uint8_t> bytes) : cStreamRecord(bytes, uint32_t(bytes.size())) {}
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

    Zo::ResourceKey mKey{0x11, 0x22, 0x33};
    cClaimingStream mStream;
    bool mNoStream = false;
};

// Holds one reference for the length of a scope, so the resource is released even when an ASSERT
// leaves the test early.
struct Held
{
    RawRecordResource* r = new RawRecordResource;
    Held() { r->AddRef(); }
    ~Held() { r->Release(); }
};

TEST(RawSoundData, LoadsWithAndWithoutTheHeader)
{
    struct Case
    {
        std::vector<uint8_t> mBytes;
        const char* mFlag;
        bool mLoads;
        std::vector<uint8_t> mData;
        uint32_t mHeader;
    };
    // In the third row the first four bytes are read high byte first, giving 0x01020304, and only
    // {5, 6} remain as data.
    const Case cases[] = {
        {{1, 2, 3, 4, 5, 6}, nullptr, true, {1, 2, 3, 4, 5, 6}, 0},
        {{1, 2, 3, 4, 5, 6}, "", true, {1, 2, 3, 4, 5, 6}, 0}, // an empty flag text is no flag
        {{1, 2, 3, 4, 5, 6}, "1", true, {5, 6}, 0x01020304},
        {{0xFF, 0xFF, 0xFF, 0xFF, 9}, "1", true, {9}, 0xFFFFFFFF}, // the value, not a failure
        {{0, 0, 0, 7}, "1", true, {}, 7},                         // just the header: empty data
        {{0, 0, 7}, "1", false, {}, 0},                           // shorter than its header
        {{}, nullptr, true, {}, 0},
    };
    for (const Case& c : cases) {
        cStreamRecord record(c.mBytes);
        Held held;
        uint32_t header = 0;
        EXPECT_EQ(LoadRawSoundData(&record, held.r, c.mFlag, &header), c.mLoads) << c.mBytes.size();
        // The key is expected even in the row that fails to load, so a failed load still changes
        // the resource.
        EXPECT_EQ(held.r->GetResourceKey(), record.mKey);
        ASSERT_EQ(held.r->GetSize(), c.mData.size());
        // A load of zero bytes still yields a non-null buffer. The pointer, not the size, tells
        // empty data from a failed load.
        EXPECT_EQ(held.r->GetBuffer() != nullptr, c.mLoads);
        if (!c.mData.empty()) {
            EXPECT_EQ(std::memcmp(held.r->GetBuffer(), c.mData.data(), c.mData.size()), 0);
        }
        EXPECT_EQ(header, c.mHeader);
    }
}

TEST(RawSoundData, AShortReadLeavesNoBuffer)
{
    Held held;
    // Loads three bytes first, so the checks below prove that a failed load drops the earlier
    // buffer instead of keeping it.
    cStreamRecord good({1, 2, 3});
    ASSERT_TRUE(LoadRawSoundData(&good, held.r, nullptr));
    cStreamRecord shorter({1, 2, 3, 4, 5}, 9); // claims 9 bytes, holds 5
    EXPECT_FALSE(LoadRawSoundData(&shorter, held.r, nullptr));
    EXPECT_EQ(held.r->GetBuffer(), nullptr);
    EXPECT_EQ(held.r->GetSize(), 0u);
    // The claimed 6 bytes would be enough for the four-byte header, so only the count returned by
    // the read, 2, reveals the failure.
    cStreamRecord headless({1, 2}, 6);
    EXPECT_FALSE(LoadRawSoundData(&headless, held.r, "h")) << "the header read comes short";
    EXPECT_EQ(held.r->GetSize(), 0u);
    cStreamRecord none({1});
    none.mNoStream = true;
    EXPECT_FALSE(LoadRawSoundData(&none, held.r, nullptr));
    EXPECT_FALSE(LoadRawSoundData(nullptr, held.r, nullptr));
    EXPECT_FALSE(LoadRawSoundData(&good, nullptr, nullptr));
}

TEST(RawSoundData, SavesTheBufferBack)
{
    Held held;
    cStreamRecord source({0, 0, 0, 1, 'p', 'c', 'm'});
    ASSERT_TRUE(LoadRawSoundData(&source, held.r, "1"));
    cStreamRecord target({});
    ASSERT_TRUE(SaveRawSoundData(held.r, &target));
    // The header is not written back: seven bytes were loaded, and the three after the header are
    // saved.
    EXPECT_EQ(target.mStream.mBytes, (std::vector<uint8_t>{'p', 'c', 'm'}));
    target.mStream.mWritable = false;
    EXPECT_FALSE(SaveRawSoundData(held.r, &target));
    target.mNoStream = true;
    EXPECT_FALSE(SaveRawSoundData(held.r, &target));
    // Never loaded, so its buffer is null, unlike that of a resource loaded with empty data.
    Held empty;
    cStreamRecord other({});
    EXPECT_FALSE(SaveRawSoundData(empty.r, &other)) << "no buffer";
}

} // namespace
