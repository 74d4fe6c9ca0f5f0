/*
 * Runs one process-wide manager that maps each path to the device serving it. Create keeps the
 * allocator, builds the manager and has SetUp add the null and root devices before parsing the
 * working folder as the first search path. SetSearchPath cuts a private copy of its text into
 * entries and asks ResolveDevice for the device of each; rooted paths looked up later depend on
 * entry 0. Exists and GetFileSize open a short-lived FileHandle on the resolved device.
 */
#include "platform/src/core/FileSystem.h"

#include "platform/src/core/FileDevice.h"
#include "platform/src/core/FileDriver.h"
#include "platform/src/core/FileHandle.h"
#include "platform/src/core/PosixFileDriver.h"

#include <cstring>
#include <new>
#include <unistd.h>

namespace tz::core {

namespace {

FileSystem* sFileSystem = nullptr;
IAllocator* sAllocator = nullptr;

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool SameNameNoCase(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b)
        if (LowerAscii(*a) != LowerAscii(*b))
            return false;
    return *a == *b;
}

// Constructs in memory from the manager's allocator; null without an allocator or memory. The
// object must go back through Unmake.
template <class T, class... Args>
T* Make(Args&&... args)
{
    if (!sAllocator)
        return nullptr;
    void* memory = sAllocator->AllocBlock(uint32_t(sizeof(T)), alignof(T));
    return memory ? new (memory) T(static_cast<Args&&>(args)...) : nullptr;
}

template <class T>
void Unmake(T* object)
{
    if (!object)
        return;
    object->~T();
    sAllocator->FreeBlock(object);
}

} // namespace

// While a manager exists, further calls return it and ignore params.
FileSystem* FileSystem::Create(const FileSystemParams& params)
{
    if (sFileSystem)
        return sFileSystem;
    if (!params.allocator || params.maxSearchEntries == 0 || params.searchBufferSize == 0)
        return nullptr;
    sAllocator = params.allocator;
    void* memory = sAllocator->AllocBlock(sizeof(FileSystem), alignof(FileSystem));
    if (!memory) {
        sAllocator = nullptr;
        return nullptr;
    }
    auto* fs = new (memory) FileSystem;
    fs->mOrdering = params.positionOrdering;
    // Published before SetUp runs, because Destroy works on this pointer and has to undo a
    // half-finished set-up.
    sFileSystem = fs;
    if (!fs->SetUp(params)) {
        Destroy();
        return nullptr;
    }
    return fs;
}

FileSystem* FileSystem::Get() { return sFileSystem; }
IAllocator* FileSystem::GetAllocator() { return sAllocator; }

bool FileSystem::SetUp(const FileSystemParams& params)
{
    mSearchTextSize = params.searchBufferSize;
    mMaxEntries = params.maxSearchEntries;
    mSearchText = static_cast<char*>(sAllocator->AllocBlock(mSearchTextSize, 4));
    mEntries = static_cast<SearchEntry*>(sAllocator->AllocBlock(uint32_t(sizeof(SearchEntry) * mMaxEntries), alignof(SearchEntry)));
    if (!mSearchText || !mEntries)
        return false;
    std::memset(mSearchText, 0, mSearchTextSize);
    std::memset(static_cast<void*>(mEntries), 0, sizeof(SearchEntry) * mMaxEntries);
    mDefault = AddDevice(GetNullFileDriver(), 0);
    // The system's file tree stands where the drives would: one device for "/"-rooted paths.
    mRoot = AddDevice(GetPosixFileDriver(), 0);
    if (!mDefault || !mRoot)
        return false;
    char folder[512];
    // The root device must exist by now, since ResolveDevice maps this rooted folder to it. A
    // folder too long for the array leaves the search path empty.
    if (getcwd(folder, sizeof folder))
        SetSearchPath(folder);
    return true;
}

void FileSystem::Destroy()
{
    FileSystem* fs = sFileSystem;
    if (!fs)
        return;
    fs->RemoveDevices();
    fs->~FileSystem();
    // The allocator is forgotten only after this: the devices and the manager are freed through
    // it.
    sAllocator->FreeBlock(fs);
    sFileSystem = nullptr;
    sAllocator = nullptr;
}

void FileSystem::RemoveDevices()
{
    sAllocator->FreeBlock(mSearchText);
    sAllocator->FreeBlock(mEntries);
    mSearchText = nullptr;
    mEntries = nullptr;
    while (FileDevice* d = mHead) {
        mHead = d->next;
        d->Shutdown();
        Unmake(d);
    }
    mHead = mTail = nullptr;
    mCount = 0;
    mDefault = mRoot = nullptr;
}

