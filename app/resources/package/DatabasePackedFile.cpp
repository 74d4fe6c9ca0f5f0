/*
 * Keeps keyed records in a package whose header names an index and whose index names the block of
 * each record. Opening reads header and index, then rebuilds the map of used space from them.
 * Closing a record writer places its contents in a block and changes the index in memory; Flush
 * later writes the index and then the header. Blocks that the index on disk may still name wait in
 * a second map until a Flush succeeds. The index lock is taken before the I/O lock, and both must
 * be recursive because methods holding them call others that lock again.
 */
#include "app/resources/package/DatabasePackedFile.h"

#include "app/resources/package/PFIndexModifiable.h"
#include "app/resources/package/PFRecordRead.h"
#include "app/resources/package/PFRecordWrite.h"

#include "Core/AxlKernel/io/BigFileStream.h"
#include "Core/AxlKernel/io/CaseInsensitivePath.h"
#include "Core/AxlKernel/io/FileStream.h"
#include "Core/AxlKernel/io/Tampak.h"
#include "Core/AxlKernel/memory/IntrusivePtr.h"
#include "Core/AxlKernel/trace/TraceHelper.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

using Zo::Thread::AutoMutex;

namespace {

// Orders by instance, then group, then type. The table of open records uses this order, so two
// keys count as equal there when all three parts match.
bool KeyLess(const Zo::ResourceKey& a, const Zo::ResourceKey& b)
{
    if (a.mInstance != b.mInstance)
        return a.mInstance < b.mInstance;
    if (a.mGroup != b.mGroup)
        return a.mGroup < b.mGroup;
    return a.mType < b.mType;
}

// The deferred map never lowers its end: every block freed into it stays a hole.
constexpr int64_t kDeferredEnd = std::numeric_limits<int64_t>::max();

// The longest copy of the codec is 1,028 bytes for a 4-byte command: no valid stream
// decodes to more than this many bytes per stored byte.
constexpr uint64_t kMaxExpansion = 257;

// An access of 0 marks a closed package, so a false result covers both closed and read-only.
bool Writable(int32_t access)
{
    return (access & Zo::IO::kAccessFlagWrite) != 0;
}

} // namespace

DatabasePackedFile::DatabasePackedFile(Zo::ICoreAllocator* allocator) : DatabasePackedFile(allocator, false) {}

DatabasePackedFile::DatabasePackedFile(Zo::ICoreAllocator* allocator, bool big)
    : mBig(big), mAllocator(allocator), mOpenRecords(&KeyLess)
{
    if (big)
        mOptions = kDefaultOptions & ~kOptionCompactOnFlush;
}

DatabasePackedFile::~DatabasePackedFile()
{
    Shutdown();
}

void* DatabasePackedFile::QueryInterface(uint32_t id)
{
    // Each layout answers to its own interface id, so a caller asking for the ordinary package is
    // not handed a big one.
    if (id == (mBig ? 0x06492C5Fu : kInterfaceId))
        return this;
    if (id == kRefCountInterfaceId)
        return static_cast<IDatabase*>(this);
    return nullptr;
}

bool DatabasePackedFile::Init()
{
    mInitialised = true;
    return true;
}

bool DatabasePackedFile::Shutdown()
{
    if (!mInitialised)
        return true;
    if (mAccess)
        Close(true);
    delete mIndex;
    mIndex = nullptr;
    // mStream borrows the outside stream without a reference of its own, so both pointers are
    // cleared together once the one reference is released.
    if (mOutsideStream)
    {
        mOutsideStream->Release();
        mOutsideStream = nullptr;
        mStream = nullptr;
    }
    mInitialised = false;
    return true;
}

bool DatabasePackedFile::Lock(bool lock)
{
    return lock ? mIndexMutex.Lock() >= 1 : mIndexMutex.Unlock() >= 0;
}

// Returns a writer holding one reference for the caller, or null. Equal start and end give an
// empty writer; otherwise the stored bytes of that range are loaded first. A range longer than 32
// bits can express is refused, since stored sizes are 32-bit.
PFRecordWrite* DatabasePackedFile::CreateRecordWriter(int32_t access, uint64_t start, uint64_t end,
                                                      const Zo::ResourceKey& key)
{
    if (!Writable(access) || end < start || end - start > 0xFFFFFFFFu)
        return nullptr;
    auto* writer = new (std::nothrow) PFRecordWrite(this, key);
    if (!writer)
        return nullptr;
    writer->AddRef();
    if (end != start && !writer->LoadFromPackage(start, uint32_t(end - start)))
    {
        writer->Detach();
        writer->Release();
        return nullptr;
    }
    return writer;
}

PFRecordWrite* DatabasePackedFile::CreateRecordWriterWithData(int32_t access, const void* data, uint32_t size,
                                                              const Zo::ResourceKey& key)
{
    // Null data is accepted when the size is 0, which gives an empty writer.
    if (!Writable(access) || (!data && size != 0))
        return nullptr;
    auto* writer = new (std::nothrow) PFRecordWrite(this, key);
    if (!writer)
        return nullptr;
    writer->AddRef();
    if (size != 0 && !writer->LoadFromBuffer(data, size))
    {
        writer->Detach();
        writer->Release();
        return nullptr;
    }
    return writer;
}

bool DatabasePackedFile::SetPath(const char16_t* path)
{
    AutoMutex lock(mIndexMutex);
    if (mAccess)
        return false;
    mPath = path ? path : u"";
    return true;
}

