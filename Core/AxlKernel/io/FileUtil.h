#pragma once
// Single-file utilities: existence, removal, moving, copying, size, attributes, times,
// free space, the volume serial number, the current and temporary directories.
//
// Every path is UTF-16 (the twins take UTF-8), may use '\' or '/' and is found on disk
// through CaseInsensitivePath. Failures are reported by the return value only. No path is
// ever cut to fit a buffer: an answer that does not fit is a failure.

#include <cstddef>
#include <cstdint>

namespace Zo::IO {

// Attribute flags of SetAttributes.
constexpr int32_t kAttributeWritable = 2;
constexpr int32_t kAttributeDirectory = 8; // cannot be changed
constexpr int32_t kAttributeAlias = 16;    // cannot be changed
constexpr int32_t kAttributeArchive = 32;  // no counterpart here: accepted, changes nothing
constexpr int32_t kAttributeHidden = 64;   // a name beginning with '.': cannot be changed
constexpr int32_t kAttributeSystem = 128;  // no counterpart here: accepted, changes nothing

// Time kinds of GetFileTime.
constexpr int32_t kFileTimeCreation = 1;
constexpr int32_t kFileTimeModification = 2;
constexpr int32_t kFileTimeAccess = 4;

// True for an existing entry that is not a directory.
bool FileExists(const char16_t* path);
bool FileExists(const char* path);

// Creates the file when missing (opened for writing), emptying it when truncate is set.
bool FileCreate(const char16_t* path, bool truncate);

bool FileRemove(const char16_t* path);
bool FileRemove(const char* path);

// Without overwrite, fails when the destination exists. Across file systems a file is
// copied (into a temporary file renamed into place) and the source removed.
bool FileMove(const char16_t* source, const char16_t* destination, bool overwrite);
bool FileMove(const char* source, const char* destination, bool overwrite);

// Copies a file into a temporary file beside the destination and renames it into place,
// so an interrupted copy never leaves a damaged destination. Without overwrite, fails
// when the destination exists. Permission bits and times travel with the data.
bool FileCopy(const char16_t* source, const char16_t* destination, bool overwrite);
bool FileCopy(const char* source, const char* destination, bool overwrite);

// The size of the entry; the file name may hold wildcards ('*', '?'): the first match in
// name order counts. 0xFFFFFFFF when nothing matches or the size needs more than 32 bits.
uint32_t GetFileSize(const char16_t* path);
uint32_t GetFileSize(const char* path);

// False when the path names nothing; otherwise whether its owner-write bit is set.
bool IsFileWritable(const char16_t* path);

// Writable: enable sets the owner-write bit, disable clears every write bit.
bool SetAttributes(const char16_t* path, int32_t attributes, bool enable);

// Seconds since 1 January 1970 UTC; 0 when the path names nothing or for another kind.
// The creation time is the birth time where the file system keeps one, else the
// modification time.
int64_t GetFileTime(const char16_t* path, int32_t kind);
int64_t GetFileTime(const char* path, int32_t kind);

// Free bytes available to the caller on the file system that holds the path (or its
// nearest existing parent); all ones on failure.
uint64_t GetDiskFreeSpace(const char16_t* path);

// Writes the file system's identifier as "XXXX-XXXX" into destination (at least 10 units)
// and returns 10; on failure writes an empty text (when capacity allows) and returns 0.
int32_t GetVolumeSerial(const char16_t* path, char16_t* destination, size_t capacity = 10);
// The formatting alone: high 16 bits, '-', low 16 bits in upper-case hexadecimal.
int32_t FormatVolumeSerial(uint32_t serial, char16_t* destination, size_t capacity);

bool DirectoryExists(const char16_t* path);
bool DirectoryExists(const char* path);

// Creates one directory (a final separator is ignored). True when created or when a
// directory of that name exists; false when something else has the name.
bool DirectoryCreate(const char16_t* path);
bool DirectoryCreate(const char* path);

// The process's current directory with a final '/'; returns the length, or 0 with an
// empty text when it fails or does not fit.
int32_t GetCurrentDirectory(char16_t* destination, size_t capacity);
bool SetCurrentDirectory(const char16_t* path);

// $TMPDIR (else /tmp) with a final '/'; returns the length in units, -1 when it does not
// fit. The UTF-8 form returns bytes.
int32_t GetTempDirectory(char16_t* destination, size_t capacity);
int32_t GetTempDirectory(char* destination, size_t capacity);

// '/' and '\'.
inline bool IsPathSeparator(char16_t c)
{
    return c == u'/' || c == u'\\';
}

// Writes the decimal digits of value at the end of buffer (16 units), terminated, and
// returns where they start; 0 gives the empty text.
constexpr size_t kDecimalBufferSize = 16;
char16_t* UnsignedToDecimal(uint32_t value, char16_t* buffer);
char* UnsignedToDecimal(uint32_t value, char* buffer);

} // namespace Zo::IO
