#pragma once
// Directory iteration: an entry-by-entry search into a record the caller may own, the
// listing of one directory, and the listing of a whole tree.
//
// Names of directories end with '/'. Patterns use '*', '?' and "[...]" and match without
// regard to ASCII case, as do directory paths (found through CaseInsensitivePath).
// Entries come in name order. A symbolic link is listed like what it points at (a link to
// a directory as a directory) and flagged: tree walks never descend into a link.

#include <cstdint>
#include <list>
#include <string>

namespace Zo::IO {

struct EntryFindData
{
    static constexpr size_t kNameCapacity = 260;

    char16_t mName[kNameCapacity] = {};
    bool mIsDirectory = false;
    bool mWasAllocated = false; // made by EntryFindFirst, freed by EntryFindFinish
    bool mIsLink = false;
    std::u16string mDirectory; // the directory searched
    std::u16string mPattern;   // the pattern searched
    void* mHandle = nullptr;   // the search state
    // Seconds since 1 January 1970 UTC. Creation is the birth time where the file
    // system keeps one, else the modification time.
    int64_t mCreationTime = 0;
    int64_t mAccessTime = 0;
    int64_t mWriteTime = 0;
};

// Starts a search of directory (null: the current one) for pattern (null: "*"); the pattern
// may carry directories of its own. Without a record one is allocated. Null when nothing
// matches (an allocated record is then freed).
EntryFindData* EntryFindFirst(const char16_t* directory, const char16_t* pattern, EntryFindData* record);
// The next entry into the record; null at the end or for a null record.
EntryFindData* EntryFindNext(EntryFindData* record);
// Ends the search; frees the record when EntryFindFirst allocated it.
void EntryFindFinish(EntryFindData* record);

constexpr int32_t kEntryTypeDirectory = 1;
constexpr int32_t kEntryTypeFile = 2;

struct DirectoryEntry
{
    int32_t mType = 0; // kEntryType*
    std::u16string mName;
    int64_t mCreationTime = 0;
    int64_t mModificationTime = 0;
    int64_t mAccessTime = 0;
    bool mIsLink = false;
};

using EntryList = std::list<DirectoryEntry>;

class DirectoryIterator
{
public:
    // Read flags.
    static constexpr int32_t kReadDirectories = 1;
    static constexpr int32_t kReadFiles = 2;
    static constexpr int32_t kReadAddCurrent = 4; // an entry "./" in front
    static constexpr int32_t kReadAddParent = 8;  // an entry "../" in front of everything
    // Bound of the subdirectory listings of the tree walk.
    static constexpr uint32_t kMaxEntriesPerDirectory = 1048576;

    // Appends the entries of one directory (names without the directory) to list; returns
    // the number added, the special entries included.
    static uint32_t Read(const char16_t* directory, EntryList& list, const char16_t* pattern, int32_t flags,
                         uint32_t maximum = kMaxEntriesPerDirectory);

    // Appends the entries of a whole tree: files matching pattern (those of the top
    // directory only with includeTop), and directories whose name matches it (every
    // directory is searched, matching or not). Names are full paths or relative to the
    // top directory. Returns the number of entries added.
    uint32_t ReadRecursive(const char16_t* directory, EntryList& list, const char16_t* pattern, int32_t flags,
                           bool includeTop, bool fullPaths, uint32_t maximum = 0xFFFFFFFFu);

private:
    uint32_t mCount = 0;
    int32_t mDepth = 0;
    std::u16string mBase;
    size_t mBaseLength = 0;
};

} // namespace Zo::IO