bool DatabasePackedFile::SetStream(Zo::IO::IStream* stream)
{
    AutoMutex lock(mIndexMutex);
    // The stream can be exchanged only while the package is closed, and the big layout takes none
    // at all.
    if (mAccess || mBig)
        return false;
    zostl::IntrusivePtrAssign(mOutsideStream, stream);
    mStream = stream;
    return true;
}

void DatabasePackedFile::SetOptions(uint32_t options, float compactionRatio)
{
    AutoMutex lock(mIndexMutex);
    mOptions = options;
    // A negative ratio changes the options and leaves the present ratio as it was.
    if (compactionRatio >= 0.0f)
        mCompactionRatio = compactionRatio;
}

// ---- storage ----

bool DatabasePackedFile::OpenStorage(int32_t disposition)
{
    // The storage is chosen in a fixed order: pieces of a big file, then the outside stream, then
    // a file of its own at mPath. mAccess must already be set, because each branch opens or checks
    // with it.
    if (mBig)
    {
        mBigFile = new Zo::IO::BigFileStream();
        if (mBigFile->SetPath(mPath.c_str()) &&
            mBigFile->Open(mAccess, disposition, Zo::IO::kShareRead, Zo::IO::kUsageRandom))
            return true;
        delete mBigFile;
        mBigFile = nullptr;
        return false;
    }
    if (mOutsideStream)
    {
        // The stream must offer all the rights the package wants. The disposition plays no part
        // here, as the stream is already open.
        if ((mOutsideStream->GetAccessFlags() & mAccess) != mAccess)
            return false;
        mStream = mOutsideStream;
        return true;
    }
    mFile = new Zo::IO::FileStream(mPath.c_str());
    mFile->AddRef();
    if (!mFile->Open(mAccess, disposition, Zo::IO::kShareRead, Zo::IO::kUsageRandom))
    {
        mFile->Release();
        mFile = nullptr;
        return false;
    }
    mStream = mFile;
    if (mAccess & Zo::IO::kAccessFlagWrite)
        RemoveStaleCompactionFiles();
    return true;
}

void DatabasePackedFile::CloseStorage()
{
    AutoMutex io(mIoMutex);
    if (mBigFile)
    {
        mBigFile->Close();
        delete mBigFile;
        mBigFile = nullptr;
    }
    if (mFile)
    {
        mFile->Close();
        mFile->Release();
        mFile = nullptr;
    }
    // An outside stream is neither closed nor released here, so the package can be opened on it
    // again.
    mStream = mOutsideStream;
}

// Size of the whole file, including anything in front of the package. A failed query reports 0.
uint64_t DatabasePackedFile::StorageSize()
{
    AutoMutex io(mIoMutex);
    if (mBigFile)
    {
        const uint64_t size = mBigFile->GetSize();
        return mBigFile->GetState() == 0 ? size : 0;
    }
    if (!mStream)
        return 0;
    const uint32_t size = mStream->GetSize();
    return size == Zo::IO::kSizeTypeError ? 0 : size;
}

uint64_t DatabasePackedFile::DataSize()
{
    // Offsets in the header and index count from mStart. With a package starting at 200 in a file
    // of 1000 bytes, the data size is 800.
    const uint64_t size = StorageSize();
    return size > mStart ? size - mStart : 0;
}

// Reads until size bytes have arrived or the storage gives no more. A short read returns false but
// still reports the count through got; when positioning fails, got is left untouched.
bool DatabasePackedFile::StorageRead(uint64_t fileOffset, void* buffer, uint32_t size, uint32_t* got)
{
    // Positioning and reading share one file position, so the lock must cover both or another
    // thread could move it in between.
    AutoMutex io(mIoMutex);
    uint32_t total = 0;
    uint8_t* out = static_cast<uint8_t*>(buffer);
    if (mBigFile)
    {
        if (!mBigFile->SetPosition(int64_t(fileOffset), Zo::IO::kPositionTypeBegin))
            return false;
        while (total < size)
        {
            const int64_t n = mBigFile->Read(out + total, size - total);
            if (n <= 0)
                break;
            total += uint32_t(n);
        }
    }
    else
    {
        // Stream positions are signed 32-bit values, so a larger offset would turn negative in the
        // cast.
        if (!mStream || fileOffset > uint64_t(std::numeric_limits<int32_t>::max()) ||
            !mStream->SetPosition(int32_t(fileOffset), Zo::IO::kPositionTypeBegin))
            return false;
        while (total < size)
        {
            const uint32_t n = mStream->Read(out + total, size - total);
            if (n == 0 || n == Zo::IO::kSizeTypeError)
                break;
            total += n;
        }
    }
    if (got)
        *got = total;
    return total == size;
}

bool DatabasePackedFile::StorageWrite(uint64_t fileOffset, const void* data, uint32_t size)
{
    AutoMutex io(mIoMutex);
    if (mBigFile)
        return mBigFile->SetPosition(int64_t(fileOffset), Zo::IO::kPositionTypeBegin) && mBigFile->Write(data, size);
    // The end may be exactly 2147483648, because the last byte written then lies at 2147483647,
    // the highest position the stream can take.
    if (!mStream || fileOffset + size > uint64_t(std::numeric_limits<int32_t>::max()) + 1)
        return false;
    return mStream->SetPosition(int32_t(fileOffset), Zo::IO::kPositionTypeBegin) && mStream->Write(data, size);
}

bool DatabasePackedFile::StorageSetSize(uint64_t fileSize)
{
    AutoMutex io(mIoMutex);
    if (mBigFile)
        return mBigFile->SetSize(fileSize);
    return mStream && fileSize <= std::numeric_limits<uint32_t>::max() && mStream->SetSize(uint32_t(fileSize));
}

