#pragma once
// Small file operations of the patch step on system (UTF-8) paths. None follows a link
// unless it says so.

#include <cstdint>
#include <string>

namespace PatchFiles {

enum class Kind
{
    kMissing,
    kFile,
    kFolder,
    kLink,
    kOther,
    kError, // the entry could not be examined
};

// What the path names itself (a link is reported as a link, not followed).
Kind KindOf(const std::string& path);
// Writes path + ".tmp", flushes it to the disk and renames it over path; false on any
// failure, the temporary file removed and an old file left as it was.
bool WriteFileReplacing(const std::string& path, const std::string& text);
// The whole file when it is a plain file of at most limit bytes.
bool ReadSmallFile(const std::string& path, size_t limit, std::string& text);
// Appends text and flushes it to the disk.
bool AppendAndSync(const std::string& path, const std::string& text);
// The permission bits of a file (0 when it cannot be examined).
uint32_t ModeOf(const std::string& path);
// The folder part with its final '/' ("" when there is no '/').
std::string FolderOf(const std::string& path);
std::string FileNameOf(const std::string& path);
// A UTF-16 path in the system's UTF-8 form, and back (see Zo::IO::PathToNative).
std::string Native(const std::u16string& path);
std::u16string Wide(const std::string& path);
// '/' separators, "." and empty parts dropped, ".." resolved lexically (never above the
// root); an absolute path stays absolute; no trailing '/'. Links are not consulted.
std::string Lexical(const std::string& path);
// true when path lies strictly below folder (both lexical, absolute).
bool IsBelow(const std::string& path, const std::string& folder);

} // namespace PatchFiles
