#pragma once
// DatabasePackedFile: one package file ("DBPF", see PackageHeader.h and PFIndexModifiable.h)
// while the program uses it. It validates the file or makes a new one, keeps the index in
// memory, hands out record streams (PFRecordRead, PFRecordWrite), places written records in
// free space, and writes the index and then the header back on Flush. DatabaseBigPackedFile
// is its twin for "DBBF" files (64-bit offsets, split into 1 GiB pieces).
//
// Saving never overwrites what the file's current header refers to: records and the index
// always go to space that the index on disk does not use, space freed from records of that
// index is reused only after the next successful Flush, and the header is written last.
// A program that dies at any point of a save therefore leaves the old package or the new
// one. A Flush while records are being written stores them as they were: a record being
// replaced keeps its old entry and block until its writer closes, and one being created is
// left out of the index until then. Compaction writes a complete copy under a temporary name in the same folder
// ("TempDBPF_<package file name>_<random>.tmp") and renames it over the package; a copy
// left by a program that died meanwhile is removed when the package is next opened for
// writing.
//
// A package opened for writing holds an exclusive lock on its file (flock), so that a second
// program cannot write it at the same time. A file that is not a valid package is never
// overwritten: only an empty or new file becomes a new package.
//
// Option bits (SetOptions): 0x01 Flush compacts first when NeedsCompaction; 0x02 new blocks
// reuse holes (else they are appended); 0x08 the file is marked "BUSY" while open for
// writing; 0x10 the index always goes to a new block (which is how every save works here).

#include "app/resources/IDatabase.h"
#include "app/resources/package/FreeSpaceMap.h"
#include "app/resources/package/PackageHeader.h"
#include "app/resources/package/RecordInfo.h"

#include "Core/AxlKernel/memory/RefCountTemplate.h"
#include "Core/AxlKernel/thread/Mutex.h"

#include <atomic>
#include <map>
#include <string>
#include <vector>

namespace Zo::IO {
class BigFileStream;
class FileStream;
} // namespace Zo::IO

class PFIndexModifiable;
class PFRecordRead;
class PFRecordWrite;

class DatabasePackedFile : public Zo::tCounted<IDatabase>
{
public:
    static constexpr uint32_t kType = 0x2A43BD44u;
    static constexpr uint32_t kInterfaceId = 0x0226A25Bu;

    static constexpr uint32_t kOptionCompactOnFlush = 0x01;
    static constexpr uint32_t kOptionTrackFreeSpace = 0x02;
    static constexpr uint32_t kOptionBusy = 0x08;
    static constexpr uint32_t kOptionDeferredReuse = 0x10;
    static constexpr uint32_t kDefaultOptions = 0x13;
    static constexpr float kDefaultCompactionRatio = 0.15f;
    static constexpr float kDefaultKeepRatio = 0.95f;

    // Records of this many bytes and up to kMaxCompressSize are compressed when written.
    static constexpr uint32_t kMinCompressSize = 50;
    static constexpr uint32_t kMaxCompressSize = 16000000;
    // TryCompressRecord copies inputs of this size and more instead.
    static constexpr uint32_t kCompressCopyLimit = 40000000;
    // The large codec window is used up to this size, the small one above.
    static constexpr uint32_t kLargeWindowLimit = 250000;
    // A compressed record claiming a larger decoded size is refused (no writer makes one).
    static constexpr uint32_t kMaxDecodedSize = kCompressCopyLimit;

    // allocator: returned by GetAllocator (the package itself uses the general heap).
    explicit DatabasePackedFile(Zo::ICoreAllocator* allocator = nullptr);
    ~DatabasePackedFile() override;
    DatabasePackedFile(const DatabasePackedFile&) = delete;
    DatabasePackedFile& operator=(const DatabasePackedFile&) = delete;