bool DatabasePackedFile::StorageFlush()
{
    AutoMutex io(mIoMutex);
    if (mBigFile)
        return mBigFile->Flush();
    return mStream && mStream->Flush();
}

// Takes an offset relative to the package start. An empty read succeeds without touching the
// storage, so its offset does not matter.
bool DatabasePackedFile::ReadAt(void* buffer, uint64_t offset, uint32_t size)
{
    if (size == 0)
        return true;
    return StorageRead(mStart + offset, buffer, size, nullptr);
}

bool DatabasePackedFile::WriteAt(const void* data, uint64_t offset, uint32_t size)
{
    if (!Writable(mAccess))
        return false;
    if (size == 0)
        return true;
    // The limit applies to the package itself, before mStart is added; StorageWrite then checks
    // the position in the file.
    if (!mBig && offset + size > kPackageSizeLimit)
        return false;
    return StorageWrite(mStart + offset, data, size);
}

// ---- open, load, header and index ----

bool DatabasePackedFile::Open(int32_t access, int32_t disposition, bool deferred)
{
    AutoMutex lock(mIndexMutex);
    if (mAccess)
        return false;
    // A deferred open only notes the access. The package still counts as closed until a later call
    // opens it.
    if (deferred)
    {
        mDeferredAccess = access;
        return true;
    }
    if (!mInitialised || (access & Zo::IO::kAccessFlagReadWrite) == 0)
        return false;
    const bool writing = Writable(access);
    // Write access is widened to read and write, since the header and index have to be read back
    // even by a caller who only writes.
    mAccess = writing ? Zo::IO::kAccessFlagReadWrite : Zo::IO::kAccessFlagRead;
    if (disposition == Zo::IO::kDispositionDefault)
        disposition = writing ? Zo::IO::kDispositionOpenAlways : Zo::IO::kDispositionOpenExisting;
    mStart = 0;
    if (!OpenStorage(disposition))
    {
        mAccess = 0;
        return false;
    }
    mHeader = PackageHeader{};
    mHeaderChanged = mIndexChanged = mFreeSpaceChanged = false;
    // Taken before anything is written, because this decides whether a failed load may be answered
    // with a new package.
    const bool empty = StorageSize() == 0;
    bool loaded = false;
    // A new file gets its header first, and then goes through the same load as an existing one.
    if (empty)
        loaded = writing && InitNewHeader() && Load();
    else
        loaded = Load();
    if (!loaded)
    {
        if (mIndex)
            mIndex->Clear();
        // Only an empty (or new) file becomes a new package; anything else that does not
        // load is left exactly as it is.
        if (!(writing && empty && StorageSize() <= HeaderSize()))
        {
            CloseStorage();
            delete mIndex;
            mIndex = nullptr;
            mAccess = 0;
            return false;
        }
        mStart = 0;
        if (!InitNewHeader())
        {
            CloseStorage();
            mAccess = 0;
            return false;
        }
        // The space map depends on the file size, so it is rebuilt after InitNewHeader has set
        // that size.
        ResetSpace();
        mIndexChanged = true;
    }
    return true;
}

bool DatabasePackedFile::Load()
{
    // Even when the header does not load, an index object is left behind, so that Open can go on
    // with an empty package.
    if (!ReadHeader())
    {
        if (!mIndex)
            mIndex = new PFIndexModifiable();
        return false;
    }
    return ReadIndex();
}

bool DatabasePackedFile::ReadHeaderAt(uint64_t start)
{
    // The buffer starts as zeros because a short header is still decoded. If a big package has
    // only 100 bytes, the last 20 of the 120 read as zero, and ValidatePackageHeader decides
    // whether that will do.
    uint8_t bytes[kBigPackageHeaderSize] = {};
    uint32_t got = 0;
    StorageRead(start, bytes, HeaderSize(), &got);
    if (got == 0)
        return false;
    DecodePackageHeader(bytes, mBig, mHeader);
    return ValidatePackageHeader(mHeader, mBig, StorageSize());
}

// Tries the header at mStart, then, for the ordinary layout, looks for a package embedded further
// on in the stream. A hit moves mStart, which shifts all later reads and writes with it.
bool DatabasePackedFile::ReadHeader()
{
    if (ReadHeaderAt(mStart))
        return true;
    if (mBig)
        return false;
    int64_t found;
    {
        // The search works on the shared stream, so no other read or write may move its position
        // meanwhile.
        AutoMutex io(mIoMutex);
        found = FindEmbeddedPackageStart(mStream);
    }
    if (found >= 0)
    {
        mStart = uint64_t(found);
        if (ReadHeaderAt(mStart))
            return true;
    }
    mStart = 0;
    // A header that fails validation has already been decoded into mHeader, so its values are
    // thrown away here.
    mHeader = PackageHeader{};
    return false;
}

bool DatabasePackedFile::InitNewHeader()
{
    mHeader = PackageHeader{};
    mHeader.mSetting1 = mSetting1;
    mHeader.mSetting2 = mSetting2;
    // Without this flag WriteHeader would report success and write nothing.
    mHeaderChanged = true;
    if (!WriteHeader())
        return false;
    // Sets the file to end right after the header, so whatever followed it is dropped.
    return StorageSetSize(mStart + HeaderSize());
}

bool DatabasePackedFile::WriteHeader()
{
    if (!Writable(mAccess))
        return false;
    if (mStream && mStream->GetState() == Zo::IO::FileStream::kStateClosed)
        return false;
    // An unchanged header counts as written. The flag is cleared only after a successful write, so
    // a failed one is tried again by the next Flush.
    if (!mHeaderChanged)
        return true;
    uint8_t bytes[kBigPackageHeaderSize];
    mHeader.mSetting1 = mSetting1;
    mHeader.mSetting2 = mSetting2;
    EncodePackageHeader(mHeader, mBig, bytes);
    if (!WriteAt(bytes, 0, HeaderSize()))
        return false;
    mHeaderChanged = false;
    return true;
}

