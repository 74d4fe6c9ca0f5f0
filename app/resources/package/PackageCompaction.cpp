// Compaction of a package into a fresh file, and copying records between databases.

#include "app/resources/RecordBytes.h"
#include "app/resources/package/DatabasePackedFile.h"
#include "app/resources/package/PFIndexModifiable.h"

#include "Core/AxlKernel/io/FileReplacement.h"
#include "Core/AxlKernel/io/FileStream.h"
#include "Core/AxlKernel/io/FileUtil.h"
#include "Core/AxlKernel/io/TempFileName.h"
#include "Core/AxlKernel/text/TextEncoding.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using Zo::Thread::AutoMutex;

namespace {

// The name of a compaction copy of the package at path begins with this.
std::string CompactionPrefix(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return "TempDBPF_" + (slash == std::string::npos ? path : path.substr(slash + 1)) + "_";
}

} // namespace

std::u16string DatabasePackedFile::NewStagingPath() const
{
    if (!mFile || mFile->NativePath().empty())
        return {};
    return ConvertToString16FromString8(Zo::IO::ReplacementPath(mFile->NativePath()));
}

void DatabasePackedFile::RemoveStaleCompactionFiles()
{
    if (!mFile)
        return;
    namespace fs = std::filesystem;
    const fs::path path(mFile->NativePath());
    const std::string prefix = CompactionPrefix(path.string());
    // The names of this package's record staging files (see NewStagingPath) begin with this.
    const std::string staging = Zo::IO::ReplacementNamePrefix(path.filename().string());
    std::error_code error;
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    {
        const std::string name = it->path().filename().string();
        // A record staging file whose writing process has ended (killed while it rewrote a
        // large record) is junk; one of a live process is still in use.
        if (name.compare(0, staging.size(), staging) == 0)
        {
            if (!it->is_symlink(error) && it->is_regular_file(error) &&
                Zo::IO::IsStaleReplacementName(ConvertToString16FromString8(name)))
                ::unlink(it->path().c_str());
            continue;
        }
        if (name.size() <= prefix.size() + 4 || name.compare(0, prefix.size(), prefix) != 0 ||
            name.compare(name.size() - 4, 4, ".tmp") != 0 || it->is_symlink(error) || !it->is_regular_file(error))
            continue;
        // A live compaction holds its copy locked (it is open for writing): only a copy
        // nobody holds is removed, and while it is held here.
        const int file = ::open(it->path().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (file < 0)
            continue;
        if (::flock(file, LOCK_EX | LOCK_NB) == 0)
            ::unlink(it->path().c_str());
        ::close(file);
    }
}

bool DatabasePackedFile::NeedsCompaction()
{
    AutoMutex lock(mIndexMutex);
    if (HasOpenRecords() || !mAccess || mBig)
        return false;
    const int64_t end = mFreeSpace.EndOfData();
    if (end <= 0)
        return false;
    return float(mFreeSpace.FreeBytes()) / float(end) > mCompactionRatio;
}

bool DatabasePackedFile::Compact()
{
    AutoMutex lock(mIndexMutex);
    AutoMutex io(mIoMutex);
    if (!mAccess || mCompacting || mBig)
        return false;
    // Blocks that the index on disk still names stay deferred until the new file is in
    // place: the close below must not write over them.
    if (!(mAccess & Zo::IO::kAccessFlagWrite) || HasOpenRecords() || !mIndex || !mFile)
        return false;
    struct Guard
    {
        bool& flag;
        ~Guard() { flag = false; }
    } guard{mCompacting};
    mCompacting = true;

    if (mIndex->IsEmpty())
    {
        // The header that names no index goes first, so that the file is valid at every step.
        mHeader.mEntryCount = mHeader.mIndexSize = 0;
        mHeader.mIndexOffset = 0;
        mHeaderChanged = true;
        if (!WriteHeader() || !StorageFlush() || !StorageSetSize(mStart + HeaderSize()))
            return false;
        mIndexChanged = false;
        ResetSpace();
        return Flush();
    }

    // The copy starts at 0: it would drop whatever lies before an embedded package.
    if (mStart != 0)
        return false;
    const std::string path = mFile->NativePath();
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
    char temp[4096];
    if (!Zo::IO::MakeTempFileName(temp, folder.c_str(), CompactionPrefix(path).c_str(), ".tmp", sizeof temp))
        return false;
    const std::u16string tempPath = ConvertToString16(temp);

    const uint32_t expected = mIndex->GetCount();
    auto* copy = new DatabasePackedFile(mAllocator);
    copy->AddRef();
    bool ok = copy->Init() && copy->SetPath(tempPath.c_str()) &&
              copy->Open(Zo::IO::kAccessFlagReadWrite, Zo::IO::kDispositionDefault, false);
    if (ok)
    {
        copy->SetOptions(kOptionTrackFreeSpace);
        // Every record must arrive: a copy that lacks one never replaces the package.
        ok = CopyRecords(copy, this, nullptr, false) == expected;
        ok = copy->Close(true) && ok;
    }
    copy->Shutdown();
    copy->Release();
    if (!ok)
    {
        Zo::IO::FileRemove(temp);
        return false;
    }

    const int32_t access = mAccess;
    const uint32_t options = mOptions;
    mOptions &= ~kOptionCompactOnFlush;
    Close(true);
    mOptions = options;
    // The copy holds every record of the package as it is now, so it replaces the file even
    // when that last flush failed. The copy is flushed, renamed within the folder and the
    // folder flushed, as every replaced file is: the package is the old file or the new one
    // at every moment, a crash included.
    const bool moved = Zo::IO::CommitReplacement(temp, path);
    const bool reopened = Open(access, Zo::IO::kDispositionDefault, false);
    if (Zo::IO::FileExists(temp))
        Zo::IO::FileRemove(temp);
    return moved && reopened;
}

uint32_t CopyRecords(DatabasePackedFile* destination, IDatabase* source, IDatabaseKeyFilter* filter, bool move)
{
    if (!destination || !source)
        return 0;
    destination->Lock(true);
    source->Lock(true);
    std::vector<Zo::ResourceKey> keys;
    if (source->GetType() == DatabasePackedFile::kType)
    {
        static_cast<DatabasePackedFile*>(source)->GetKeysInFileOrder(keys);
        if (filter)
        {
            std::vector<Zo::ResourceKey> accepted;
            for (const Zo::ResourceKey& key : keys)
            {
                RecordInfo info;
                if (source->OpenRecord(key, nullptr, Zo::IO::kAccessFlagRead, Zo::IO::kDispositionDefault, false,
                                       &info) &&
                    filter->Accept(key, info))
                    accepted.push_back(key);
            }
            keys.swap(accepted);
        }
    }
    else
        source->GetKeys(&keys, filter);
    uint32_t copied = 0;
    for (const Zo::ResourceKey& key : keys)
        if (CopyRecord(destination, source, key, move))
            ++copied;
    source->Lock(false);
    destination->Lock(false);
    return copied;
}

namespace {

bool CopyThroughStreams(DatabasePackedFile* destination, IDatabase* source, const Zo::ResourceKey& key)
{
    std::vector<uint8_t> data;
    return Resource::ReadRecordBytes(source, key, data) &&
           Resource::WriteRecordBytes(destination, key, data.data(), uint32_t(data.size()));
}

} // namespace

bool CopyRecord(DatabasePackedFile* destination, IDatabase* source, const Zo::ResourceKey& key, bool move)
{
    if (!destination || !source)
        return false;
    bool copied = false;
    if (source->GetType() == DatabasePackedFile::kType)
    {
        auto* package = static_cast<DatabasePackedFile*>(source);
        RecordInfo info;
        if (package->OpenRecord(key, nullptr, Zo::IO::kAccessFlagRead, Zo::IO::kDispositionDefault, false, &info))
        {
            std::unique_ptr<uint8_t[]> data(new uint8_t[info.mStoredSize ? info.mStoredSize : 1]);
            copied = package->ReadRawRecord(key, data.get(), info.mStoredSize) &&
                     destination->WriteRawRecord(key, data.get(), info.mStoredSize, info.mMemorySize,
                                                 info.mCompression);
        }
    }
    if (!copied)
        copied = CopyThroughStreams(destination, source, key);
    if (copied && move)
        source->DeleteRecord(key);
    return copied;
}
