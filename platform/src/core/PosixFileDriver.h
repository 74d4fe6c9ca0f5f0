#pragma once
// The file driver of the system's own file tree: each operation is one POSIX call
// (open, read, write, lseek, fstat, ftruncate, unlink, rename, mkdir, rmdir,
// opendir/readdir). It serves "/"-rooted paths; its device is named "posix:" and strips
// that prefix when a path carries it.

#include "platform/src/core/FileDriver.h"

#include <atomic>

namespace tz::core {

class PosixFileDriver final : public FileDriver
{
public:
    PosixFileDriver() : FileDriver("posix:") {}

    void* Open(const char* path, uint32_t flags, FileHandle** alias) override;
    void Close(void* handle) override;
    uint32_t Read(void* handle, void* buffer, uint32_t count) override;
    uint32_t Write(void* handle, const void* buffer, uint32_t count) override;
    uint64_t Seek(void* handle, int64_t offset, int origin) override;
    uint64_t GetSize(void* handle) override;
    bool SetSize(void* handle, uint64_t size) override;
    bool Delete(const char* path) override;
    bool Rename(const char* from, const char* to) override;
    void* FindFirst(const char* pattern, FileFindRecord* record) override;
    bool FindNext(void* find, FileFindRecord* record) override;
    bool FindClose(void* find) override;
    bool CreateDirectory(const char* path) override;
    bool RemoveDirectory(const char* path) override;

    // System seeks made so far (a seek to the cached position makes none).
    static uint64_t SeekCalls();
};

PosixFileDriver* GetPosixFileDriver();

// Decodes UTF-8 into at most capacity 16-bit units, stopping at the first invalid or
// cut-off sequence or when the room ends; returns the units written and, in *consumed,
// the input bytes they came from. Four-byte sequences keep the low 16 bits.
size_t Utf8ToUtf16(const char* text, size_t length, char16_t* out, size_t capacity, size_t* consumed);

} // namespace tz::core
