#pragma once
// IDatabase: the interface of every record database (package files, loose folders, record
// caches). Records are addressed by Zo::ResourceKey and handed out as IDatabaseRecord
// objects whose stream reads and writes the record's bytes.
//
// Access flags: 1 read, 2 write (3 both). Dispositions (as Zo::IO::FileStream::Open):
// 1 create new, 2 create always, 3 open existing, 4 open always, 5 truncate existing,
// 6 default (open always for writing, open existing for reading).

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>
#include <vector>

namespace Zo {
class ICoreAllocator;
}
namespace Zo::IO {
class IStream;
}

struct RecordInfo;
class IDatabase;

// What GetType answers for a database over a folder of loose files (DatabaseDirectoryFiles).
constexpr uint32_t kDirectoryDatabaseType = 0x34728492u;

// Interface id that every reference-counted kernel object answers with itself.
constexpr uint32_t kRefCountInterfaceId = 0xEE3F516Eu;

// Chooses the keys a listing returns.
class IDatabaseKeyFilter
{
public:
    virtual ~IDatabaseKeyFilter() = default;
    virtual bool Accept(const Zo::ResourceKey& key, const RecordInfo& info) = 0;
};

// One object a database tells about itself; see IDatabase::SetObserver.
class IDatabaseObserver
{
public:
    virtual ~IDatabaseObserver() = default;
    // Called with (true, database) when attached and (false, database) when detached.
    virtual bool Attach(bool attach, IDatabase* database) = 0;
};

// A record handed out by a database. The record keeps an open count (1 when handed out):
// Close lowers it and gives the record back to its database at 0.
class IDatabaseRecord
{
public:
    virtual ~IDatabaseRecord() = default;
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;
    virtual int32_t GetRefCount() = 0;
    virtual const Zo::ResourceKey& GetKey() = 0;
    virtual void SetKey(const Zo::ResourceKey& key) = 0;
    virtual Zo::IO::IStream* GetStream() = 0;
    virtual IDatabase* GetDatabase() = 0;
    // One more open count, only while the record is open.
    virtual bool Reopen() = 0;
    // False when already closed; otherwise one open count less, and at 0 the database's
    // CloseRecord result.
    virtual bool Close() = 0;
    // Cuts the record off its database: no access any more and no call back into it.
    virtual void Detach() = 0;
};

class IDatabase
{
public:
    virtual ~IDatabase() = default;

    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;
    // The object for an interface id, or null for ids it does not know.
    virtual void* QueryInterface(uint32_t id) = 0;

    virtual bool Init() = 0;
    virtual bool Shutdown() = 0;
    virtual uint32_t GetType() = 0;
    virtual int32_t GetRefCount() = 0;
    // True takes the database's lock, false releases it.
    virtual bool Lock(bool lock) = 0;
    virtual bool Open(int32_t access, int32_t disposition, bool deferred) = 0;
    virtual bool Close() = 0;
    virtual int32_t GetAccessFlags() = 0;
    virtual bool Flush() = 0;
    virtual const char16_t* GetPath() = 0;
    virtual bool SetPath(const char16_t* path) = 0;
    // Appends the accepted keys (all without a filter) to keys when given; returns how many.
    virtual uint32_t GetKeys(std::vector<Zo::ResourceKey>* keys, IDatabaseKeyFilter* filter) = 0;
    // Without a record only answers whether the key exists (filling info when given).
    virtual bool OpenRecord(const Zo::ResourceKey& key, IDatabaseRecord** record, int32_t access,
                            int32_t disposition, bool allowLoad, RecordInfo* info) = 0;
    virtual int32_t CountOpenRecords(const Zo::ResourceKey& key) = 0;
    virtual bool CloseRecord(IDatabaseRecord* record) = 0;
    virtual bool DeleteRecord(const Zo::ResourceKey& key) = 0;
    virtual bool SetObserver(bool attach, IDatabaseObserver* observer, bool direct) = 0;
    virtual Zo::ICoreAllocator* GetAllocator() = 0;
};
