/*
 * Opens and closes file handles synchronously on the calling thread. Open asks the given device's
 * driver, or for the default device tries the search entries in order until one succeeds, and
 * records which device and driver answered. Close gives the driver handle back but leaves the
 * FileHandle's memory to its owner.
 */
#include "platform/src/core/FileHandle.h"

#include "platform/src/core/FileDevice.h"
#include "platform/src/core/FileDriver.h"
#include "platform/src/core/FileSystem.h"
#include "platform/src/core/Format.h"

#include <cstring>

namespace tz::core {

bool FileHandle::Open(FileHandle* handle, const char* path, uint32_t flags, FileDevice* device)
{
    if (!handle)
        return false;
    *handle = FileHandle{};
    if (!device || !path)
        return false;
    handle->device = device;
    handle->driver = device->Driver();
    FileSystem* fs = FileSystem::Get();
    FileHandle* alias = nullptr;
    void* opened = nullptr;
    if (fs && device == fs->DefaultDevice()) {
        // The first success ends the search, so earlier entries hide later ones. An entry with no
        // text marks the end of the list.
        for (uint32_t i = 0; i < fs->MaxSearchEntries() && !opened; ++i) {
            const FileSystem::SearchEntry& e = fs->SearchEntryAt(i);
            if (!e.text || !e.text[0])
                break;
            if (!e.device || !e.device->Driver())
                continue;
            if (!e.device->IsRunning())
                e.device->Start();
            char joined[kJoinedPathSize];
            // Counts the separator and the terminator: "data" and "a.bin" need 4 + 1 + 5 + 1 = 11
            // bytes.
            if (std::strlen(e.text) + 1 + std::strlen(path) + 1 > sizeof joined)
                continue; // the joined path does not fit: this entry cannot open it
            Snprintf(joined, sizeof joined, "%s/%s", e.text, path);
            opened = e.device->Driver()->Open(joined, flags, &alias);
            if (opened) {
                handle->device = e.device;
                handle->driver = e.device->Driver();
            }
        }
    } else if (handle->driver) {
        opened = handle->driver->Open(path, flags, &alias);
    }
    if (!opened) {
        handle->driver = nullptr;
        handle->device = nullptr;
        return false;
    }
    handle->driverHandle = opened;
    handle->size = handle->driver->GetSize(opened);
    // Requests keep the file position in the owner, so handles aliased to one another share it.
    handle->owner = alias ? alias : handle;
    // Taking the alias's device puts the requests of both handles into the same queue.
    if (alias)
        handle->device = alias->device;
    return true;
}

void FileHandle::Close(FileHandle* handle)
{
    if (!handle)
        return;
    // The fields are cleared below, so closing the same handle twice reaches the driver only once.
    if (handle->driverHandle && handle->driver)
        handle->driver->Close(handle->driverHandle);
    handle->zero = 0;
    handle->owner = nullptr;
    handle->driverHandle = nullptr;
    handle->device = nullptr;
    handle->driver = nullptr;
}

} // namespace tz::core
