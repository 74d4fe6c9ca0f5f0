/*
 * Keeps an index from resource key to file name, modification time and open records for one
 * folder, and reads, replaces or deletes the files behind it. Init has to come first, then Open,
 * which sets the access flags and runs Scan; Scan loads the type map and passes each listed file
 * to UpdateFile, which turns the name into a key and indexes it. OpenRecord hands out a Record,
 * whose last Close comes back through CloseRecord to put written data in place. Index and type map
 * are worked on under mLock, which is let go before a record's stream is closed and its file
 * replaced.
 */
#include "app/resources/DatabaseDirectoryFiles.h"

#include "app/resources/ResourceManager.h"
#include "app/resources/package/RecordInfo.h"

#include "app/kernel/ResourceKeyText.h"

#include "Core/AxlKernel/io/DirectoryIterator.h"
#include "Core/AxlKernel/io/FileReplacement.h"
#include "Core/AxlKernel/io/FileStream.h"
#include "Core/AxlKernel/io/FileUtil.h"
#include "Core/AxlKernel/text/HexDigit.h"
#include "Core/AxlKernel/text/CString.h"
#include "Core/AxlKernel/text/TextEncoding.h"

#include <algorithm>
#include <tuple>

using Zo::ResourceKey;
using Zo::Thread::AutoMutex;

namespace {

// Turns each byte into one UTF-16 unit without decoding multi-byte sequences, which is enough for
// the ASCII names of a type map.
std::u16string Widen(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}

// Reads up to length hexadecimal digits into value; returns how many there were.
template <class Char>
size_t ReadHexDigits(const Char* text, size_t length, uint32_t& value)
{
    // Set before the loop, so text without a leading digit gives value 0 and a count of 0. For
    // "12z" the value becomes 1 * 16 + 2 = 18 and the count is 2; callers compare the count with
    // the length they expect.
    value = 0;
    size_t i = 0;
    for (; i < length && text[i]; ++i)
    {
        const int digit = Zo::HexDigitValue(static_cast<char16_t>(text[i]));
        if (digit < 0)
            break;
        value = value * 16 + uint32_t(digit);
    }
    return i;
}

} // namespace

// One opened file of the folder. A record opened for writing writes a temporary file beside
// its file (with the file's contents unless it was opened to be emptied), which its last close
// flushes and renames over the file: a save cut short leaves the old contents whole.
class DatabaseDirectoryFiles::Record : public Zo::tCounted<IDatabaseRecord>
{
public:
    // Starts with one reference, which belongs to the opener; OpenRecord adds a second for the
    // index. The stream is set on the temporary file when there is one, while mPath keeps the
    // final name for Finish. Nothing is opened here.
    Record(DatabaseDirectoryFiles* database, const ResourceKey& key, const std::u16string& path,
           const std::string& temporary = {})
        : tCounted(1), mDatabase(database), mKey(key), mPath(ConvertToString8FromString16(path)),
          mTemporary(temporary),
          mStream(new Zo::IO::FileStream(temporary.empty() ? path.c_str()
                                                           : ConvertToString16FromString8(temporary).c_str()))
    {
        mStream->AddRef();
    }
    // Closes the stream; a writer's temporary file then replaces the record's file (or, when
    // the close failed, is dropped and the file kept). False when what was written is not in
    // place.
    bool Finish()
    {
        // Closing comes before the rename, so that a failure to get the last bytes out is known
        // while the old file is still untouched.
        const bool closed = mStream->Close();
        if (mTemporary.empty())
            return closed;
        // The name is moved out and the member cleared, because a moved-from string has no
        // guaranteed content. A second Finish then finds no temporary name and cannot replace the
        // file again.
        const std::string temporary = std::move(mTemporary);
        mTemporary.clear();
        if (!closed) {
            Zo::IO::FileRemove(temporary.c_str());
            return false;
        }
        return Zo::IO::CommitReplacement(temporary, mPath);
    }
    ~Record() override { mStream->Release(); }
    int32_t GetRefCount() override { return RefCount(); }
    const ResourceKey& GetKey() override { return mKey; }
    void SetKey(const ResourceKey& key) override { mKey = key; }
    Zo::IO::IStream* GetStream() override { return mStream; }
    IDatabase* GetDatabase() override { return mDatabase; }
    // Raises the count only from a non-zero value, so a closed record cannot come back to life. A
    // failed exchange reloads count, and the loop tests it for 0 again.
    bool Reopen() override
    {
        int32_t count = mOpenCount.load();
        while (count != 0)
            if (mOpenCount.compare_exchange_weak(count, count + 1))
                return true;
        return false;
    }
    // Of several threads closing at once, just the one that takes the count from 1 to 0 calls
    // CloseRecord. With a count of 2 the first Close returns true, the second returns
    // CloseRecord's result and a third returns false.
    bool Close() override
    {
        int32_t count = mOpenCount.load();
        while (count != 0)
            if (mOpenCount.compare_exchange_weak(count, count - 1))
                return count - 1 == 0 && mDatabase ? mDatabase->CloseRecord(this) : true;
        return false;
    }
    // With the pointer gone, the last Close no longer calls into the database.
    void Detach() override { mDatabase = nullptr; }