    // IDatabase
    void* QueryInterface(uint32_t id) override;
    bool Init() override;
    bool Shutdown() override;
    uint32_t GetType() override { return kType; }
    int32_t GetRefCount() override { return RefCount(); }
    bool Lock(bool lock) override;
    // Fails when open, or for a file that is not a valid package (which is left as it is);
    // an empty or missing file opened for writing becomes a new package.
    bool Open(int32_t access, int32_t disposition, bool deferred = false) override;
    // Close(true).
    bool Close() override;
    int32_t GetAccessFlags() override { return mAccess; }
    // Writes the changed index and then the header, and syncs the file. False when anything
    // failed; the changes stay marked, so the next Flush tries again.
    bool Flush() override;
    const char16_t* GetPath() override { return mPath.c_str(); }
    bool SetPath(const char16_t* path) override;
    uint32_t GetKeys(std::vector<Zo::ResourceKey>* keys, IDatabaseKeyFilter* filter) override;
    bool OpenRecord(const Zo::ResourceKey& key, IDatabaseRecord** record, int32_t access, int32_t disposition,
                    bool allowLoad, RecordInfo* info) override;
    int32_t CountOpenRecords(const Zo::ResourceKey& key) override;
    bool CloseRecord(IDatabaseRecord* record) override;
    bool DeleteRecord(const Zo::ResourceKey& key) override;
    bool SetObserver(bool attach, IDatabaseObserver* observer, bool direct) override;
    Zo::ICoreAllocator* GetAllocator() override { return mAllocator; }

    // Closes every open record, flushes when asked, and closes the file. The result is false
    // when the flush failed.
    bool Close(bool flush);
    Zo::IO::IStream* GetStream() { return mStream; }
    // Only while closed: reads and writes go to this stream (which is referenced) instead of
    // the file named by the path; null returns to the file.
    bool SetStream(Zo::IO::IStream* stream);

    void SetOptions(uint32_t options, float compactionRatio = -1.0f);
    uint32_t GetOptions() const { return mOptions; }
    void SetCompressRecords(bool compress) { mCompressRecords = compress; }
    // True when compression is on and kMinCompressSize <= size <= kMaxCompressSize.
    bool ShouldCompressRecord(const Zo::ResourceKey& key, uint32_t size) const;
    // Tampak-compresses data into a new buffer; true (with the buffer, its size and code
    // 0xFFFF) only when it saves more than the keep ratio asks, else everything is cleared.
    bool TryCompressRecord(const void* data, uint32_t size, std::vector<uint8_t>& compressed, uint16_t& code) const;

    // Compaction (PackageCompaction.cpp): the share of holes in the data is above the ratio.
    bool NeedsCompaction();
    // Rewrites the package into a fresh file in the same folder and swaps it in. False, with
    // the package as it was, when it is closed, read-only, busy, or any record fails to copy.
    bool Compact();

    // A writer for key holding one reference (the caller's), when access has the write flag:
    // with the package bytes [start, end) as its content, or a copy of size bytes of data.
    // Null without the write flag, or when the content cannot be read or copied. The writer is
    // not an open record of the package until OpenRecord hands it out.
    PFRecordWrite* CreateRecordWriter(int32_t access, uint64_t start, uint64_t end, const Zo::ResourceKey& key);
    PFRecordWrite* CreateRecordWriterWithData(int32_t access, const void* data, uint32_t size,
                                              const Zo::ResourceKey& key);

    // Reads min(size, stored size) stored bytes of a record; false for an absent key.
    bool ReadRawRecord(const Zo::ResourceKey& key, void* buffer, uint32_t size);
    // Stores bytes as they are under key with the given sizes and code.
    bool WriteRawRecord(const Zo::ResourceKey& key, const void* data, uint32_t storedSize, uint32_t memorySize,
                        uint16_t code);
    uint32_t GetKeysInFileOrder(std::vector<Zo::ResourceKey>& keys);

    // Record I/O at an offset from the package start.
    bool ReadAt(void* buffer, uint64_t offset, uint32_t size);
    bool WriteAt(const void* data, uint64_t offset, uint32_t size);
    // Whether a compressed record of storedSize bytes may claim memorySize decoded bytes:
    // at most kMaxDecodedSize, and no more than the codec can expand storedSize to.
    static bool IsDecodedSizeAcceptable(uint32_t storedSize, uint32_t memorySize);
    // Reads and decodes a compressed record into decoded (memorySize bytes).
    bool ReadCompressedRecord(uint16_t code, uint64_t offset, uint32_t storedSize, uint32_t memorySize,
                              uint8_t* decoded);

