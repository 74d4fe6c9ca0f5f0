/*
 * Turns file operations into requests that a device worker carries out. Open, Read, Write and
 * Close fill in the record, choose a step function and submit to the device that serves the file;
 * the step then does the driver work on the worker and returns a final status, or 0 after queueing
 * itself again. The caller learns the outcome from the completion or by waiting. The record and
 * its data buffer must stay alive until the request has finished.
 */
#include "platform/src/core/FileRequest.h"

#include "platform/src/core/FileDevice.h"
#include "platform/src/core/FileDriver.h"
#include "platform/src/core/FileHandle.h"
#include "platform/src/core/FileSystem.h"

#include "Core/AxlKernel/thread/ThreadTime.h"

#include <cstdint>
#include <cstring>
#include <new>

namespace tz::core {

using namespace Zo::Thread;

namespace {

// The device whose worker serves requests of d: d, or the default device when d has no
// worker of its own.
FileDevice* Serving(FileDevice* d)
{
    FileSystem* fs = FileSystem::Get();
    if (d && d->HasOwnWorker())
        return d;
    // Also the route for a null device, so an open whose path names no device is still queued and
    // reports its failure through the status.
    return fs ? fs->DefaultDevice() : nullptr;
}

// The largest transfer of one step: the remaining count, limited to 32 bits and by the
// driver and the file system.
uint32_t Chunk(const FileRequest* r)
{
    // The cap is applied in 64 bits before the narrowing. With 5 GiB remaining and a driver limit
    // of 1 MiB, the value drops to 0xFFFFFFFF, then to 1 MiB, and the file system's limit can
    // lower it further.
    uint64_t chunk = r->remaining > 0xFFFFFFFFu ? 0xFFFFFFFFu : r->remaining;
    const uint32_t driverMax = r->file->driver->GetMaxTransfer();
    if (driverMax < chunk)
        chunk = driverMax;
    if (FileSystem* fs = FileSystem::Get(); fs && fs->LargestTransfer() < chunk)
        chunk = fs->LargestTransfer();
    return uint32_t(chunk);
}

// Moves the file to the request's position; false when the driver cannot get there.
bool Reach(FileRequest* r)
{
    // Each step seeks again, because other requests may have moved the file since the previous
    // chunk. Positions above INT64_MAX do not fit the driver's signed offset and are refused.
    FileHandle* f = r->file;
    FileHandle* owner = f->owner ? f->owner : f;
    if (r->position > uint64_t(INT64_MAX))
        return false;
    owner->position = f->driver->Seek(f->driverHandle, int64_t(r->position), kSeekFromStart);
    return owner->position == r->position;
}

// Reads the record as Open packed it: the path in buffer, the flags in position and the device in
// target. The path copy is freed whether or not the open succeeds. A successful handle stays
// allocated until a close request frees it.
int32_t OpenStep(FileRequest* r)
{
    IAllocator* a = FileSystem::GetAllocator();
    void* memory = a ? a->AllocBlock(sizeof(FileHandle), alignof(FileHandle)) : nullptr;
    auto* handle = memory ? new (memory) FileHandle : nullptr;
    const bool opened =
        handle && FileHandle::Open(handle, reinterpret_cast<const char*>(r->buffer), uint32_t(r->position), r->target);
    if (a)
        a->FreeBlock(r->buffer);
    r->buffer = nullptr;
    if (opened) {
        r->file = handle;
        return FileRequest::kDone;
    }
    if (handle)
        a->FreeBlock(handle);
    r->file = nullptr;
    return FileRequest::kOpenFailed;
}

int32_t ReadStep(FileRequest* r)
{
    FileHandle* f = r->file;
    if (!f || !f->driver || !f->driverHandle)
        return FileRequest::kDone;
    if (!Reach(r))
        return FileRequest::kFailed;
    const uint32_t chunk = Chunk(r);
    const uint32_t n = chunk ? f->driver->Read(f->driverHandle, r->buffer, chunk) : 0;
    r->remaining -= n;
    r->position += n;
    r->transferred += n;
    r->buffer += n;
    // A short read ends the request as done, not failed, so callers must compare transferred with
    // the size they asked for.
    if (r->remaining == 0 || n != chunk || chunk == 0)
        return FileRequest::kDone;
    // Going back through the queue lets more urgent requests run between chunks. A read of 2.5 MiB
    // with a 1 MiB limit takes three steps, of 1, 1 and 0.5 MiB, and only the last returns kDone.
    r->device->Submit(r); // the next chunk, after whatever outranks it
    return 0;
}

// A write makes a single driver call and is not split by the transfer limits that Chunk applies to
// reads.
int32_t WriteStep(FileRequest* r)
{
    FileHandle* f = r->file;
    if (!f || !f->driver || !f->driverHandle) {
        r->remaining = 0;
        return FileRequest::kDone;
    }
    if (!Reach(r)) {
        r->remaining = 0;
        return FileRequest::kFailed;
    }
    FileHandle* owner = f->owner ? f->owner : f;
    const uint32_t count = r->remaining > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(r->remaining);
    const uint32_t n = f->driver->Write(f->driverHandle, r->buffer, count);
    r->remaining = n;
    owner->position += n;
    // The write may have extended the file, so the size cached at open is read again.
    f->size = f->driver->GetSize(f->driverHandle);
    r->transferred += n;
    return FileRequest::kDone;
}

// Frees the handle as well as closing it, so the caller's pointer is invalid afterwards. A null
// file simply counts as done.
int32_t CloseStep(FileRequest* r)
{
    if (r->file) {
        FileHandle::Close(r->file);
        if (IAllocator* a = FileSystem::GetAllocator())
            a->FreeBlock(r->file);
    }
    r->file = nullptr;
    return FileRequest::kDone;
}

} // namespace

void FileRequest::NoCompletion(FileRequest*) {}

// Must not be called on a queued request: resetting next would cut off the requests behind it.
void FileRequest::Init()
{
    next = nullptr;
    status = kNeverIssued;
    zero = 0;
    positioned = 0;
    priority = 0;
    file = nullptr;
    userData = nullptr;
    completion = NoCompletion;
    unused = 0;
    position = remaining = transferred = 0;
    buffer = nullptr;
    device = nullptr;
    step = nullptr;
    key = 0;
    target = nullptr;
}

bool FileRequest::Open(const char* path, uint32_t flags, CompletionFn done, void* user, int32_t prio)
{
    FileSystem* fs = FileSystem::Get();
    IAllocator* a = FileSystem::GetAllocator();
    if (!fs || !a || !path)
        return false;
    const size_t length = std::strlen(path) + 1;
    if (length > 0xFFFFFFFFu)
        return false;
    // The worker reads the path later, so a private copy lets the caller release its own string as
    // soon as Open returns.
    auto* copy = static_cast<uint8_t*>(a->AllocBlock(uint32_t(length), 4));
    if (!copy)
        return false;
    std::memcpy(copy, path, length);
    buffer = copy;
    position = flags;
    positioned = 0;
    remaining = transferred = 0;
    file = nullptr;
    completion = done ? done : NoCompletion;
    userData = user;
    priority = prio;
    step = OpenStep;
    target = fs->ResolveDevice(path, false); // null: the open fails on the worker
    FileDevice* d = Serving(target);
    if (!d || !d->Submit(this)) {
        // A refused submit never queued the request, so OpenStep will not run and the copy has to
        // be freed here.
        a->FreeBlock(copy);
        buffer = nullptr;
        return false;
    }
    return true;
}

bool FileRequest::Read(FileHandle* f, void* data, uint64_t at, uint64_t size, CompletionFn done, void* user, int32_t prio)
{
    if (!f)
        return false;
    file = f;
    buffer = static_cast<uint8_t*>(data);
    position = at;
    remaining = size;
    transferred = 0;
    // Marks the request for key ordering, so the device may serve reads of equal priority out of
    // submission order.
    positioned = 1;
    completion = done ? done : NoCompletion;
    userData = user;
    priority = prio;
    step = ReadStep;
    // A false result leaves the status unchanged and the completion uncalled.
    FileDevice* d = Serving(f->device);
    return d && d->Submit(this);
}

bool FileRequest::Write(FileHandle* f, const void* data, uint64_t at, uint64_t size, CompletionFn done, void* user,
                        int32_t prio)
{
    if (!f)
        return false;
    file = f;
    buffer = static_cast<uint8_t*>(const_cast<void*>(data));
    position = at;
    remaining = size;
    transferred = 0;
    // Not positioned, so writes of equal priority on one device run in the order they were
    // submitted.
    positioned = 0;
    completion = done ? done : NoCompletion;
    userData = user;
    priority = prio;
    step = WriteStep;
    FileDevice* d = Serving(f->device);
    return d && d->Submit(this);
}

// Let earlier requests on the handle finish before closing it. A read in several chunks queues
// again behind a close of equal priority, and its next chunk would then use a freed handle.
bool FileRequest::Close(FileHandle* f, CompletionFn done, void* user, int32_t prio)
{
    file = f;
    positioned = 0;
    completion = done ? done : NoCompletion;
    userData = user;
    priority = prio;
    step = CloseStep;
    FileDevice* d = Serving(f ? f->device : nullptr);
    return d && d->Submit(this);
}

void FileRequest::SetPriority(int32_t prio)
{
    if (prio == priority || !device)
        return;
    // Only a request still in the queue can be moved, and submitting it again places it behind
    // others of its new priority. If the worker already has it, or it has finished, the priority
    // stays as it was.
    if (device->Unqueue(this)) {
        priority = prio;
        device->Submit(this);
    }
}

int32_t FileRequest::Wait(uint32_t deadline)
{
    FileDevice* d = device; // null once the device cancelled the request
    // This path takes no lock, so a poll can see the final status while the completion is still
    // running.
    if (deadline == 0 || !d)
        return status;
    d->CompletionMutex().Lock();
    // The signal is shared by all requests of the device, so the status is tested again after each
    // wake. The deadline is an absolute time, so repeated wakes do not extend it; once it passes,
    // kPending is returned.
    while (status == kPending && !IsThreadTimeReached(deadline))
        d->CompletionCondition().Wait(&d->CompletionMutex(), deadline);
    const int32_t result = status.load();
    d->CompletionMutex().Unlock();
    return result;
}

// Gives null when the open failed.
FileHandle* FileRequest::WaitForFile()
{
    Wait(0xFFFFFFFFu);
    return file;
}

// The count alone does not tell a failure from a short transfer; status does.
uint64_t FileRequest::WaitForBytes()
{
    Wait(0xFFFFFFFFu);
    return transferred;
}

} // namespace tz::core
