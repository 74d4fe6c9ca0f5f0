/*
 * Lists directory entries by name pattern, either one at a time through the EntryFind functions or
 * gathered into a list by DirectoryIterator. EntryFindFirst reads and sorts the whole directory
 * into a SearchState hung on the record's mHandle; later calls step through that snapshot, so
 * changes on disk do not show. A successful EntryFindFirst must be paired with EntryFindFinish,
 * which frees the snapshot. Read wraps that sequence, and ReadRecursive calls Read for the
 * directories it enters, sharing depth, count and base path with its nested calls through members.
 */
#include "Core/AxlKernel/io/DirectoryIterator.h"

#include "Core/AxlKernel/io/CaseInsensitivePath.h"
#include "Core/AxlKernel/io/FileUtil.h"
#include "Core/AxlKernel/text/PatternMatch.h"
#include "Core/AxlKernel/io/PathUtil.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace Zo::IO {

namespace {

struct FoundEntry
{
    std::u16string name; // directories end with '/'
    bool isDirectory = false;
    bool isLink = false;
    int64_t creation = 0, access = 0, write = 0;
};

struct SearchState
{
    std::vector<FoundEntry> entries;
    // Index of the entry EntryFindNext hands out; entry 0 goes to EntryFindFirst.
    size_t next = 0;
};

bool Matches(const std::u16string& pattern, const std::u16string& name)
{
    // "*.*" names every entry, also those without a dot.
    if (pattern == u"*" || pattern == u"*.*")
        return true;
    return PatternMatch(pattern.c_str(), name.c_str(), kPatternMatchCaseFold);
}

// Lists directory (resolved) into entries matching pattern, in name order.
bool ListDirectory(const std::string& directory, const std::u16string& pattern, std::vector<FoundEntry>& entries)
{
    const int dirFd = ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return false;
    // On success the descriptor belongs to the DIR and closedir closes it; on failure it has to be
    // closed by hand.
    DIR* dir = ::fdopendir(dirFd);
    if (!dir)
    {
        ::close(dirFd);
        return false;
    }
    while (const dirent* entry = ::readdir(dir))
    {
        FoundEntry found;
        if (!PathFromNative(entry->d_name, found.name))
            continue; // a name that is not UTF-8 cannot be named by the program
        // The limit leaves room for a directory's slash and the terminator, which Fill copies
        // without a check of its own. Matching comes before the slash is added, so patterns see
        // the bare name.
        if (found.name.size() >= EntryFindData::kNameCapacity - 1 || !Matches(pattern, found.name))
            continue;
        struct statx sx;
        if (::statx(dirFd, entry->d_name, AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0)
            continue;
        found.isLink = S_ISLNK(sx.stx_mode);
        if (found.isLink)
        {
            struct statx target;
            // If the target cannot be reached, the link's own data stay and a dangling link is
            // listed as a file.
            if (::statx(dirFd, entry->d_name, 0, STATX_BASIC_STATS | STATX_BTIME, &target) == 0)
                sx = target; // a link is described by what it points at
        }
        found.isDirectory = S_ISDIR(sx.stx_mode);
        found.write = sx.stx_mtime.tv_sec;
        found.access = sx.stx_atime.tv_sec;
        // Where the file system reports no birth time, the modification time stands in.
        found.creation = (sx.stx_mask & STATX_BTIME) ? int64_t(sx.stx_btime.tv_sec) : found.write;
        if (found.isDirectory)
            found.name.push_back(u'/');
        entries.push_back(std::move(found));
    }
    ::closedir(dir);
    // readdir promises no order. The comparison is case-sensitive, so Z comes before a.
    std::sort(entries.begin(), entries.end(),
              [](const FoundEntry& a, const FoundEntry& b) { return a.name < b.name; });
    return true;
}

void Fill(EntryFindData& record, const FoundEntry& entry)
{
    std::memcpy(record.mName, entry.name.c_str(), (entry.name.size() + 1) * sizeof(char16_t));
    record.mIsDirectory = entry.isDirectory;
    record.mIsLink = entry.isLink;
    record.mCreationTime = entry.creation;
    record.mAccessTime = entry.access;
    record.mWriteTime = entry.write;
}

} // namespace

// With a null record one is allocated, which EntryFindFinish later deletes. A record passed in is
// overwritten without freeing a search it still holds, so that search must be finished first.
EntryFindData* EntryFindFirst(const char16_t* directory, const char16_t* pattern, EntryFindData* record)
{
    std::u16string search = directory ? directory : u"";
    const char16_t* patternText = (pattern && pattern[0] != 0) ? pattern : u"*";
    PathJoin(search, patternText);
    // The directory part and the name pattern of the joined search text.
    size_t split = search.size();
    while (split > 0 && !IsPathSeparator(search[split - 1]))
        --split;
    const std::u16string directoryPart = search.substr(0, split);
    const std::u16string namePattern = search.substr(split);
    if (namePattern.empty())
        return nullptr;

    std::string native;
    if (!directoryPart.empty())
    {
        // The result needs no test, since a failed lookup leaves the normalised path in native and
        // the listing fails on it. An empty native must stop here, because ListDirectory would
        // take it for the current directory.
        CaseInsensitivePath::Resolve(directoryPart.c_str(), native);
        if (native.empty())
            return nullptr;
    }
    auto* state = new (std::nothrow) SearchState;
    if (!state)
        return nullptr;
    if (!ListDirectory(native, namePattern, state->entries) || state->entries.empty())
    {
        delete state;
        return nullptr;
    }
    bool allocated = false;
    if (!record)
    {
        record = new (std::nothrow) EntryFindData;
        if (!record)
        {
            delete state;
            return nullptr;
        }
        allocated = true;
    }
    *record = EntryFindData();
    // Set from a local because resetting the record just above would have wiped it.
    record->mWasAllocated = allocated;
    record->mDirectory = directory ? directory : u"";
    record->mPattern = patternText;
    record->mHandle = state;
    Fill(*record, state->entries[0]);
    state->next = 1;
    return record;
}

// Null at the end leaves the last entry in the record and the snapshot allocated; EntryFindFinish
// is still due.
EntryFindData* EntryFindNext(EntryFindData* record)
{
    if (!record || !record->mHandle)
        return nullptr;
    auto* state = static_cast<SearchState*>(record->mHandle);
    if (state->next >= state->entries.size())
        return nullptr;
    Fill(*record, state->entries[state->next++]);
    return record;
}

void EntryFindFinish(EntryFindData* record)
{
    if (!record)
        return;
    delete static_cast<SearchState*>(record->mHandle);
    record->mHandle = nullptr;
    if (record->mWasAllocated)
        delete record;
}

uint32_t DirectoryIterator::Read(const char16_t* directory, EntryList& list, const char16_t* pattern, int32_t flags,
                                 uint32_t maximum)
{
    uint32_t added = 0;
    EntryFindData record;
    if (maximum > 0 && EntryFindFirst(directory, pattern, &record))
    {
        for (EntryFindData* found = &record; found && added < maximum; found = EntryFindNext(&record))
        {
            const std::u16string name = record.mName;
            // The listing contains the directory itself and its parent; whether they are reported
            // is left to the flags below.
            if (name == u"./" || name == u"../" || name == u"." || name == u"..")
                continue;
            const int32_t type = record.mIsDirectory ? kEntryTypeDirectory : kEntryTypeFile;
            if ((type == kEntryTypeDirectory && !(flags & kReadDirectories)) ||
                (type == kEntryTypeFile && !(flags & kReadFiles)))
                continue;
            DirectoryEntry entry;
            entry.mType = type;
            entry.mName = name;
            entry.mCreationTime = record.mCreationTime;
            entry.mModificationTime = record.mWriteTime;
            entry.mAccessTime = record.mAccessTime;
            entry.mIsLink = record.mIsLink;
            list.push_back(std::move(entry));
            ++added;
        }
        EntryFindFinish(&record);
    }
    // The special entries go in front, "../" ahead of "./".
    auto addSpecial = [&](const char16_t* name) {
        DirectoryEntry entry;
        entry.mType = kEntryTypeDirectory;
        entry.mName = name;
        list.push_front(std::move(entry));
        ++added;
    };
    // Special entries take what is left of maximum and go ahead of anything list held before the
    // call. They appear even when the listing found nothing.
    if ((flags & kReadAddCurrent) && added < maximum)
        addSpecial(u"./");
    if ((flags & kReadAddParent) && added < maximum)
        addSpecial(u"../");
    return added;
}

// Walks depth-first: a directory's files come first, then each subdirectory followed by its
// contents. With includeTop false the starting directory's own files are left out, but not its
// subdirectories. The result is the running total of the whole walk.
uint32_t DirectoryIterator::ReadRecursive(const char16_t* directory, EntryList& list, const char16_t* pattern,
                                          int32_t flags, bool includeTop, bool fullPaths, uint32_t maximum)
{
    const std::u16string dir = directory ? directory : u"";
    if (mDepth == 0)
    {
        mCount = 0;
        mBase = dir;
        // An empty base names the current directory: its entries carry no prefix.
        mBaseLength = dir.size() + ((dir.empty() || IsPathSeparator(dir.back())) ? 0 : 1);
    }
    const bool nested = mDepth > 0;
    ++mDepth;

    // With base data, mBaseLength is 4 + 1 = 5, and data/maps/a.txt becomes maps/a.txt.
    auto relative = [&](std::u16string path) {
        if (!fullPaths)
            path.erase(0, std::min(mBaseLength, path.size()));
        return path;
    };

    if ((flags & kReadFiles) && (includeTop || nested) && mCount < maximum)
    {
        EntryList files;
        mCount += Read(directory, files, pattern, kReadFiles, maximum - mCount);
        for (DirectoryEntry& entry : files)
        {
            std::u16string full = dir;
            if (!full.empty() && !IsPathSeparator(full.back()))
                full.push_back(u'/');
            full += entry.mName;
            entry.mName = relative(std::move(full));
        }
        list.splice(list.end(), files);
    }

    if (mCount < maximum)
    {
        EntryList subdirectories;
        // Read without the caller's pattern, because a directory whose name does not match may
        // still hold matching files. The result is not added to mCount, as subdirectories count
        // when reported below.
        Read(directory, subdirectories, nullptr, kReadDirectories, kMaxEntriesPerDirectory);
        for (const DirectoryEntry& sub : subdirectories)
        {
            if (mCount >= maximum)
                break;
            std::u16string path = dir;
            PathJoin(path, sub.mName.c_str());
            std::u16string bareName = sub.mName;
            if (!bareName.empty() && IsPathSeparator(bareName.back()))
                bareName.pop_back();
            if ((flags & kReadDirectories) &&
                (!pattern || pattern[0] == 0 || PatternMatch(pattern, bareName.c_str(), kPatternMatchCaseFold)))
            {
                DirectoryEntry entry = sub;
                entry.mName = relative(path);
                list.push_back(std::move(entry));
                ++mCount;
            }
            // A link to a directory is marked as a directory too, hence the separate test; one
            // pointing at a parent would lead the walk back over the same tree.
            if (!sub.mIsLink) // never into a link
                ReadRecursive(path.c_str(), list, pattern, flags, true, fullPaths, maximum);
        }
    }

    // Has to be reached on each way out, or the next outermost call would take itself for a nested
    // one and keep the old base and count.
    --mDepth;
    return mCount;
}

} // namespace Zo::IO