bool DatabasePackedFile::ReadIndex()
{
    if (!mIndex)
        mIndex = new PFIndexModifiable();
    // A package without entries has no index image to read; the space map is still set up.
    if (mHeader.mEntryCount == 0)
    {
        if (mIndex->IsEmpty())
            ResetSpace();
        return true;
    }
    std::unique_ptr<uint8_t[]> image(new uint8_t[mHeader.mIndexSize ? mHeader.mIndexSize : 1]);
    if (!ReadAt(image.get(), mHeader.mIndexOffset, mHeader.mIndexSize))
        return false;
    // A package opened from a file takes every entry as part of the index on disk.
    if (!mIndex->ReadIndexImage(image.get(), mHeader.mIndexSize, mHeader.mEntryCount, !mBig, mBig))
    {
        mIndex->Clear();
        return false;
    }
    // One entry reaching outside the data fails the whole load, unless outside records were
    // explicitly accepted.
    if (!mAcceptOutsideRecords && !CheckRecordRanges())
    {
        mIndex->Clear();
        return false;
    }
    // This has to follow the reading of the index, because the blocks of the records are reserved
    // from its entries.
    ResetSpace();
    mIndexChanged = false;
    return true;
}

bool DatabasePackedFile::CheckRecordRanges()
{
    return mIndex && mIndex->CheckRanges(0, DataSize());
}

// Writes the index to a new block and updates the header in memory; the caller must still write
// the header. Having nothing to write counts as success.
bool DatabasePackedFile::WriteIndex()
{
    if (!Writable(mAccess) || !mIndexChanged)
        return true;
    EnsureModifiableIndex();
    // A record still being written for the first time is not part of the package yet.
    std::vector<uint8_t> image;
    const uint32_t count = mIndex->BuildIndexImage(image, true, mBig, mUnwrittenKeys);
    mHeaderChanged = true;
    // The index on disk stays untouched until the new header names the new one.
    FreeSpaceBlock(mHeader.mIndexOffset, mHeader.mIndexSize, false);
    mHeader.mEntryCount = count;
    mHeader.mIndexSize = uint32_t(image.size());
    uint64_t offset = 0;
    if (!AllocateSpace(uint32_t(image.size()), offset))
    {
        // The old index block has already been handed to the deferred map. An offset of 0 makes
        // FreeSpaceBlock ignore it on the next attempt, so it is not freed twice. mIndexChanged
        // stays set, so that attempt does happen.
        mHeader.mEntryCount = mHeader.mIndexSize = 0;
        mHeader.mIndexOffset = 0;
        return false;
    }
    mHeader.mIndexOffset = offset;
    if (!WriteAt(image.data(), offset, uint32_t(image.size())))
    {
        // The header on disk does not name this block yet, so it can be reused at once.
        FreeSpaceBlock(offset, image.size(), true);
        mHeader.mEntryCount = mHeader.mIndexSize = 0;
        mHeader.mIndexOffset = 0;
        return false;
    }
    mIndexChanged = false;
    return true;
}

void DatabasePackedFile::EnsureModifiableIndex()
{
    if (mIndex)
        return;
    mIndex = new PFIndexModifiable();
    ResetSpace();
}

// Rebuilds both space maps. Without tracking, everything up to the end of the data counts as used
// and new blocks go behind it. With tracking, header, index and records are reserved one by one
// and the gaps stay free: in a big package with its header in 0 to 119, a record in 200 to 299 and
// the index in 500 to 599, the free gaps are 120 to 199 and 300 to 499.
void DatabasePackedFile::ResetSpace()
{
    const uint64_t dataSize = DataSize();
    mFreeSpace.Reset(int64_t(dataSize));
    mDeferredSpace.Reset(kDeferredEnd);
    if (!(mOptions & kOptionTrackFreeSpace))
        return;
    mFreeSpace.Reset(0);
    mFreeSpace.Reserve(0, HeaderSize());
    if ((mOptions & kOptionBusy) && Writable(mAccess))
    {
        // The busy mark overwrites the first four bytes of the header, low byte first. The header
        // flag set below makes the next Flush write the full header back over it.
        uint8_t busy[4];
        for (int i = 0; i < 4; ++i)
            busy[i] = uint8_t(kPackageBusyMagic >> (8 * i));
        WriteAt(busy, 0, 4);
        mHeaderChanged = true;
        mIndexChanged = true;
        // The index and the records are still in use: they are reserved below.
    }
    // An index that starts inside the header is refused, and a failed reservation of the index or
    // of a record has the same result.
    bool ok = mHeader.mIndexSize == 0 ||
              (mHeader.mIndexOffset >= HeaderSize() && mFreeSpace.Reserve(int64_t(mHeader.mIndexOffset), mHeader.mIndexSize));
    ok = ok && (!mIndex || mIndex->ReserveAll(mFreeSpace, HeaderSize(), dataSize));
    if (!ok)
    {
        // Blocks that cannot all be reserved make the gaps unreliable. Tracking is turned off, so
        // new data is appended and nothing freed is used again.
        mFreeSpace.Reset(int64_t(dataSize));
        mOptions &= ~kOptionTrackFreeSpace;
    }
}