// Appends at the tail, so of two devices whose drivers share a name the one added first is found.
// Only bit 0 of flags is read.
FileDevice* FileSystem::AddDevice(FileDriver* driver, uint32_t flags)
{
    if (!driver)
        return nullptr;
    FileDevice* d = Make<FileDevice>(driver, (flags & 1) != 0);
    if (!d)
        return nullptr;
    if (mTail)
        mTail->next = d;
    else
        mHead = d;
    mTail = d;
    ++mCount;
    return d;
}

bool FileSystem::RemoveDevice(FileDevice* device)
{
    if (!device || device == mDefault || device == mRoot)
        return false;
    FileDevice* previous = nullptr;
    FileDevice* d = mHead;
    while (d && d != device) {
        previous = d;
        d = d->next;
    }
    if (!d)
        return false;
    (previous ? previous->next : mHead) = d->next;
    if (mTail == d)
        mTail = previous;
    --mCount;
    d->Shutdown();
    Unmake(d);
    // Goes upward from entry 0 because ResolveDevice reads that entry's device for rooted paths,
    // so a stale pointer there must be replaced first. An entry whose prefix matches no remaining
    // device gets null.
    for (uint32_t i = 0; mEntries && i < mMaxEntries && mEntries[i].text; ++i)
        if (mEntries[i].device == device)
            mEntries[i].device = ResolveDevice(mEntries[i].text, false);
    return true;
}

uint32_t FileSystem::SearchEntryCount() const
{
    uint32_t n = 0;
    while (mEntries && n < mMaxEntries && mEntries[n].text)
        ++n;
    return n;
}

bool FileSystem::SetSearchPath(const char* text)
{
    if (!text || !mSearchText || !mEntries)
        return false;
    const size_t length = std::strlen(text);
    uint32_t pieces = 1;
    for (const char* p = text; *p; ++p)
        pieces += *p == ';';
    // Tested before anything is cleared. With room for two entries, "a;b" passes and "a;b;c",
    // three pieces, is refused.
    if (length + 1 > mSearchTextSize || pieces > mMaxEntries)
        return false; // more than the buffers hold: the old path stays
    std::memset(mSearchText, 0, mSearchTextSize);
    std::memset(static_cast<void*>(mEntries), 0, sizeof(SearchEntry) * mMaxEntries);
    std::memcpy(mSearchText, text, length + 1);
    char* piece = mSearchText;
    uint32_t n = 0;
    for (char* p = mSearchText;; ++p) {
        const bool end = *p == 0;
        if (end || *p == ';') {
            *p = 0;
            // A trailing separator goes, unless it is all the piece has.
            if (p - piece > 1 && IsSeparator(p[-1]))
                p[-1] = 0;
            mEntries[n].text = piece;
            // While entry 0 resolves, its device is still null from the memset, so a rooted first
            // piece gets mRoot. A rooted later piece takes the device of entry 0, if it has one.
            mEntries[n].device = ResolveDevice(piece, false);
            ++n;
            if (end)
                break;
            piece = p + 1;
        }
    }
    return true;
}

FileDevice* FileSystem::ResolveDevice(const char* path, bool useSearchPath) const
{
    if (!path)
        return nullptr;
    // A device prefix: "name:" before any separator (a colon further on is part of a name).
    const char* colon = std::strchr(path, ':');
    const char* separator = std::strpbrk(path, "/\\");
    if (colon && (!separator || colon < separator)) {
        // The colon belongs to the name: "pak:a/b" gives length 4 and prefix "pak:". Fifteen
        // characters leave one byte for the terminator.
        const size_t length = size_t(colon - path) + 1;
        if (length > 15)
            return nullptr;
        char prefix[16] = {};
        std::memcpy(prefix, path, length);
        for (FileDevice* d = mHead; d; d = d->next) {
            if (!d->Driver())
                break;
            if (SameNameNoCase(d->Driver()->Name(), prefix))
                return d;
        }
        return nullptr;
    }
    // Rooted paths go to the first entry's device even when useSearchPath is false; the flag
    // matters only for relative paths.
    FileDevice* first = mEntries && mEntries[0].text ? mEntries[0].device : nullptr;
    if (IsSeparator(path[0]))
        return first ? first : mRoot;
    return useSearchPath && first ? first : mDefault;
}

// Answers by really opening the file; a driver handle after Open means it was found.
bool FileSystem::Exists(const char* path)
{
    FileHandle* h = Make<FileHandle>();
    if (!h)
        return false;
    FileHandle::Open(h, path, 0, ResolveDevice(path, false));
    const bool found = h->driverHandle != nullptr;
    FileHandle::Close(h);
    Unmake(h);
    return found;
}

// Zero means an empty file as well as one that did not open; Exists tells them apart.
uint64_t FileSystem::GetFileSize(const char* path)
{
    FileHandle* h = Make<FileHandle>();
    if (!h)
        return 0;
    FileHandle::Open(h, path, 0, ResolveDevice(path, false));
    const uint64_t size = h->driverHandle ? h->size : 0;
    FileHandle::Close(h);
    Unmake(h);
    return size;
}

} // namespace tz::core
