#pragma once
// ArchiveDestination: the folder an archive is unpacked into, and the one gate through
// which entry names become files there. Names from an archive are outside input: an entry
// is refused when its name is empty, absolute ('/' or '\' first), starts with a drive
// letter ("C:"), holds a ".." part or a zero character. '\' separates like '/', and "."
// and empty parts are dropped. Folders and files are made below the destination one part
// at a time relative to the folder above (openat), never following a link: an existing
// link anywhere on the way, or as the file itself, makes the entry fail. So every file
// written stays under the destination.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class ArchiveDestination
{
public:
    // Opens the existing destination folder (UTF-8 path as the system takes it).
    explicit ArchiveDestination(const std::string& folder);
    ~ArchiveDestination();
    ArchiveDestination(const ArchiveDestination&) = delete;
    ArchiveDestination& operator=(const ArchiveDestination&) = delete;

    bool IsOpen() const { return mFolder >= 0; }

    // Splits an entry name (UTF-8) into its parts; false when the name is refused.
    static bool SplitEntryName(std::string_view name, std::vector<std::string>& parts);

    // Makes the folder the name gives, with missing parents; false when refused or failed.
    bool CreateFolder(std::string_view name);
    // Makes the parents and creates (or empties) the file; the descriptor to write, or -1.
    int CreateFile(std::string_view name);
    // Writes all of size bytes to a descriptor of CreateFile.
    static bool WriteAll(int file, const void* data, size_t size);
    // Closes a descriptor of CreateFile; false when the data did not reach the file.
    static bool CloseFile(int file);
    // The bytes free for an unprivileged writer on the destination's file system (0 when
    // unknown).
    uint64_t FreeSpace() const;
    // The most an extraction may write here: limit, or the free space when that is known and
    // smaller.
    uint64_t WriteBound(uint64_t limit) const;
    // Removes every file CreateFile gave and every folder this object made (deepest first,
    // only when empty); close the descriptors first.
    void Discard();

private:
    // The descriptor of the folder of parts[0 .. count), made when missing (unless create is
    // false); -1 on failure.
    int OpenFolder(const std::vector<std::string>& parts, size_t count, bool create = true);

    int mFolder = -1;
    std::vector<std::vector<std::string>> mFiles;
    std::vector<std::vector<std::string>> mFolders;
};