    DatabaseDirectoryFiles* mDatabase;
    ResourceKey mKey;
    std::string mPath;
    std::string mTemporary; // a writer's file until its last close; empty for a reader
    Zo::IO::FileStream* mStream;
    std::atomic<int32_t> mOpenCount{0};
};

DatabaseDirectoryFiles::DatabaseDirectoryFiles(const char16_t* folder) : tCounted(1)
{
    if (folder)
        SetPath(folder);
}

// Open records are held only in index entries, so an empty index means there is no stream left to
// finish.
DatabaseDirectoryFiles::~DatabaseDirectoryFiles()
{
    if (!mIndex.empty())
        Close();
}

// Returns the object without adding a reference; a caller that keeps the pointer has to call
// AddRef itself.
void* DatabaseDirectoryFiles::QueryInterface(uint32_t id)
{
    return id == 0x0226A1DEu || id == kRefCountInterfaceId ? this : nullptr;
}

bool DatabaseDirectoryFiles::Init()
{
    mInitialised = true;
    return true;
}

// Closes once per Init; a repeated call finds the flag cleared and just returns true. After it,
// Open and Scan refuse to work until Init is called again.
bool DatabaseDirectoryFiles::Shutdown()
{
    if (mInitialised)
    {
        mInitialised = false;
        Close();
    }
    return true;
}

// Takes or releases the same mutex the other methods use, so each Lock(true) needs its
// Lock(false), or other threads stay blocked at their next access to the index.
bool DatabaseDirectoryFiles::Lock(bool lock)
{
    if (lock)
        mLock.Lock();
    else
        mLock.Unlock();
    return true;
}

// Refused while the database is open, since index entries hold bare file names that PathOf joins
// to the current folder. Backslashes become slashes and trailing ones go: "data\maps\" is stored
// as "data/maps". The size test keeps a lone "/" from becoming empty.
bool DatabaseDirectoryFiles::SetPath(const char16_t* path)
{
    if (mAccess != 0 || !path)
        return false;
    mFolder = path;
    std::replace(mFolder.begin(), mFolder.end(), u'\\', u'/');
    while (mFolder.size() > 1 && mFolder.back() == u'/')
        mFolder.pop_back();
    return true;
}

std::u16string DatabaseDirectoryFiles::PathOf(const std::u16string& name) const
{
    return mFolder + u'/' + name;
}

// Dispositions apply to the folder here, not to its files. A second Open with the same access is
// accepted and scans again; other access flags are refused until Close.
bool DatabaseDirectoryFiles::Open(int32_t access, int32_t disposition, bool)
{
    if (!mInitialised)
        return false;
    // The default disposition is resolved before the checks below, which then deal with 1 to 5
    // only. Without write access just 3 passes, so a read-only open never creates the folder.
    if (disposition == 6)
        disposition = (access & 2) ? 4 : 3;
    if (!(access & 2) && disposition != 3)
        return false;
    if (disposition < 1 || disposition > 5)
        return false;
    const bool exists = Zo::IO::DirectoryExists(mFolder.c_str());
    switch (disposition)
    {
    case 1:
        if (exists || !Zo::IO::DirectoryCreate(mFolder.c_str()))
            return false;
        break;
    // Both accept an existing folder as it is and create a missing one; unlike for a single
    // record, 2 does not empty anything.
    case 2:
    case 4:
        if (!exists && !Zo::IO::DirectoryCreate(mFolder.c_str()))
            return false;
        break;
    case 3:
        if (!exists)
            return false;
        break;
    default:
        // Emptying a whole folder tree is not offered: it would remove files the database
        // never listed.
        return false;
    }
    if (access == 0 || (mAccess != 0 && mAccess != access))
        return false;
    mAccess = access;
    // Cleaned up only with write access, so opening for reading deletes nothing.
    if (access & 2)
        RemoveStaleReplacements();
    Scan(nullptr);
    return true;
}

