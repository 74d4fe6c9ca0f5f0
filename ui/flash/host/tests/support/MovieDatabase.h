/*
 * Lets a test stock movies under resource keys and serves them through the database interfaces.
 * Bytes added go into an ordered map, and opening a key allocates a record around its own copy of
 * them. The caller owns that record through its first reference, and the last Release deletes it.
 * The database only counts its references and never deletes itself, so whoever declares it decides
 * its lifetime. Records point back to it without holding a reference.
 */
#pragma once
// A database of records held in memory (key to bytes) for the host's tests: each open gives a
// record whose stream is a copy of the bytes.

#include "app/resources/IDatabase.h"

#include "Core/AxlKernel/io/MemoryStream.h"
#include "Core/AxlKernel/resources/ResourceKey.h"

#include <map>
#include <string>
#include <tuple>
#include <vector>

class cMovieRecord final : public IDatabaseRecord
{
public:
    // The stream is built on the vector's memory, so mBytes must stay declared before mStream:
    // members are initialised in declaration order, and the other way round the stream would take
    // the pointer of a vector not yet built.
    cMovieRecord(IDatabase* database, const Zo::ResourceKey& key, std::vector<uint8_t> bytes)
        : mpDatabase(database), mKey(key), mBytes(std::move(bytes)),
          mStream(mBytes.data(), uint32_t(mBytes.size()), true, false)
    {
        // With this extra reference, a user's matching AddRef and Release cannot bring the
        // stream's count to zero.
        mStream.AddRef(); // lives inside the record
    }
    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override
    {
        // The count is copied first because the member is gone after the delete.
        const int32_t count = --mRefCount;
        if (count == 0)
            delete this;
        return count;
    }
    int32_t GetRefCount() override { return mRefCount; }
    const Zo::ResourceKey& GetKey() override { return mKey; }
    // Changes the record's own key only; the entry in the database stays under the old one.
    void SetKey(const Zo::ResourceKey& key) override { mKey = key; }
    Zo::IO::IStream* GetStream() override { return &mStream; }
    IDatabase* GetDatabase() override { return mpDatabase; }
    bool Reopen() override { return true; }
    bool Close() override { return true; }
    void Detach() override {}

private:
    IDatabase* mpDatabase;
    Zo::ResourceKey mKey;
    std::vector<uint8_t> mBytes;
    Zo::IO::MemoryStream mStream;
    int32_t mRefCount = 1;
};

// FNV-1 hashes of lower-cased base names, worked out by a script.
constexpr uint32_t kContainerInstance = 0xDA55C55E; // "container"
constexpr uint32_t kFontsEnInstance = 0xA5A53C97;   // "fonts-en"

// The smallest container movie of the headless kit's form.
constexpr const char* kContainerMovieText = "QMFX 1\nfunction LoadMovie\nfunction UnloadMovie\nvariable gContainer\n";

class cMovieDatabase final : public IDatabase
{
public:
    // Adding a key again replaces its bytes, while records already open keep their earlier copy.
    void Add(const Zo::ResourceKey& key, std::vector<uint8_t> bytes) { mRecords[Less(key)] = std::move(bytes); }
    // A record holding the text.
    void AddText(const Zo::ResourceKey& key, const std::string& text) { Add(key, {text.begin(), text.end()}); }
    // Counts the records handed out; a missing key or a mere existence check leaves it as it is.
    int32_t mOpens = 0;

    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override { return --mRefCount; }
    void* QueryInterface(uint32_t) override { return nullptr; }
    bool Init() override { return true; }
    bool Shutdown() override { return true; }
    uint32_t GetType() override { return 0x4D4F5645u; }
    int32_t GetRefCount() override { return mRefCount; }
    bool Lock(bool) override { return true; }
    bool Open(int32_t, int32_t, bool) override { return true; }
    bool Close() override { return true; }
    int32_t GetAccessFlags() override { return 1; }
    bool Flush() override { return true; }
    const char16_t* GetPath() override { return u""; }
    bool SetPath(const char16_t*) override { return false; }
    uint32_t GetKeys(std::vector<Zo::ResourceKey>* keys, IDatabaseKeyFilter*) override
    {
        // Keys are appended to what the vector already holds, in map order, and the filter is not
        // consulted. The tuple positions must match those set in Less.
        for (const auto& [key, bytes] : mRecords)
            if (keys)
                keys->push_back(Zo::ResourceKey{std::get<0>(key), std::get<1>(key), std::get<2>(key)});
        return uint32_t(mRecords.size());
    }
    bool OpenRecord(const Zo::ResourceKey& key, IDatabaseRecord** record, int32_t, int32_t, bool, RecordInfo*) override
    {
        const auto found = mRecords.find(Less(key));
        if (found == mRecords.end())
            return false;
        // A null record pointer only asks whether the key exists.
        if (record)
        {
            ++mOpens;
            *record = new cMovieRecord(this, key, found->second);
        }
        return true;
    }
    int32_t CountOpenRecords(const Zo::ResourceKey&) override { return 0; }
    bool CloseRecord(IDatabaseRecord*) override { return true; }
    bool DeleteRecord(const Zo::ResourceKey&) override { return false; }
    bool SetObserver(bool, IDatabaseObserver*, bool) override { return true; }
    Zo::ICoreAllocator* GetAllocator() override { return nullptr; }

private:
    using cKey = std::tuple<uint32_t, uint32_t, uint32_t>;
    // Gives the map its ordering key rather than a comparison result: instance first, then type,
    // then group, so {1, 9, 0} comes before {2, 0, 0}.
    static cKey Less(const Zo::ResourceKey& key) { return {key.mInstance, key.mType, key.mGroup}; }
    std::map<cKey, std::vector<uint8_t>> mRecords;
    int32_t mRefCount = 1;
};
