/*
 * Replaces three interfaces around the UI root with versions that run in memory and leave a trace
 * to assert on. The database keeps plain byte vectors by key; opening one creates a record with
 * its own stream, and closing that record writes the stream back into the map. The movie manager
 * and the input handler do no real work: they append to string logs and return fixed or preset
 * answers.
 */
#pragma once
// Fakes of the UI root's neighbours for the tests, the benchmarks and the fuzz targets: a
// record database in memory whose records can be read and written, a movie capture that
// records what it is asked, and an input handler that logs and answers as told.

#include "app/resources/IDatabase.h"
#include "app/script/modes/IModeInputHandler.h"
#include "sharing/IMovieManager.h"

#include "Core/AxlKernel/io/MemoryStream.h"
#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace UIWindowsTesting {

using KeyTuple = std::tuple<uint32_t, uint32_t, uint32_t>;

class cMemoryDatabase;

// A record works on its own stream, so what is written stays invisible to the database until
// Close. Releasing it without Close discards the writes. It keeps a plain pointer to the database,
// which must outlive it.
class cMemoryRecord final : public IDatabaseRecord
{
public:
    cMemoryRecord(cMemoryDatabase* database, const Zo::ResourceKey& key, const std::vector<uint8_t>& bytes);
    int32_t AddRef() override { return ++mRefCount; }
    // The count starts at 1 for whoever opened the record, and the last release deletes it. The
    // count is copied to a local because the member is gone after the delete.
    int32_t Release() override
    {
        const int32_t count = --mRefCount;
        if (count == 0)
            delete this;
        return count;
    }
    int32_t GetRefCount() override { return mRefCount; }
    const Zo::ResourceKey& GetKey() override { return mKey; }
    void SetKey(const Zo::ResourceKey& key) override { mKey = key; }
    // The stream is a member of the record, so this pointer is valid only as long as the record
    // is.
    Zo::IO::IStream* GetStream() override { return &mStream; }
    IDatabase* GetDatabase() override;
    bool Reopen() override { return true; }
    bool Close() override;
    void Detach() override {}

private:
    cMemoryDatabase* mpDatabase;
    Zo::ResourceKey mKey;
    Zo::IO::MemoryStream mStream;
    int32_t mRefCount = 1;
};

// Holds the stored bytes and counts opens and closes for the tests. The map and counters are
// public so that a test can prepare or inspect them directly, without going through a record.
class cMemoryDatabase final : public IDatabase
{
public:
    // Replaces the bytes of a key that is already present.
    void Add(const Zo::ResourceKey& key, std::vector<uint8_t> bytes) { mRecords[Tuple(key)] = std::move(bytes); }
    // The returned pointer refers into the map: adding other keys leaves it valid, but deleting
    // this record ends it.
    const std::vector<uint8_t>* Find(const Zo::ResourceKey& key) const
    {
        auto found = mRecords.find(Tuple(key));
        return found == mRecords.end() ? nullptr : &found->second;
    }
    static KeyTuple Tuple(const Zo::ResourceKey& key) { return {key.mInstance, key.mType, key.mGroup}; }

    int32_t mOpens = 0;
    int32_t mCloses = 0;
    std::vector<Zo::ResourceKey> mOpened;
    std::map<KeyTuple, std::vector<uint8_t>> mRecords;

    int32_t AddRef() override { return ++mRefCount; }
    // Only counts and never deletes, so the database can be a plain member or local whose owner
    // decides its lifetime.
    int32_t Release() override { return --mRefCount; }
    void* QueryInterface(uint32_t) override { return nullptr; }
    bool Init() override { return true; }
    bool Shutdown() override { return true; }
    uint32_t GetType() override { return 0x4D454D44u; }
    int32_t GetRefCount() override { return mRefCount; }
    bool Lock(bool) override { return true; }
    bool Open(int32_t, int32_t, bool) override { return true; }
    bool Close() override { return true; }
    int32_t GetAccessFlags() override { return 3; }
    bool Flush() override { return true; }
    const char16_t* GetPath() override { return u""; }
    bool SetPath(const char16_t*) override { return false; }
    // Appends to the vector without clearing it and ignores the filter. The return value is the
    // number of stored records, also when no vector is given.
    uint32_t GetKeys(std::vector<Zo::ResourceKey>* keys, IDatabaseKeyFilter*) override
    {
        if (keys)
            for (const auto& entry : mRecords)
                keys->push_back(
                    Zo::ResourceKey{std::get<0>(entry.first), std::get<1>(entry.first), std::get<2>(entry.first)});
        return uint32_t(mRecords.size());
    }
    // Access 2 opens a record for writing, made empty; reads need the record.
    bool OpenRecord(const Zo::ResourceKey& key, IDatabaseRecord** record, int32_t access, int32_t, bool,
                    RecordInfo*) override
    {
        auto found = mRecords.find(Tuple(key));
        // With access 1 a missing key fails here; with access 2 or 3 it passes, as the write bit
        // is set.
        if (found == mRecords.end() && !(access & 2))
            return false;
        // A call without an output pointer only asks whether the open would succeed, so it makes
        // no record and is not counted in mOpens or mOpened.
        if (!record)
            return true;
        ++mOpens;
        mOpened.push_back(key);
        // The record's constructor takes a reference to a vector, so an empty one is kept for
        // opens that start with no bytes. The stored bytes of an existing key stay in the map
        // until the record is closed.
        static const std::vector<uint8_t> kEmpty;
        *record = new cMemoryRecord(this, key, (access & 2) || found == mRecords.end() ? kEmpty : found->second);
        return true;
    }
    int32_t CountOpenRecords(const Zo::ResourceKey&) override { return 0; }
    // Does not touch the record: written bytes reach the map only through the record's own Close.
    bool CloseRecord(IDatabaseRecord*) override { return true; }
    bool DeleteRecord(const Zo::ResourceKey& key) override { return mRecords.erase(Tuple(key)) != 0; }
    bool SetObserver(bool, IDatabaseObserver*, bool) override { return false; }
    Zo::ICoreAllocator* GetAllocator() override { return nullptr; }

private:
    int32_t mRefCount = 1;
};