// Finds room for size bytes and sets offset, counted from the package start, only on success.
// Space inside the header is refused, and so is a block ending beyond the size limit of the
// ordinary layout.
bool DatabasePackedFile::AllocateSpace(uint32_t size, uint64_t& offset)
{
    if (!Writable(mAccess))
        return false;
    const int64_t at = mFreeSpace.Allocate(size);
    if (at < int64_t(HeaderSize()) || (!mBig && uint64_t(at) + size > kPackageSizeLimit))
    {
        mFreeSpace.Free(at, size);
        return false;
    }
    offset = uint64_t(at);
    mFreeSpaceChanged = true;
    return true;
}

void DatabasePackedFile::FreeSpaceBlock(uint64_t offset, uint64_t size, bool immediate)
{
    // Offset 0 belongs to the header, so it serves as the mark for having no block.
    if (offset == 0 || size == 0)
        return;
    // Without free-space tracking the blocks may overlap: nothing freed is reused.
    if (!(mOptions & kOptionTrackFreeSpace))
        return;
    (immediate ? mFreeSpace : mDeferredSpace).Free(int64_t(offset), size);
    mFreeSpaceChanged = true;
}

void DatabasePackedFile::FreeRecordBlock(const RecordInfo& info)
{
    // Blocks the index on disk names are reused only after the next successful Flush.
    FreeSpaceBlock(info.mOffset, info.mStoredSize, !info.mCommitted);
}

// ---- flush and close ----

bool DatabasePackedFile::Flush()
{
    // Both locks are held throughout, so no record can change the index or the file between the
    // steps. Code that needs both must take them in this order, or two threads could wait for each
    // other.
    AutoMutex lock(mIndexMutex);
    AutoMutex io(mIoMutex);
    // A closed or read-only package, or one without changes, has nothing to store and reports
    // success.
    if (!Writable(mAccess) || !(mIndexChanged || mFreeSpaceChanged || mHeaderChanged))
        return true;
    if (!mBig && (mOptions & kOptionCompactOnFlush) && !mCompacting && NeedsCompaction())
        Compact();
    // Access is tested again because compaction comes in between, and a package that is no longer
    // writable cannot be flushed.
    if (!Writable(mAccess))
        return false;
    // Remembered here because WriteIndex clears the flag on success.
    const bool indexWritten = mIndexChanged;
    if (!WriteIndex())
        return false;
    // The records and the index reach the disk before the header that names them.
    if (indexWritten && !StorageFlush())
        return false;
    if (!WriteHeader() || !StorageFlush())
        return false;
    // From here on the disk names the new index, so blocks replaced before this Flush may be
    // reused. Marking the entries as committed sends their blocks to the deferred map when they
    // are replaced later.
    mFreeSpace.MergeFrom(mDeferredSpace);
    if (mIndex)
        mIndex->MarkAllCommitted();
    mFreeSpaceChanged = false;
    return true;
}

void DatabasePackedFile::CloseAllRecords()
{
    // The records are copied out first, because CloseRecord removes entries from mOpenRecords and
    // would disturb a loop over it.
    std::vector<IDatabaseRecord*> records;
    for (const auto& entry : mOpenRecords)
        records.push_back(entry.second);
    for (IDatabaseRecord* record : records)
    {
        // CloseRecord gives up the reference held by the table. This extra one keeps the record
        // alive for the Detach that follows.
        record->AddRef();
        CloseRecord(record);
        record->Detach();
        record->Release();
    }
}

bool DatabasePackedFile::Close()
{
    return Close(true);
}

// Records are closed first because that is what puts their contents into the package, then the
// index and header are flushed, and last the storage goes. The package ends up closed even when
// the flush fails; the result tells the two apart.
bool DatabasePackedFile::Close(bool flush)
{
    AutoMutex lock(mIndexMutex);
    if (!mAccess)
        return true;
    bool ok = true;
    if (Writable(mAccess))
    {
        CloseAllRecords();
        if (flush)
            ok = Flush();
    }
    CloseStorage();
    mAccess = 0;
    delete mIndex;
    mIndex = nullptr;
    mUnwrittenKeys.clear();
    mFreeSpace.Reset(0);
    mDeferredSpace.Reset(0);
    return ok;
}

// ---- records ----

uint32_t DatabasePackedFile::GetKeys(std::vector<Zo::ResourceKey>* keys, IDatabaseKeyFilter* filter)
{
    AutoMutex lock(mIndexMutex);
    // A big package noted for deferred opening is opened here. The result is not needed, since
    // mAccess stays 0 on failure and the next test catches that.
    if (!mAccess && mBig && mDeferredAccess)
        Open(mDeferredAccess, Zo::IO::kDispositionDefault, false);
    if (!mAccess || !mIndex)
        return 0;
    return mIndex->GetKeys(keys, filter);
}

uint32_t DatabasePackedFile::GetKeysInFileOrder(std::vector<Zo::ResourceKey>& keys)
{
    AutoMutex lock(mIndexMutex);
    if (!mAccess || !mIndex)
        return 0;
    return mIndex->GetKeysInFileOrder(keys);
}

int32_t DatabasePackedFile::CountOpenRecords(const Zo::ResourceKey& key)
{
    AutoMutex lock(mIndexMutex);
    // Open records are tracked only in a writable package, so a read-only one reports 0 however
    // many readers are in use.
    if (!Writable(mAccess))
        return 0;
    return int32_t(mOpenRecords.count(key));
}