// Takes the records out of the index under the lock and finishes them after releasing it. A writer
// still open has its file put in place here, just as its own last close would do.
bool DatabaseDirectoryFiles::Close()
{
    std::vector<Record*> records;
    {
        AutoMutex lock(mLock);
        for (auto& [key, entry] : mIndex)
            records.insert(records.end(), entry.mOpen.begin(), entry.mOpen.end());
        mIndex.clear();
        mTypeMap.clear();
        mAccess = 0;
    }
    for (Record* record : records)
    {
        // Clearing the count first makes a later Close or Reopen by the holder return false
        // instead of calling back into the database. The Release below gives up the index's
        // reference; the holder still has its own.
        record->mOpenCount = 0;
        record->Finish();
        record->Release();
    }
    return true;
}

bool DatabaseDirectoryFiles::Flush()
{
    AutoMutex lock(mLock);
    // A writer excludes all other openers, so only a list of exactly one record can contain one.
    // The flush reaches the writer's temporary file; the record's file changes only at the last
    // close.
    for (auto& [key, entry] : mIndex)
        if (entry.mOpen.size() == 1 && (entry.mOpen.front()->mStream->GetAccessFlags() & 2))
            entry.mOpen.front()->mStream->Flush();
    return true;
}

uint32_t DatabaseDirectoryFiles::GetKeys(std::vector<ResourceKey>* keys, IDatabaseKeyFilter* filter)
{
    AutoMutex lock(mLock);
    uint32_t count = 0;
    for (const auto& [key, entry] : mIndex)
    {
        // The filter gets a default RecordInfo, so it can choose by key but not by file size. It
        // runs with the lock held.
        RecordInfo info;
        if (filter && !filter->Accept(key, info))
            continue;
        ++count;
        if (keys)
            keys->push_back(key);
    }
    return count;
}

bool DatabaseDirectoryFiles::IsPlainFileName(const std::u16string& name)
{
    if (name.empty() || name == u"." || name == u"..")
        return false;
    // Separators would lead out of the folder. An embedded null is refused because paths are
    // passed on as C strings, which would end there and name a different file.
    for (char16_t c : name)
        if (c == u'/' || c == u'\\' || c == 0)
            return false;
    return true;
}

