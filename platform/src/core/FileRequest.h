#pragma once
// An asynchronous file operation (open, read, write, close): a record the caller owns,
// fills and submits to a device, whose worker runs it in priority order, stores the
// result, calls the completion function and wakes waiters.

#include <atomic>
#include <cstdint>

namespace tz::core {

class FileDevice;
struct FileHandle;

struct FileRequest
{
    FileRequest() = default;
    FileRequest(const FileRequest&) = delete;
    FileRequest& operator=(const FileRequest&) = delete;

    using CompletionFn = void (*)(FileRequest* request);
    using StepFn = int32_t (*)(FileRequest* request);

    static constexpr int32_t kNeverIssued = -3;
    static constexpr int32_t kPending = 0;
    static constexpr int32_t kDone = 1;
    static constexpr int32_t kOpenFailed = -2;
    static constexpr int32_t kFailed = -1;    // a read or write that could not reach its position
    static constexpr int32_t kCancelled = -4; // still queued when its device shut down

    FileRequest* next = nullptr;
    std::atomic<int32_t> status{kNeverIssued}; // final values are stored under the completion mutex
    uint16_t zero = 0;
    uint8_t positioned = 0;
    int32_t priority = 0;
    FileHandle* file = nullptr;
    void* userData = nullptr;
    CompletionFn completion = nullptr;
    uint32_t unused = 0;
    uint64_t position = 0; // for an open, the open flags
    uint64_t remaining = 0;
    uint8_t* buffer = nullptr; // for an open, a private copy of the path
    uint64_t transferred = 0;
    FileDevice* device = nullptr;
    StepFn step = nullptr;
    uint64_t key = 0;             // ordering key of a positioned request
    FileDevice* target = nullptr; // the device an open names (null: none)

    void Init();
    // Each returns the submit result (false when there is no device to serve it).
    bool Open(const char* path, uint32_t flags, CompletionFn done, void* user, int32_t priority);
    bool Read(FileHandle* file, void* buffer, uint64_t position, uint64_t size, CompletionFn done, void* user,
              int32_t priority);
    bool Write(FileHandle* file, const void* buffer, uint64_t position, uint64_t size, CompletionFn done, void* user,
               int32_t priority);
    bool Close(FileHandle* file, CompletionFn done, void* user, int32_t priority);
    void SetPriority(int32_t priority);
    // deadline: tick-count milliseconds, 0 = do not wait, 0xFFFFFFFF = for ever.
    int32_t Wait(uint32_t deadline);
    FileHandle* WaitForFile();
    uint64_t WaitForBytes();

    static void NoCompletion(FileRequest*);
};

} // namespace tz::core
