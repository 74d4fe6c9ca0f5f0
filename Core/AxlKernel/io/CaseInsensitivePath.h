#pragma once
// The one resolver through which every file of game data is found on disk. Game data
// names its files without regard to case and with '\' or '/'; the file system here is
// case-sensitive. A path is tried exactly first; when that names nothing, each component
// is looked up in its directory with ASCII case folding. Directory listings are cached and
// every cached answer is checked against the disk before it is used: a name found is
// checked to exist, and a name missing is answered from the cache only while the
// directory's modification time is unchanged (and lay well in the past when it was read),
// so files created, renamed or removed by anyone are seen at once.

#include <cstdint>
#include <string>
#include <string_view>

namespace Zo::IO {

class CaseInsensitivePath
{
public:
    enum class Mode : uint8_t
    {
        kExisting, // the whole path must name an existing entry
        kCreate,   // every directory must exist; the last component may be new
    };

    // '\' becomes '/'. Nothing else changes.
    static std::string Normalize(std::string_view path);

    // Resolves a UTF-8 path into the path of the entry on disk. True when it was found (for
    // kCreate: when its directory was found; an existing entry whose name differs only in
    // case is then the one taken). On false, out holds the normalised path as given, so
    // that the caller's system call reports the real error.
    static bool Resolve(std::string_view path, std::string& out, Mode mode = Mode::kExisting);

    // A UTF-16 path converted to UTF-8 and resolved. False also when the text does not
    // convert.
    static bool Resolve(const char16_t* path, std::string& out, Mode mode = Mode::kExisting);

    // Folds ASCII letters to lower case.
    static std::string Fold(std::string_view name);

    // Drops every cached directory listing.
    static void ClearCache();
    // Number of directory listings held, and of directory reads so far (for tests).
    static size_t CachedDirectoryCount();
    static uint64_t DirectoryReadCount();
};

// UTF-16 path text to the UTF-8 form the system takes, '\' turned into '/', without
// resolution. False when the text holds a malformed sequence or a zero character.
bool PathToNative(const char16_t* path, std::string& out);
// A UTF-8 path from the system to UTF-16.
bool PathFromNative(std::string_view path, std::u16string& out);

} // namespace Zo::IO