bool DatabaseDirectoryFiles::OpenRecord(const ResourceKey& key, IDatabaseRecord** out, int32_t access,
                                        int32_t disposition, bool, RecordInfo* info)
{
    if (mAccess == 0)
        return false;
    // Quick answer for existence checks: a clear bit proves that no key of this type was ever
    // indexed, since both places that add entries set it. A set bit proves nothing, as types 5 and
    // 1029 share bit 5, and bits are never cleared, so the index still decides.
    if (!out && !mTypeBits.test(key.mType % 1024))
        return false;
    std::u16string name;
    bool indexed = false;
    int32_t openAccess = 0;
    {
        AutoMutex lock(mLock);
        auto found = mIndex.find(key);
        if (found != mIndex.end())
        {
            indexed = true;
            name = found->second.mName;
            // Combines the access of all current openers; the flags are tested below, after the
            // lock is released, to decide whether this open may join them.
            for (Record* record : found->second.mOpen)
                openAccess |= record->mStream->GetAccessFlags();
        }
    }
    // Filled only for an indexed key, with the size the file has on disk now; otherwise the
    // caller's info stays untouched.
    if (info && indexed)
    {
        const uint32_t size = Zo::IO::GetFileSize(PathOf(name).c_str());
        *info = RecordInfo{0, size, size, 0, false};
    }
    if (!out)
        return indexed;
    // A record may not ask for more than the database was opened with: access 3 on a database
    // opened with 1 leaves 3 & ~1 = 2, and is refused.
    if (access == 0 || (access & ~mAccess) != 0)
        return false;
    if (!indexed)
    {
        // The manager's name for the key comes first, the printer is used only without a manager.
        // With neither, the name stays empty and the check below refuses it.
        if (mManager)
            mManager->GetKeyName(key, name);
        else if (KeyTextPrinter printer = GetKeyTextPrinter())
            printer(key, name, nullptr, this, nullptr);
        // Key names come from data: only a plain name inside the folder is accepted.
        if (!IsPlainFileName(name))
            return false;
    }
    const std::u16string path = PathOf(name);
    const bool onDisk = Zo::IO::FileExists(path.c_str());
    if (disposition == 6)
        disposition = (access & 2) ? 4 : 3;
    bool created = false;
    const bool writes = (access & 2) != 0;
    // Neither indexed nor on disk: only the creating dispositions go on. A file that appeared
    // since the last scan is on disk but not indexed, and is opened as an existing one.
    if (!indexed && !onDisk)
    {
        if (disposition != 1 && disposition != 2 && disposition != 4)
            return false;
        // A writer's new file appears only when its temporary file is put in place.
        if (!writes && !Zo::IO::FileCreate(path.c_str(), disposition == 2))
            return false;
        created = true;
    }
    else if (disposition == 1)
        return false;
    // Two readers give (1 | 1) & 2 = 0 and may share; a reader joined by access 3 gives 2 and is
    // refused, as is anyone joining a writer.
    if (openAccess != 0 && ((openAccess | access) & 2))
        return false; // one writer excludes every other opener
    std::string temporary;
    if (writes)
    {
        temporary = Zo::IO::ReplacementPath(ConvertToString8FromString16(path));
        // Dispositions 2 and 5, or a missing file, start from nothing. Otherwise the present
        // contents are copied first, so a writer that changes only part of the record keeps the
        // rest when the copy replaces the file.
        const bool empty = disposition == 2 || disposition == 5 || !onDisk;
        const bool made = empty ? Zo::IO::FileCreate(ConvertToString16FromString8(temporary).c_str(), true)
                                : Zo::IO::FileCopy(ConvertToString8FromString16(path).c_str(), temporary.c_str(), false);
        if (!made)
        {
            Zo::IO::FileRemove(temporary.c_str());
            return false;
        }
    }
    Record* record = new Record(this, key, path, temporary);
    // Disposition 3 is enough whatever the caller asked for, because the file the stream points at
    // exists by now: the temporary one, a newly created one or the record's own.
    if (!record->mStream->Open(access, 3, Zo::IO::kShareRead))
    {
        if (writes)
            Zo::IO::FileRemove(temporary.c_str());
        record->Release();
        return false;
    }
    // Set directly, since Reopen refuses to raise a count of 0. It has to happen before the record
    // enters the index, where Close can find it.
    record->mOpenCount = 1;
    {
        AutoMutex lock(mLock);
        auto found = mIndex.find(key);
        if (found == mIndex.end())
        {
            if (!created && indexed)
            {
                record->Release();
                return false; // the entry went away meanwhile
            }
            Entry& entry = mIndex[key];
            entry.mName = name;
            entry.mTime = Zo::IO::GetFileTime(path.c_str(), Zo::IO::kFileTimeModification);
            mTypeBits.set(key.mType % 1024);
            found = mIndex.find(key);
        }
        // The second reference belongs to the mOpen list and is dropped by CloseRecord or Close;
        // the first goes to the caller with *out.
        record->AddRef();
        found->second.mOpen.push_back(record);
    }
    if (!indexed && mManager)
        mManager->SetKeyName(key, name.c_str());
    *out = record;
    return true;
}

// Counts Record objects, not their open counts: one record reopened twice still counts as 1.
int32_t DatabaseDirectoryFiles::CountOpenRecords(const ResourceKey& key)
{
    AutoMutex lock(mLock);
    auto found = mIndex.find(key);
    return found == mIndex.end() ? 0 : static_cast<int32_t>(found->second.mOpen.size());
}

