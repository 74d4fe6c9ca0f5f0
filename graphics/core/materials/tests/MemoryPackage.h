/*
 * Implements the database interface over a map from key to bytes, so a test can seed mRecords
 * directly and read back what was written. OpenRecord hands out a cRecord whose stream is a
 * separate copy: a read open fills it from the map, a write open starts it empty, and Close on a
 * write record puts the whole stream back into the map. Records hold a plain pointer to the
 * package, so the package must outlive them.
 */
#pragma once
// A package kept in memory for the material manager tests: records by key, opened for
// reading or (re)written whole, with a count of the opens.

#include "app/resources/IDatabase.h"
#include "app/resources/ResourceKeyOrder.h"
#include "Core/AxlKernel/io/MemoryStream.h"

#include <cstring>
#include <map>
#include <vector>

namespace MaterialTest {

class cMemoryPackage : public IDatabase
{
public:
    std::map<Zo::ResourceKey, std::vector<uint8_t>, ResourceKeyLess> mRecords;
    // Successful opens in call order; a read refused for a missing key adds nothing here.
    std::vector<std::pair<Zo::ResourceKey, int32_t>> mOpened; // key and access of each open

    // One open of one record. It starts with a single reference that belongs to the opener and
    // deletes itself when the count reaches zero.
    class cRecord : public IDatabaseRecord
    {
    public:
        cRecord(cMemoryPackage* package, const Zo::ResourceKey& key, bool write)
            : mPackage(package), mKey(key), mWrite(write)
        {
            mStream.SetOption(Zo::IO::MemoryStream::kOptionResizable, 1.0f);
            if (!write)
            {
                const std::vector<uint8_t>& bytes = package->mRecords[key];
                if (!bytes.empty())
                    mStream.Write(bytes.data(), uint32_t(bytes.size()));
                // The write above moved the position to the end, so it goes back for a reader to
                // start at the first byte.
                mStream.SetPosition(0);
            }
        }
        int32_t AddRef() override { return ++mRefs; }
        int32_t Release() override
        {
            const int32_t n = --mRefs;
            if (n == 0)
                delete this;
            return n;
        }
        int32_t GetRefCount() override { return mRefs; }
        const Zo::ResourceKey& GetKey() override { return mKey; }
        void SetKey(const Zo::ResourceKey& key) override { mKey = key; }
        Zo::IO::IStream* GetStream() override { return &mStream; }
        IDatabase* GetDatabase() override { return mPackage; }
        bool Reopen() override { return true; }
        // Commits a write: the stored bytes are replaced, not appended to. Releasing a write
        // record without closing it leaves the map as it was.
        bool Close() override
        {
            if (mWrite)
            {
                const auto* data = static_cast<const uint8_t*>(mStream.GetData());
                mPackage->mRecords[mKey] = data ? std::vector<uint8_t>(data, data + mStream.GetSize())
                                                : std::vector<uint8_t>();
            }
            return true;
        }
        void Detach() override {}

    private:
        cMemoryPackage* mPackage;
        Zo::ResourceKey mKey;
        bool mWrite;
        int32_t mRefs = 1;
        Zo::IO::MemoryStream mStream;
    };

    // Counting is inert, since the test owns the package and no Release may delete it.
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
    void* QueryInterface(uint32_t) override { return nullptr; }
    bool Init() override { return true; }
    bool Shutdown() override { return true; }
    uint32_t GetType() override { return 0; }
    int32_t GetRefCount() override { return 1; }
    bool Lock(bool) override { return true; }
    bool Open(int32_t, int32_t, bool) override { return true; }
    bool Close() override { return true; }
    int32_t GetAccessFlags() override { return 3; }
    bool Flush() override { return true; }
    const char16_t* GetPath() override { return u""; }
    bool SetPath(const char16_t*) override { return false; }
    // Appends to the list without clearing it and ignores the filter; with a null list it still
    // returns the number of records.
    uint32_t GetKeys(std::vector<Zo::ResourceKey>* keys, IDatabaseKeyFilter*) override
    {
        for (const auto& [key, bytes] : mRecords)
            if (keys)
                keys->push_back(key);
        return uint32_t(mRecords.size());
    }
    bool OpenRecord(const Zo::ResourceKey& key, IDatabaseRecord** record, int32_t access, int32_t, bool,
                    RecordInfo*) override
    {
        // Access 2 means write and needs no existing record. Every other value is a read, which
        // fails on a missing key, so cRecord's lookup by operator[] never inserts one.
        const bool write = access == 2;
        if (!write && !mRecords.count(key))
            return false;
        mOpened.emplace_back(key, access);
        if (record)
            *record = new cRecord(this, key, write);
        return true;
    }
    int32_t CountOpenRecords(const Zo::ResourceKey&) override { return 0; }
    bool CloseRecord(IDatabaseRecord*) override { return true; }
    bool DeleteRecord(const Zo::ResourceKey& key) override { return mRecords.erase(key) > 0; }
    bool SetObserver(bool, IDatabaseObserver*, bool) override { return true; }
    Zo::ICoreAllocator* GetAllocator() override { return nullptr; }
};

} // namespace MaterialTest
