#pragma once
// An open file of the virtual file system.

#include <cstdint>

namespace tz::core {

class FileDevice;
class FileDriver;

struct FileHandle
{
    uint32_t zero = 0;
    FileHandle* owner = nullptr; // itself, or the handle a driver aliased it to
    void* driverHandle = nullptr;
    FileDevice* device = nullptr;
    FileDriver* driver = nullptr;
    uint32_t unused = 0;
    uint64_t size = 0;     // read at open
    uint64_t position = 0; // kept by the requests

    // Opens path synchronously through device's driver, or along the search path when
    // device is the default device. driverHandle is null on failure.
    static bool Open(FileHandle* handle, const char* path, uint32_t flags, FileDevice* device);
    static void Close(FileHandle* handle);
};

} // namespace tz::core