// Looks up the key and returns a reader or writer holding one reference for the caller. A null
// record turns the call into a test for existence, with the entry copied to info when asked. A new
// key needs write access and a disposition that may create; an existing one is loaded, truncated
// or shared depending on access and on what is already open.
bool DatabasePackedFile::OpenRecord(const Zo::ResourceKey& key, IDatabaseRecord** record, int32_t access,
                                    int32_t disposition, bool allowLoad, RecordInfo* info)
{
    if ((access & Zo::IO::kAccessFlagReadWrite) == 0)
        return false;
    AutoMutex lock(mIndexMutex);
    if (!mAccess && mBig && mDeferredAccess)
        Open(mDeferredAccess, Zo::IO::kDispositionDefault, false);
    if (!mAccess || !mIndex)
        return false;
    const RecordInfo* found = mIndex->Find(key);
    if (info && found)
        *info = *found;
    if (!record)
        return found != nullptr;
    *record = nullptr;
    const bool write = Writable(access);
    if (disposition == Zo::IO::kDispositionDefault)
        disposition = write ? Zo::IO::kDispositionOpenAlways : Zo::IO::kDispositionOpenExisting;
    if (found && disposition == Zo::IO::kDispositionCreateNew)
        return false;
    if (!found && (disposition == Zo::IO::kDispositionOpenExisting || disposition == Zo::IO::kDispositionTruncateExisting))
        return false;
    // A record cannot be given rights that the package itself was not opened with.
    if ((access & Zo::IO::kAccessFlagReadWrite & ~mAccess) != 0)
        return false;
    const bool truncate =
        disposition == Zo::IO::kDispositionCreateAlways || disposition == Zo::IO::kDispositionTruncateExisting;

    IDatabaseRecord* result = nullptr;
    if (!found)
    {
        if (!write)
            return false;
        result = new PFRecordWrite(this, key);
        EnsureModifiableIndex();
        // The empty entry makes the key visible to lookups at once, while mUnwrittenKeys keeps it
        // out of the index on disk until the writer closes.
        mIndex->Set(key, RecordInfo{});
        mUnwrittenKeys.push_back(key);
    }
    else
    {
        const RecordInfo existing = *found;
        // A compressed record has to be decoded on opening, so it is refused unless the caller
        // allows loading or is going to discard the old contents anyway.
        if (existing.mCompression != 0 && !(write && truncate) && !allowLoad)
            return false;
        if (write)
        {
            // Writing needs the key to itself: one open reader or writer is enough to refuse it.
            if (mOpenRecords.count(key) != 0)
                return false;
            PFRecordWrite* writer = nullptr;
            // The record keeps its entry (and its block) until the writer closes, so that a
            // Flush meanwhile stores the old contents rather than an empty record.
            if (truncate)
                writer = CreateRecordWriter(access, 0, 0, key);
            else if (existing.mCompression != 0)
            {
                // The sizes come from the index, so they are checked before the buffer is
                // allocated; a damaged entry could otherwise ask for gigabytes.
                if (IsDecodedSizeAcceptable(existing.mStoredSize, existing.mMemorySize))
                {
                    std::unique_ptr<uint8_t[]> decoded(new uint8_t[existing.mMemorySize ? existing.mMemorySize : 1]);
                    if (ReadCompressedRecord(existing.mCompression, existing.mOffset, existing.mStoredSize,
                                             existing.mMemorySize, decoded.get()))
                        writer = CreateRecordWriterWithData(access, decoded.get(), existing.mMemorySize, key);
                }
            }
            else
                writer = CreateRecordWriter(access, existing.mOffset, existing.mOffset + existing.mStoredSize, key);
            if (!writer)
                return false;
            result = writer; // keeps the reference taken above until the end
        }
        else if (Writable(mAccess) && mOpenRecords.count(key) != 0)
        {
            // A second reader is built from the one already open. If the open record is a writer,
            // the cast gives null and reading is refused until it closes.
            auto* open = dynamic_cast<PFRecordRead*>(mOpenRecords.find(key)->second);
            if (!open)
                return false;
            result = new PFRecordRead(this, key, *open);
        }
        else
        {
            auto* reader = new PFRecordRead(this, key, existing);
            // A compressed record is decoded now: one that cannot be is refused rather than
            // read as empty.
            if (existing.mCompression != 0 && !reader->Load())
            {
                std::string path;
                Zo::IO::PathToNative(mPath.c_str(), path);
                ZO_TRACE("Package", Zo::Trace::kLevelError,
                         "Record 0x%08x!0x%08x.0x%08x of '%s' is damaged: it cannot be decoded\n", key.mGroup,
                         key.mInstance, key.mType, path.c_str());
                delete reader;
                return false;
            }
            result = reader;
        }
    }
    // Writers from the Create methods arrive with a reference, objects made directly here with
    // none. Both must end with one for the caller, plus one for mOpenRecords in a writable
    // package. Such a writer goes 1, 2, 3 and back to 2, while a reader in a read-only package
    // goes from 0 to 1.
    const bool held = result->GetRefCount() != 0;
    result->AddRef();
    if (Writable(mAccess))
    {
        result->AddRef();
        mOpenRecords.emplace(key, result);
    }
    if (held)
        result->Release();
    *record = result;
    return true;
}