    // Inspection, mostly for tests.
    const PackageHeader& Header() const { return mHeader; }
    uint64_t PackageStart() const { return mStart; }
    const FreeSpaceMap& FreeSpace() const { return mFreeSpace; }
    const FreeSpaceMap& DeferredSpace() const { return mDeferredSpace; }
    const PFIndexModifiable* Index() const { return mIndex; }
    bool IsBig() const { return mBig; }
    // A new name for a file that stages one of this package's records while it is rewritten:
    // beside the package, hidden, carrying this process (so that the next opening for writing
    // can tell one a killed writer left); empty for a package without a file of its own.
    std::u16string NewStagingPath() const;
    uint32_t HeaderSize() const { return mBig ? kBigPackageHeaderSize : kPackageHeaderSize; }

protected:
    // The twin's constructor.
    DatabasePackedFile(Zo::ICoreAllocator* allocator, bool big);

    bool Load();
    bool ReadHeader();
    bool InitNewHeader();
    bool WriteHeader();
    bool ReadIndex();
    bool WriteIndex();
    bool CheckRecordRanges();
    void EnsureModifiableIndex();
    void ResetSpace();

private:
    friend class PFRecordRead;
    friend class PFRecordWrite;
    using OpenRecords = std::multimap<Zo::ResourceKey, IDatabaseRecord*, bool (*)(const Zo::ResourceKey&, const Zo::ResourceKey&)>;

    bool ReadHeaderAt(uint64_t start);
    bool OpenStorage(int32_t disposition);
    void CloseStorage();
    // With the package's write lock held: removes the compaction copies of this package
    // that no live writer holds and the record staging files whose writer has ended
    // (PackageCompaction.cpp).
    void RemoveStaleCompactionFiles();
    uint64_t StorageSize();
    uint64_t DataSize();
    bool StorageRead(uint64_t fileOffset, void* buffer, uint32_t size, uint32_t* got);
    bool StorageWrite(uint64_t fileOffset, const void* data, uint32_t size);
    bool StorageSetSize(uint64_t fileSize);
    bool StorageFlush();
    bool AllocateSpace(uint32_t size, uint64_t& offset);
    void FreeSpaceBlock(uint64_t offset, uint64_t size, bool immediate);
    void FreeRecordBlock(const RecordInfo& info);
    // Frees the key's old block (per FreeRecordBlock) and sets its new, uncommitted entry.
    void ReplaceEntry(const Zo::ResourceKey& key, uint64_t offset, uint32_t storedSize, uint32_t memorySize,
                      uint16_t code);
    bool HasOpenRecords() const { return !mOpenRecords.empty(); }
    bool CloseWriteRecord(PFRecordWrite* record);
    void CloseAllRecords();

    bool mInitialised = false;
    bool mBig = false;
    Zo::ICoreAllocator* mAllocator = nullptr;
    int32_t mAccess = 0;
    int32_t mDeferredAccess = 0;
    bool mAcceptOutsideRecords = false;
    std::u16string mPath;
    Zo::IO::FileStream* mFile = nullptr;
    Zo::IO::BigFileStream* mBigFile = nullptr;
    Zo::IO::IStream* mOutsideStream = nullptr;
    Zo::IO::IStream* mStream = nullptr; // in use: mFile or mOutsideStream
    uint64_t mStart = 0;
    Zo::Thread::Mutex mIndexMutex;
    Zo::Thread::Mutex mIoMutex;
    PFIndexModifiable* mIndex = nullptr;
    bool mIndexChanged = false;
    uint32_t mSetting1 = 0;
    uint32_t mSetting2 = 0;
    bool mCompressRecords = true;
    float mKeepRatio = kDefaultKeepRatio;
    OpenRecords mOpenRecords;
    // Keys of records that writers are creating: their index entries are placeholders until
    // the writer closes, and no index written meanwhile names them.
    std::vector<Zo::ResourceKey> mUnwrittenKeys;
    PackageHeader mHeader;
    bool mHeaderChanged = false;
    uint32_t mOptions = kDefaultOptions;
    float mCompactionRatio = kDefaultCompactionRatio;
    FreeSpaceMap mFreeSpace;
    FreeSpaceMap mDeferredSpace;
    bool mFreeSpaceChanged = false;
    bool mCompacting = false;
    IDatabaseObserver* mObserver = nullptr;
};

// Copies every record (in file order for a package source) through CopyRecord; returns the
// number copied.
uint32_t CopyRecords(DatabasePackedFile* destination, IDatabase* source, IDatabaseKeyFilter* filter, bool move);
// Copies one record: stored bytes as they are between two packages, else through streams.
// With move, the source record is deleted once copied.
bool CopyRecord(DatabasePackedFile* destination, IDatabase* source, const Zo::ResourceKey& key, bool move);
