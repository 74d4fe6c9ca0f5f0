#pragma once
// Operations on whole directory trees: create with parents, remove with contents, copy,
// change attributes throughout. Paths are UTF-16 (twins take UTF-8), with '\' or '/', found
// through CaseInsensitivePath. Tree walks never follow a symbolic link into another
// directory: a link is removed, copied or skipped as a link. A failed entry does not stop
// the walk; the failure is reported at the end.

#include <cstdint>

namespace Zo::IO {

// Creates the directory and every missing parent. When a creation fails, the directories
// this call created are removed again.
bool CreateDirectoryTree(const char16_t* path);
bool CreateDirectoryTree(const char* path);

// True at once when the directory exists; otherwise CreateDirectoryTree.
bool EnsureDirectoryExists(const char16_t* path);

// Without recursive: removes an empty directory. With recursive: removes it with all its
// contents; a path that is itself a symbolic link is refused.
bool DirectoryRemove(const char16_t* path, bool recursive);
bool DirectoryRemove(const char* path, bool recursive);

// Copies the files of source into destination (created when missing), and with recursive
// its subdirectories too. Without overwrite an existing destination file is a failure
// (the others are still copied). Files are written to a temporary name and renamed into
// place; a destination entry that is a symbolic link is never written through.
bool DirectoryCopy(const char16_t* source, const char16_t* destination, bool recursive, bool overwrite);

// SetAttributes on the files of the directory (and with includeSelf the directory itself),
// and with recursive on every subdirectory and its contents.
bool SetAttributesRecursive(const char16_t* path, int32_t attributes, bool enable, bool recursive,
                            bool includeSelf);

} // namespace Zo::IO