// Takes a record out of the table and gives up the table's reference. For a writer this is also
// the moment its contents enter the package. Without write access nothing was tracked, so the call
// succeeds and does nothing.
bool DatabasePackedFile::CloseRecord(IDatabaseRecord* record)
{
    if (!record)
        return false;
    AutoMutex lock(mIndexMutex);
    if (!Writable(mAccess))
        return true;
    auto range = mOpenRecords.equal_range(record->GetKey());
    // Several readers can share one key, so the entry is found by the record's address.
    auto it = std::find_if(range.first, range.second, [record](const auto& entry) { return entry.second == record; });
    if (it == range.second)
        return false;
    auto* writer = dynamic_cast<PFRecordWrite*>(record);
    if (!writer)
    {
        mOpenRecords.erase(it);
        record->Release();
        return true;
    }
    std::erase(mUnwrittenKeys, record->GetKey());
    bool ok = true;
    if (writer->GetContentSize() == 0)
    {
        // Empty contents need no block: the entry stays with zero sizes, and the block it had is
        // given back.
        ReplaceEntry(record->GetKey(), 0, 0, 0, 0);
    }
    else
        ok = CloseWriteRecord(writer);
    // Storing the contents may release the index lock for a time, so the table may have changed
    // and the entry is searched for again.
    range = mOpenRecords.equal_range(record->GetKey());
    it = std::find_if(range.first, range.second, [record](const auto& entry) { return entry.second == record; });
    if (it != range.second)
        mOpenRecords.erase(it);
    record->Release();
    return ok;
}

// Stores the writer's contents, compressed when that pays, and points the index at them. It is
// entered and left with the index lock held. The unlocks inside take off one level, so when called
// through Close, which holds the lock as well, the lock is not really let go.
bool DatabasePackedFile::CloseWriteRecord(PFRecordWrite* record)
{
    const Zo::ResourceKey key = record->GetKey();
    const uint32_t size = record->GetContentSize();
    std::vector<uint8_t> compressed;
    uint16_t code = 0;
    // Encoding runs without the index lock, so that lookups go on meanwhile.
    mIndexMutex.Unlock();
    if (ShouldCompressRecord(key, size))
    {
        std::unique_ptr<uint8_t[]> content(new uint8_t[size_t(size) + 16]());
        if (record->CopyContent(content.get()) && !TryCompressRecord(content.get(), size, compressed, code))
            compressed.clear();
    }
    mIndexMutex.Lock();
    // An empty vector means that the contents are stored as they are, whether compression was not
    // wanted, failed or saved too little.
    const uint32_t stored = compressed.empty() ? size : uint32_t(compressed.size());
    // A block that no index on disk names is given back before the new one is placed, so a
    // record rewritten between two flushes takes its own place again. Its entry then names no
    // block, and the index lock stays held until it names the new one: no Flush meanwhile can
    // store an entry for bytes being overwritten.
    const RecordInfo* previous = mIndex ? mIndex->Find(key) : nullptr;
    const bool reuse = previous && !previous->mCommitted && previous->mStoredSize != 0 && previous->mOffset != 0 &&
                       (mOptions & kOptionTrackFreeSpace);
    // A copy, because the entry that previous points to is overwritten below and may have to be
    // put back.
    const RecordInfo kept = reuse ? *previous : RecordInfo{};
    if (reuse)
    {
        FreeSpaceBlock(kept.mOffset, kept.mStoredSize, true);
        mIndex->Set(key, RecordInfo{});
        mIndexChanged = true;
    }
    uint64_t offset = 0;
    if (!AllocateSpace(stored, offset))
    {
        // No room for the new contents: the record keeps its old ones.
        if (reuse && mFreeSpace.Reserve(int64_t(kept.mOffset), kept.mStoredSize))
            mIndex->Set(key, kept);
        return false;
    }
    // The new block is already allocated and so cannot be given to anyone else, which allows the
    // write to run without the index lock.
    if (!reuse)
        mIndexMutex.Unlock();
    const bool written =
        compressed.empty() ? record->WriteContent(offset, size) : WriteAt(compressed.data(), offset, stored);
    if (!reuse)
        mIndexMutex.Lock();
    if (!written)
    {
        // The write failed: the record keeps its old entry, as when no room was found.
        FreeSpaceBlock(offset, stored, true);
        if (reuse && mFreeSpace.Reserve(int64_t(kept.mOffset), kept.mStoredSize))
            mIndex->Set(key, kept);
        return false;
    }
    // The entry changes only now that the bytes are written. When the old block was reused, its
    // entry is already empty, so ReplaceEntry does not free it a second time.
    ReplaceEntry(key, offset, stored, size, compressed.empty() ? 0 : kRecordCompressionTampak);
    return true;
}

void DatabasePackedFile::ReplaceEntry(const Zo::ResourceKey& key, uint64_t offset, uint32_t storedSize,
                                      uint32_t memorySize, uint16_t code)
{
    EnsureModifiableIndex();
    RecordInfo old;
    // The old entry is removed first so that its block is given back, at once or after the next
    // Flush depending on whether the disk names it.
    if (mIndex->Remove(key, &old))
        FreeRecordBlock(old);
    RecordInfo info;
    info.mOffset = offset;
    info.mStoredSize = storedSize;
    info.mMemorySize = memorySize;
    info.mCompression = code;
    mIndex->Set(key, info);
    mIndexChanged = true;
}

bool DatabasePackedFile::DeleteRecord(const Zo::ResourceKey& key)
{
    AutoMutex lock(mIndexMutex);
    // An open record cannot be deleted: a reader may still need the block, and a writer would
    // bring the key back on closing.
    if (!Writable(mAccess) || !mIndex || !mIndex->Find(key) || mOpenRecords.count(key) != 0)
        return false;
    EnsureModifiableIndex();
    RecordInfo old;
    mIndex->Remove(key, &old);
    FreeRecordBlock(old);
    mIndexChanged = true;
    return true;
}

// Sets or removes the single observer. With direct set only the pointer changes; otherwise the
// observer is also told through Attach. Removing succeeds only for the observer currently set.
bool DatabasePackedFile::SetObserver(bool attach, IDatabaseObserver* observer, bool direct)
{
    AutoMutex lock(mIndexMutex);
    if (!attach)
    {
        if (!observer || observer != mObserver)
            return false;
        mObserver = nullptr;
        return direct ? true : observer->Attach(false, this);
    }
    // A different observer is detached before the new one takes its place.
    if (mObserver && mObserver != observer)
        SetObserver(false, mObserver, direct);
    if (direct)
    {
        mObserver = observer;
        return true;
    }
    mObserver = observer;
    return observer ? observer->Attach(true, this) : true;
}