// Reached from a record's last Close, or called directly, in which case remaining open counts are
// dropped. A record that is no longer listed gives false, so its index reference cannot be
// released twice.
bool DatabaseDirectoryFiles::CloseRecord(IDatabaseRecord* base)
{
    Record* record = static_cast<Record*>(base);
    {
        AutoMutex lock(mLock);
        auto found = mIndex.find(record->mKey);
        if (found == mIndex.end())
            return false;
        auto& open = found->second.mOpen;
        auto it = std::find(open.begin(), open.end(), record);
        if (it == open.end())
            return false;
        open.erase(it);
    }
    record->mOpenCount = 0;
    // A file that fails to close may have lost what was written to it: the old one is kept.
    const bool closed = record->Finish();
    {
        AutoMutex lock(mLock);
        // Looked up again because the lock was free while the file was finished, and the entry may
        // have gone. Storing the new time keeps the next scan from reporting the database's own
        // write as a change.
        auto found = mIndex.find(record->mKey);
        const std::u16string path = found != mIndex.end() ? PathOf(found->second.mName) : std::u16string();
        if (found != mIndex.end() && closed)
            found->second.mTime = Zo::IO::GetFileTime(path.c_str(), Zo::IO::kFileTimeModification);
        else if (found != mIndex.end() && found->second.mOpen.empty() && !Zo::IO::FileExists(path.c_str()))
            mIndex.erase(found); // a new record whose first write never reached its place
    }
    // Gives up the index's reference and may delete the record, so it comes after the last use of
    // its key.
    record->Release();
    return closed;
}

// Needs write access and no open record. The file goes first; if that fails, the entry stays and
// the key can still be opened.
bool DatabaseDirectoryFiles::DeleteRecord(const ResourceKey& key)
{
    AutoMutex lock(mLock);
    if (!(mAccess & 2))
        return false;
    auto found = mIndex.find(key);
    if (found == mIndex.end() || !found->second.mOpen.empty())
        return false;
    if (!Zo::IO::FileRemove(PathOf(found->second.mName).c_str()))
        return false;
    mIndex.erase(found);
    return true;
}

// With direct false the request only goes to the observer's Attach; with direct true the manager
// pointer itself is set or cleared. On detach a null observer fits whichever manager is attached,
// while a different manager is refused.
bool DatabaseDirectoryFiles::SetObserver(bool attach, IDatabaseObserver* observer, bool direct)
{
    ResourceManager* manager = dynamic_cast<ResourceManager*>(observer);
    if (attach)
    {
        if (!direct)
            return observer && observer->Attach(true, this);
        mManager = manager;
        if (mManager)
        {
            AutoMutex lock(mLock);
            // Files indexed before a manager was attached have not been named to it yet, so their
            // names are passed on now.
            for (const auto& [key, entry] : mIndex)
                mManager->SetKeyName(key, entry.mName.c_str());
        }
        return true;
    }
    if (manager && manager != mManager)
        return false;
    if (!direct)
        return mManager && mManager->Attach(false, this);
    mManager = nullptr;
    return true;
}

bool DatabaseDirectoryFiles::SetTypeName(const char16_t* name, uint32_t type)
{
    if (!name)
        return false;
    if (*name == u'.')
        ++name;
    if (!*name)
        return false;
    AutoMutex lock(mLock);
    // emplace leaves an existing name alone, so the first type given for a name wins. Names
    // differing only in case are separate entries here, though the lookup by extension ignores
    // case.
    mTypeMap.emplace(name, type);
    return true;
}

uint32_t DatabaseDirectoryFiles::FindTypeIdByExtension(const char16_t* extension)
{
    if (!extension)
        return 0xFFFFFFFFu;
    if (*extension == u'.')
        ++extension;
    {
        AutoMutex lock(mLock);
        for (const auto& [name, type] : mTypeMap)
            if (Zo::StdC::Stricmp16(name.c_str(), extension) == 0)
                return type;
    }
    const std::u16string text(extension);
    uint32_t value = 0;
    // Every character has to be a digit: "1f" gives 31, while "dds" stops after two of three
    // characters and gives 0xFFFFFFFF. An empty text matches 0 of 0 and gives 0.
    return ReadHexDigits(text.c_str(), text.size(), value) == text.size() ? value : 0xFFFFFFFFu;
}

// The pointer leads into the map's own string and stays valid only until the map is cleared by
// Close or by reading a new type map. If several names share a type, the first in map order is
// returned.
const char16_t* DatabaseDirectoryFiles::GetTypeName(uint32_t type)
{
    AutoMutex lock(mLock);
    for (const auto& [name, id] : mTypeMap)
        if (id == type)
            return name.c_str();
    return nullptr;
}

