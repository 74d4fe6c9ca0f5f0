#pragma once
// The virtual file system: a process-wide manager holding a list of devices (each wraps
// a driver and serves a request queue on its own worker), the default "null:" device,
// and a search path along which relative paths are looked up.

#include "platform/src/core/Allocator.h"

#include <cstddef>
#include <cstdint>

namespace tz::core {

class FileDevice;
class FileDriver;

struct FileSystemParams
{
    uint32_t positionOrdering = 0;
    IAllocator* allocator = nullptr;
    uint32_t maxSearchEntries = 2;
    uint32_t searchBufferSize = 1024;

    void Init(uint32_t ordering, IAllocator* a)
    {
        positionOrdering = ordering;
        allocator = a;
        maxSearchEntries = 2;
        searchBufferSize = 1024;
    }
};

class FileSystem
{
public:
    struct SearchEntry
    {
        const char* text;
        FileDevice* device;
    };

    // Creates the process's manager (null when it exists already or memory fails).
    static FileSystem* Create(const FileSystemParams& params);
    static FileSystem* Get();
    static void Destroy();
    static IAllocator* GetAllocator();

    FileDevice* AddDevice(FileDriver* driver, uint32_t flags);
    // Shuts a device of AddDevice down and frees it, so that its driver may go; search entries
    // that used it resolve again. False for the default and root devices and unknown ones.
    bool RemoveDevice(FileDevice* device);
    // Splits text at ";" into search-path entries. False, leaving the path as it was, when
    // the text or the number of pieces exceeds what the manager was made for.
    bool SetSearchPath(const char* text);
    FileDevice* ResolveDevice(const char* path, bool useSearchPath) const;
    bool Exists(const char* path);
    uint64_t GetFileSize(const char* path);

    FileDevice* DefaultDevice() const { return mDefault; }
    FileDevice* FirstDevice() const { return mHead; }
    FileDevice* RootDevice() const { return mRoot; }
    uint32_t DeviceCount() const { return mCount; }
    uint32_t MaxSearchEntries() const { return mMaxEntries; }
    const SearchEntry& SearchEntryAt(uint32_t i) const { return mEntries[i]; }
    uint32_t SearchEntryCount() const;
    uint32_t LargestTransfer() const { return mLargestTransfer; }
    void SetLargestTransfer(uint32_t bytes) { mLargestTransfer = bytes; }
    // The switch the request queues consult (0 at creation).
    uint32_t QueueOrdering() const { return mQueueOrdering; }
    void SetQueueOrdering(uint32_t ordering) { mQueueOrdering = ordering; }

private:
    FileSystem() = default;
    bool SetUp(const FileSystemParams& params);
    void RemoveDevices();

    FileDevice* mHead = nullptr;
    FileDevice* mTail = nullptr;
    uint32_t mCount = 0;
    uint32_t mLargestTransfer = 0xFFFFFFFFu;
    FileDevice* mDefault = nullptr;
    FileDevice* mRoot = nullptr; // the device of "/"-rooted paths
    char* mSearchText = nullptr;
    uint32_t mSearchTextSize = 0;
    uint32_t mMaxEntries = 0;
    SearchEntry* mEntries = nullptr;
    uint32_t mOrdering = 0;
    uint32_t mQueueOrdering = 0;
};

// The joined path buffer of a search-path open.
inline constexpr size_t kJoinedPathSize = 244;

} // namespace tz::core