// ---- raw records and compression ----

bool DatabasePackedFile::IsDecodedSizeAcceptable(uint32_t storedSize, uint32_t memorySize)
{
    // The product is formed in 64 bits, because 16777216 stored bytes times 257 already exceeds 32
    // bits. For example, 100 stored bytes may claim at most 25700 decoded ones, and 0 stored bytes
    // only 0.
    return memorySize <= kMaxDecodedSize && memorySize <= uint64_t(storedSize) * kMaxExpansion;
}

// Fills decoded, which must hold memorySize bytes, and succeeds only if the data decodes to
// exactly that size. The compression code is not looked at; the stored bytes themselves must be
// recognised by the codec.
bool DatabasePackedFile::ReadCompressedRecord(uint16_t, uint64_t offset, uint32_t storedSize, uint32_t memorySize,
                                              uint8_t* decoded)
{
    if (offset == 0 || !IsDecodedSizeAcceptable(storedSize, memorySize))
        return false;
    if (storedSize == 0)
        return true;
    std::unique_ptr<uint8_t[]> raw(new uint8_t[storedSize]);
    if (!ReadAt(raw.get(), offset, storedSize))
        return false;
    Zo::Compression::Tampak codec;
    if (!codec.IsCompressed(raw.get(), storedSize))
        return false;
    // The first pass has no output buffer and yields just the size. Comparing it with the index
    // before the second pass catches a mismatch while the caller's buffer is still untouched.
    const int64_t size = codec.Decompress(raw.get(), storedSize, nullptr, 0, 0);
    if (size != int64_t(memorySize))
        return false;
    if (size == 0)
        return true;
    return codec.Decompress(raw.get(), storedSize, decoded, memorySize, 0) == int64_t(memorySize);
}

bool DatabasePackedFile::ShouldCompressRecord(const Zo::ResourceKey&, uint32_t size) const
{
    // Both limits are inclusive, and the key has no influence on the choice.
    return mCompressRecords && size >= kMinCompressSize && size <= kMaxCompressSize;
}

// Leaves compressed filled only on success. On failure it is empty, which CloseWriteRecord takes
// as the sign to store the contents unpacked.
bool DatabasePackedFile::TryCompressRecord(const void* data, uint32_t size, std::vector<uint8_t>& compressed,
                                           uint16_t& code) const
{
    compressed.clear();
    code = 0;
    if (size == 0 || size >= kCompressCopyLimit)
        return false;
    Zo::Compression::Tampak codec;
    compressed.resize(size_t(Zo::Compression::Tampak::Bound(size)));
    const uint32_t flags = size > kLargeWindowLimit ? Zo::Compression::kTampakCompressSmallWindow : 0;
    const int64_t packed = codec.Compress(data, size, compressed.data(), uint32_t(compressed.size()), flags);
    // The packed form must be clearly smaller to be worth decoding later. With a keep ratio of
    // 0.75, 1000 bytes packed to 749 are kept, while 750 are rejected.
    if (packed <= 0 || float(packed) / float(size) >= mKeepRatio)
    {
        compressed.clear();
        return false;
    }
    compressed.resize(size_t(packed));
    code = kRecordCompressionTampak;
    return true;
}

// Copies the stored bytes without decoding them, so a compressed record comes out packed. At most
// the stored size is read, and the rest of a larger buffer stays as it was.
bool DatabasePackedFile::ReadRawRecord(const Zo::ResourceKey& key, void* buffer, uint32_t size)
{
    AutoMutex lock(mIndexMutex);
    const RecordInfo* info = mIndex && mAccess ? mIndex->Find(key) : nullptr;
    if (!info)
        return false;
    return ReadAt(buffer, info->mOffset, std::min(size, info->mStoredSize));
}

// Stores bytes that the caller has already encoded; the memory size and the code go into the index
// as given. The old entry stays in force until the new bytes are written, so a failure leaves the
// record as it was.
bool DatabasePackedFile::WriteRawRecord(const Zo::ResourceKey& key, const void* data, uint32_t storedSize,
                                        uint32_t memorySize, uint16_t code)
{
    AutoMutex lock(mIndexMutex);
    if (!Writable(mAccess) || mOpenRecords.count(key) != 0)
        return false;
    // A placeholder keeps the key from being opened while its bytes are written.
    auto* placeholder = new PFRecordWrite(this, key);
    placeholder->AddRef();
    auto slot = mOpenRecords.emplace(key, placeholder);
    EnsureModifiableIndex();
    uint64_t offset = 0;
    // An empty record takes no block and keeps offset 0.
    bool ok = storedSize == 0 || AllocateSpace(storedSize, offset);
    if (ok && storedSize != 0)
    {
        // The write runs without the index lock. Meanwhile the placeholder makes OpenRecord and
        // DeleteRecord refuse the key, and the allocated block belongs to this call.
        mIndexMutex.Unlock();
        ok = WriteAt(data, offset, storedSize);
        mIndexMutex.Lock();
        if (!ok)
            FreeSpaceBlock(offset, storedSize, true);
    }
    // The placeholder leaves by its own position in the table, so other entries are not affected.
    mOpenRecords.erase(slot);
    placeholder->Detach();
    placeholder->Release();
    if (!ok)
        return false;
    ReplaceEntry(key, offset, storedSize, memorySize, code);
    return true;
}