bool DatabaseDirectoryFiles::GetRecordName(const ResourceKey& key, std::u16string& name)
{
    AutoMutex lock(mLock);
    auto found = mIndex.find(key);
    if (found == mIndex.end())
        return false;
    name = found->second.mName;
    return true;
}

bool DatabaseDirectoryFiles::KeyFromFileName(const std::u16string& name, ResourceKey& key)
{
    KeyTextParser parser = GetKeyTextParser();
    if (!parser || name.empty() || !parser(key, name.c_str(), 0, mDefaultGroup, mManager, nullptr))
        return false;
    // The extension starts after the last dot. An unknown one leaves the type the parser found; a
    // name without a dot has an empty extension and gets type 0.
    const size_t dot = name.rfind(u'.');
    const std::u16string extension = dot == std::u16string::npos ? std::u16string() : name.substr(dot + 1);
    const uint32_t type = FindTypeIdByExtension(extension.c_str());
    if (type != 0xFFFFFFFFu)
        key.mType = type;
    return true;
}

int32_t DatabaseDirectoryFiles::UpdateFile(const std::u16string& name, std::vector<ResourceKey>* changed,
                                           int64_t time)
{
    // A writer's temporary file is never a record of its own.
    if (Zo::IO::IsReplacementName(std::u16string_view(name)))
        return 0;
    // Cut at the first dot and compared without regard to case, so "ddfmap.txt" and any other
    // extension of these two names are kept out of the index.
    const size_t dot = name.find(u'.');
    const std::u16string base = name.substr(0, dot);
    if (Zo::StdC::Stricmp16(base.c_str(), u"DDFMap") == 0 || Zo::StdC::Stricmp16(base.c_str(), u"DDFList") == 0)
        return 0;
    ResourceKey key;
    if (!KeyFromFileName(name, key))
        return 0;
    const std::u16string path = PathOf(name);
    const bool exists = Zo::IO::FileExists(path.c_str());
    bool change = false;
    bool added = false;
    {
        AutoMutex lock(mLock);
        auto found = mIndex.find(key);
        if (found == mIndex.end() && exists)
        {
            Entry& entry = mIndex[key];
            entry.mName = name;
            // A time of 0 means the caller does not know it, so the file is asked; Scan passes the
            // time from the listing.
            entry.mTime = time ? time : Zo::IO::GetFileTime(path.c_str(), Zo::IO::kFileTimeModification);
            mTypeBits.set(key.mType % 1024);
            change = added = true;
        }
        else if (found != mIndex.end() && exists)
        {
            const int64_t now = time ? time : Zo::IO::GetFileTime(path.c_str(), Zo::IO::kFileTimeModification);
            if (now != found->second.mTime)
            {
                found->second.mTime = now;
                change = true;
            }
        }
        else if (found != mIndex.end() && found->second.mOpen.empty())
        {
            // Reached when the name's file is gone and nobody has the record open. A new record
            // still being written has no file yet either, and its open list protects the entry.
            mIndex.erase(found);
            change = true;
        }
    }
    if (added && mManager)
        mManager->SetKeyName(key, name.c_str());
    if (change && changed)
        changed->push_back(key);
    return change ? 1 : 0;
}

void DatabaseDirectoryFiles::RemoveStaleReplacements()
{
    Zo::IO::EntryList entries;
    Zo::IO::DirectoryIterator::Read(mFolder.c_str(), entries, nullptr, Zo::IO::DirectoryIterator::kReadFiles);
    for (const Zo::IO::DirectoryEntry& entry : entries)
        if (Zo::IO::IsStaleReplacementName(std::u16string_view(entry.mName)))
            Zo::IO::FileRemove(PathOf(entry.mName).c_str());
}

int32_t DatabaseDirectoryFiles::Scan(std::vector<ResourceKey>* changed)
{
    if (!mInitialised || !Zo::IO::DirectoryExists(mFolder.c_str()))
        return 0;
    // Read before the files, because the map's types and default group decide the key each file
    // name turns into.
    ReadTypeMap();
    Zo::IO::EntryList entries;
    Zo::IO::DirectoryIterator::Read(mFolder.c_str(), entries, nullptr, Zo::IO::DirectoryIterator::kReadFiles);
    int32_t changes = 0;
    for (const Zo::IO::DirectoryEntry& entry : entries)
        changes += UpdateFile(entry.mName, changed, entry.mModificationTime);
    return changes;
}

