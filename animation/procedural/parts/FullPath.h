#pragma once
// The full form of a path for the procedural definitions: resolved against the current
// directory with "." and ".." segments and doubled separators removed.

#include <cstdint>

namespace ProceduralAnim {

// Writes the full path of path (UTF-8) into buffer of size bytes, zero-terminated, and points
// *filePart (when given) at its file-name part (null when the path ends with a separator).
// Returns the length without the terminator; when the buffer is too small, the size it needs
// with the terminator (nothing written); 0 when the path is null, empty or cannot be resolved.
uint32_t GetFullPath(const char* path, uint32_t size, char* buffer, char** filePart);

} // namespace ProceduralAnim