inline cMemoryRecord::cMemoryRecord(cMemoryDatabase* database, const Zo::ResourceKey& key,
                                    const std::vector<uint8_t>& bytes)
    : mpDatabase(database), mKey(key)
{
    mStream.AddRef(); // lives inside the record
    // Lets the stream grow while it is written, which a record opened empty relies on.
    mStream.SetOption(Zo::IO::MemoryStream::kOptionResizable, 1.0f);
    if (!bytes.empty())
        mStream.SetData(const_cast<uint8_t*>(bytes.data()), uint32_t(bytes.size()), false, true, nullptr);
}

// Defined after the database class because turning its pointer into an IDatabase pointer needs the
// complete type.
inline IDatabase* cMemoryRecord::GetDatabase()
{
    return mpDatabase;
}

// Closing keeps what was written as the record's bytes.
inline bool cMemoryRecord::Close()
{
    ++mpDatabase->mCloses;
    const auto* data = static_cast<const uint8_t*>(mStream.GetData());
    // An empty stream stores nothing, so opening for writing and closing without a write leaves
    // the earlier bytes in place and creates no key. A record opened for reading also passes here
    // and puts its bytes back.
    if (mStream.GetSize() > 0 && data)
        mpDatabase->mRecords[cMemoryDatabase::Tuple(mKey)].assign(data, data + mStream.GetSize());
    return true;
}

// Playing a movie is always refused, while recording is only a flag that StartRecording sets and
// StopRecording clears. The log keeps the order of the calls.
class cRecordingMovieManager final : public IMovieManager
{
public:
    bool Play(const Zo::ResourceKey&, const cMoviePlayRequest&) override { return false; }
    bool IsPlaying() override { return false; }
    void Skip() override {}
    void Stop() override {}
    bool IsRecording() override { return mRecording; }
    void StopRecording() override
    {
        mLog.push_back("stop");
        mRecording = false;
    }
    // Keeps a copy of the settings as they arrive and leaves the caller's unchanged.
    void ConfigureRecording(const cPropertyList*, cMovieCaptureSettings& settings) override
    {
        mLog.push_back("configure");
        mSettings = settings;
    }
    bool StartRecording(const char16_t* name, const cMovieCaptureSettings&) override
    {
        mLog.push_back("start");
        // A null name is stored as empty text, since a string cannot be assigned from a null
        // pointer.
        mName = name ? name : u"";
        mRecording = true;
        return true;
    }

    bool mRecording = false;
    std::vector<std::string> mLog;
    std::u16string mName;
    cMovieCaptureSettings mSettings;
};

// Logs each call as "name a b ..." and answers mAnswer.
class cRecordingInputHandler final : public IModeInputHandler
{
public:
    explicit cRecordingInputHandler(std::string name) : mName(std::move(name)) {}
    bool OnInputNotify(uint32_t value) override { return Log("focus", {int32_t(value)}); }
    bool OnKeyDown(uint32_t key, uint32_t modifiers) override { return Log("keyDown", {int32_t(key), int32_t(modifiers)}); }
    bool OnKeyUp(uint32_t key, uint32_t modifiers) override { return Log("keyUp", {int32_t(key), int32_t(modifiers)}); }
    bool OnMouseDown(uint32_t button, int32_t x, int32_t y, uint32_t modifiers) override
    {
        return Log("mouseDown", {int32_t(button), x, y, int32_t(modifiers)});
    }
    bool OnMouseUp(uint32_t button, int32_t x, int32_t y, uint32_t modifiers) override
    {
        return Log("mouseUp", {int32_t(button), x, y, int32_t(modifiers)});
    }
    bool OnMouseMove(int32_t x, int32_t y, uint32_t modifiers) override { return Log("move", {x, y, int32_t(modifiers)}); }
    bool OnMouseWheel(int32_t delta, int32_t x, int32_t y, uint32_t modifiers) override
    {
        return Log("wheel", {delta, x, y, int32_t(modifiers)});
    }

    bool mAnswer = false;
    // Several handlers can point at one vector, which then shows the order of calls across them.
    // The vector is not owned and must outlive its use here.
    std::vector<std::string>* mpShared = nullptr;
    std::vector<std::string> mCalls;

private:
    // A handler named "a" that gets a move to 3, 4 with no modifiers logs "a.move 3 4 0". Values
    // are printed as signed, so an unsigned argument above 0x7FFFFFFF appears negative.
    bool Log(const char* what, std::initializer_list<int32_t> values)
    {
        std::string line = mName + "." + what;
        for (int32_t v : values)
            line += " " + std::to_string(v);
        mCalls.push_back(line);
        if (mpShared)
            mpShared->push_back(line);
        return mAnswer;
    }
    std::string mName;
};

} // namespace UIWindowsTesting
