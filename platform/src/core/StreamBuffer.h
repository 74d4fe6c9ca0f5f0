#pragma once
// A streaming buffer: reads a queue of sources (files through the asynchronous file
// requests, or memory blocks) into one caller-supplied ring, cuts the data into chunks
// with a chunking function and hands the chunks to numbered readers.

#include "platform/src/core/FileRequest.h"

#include "Core/AxlKernel/thread/Mutex.h"

#include <cstdint>

namespace tz::core {

struct FileHandle;
class StreamBuffer;

// Asked once per rule with the bytes assembled so far: 0 for more bytes, 1 when a chunk of
// *chunkSize bytes (at most available) is to be cut for the rule's reader, 2 when it is also
// the last chunk of the request (the rest of the request is not read). The ring is the
// caller's memory: the function may rewrite the chunk's bytes in place.
using StreamChunkFn = int (*)(uint8_t* data, uint32_t available, uint32_t requestId, void* requestUserData,
                              void* ruleFunction, uint32_t ruleValue, uint32_t* chunkSize);

// Cuts 2048 bytes when at least 2048 are available.
int DefaultStreamChunk(uint8_t* data, uint32_t available, uint32_t requestId, void* requestUserData,
                       void* ruleFunction, uint32_t ruleValue, uint32_t* chunkSize);

struct StreamRequest
{
    enum State : int32_t
    {
        kFree = 0,
        kQueued = 1,
        kReading = 2,
        kReadToEnd = 3,
        kCancelled = 4,
    };
    uint32_t id = 0; // record index in the low 8 bits, a generation above
    int32_t state = kFree;
    StreamRequest* previous = nullptr;
    StreamRequest* next = nullptr;
    int32_t kind = 0; // 0 file, 1 memory
    char fileName[256] = {};
    const uint8_t* memory = nullptr;
    uint64_t value = 0; // a file's start offset, a memory source's size
    uint64_t bytesRead = 0;
    uint8_t* dataStart = nullptr;
    uint8_t endReached = 0;
    int32_t counter = 0;
    StreamChunkFn chunkFn = nullptr;
    void* userData = nullptr;
};

// The part of a chunk a reader receives, and its place in the buffer's list.
struct StreamChunk
{
    StreamChunk* next = nullptr;
    uint32_t requestId = 0;
    uint32_t size = 0;
    const uint8_t* data = nullptr;
    int32_t useState = 0; // 0 new, 1 handed out, 2 released
    uint32_t readerNumber = 0;
};

struct StreamChunkRule
{
    StreamChunkRule* next = nullptr;
    void* function = nullptr;
    uint32_t value = 0;
    uint32_t readerNumber = 0;
};

class StreamReader
{
public:
    // Builds a buffer over ring (ringSize bytes) with requestCount request records (at
    // most 256); returns its first reader (number 1), or null. readSize 0 means
    // (ringSize / 6) rounded up to 2048; a null chunking function the default. The file
    // system must exist.
    static StreamReader* Create(uint32_t requestCount, void* ring, uint32_t ringSize, uint32_t readSize,
                                StreamChunkFn chunkFn, void* userData);

    StreamReader* AddReader();
    bool AddRule(uint32_t readerNumber, void* ruleFunction, uint32_t ruleValue);
    // The request id, or 0 when no record is free.
    uint32_t AddFile(const char* fileName, uint64_t startOffset, StreamChunkFn chunkFn, void* userData);
    uint32_t AddMemory(const void* source, uint64_t size, StreamChunkFn chunkFn, void* userData);
    StreamChunk* GetChunk();
    void ReleaseChunk(StreamChunk* chunk);
    int32_t GetRequestState(uint32_t id);
    int32_t GetRequestCounter(uint32_t id);
    // 0 idle, 1 filling, 2 waiting for buffer space (or for the read-ahead to drain).
    int32_t GetState();
    // True when no read is pending: idle with nothing queued.
    bool IsStopped();
    // True while a request is being read or a file operation is in flight.
    bool IsBusy();
    // Bytes delivered so far by the request id (0 once the id names no request).
    uint64_t GetRequestBytesRead(uint32_t id);
    // Bytes delivered so far by the request being read now (0 when none is).
    uint64_t GetCurrentRequestBytes();
    // Bytes of cut chunks not yet released, and bytes of the ring holding no data.
    uint64_t GetBufferedBytes();
    uint32_t GetFreeBytes();
    uint32_t GetRingSize();
    void SetLowWater(uint32_t bytes);
    // Reading pauses while at least bytes of cut chunks wait to be released (0: no limit).
    void SetReadAhead(uint32_t bytes);
    void Cancel(uint32_t id);
    void CancelAll();
    // Ends the buffer: every chunk a reader holds must have been released.
    void Destroy();

    uint32_t Number() const { return mNumber; }
    int32_t Available() const { return mAvailable; }

private:
    friend class StreamBuffer;
    StreamReader* mNext = nullptr;
    StreamBuffer* mBuffer = nullptr;
    uint32_t mNumber = 0;
    int32_t mAvailable = 0;
    StreamChunk* mNextChunk = nullptr;
};

} // namespace tz::core
