#pragma once
// File operations on resolved UTF-8 paths of the system, shared by the file and directory
// utilities.

#include <cstdint>
#include <string>

namespace Zo::IO::Native {

// Moves from onto to, failing (EEXIST) when to exists; atomic.
bool RenameNoReplace(const std::string& from, const std::string& to);

// Copies a regular file (a symbolic link as source is refused) into a temporary file beside
// destination, then renames it into place (replacing only with overwrite).
bool CopyFile(const std::string& source, const std::string& destination, bool overwrite);

// Renames; across file systems a regular file is copied and the source removed.
bool MoveFile(const std::string& source, const std::string& destination, bool overwrite);

// Re-creates the symbolic link source at destination (never following it).
bool CopyLink(const std::string& source, const std::string& destination, bool overwrite);

} // namespace Zo::IO::Native

namespace Zo::IO::Native {

// SetAttributes on a resolved path.
bool SetAttributes(const std::string& path, int32_t attributes, bool enable);

} // namespace Zo::IO::Native