// Looks in the folder, then in each parent, and stops at the first map that exists, even if it
// cannot be opened. For "C:/a/b" it tries "C:/a/b", "C:/a" and "C:"; for "/a/b" it ends after
// "/a".
void DatabaseDirectoryFiles::ReadTypeMap()
{
    std::u16string folder = mFolder;
    for (;;)
    {
        const std::u16string path = folder + u"/DDFMap.txt";
        if (Zo::IO::FileExists(path.c_str()))
        {
            Zo::IO::FileStream file(path.c_str());
            file.AddRef();
            if (file.Open(Zo::IO::kAccessFlagRead, Zo::IO::kDispositionOpenExisting))
            {
                std::string text(file.GetSize(), '\0');
                text.resize(file.Read(text.data(), static_cast<uint32_t>(text.size())));
                ReadTypeMapText(text.data(), text.size());
            }
            return;
        }
        const size_t slash = folder.rfind(u'/');
        if (slash == std::u16string::npos || folder.empty())
            return;
        folder.resize(slash);
        if (folder.empty())
            return;
    }
}

// Lines end at a newline, carriage returns before it are dropped, and a last line without a
// newline still counts. Only the first 256 bytes of a line are used, but the next one starts after
// its real end.
void DatabaseDirectoryFiles::ReadTypeMapText(const char* text, size_t size)
{
    bool firstTypeLine = true;
    size_t start = 0;
    while (start < size)
    {
        size_t end = start;
        while (end < size && text[end] != '\n')
            ++end;
        std::string line(text + start, std::min<size_t>(end - start, 256));
        while (!line.empty() && (line.back() == '\r'))
            line.pop_back();
        ReadTypeMapLine(line, firstTypeLine);
        start = end + 1;
    }
}

void DatabaseDirectoryFiles::ReadTypeMapLine(const std::string& line, bool& firstTypeLine)
{
    // A type line has a fixed layout: "0x", eight digits, one separator at index 10 and the name
    // from index 11. "0x00000010 dat" maps "dat" to 16. The name ends at a space or control
    // character, or after 31 characters.
    if (line.size() > 11 && line[0] == '0' && (line[1] == 'x' || line[1] == 'X'))
    {
        uint32_t type = 0;
        if (ReadHexDigits(line.c_str() + 2, 8, type) != 8)
            return;
        size_t end = 11;
        while (end < line.size() && end < 11 + 31 && static_cast<unsigned char>(line[end]) >= '!')
            ++end;
        const std::u16string name = Widen(line.substr(11, end - 11));
        // The old map is dropped only when a new type line turns up, and once per text, so a file
        // with just group lines keeps the types already known.
        if (firstTypeLine)
        {
            AutoMutex lock(mLock);
            mTypeMap.clear();
            firstTypeLine = false;
        }
        SetTypeName(name.c_str(), type);
        return;
    }
    if (line.size() > 4 && line[0] == 'g')
    {
        // Skips the "g" and its separator. "g 0x1f" sets group 31 directly; any other text is
        // taken as a group name.
        const std::string rest = line.substr(2);
        if (rest.size() > 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X'))
        {
            uint32_t group = 0;
            ReadHexDigits(rest.c_str() + 2, 8, group);
            mDefaultGroup = group;
            return;
        }
        size_t end = 0;
        while (end < rest.size() && end < 253 && rest[end] != '\0' && rest[end] != '\t' && rest[end] != ' ' &&
               rest[end] != '#' && rest[end] != '/')
            ++end;
        // The name ends at a blank, "#" or "/", and the added "!" lets the key text parser read it
        // as the group part: "g maps # x" is parsed as "maps!". If there is no parser or it fails,
        // the default group stays as it was.
        const std::u16string name = Widen(rest.substr(0, end)) + u"!";
        ResourceKey key;
        KeyTextParser parser = GetKeyTextParser();
        if (end > 0 && parser && parser(key, name.c_str(), 0, 0, mManager, nullptr))
            mDefaultGroup = key.mGroup;
    }
}
