/*
 * Keeps a read loop turning across calls and completion callbacks. StartNext picks a queued
 * request, Fill finds room and reads, ReadCompleted books the bytes and lets Cut turn them into
 * chunks, then control returns to Fill or StartNext. File reads carry the loop on from their
 * callbacks, memory sources on the calling thread. It rests in kIdle with nothing queued and in
 * kWaiting when the ring is full or enough is read ahead; adding a request or releasing a chunk
 * restarts it. Whoever switches the state to kFilling under the mutex drives the loop, so two
 * threads do not fill at once.
 */
#include "platform/src/core/StreamBuffer.h"

#include "platform/src/core/Allocator.h"
#include "platform/src/core/FileDevice.h"
#include "platform/src/core/FileDriver.h"
#include "platform/src/core/FileHandle.h"
#include "platform/src/core/FileSystem.h"

#include "Core/AxlKernel/thread/Thread.h"

#include <atomic>
#include <cstring>
#include <new>

namespace tz::core {

using Zo::Thread::AutoMutex;

namespace {

// Shared by the buffers of the whole process, hence atomic: a buffer's own mutex would not protect
// it.
std::atomic<uint32_t> sGeneration{0};

// Steps by 256 so that the low 8 bits stay zero for the record index. After 0xFFFFFF00 it wraps to
// 256, not 0, so an id built from it is never 0, the value AddFile and AddMemory return on
// failure.
uint32_t NextGeneration()
{
    uint32_t current = sGeneration.load();
    for (;;) {
        const uint32_t next = current >= 0xFFFFFF00u ? 256u : current + 256u;
        // On failure the exchange reloads current with the value another thread stored, so the
        // next round computes from fresh data.
        if (sGeneration.compare_exchange_weak(current, next))
            return next;
    }
}

// An aligned address is left as it is: 0x1001 becomes 0x1010, while 0x1010 stays.
uint8_t* AlignUp16(uint8_t* p)
{
    return reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(p) + 15) & ~uintptr_t(15));
}
uint8_t* AlignDown16(uint8_t* p) { return reinterpret_cast<uint8_t*>(reinterpret_cast<uintptr_t>(p) & ~uintptr_t(15)); }

// Gives null both when there is no allocator and when the block cannot be had; callers test just
// the pointer.
template <class T>
T* New()
{
    IAllocator* a = FileSystem::GetAllocator();
    void* memory = a ? a->AllocBlock(uint32_t(sizeof(T)), alignof(T)) : nullptr;
    return memory ? new (memory) T : nullptr;
}
// Counterpart of New: runs the destructor by hand, then returns the block to the same allocator,
// which must still exist.
template <class T>
void Delete(T* p)
{
    if (!p)
        return;
    p->~T();
    FileSystem::GetAllocator()->FreeBlock(p);
}

} // namespace

// Leaves a shorter tail to Cut, which hands it out once the source has ended: 5000 bytes give
// chunks of 2048, 2048 and 904.
int DefaultStreamChunk(uint8_t*, uint32_t available, uint32_t, void*, void*, uint32_t, uint32_t* chunkSize)
{
    if (available < 2048)
        return 0;
    *chunkSize = 2048;
    return 1;
}

class StreamBuffer
{
public:
    static constexpr int32_t kIdle = 0, kFilling = 1, kWaiting = 2;

    char tag[4] = {'S', 'T', 'R', 'M'};
    // Has to be lockable again by the thread that holds it: CancelLocked runs under the lock and
    // calls GiveBack, which takes it too.
    Zo::Thread::Mutex mutex;
    StreamRequest* records = nullptr;
    uint32_t recordCount = 0;
    StreamRequest* freeList = nullptr;
    StreamChunkRule* ruleHead = nullptr;
    StreamChunkRule* ruleTail = nullptr;
    uint32_t ruleCount = 0;
    StreamReader* readerHead = nullptr;
    StreamReader* readerTail = nullptr;
    uint32_t readerCount = 0;
    StreamChunk* chunkHead = nullptr;
    StreamChunk* chunkTail = nullptr;
    uint32_t chunkCount = 0;
    uint8_t* ringStart = nullptr;
    uint8_t* dataStart = nullptr;
    uint8_t* ringEnd = nullptr;
    // Three positions divide the ring: consumedTo marks the oldest bytes still in use, chunkPos
    // the first byte not yet cut, fillPos where the next read lands. Uncut data is contiguous from
    // chunkPos to fillPos. When fillPos is below consumedTo, filling has wrapped and must stop
    // short of it.
    uint8_t* consumedTo = nullptr;
    uint8_t* chunkPos = nullptr;
    uint8_t* fillPos = nullptr;
    std::atomic<int32_t> state{kIdle};
    int32_t normalPriority = -1000;
    int32_t urgentPriority = 1000;
    uint32_t lowWater = 0;
    uint32_t readAhead = 0;
    // Bytes of cut chunks that are not yet released, including those a reader holds; GetChunk
    // leaves it unchanged and GiveBack lowers it.
    uint64_t buffered = 0;
    // Set when buffered falls below lowWater, cleared by Cut once it is back at or above it; picks
    // the priority when the loop is restarted.
    bool urgent = false;
    StreamRequest* requestHead = nullptr;
    // The request being filled, or after it ended the place in the list from which StartNext looks
    // for the next one. Null means the search starts at requestHead.
    StreamRequest* current = nullptr;
    StreamRequest* requestTail = nullptr;
    StreamChunkFn defaultChunk = DefaultStreamChunk;
    void* defaultUser = nullptr;
    char openName[256] = {};
    FileHandle* file = nullptr;
    uint64_t sourcePosition = 0;
    uint64_t sourceLimit = 0;
    // One object serves open, read and close in turn, so a new file operation may be issued only
    // after the previous one completed.
    FileRequest request;
    uint64_t readInFlight = 0;
    uint32_t readSize = 0;
    std::atomic<bool> fileBusy{false}; // a file request has been issued and not completed

    // Request list.
    void Append(StreamRequest* r)
    {
        r->previous = requestTail;
        r->next = nullptr;
        if (requestTail)
            requestTail->next = r;
        else
            requestHead = r;
        requestTail = r;
    }
    // With A, B, C queued and B current, unlinking B makes A current, and StartNext then goes on
    // with C.
    void Unlink(StreamRequest* r)
    {
        if (r->previous)
            r->previous->next = r->next;
        else
            requestHead = r->next;
        if (r->next)
            r->next->previous = r->previous;
        else
            requestTail = r->previous;
        if (current == r)
            current = r->previous; // the next start moves on from here
        r->previous = r->next = nullptr;
    }
    // Unlinks first because the free list reuses the next pointer. The id stays in the record
    // until Take reuses it, so Find can still return a freed record and callers have to look at
    // its state as well.
    void FreeRecord(StreamRequest* r)
    {
        Unlink(r);
        r->state = StreamRequest::kFree;
        r->next = freeList;
        freeList = r;
    }
    // The low 8 bits select the record; comparing the whole id then rejects an old id whose record
    // has since been given to another request.
    StreamRequest* Find(uint32_t id)
    {
        const uint32_t index = id & 0xFF;
        return index < recordCount && records[index].id == id ? &records[index] : nullptr;
    }
    StreamReader* Reader(uint32_t number)
    {
        for (StreamReader* r = readerHead; r; r = r->mNext)
            if (r->mNumber == number)
                return r;
        return nullptr;
    }
    // Searches behind the given chunk, or from the head when it is null, and passes over chunks
    // already handed out or released.
    StreamChunk* NextChunkFor(StreamChunk* after, uint32_t reader)
    {
        for (StreamChunk* c = after ? after->next : chunkHead; c; c = c->next)
            if (c->readerNumber == reader && c->useState == 0)
                return c;
        return nullptr;
    }

    // Lowers the count, stopping at 0 instead of wrapping. Falling below the low-water mark also
    // raises the priority of a file operation already under way, since a later one would get it
    // too late.
    void GiveBack(uint64_t n)
    {
        AutoMutex lock(mutex);
        buffered = n > buffered ? 0 : buffered - n;
        if (buffered < lowWater && !urgent) {
            urgent = true;
            if (state.load() == kFilling && fileBusy)
                request.SetPriority(urgentPriority);
        }
    }

    // Frees released chunks at the list's head and the records of finished requests none of
    // whose chunks is still held (caller holds the lock).
    void ReclaimLocked();
    void StartNext(int32_t priority);
    void Fill(int32_t priority);
    void ReadCompleted(uint64_t n, bool atEnd);
    int Cut(bool atEnd);
    void CancelLocked(StreamRequest* r);

    static void OnOpened(FileRequest* r);
    static void OnClosedThenOpen(FileRequest* r);
    static void OnRead(FileRequest* r);
    static void OnClosed(FileRequest* r);
};

void StreamBuffer::StartNext(int32_t priority)
{
    StreamRequest* r;
    {
        AutoMutex lock(mutex);
        // A current request that is still queued has not been started, so it is taken itself, not
        // its successor.
        if (current && current->state == StreamRequest::kQueued)
            r = current;
        else
            r = current ? current->next : requestHead;
        while (r && r->state != StreamRequest::kQueued)
            r = r->next;
        if (!r) {
            // Parks on the tail: the next request appended becomes current->next and is found by
            // the search above.
            current = requestTail;
            state = kIdle;
            return;
        }
        current = r;
        state = kFilling;
        // Each request starts on a 16-byte boundary. Setting fillPos to the same place below drops
        // bytes left uncut by a cancelled request.
        chunkPos = AlignUp16(chunkPos);
        if (chunkPos >= ringEnd)
            chunkPos = dataStart;
        r->dataStart = chunkPos;
        r->state = StreamRequest::kReading;
        r->endReached = 0;
        fillPos = chunkPos;
    }
    if (r->kind == 1) {
        sourcePosition = 0;
        sourceLimit = r->value;
        Fill(priority);
        return;
    }
    sourcePosition = r->value;
    // The file stays open after its request ends, so consecutive requests for the same name skip
    // the close and open. The names have to match exactly.
    if (file && std::strcmp(openName, r->fileName) == 0) {
        sourceLimit = file->size;
        Fill(priority);
        return;
    }
    std::memcpy(openName, r->fileName, sizeof openName);
    request.Init();
    fileBusy = true;
    if (file) {
        // The open has to wait for the close because both use the one request object;
        // OnClosedThenOpen issues it.
        FileHandle* old = file;
        file = nullptr;
        request.Close(old, OnClosedThenOpen, this, priority);
    } else if (!request.Open(openName, 0, OnOpened, this, priority)) {
        fileBusy = false;
        {
            AutoMutex lock(mutex);
            // Freeing the record moves current back one place, so the StartNext below continues
            // with the request that followed the refused one.
            FreeRecord(r);
        }
        StartNext(priority);
    }
}

// fileBusy stays set from the close through the open, so IsBusy and Destroy see the pair as one
// operation.
void StreamBuffer::OnClosedThenOpen(FileRequest* r)
{
    auto* b = static_cast<StreamBuffer*>(r->userData);
    if (!b->request.Open(b->openName, 0, OnOpened, b, r->priority)) {
        b->fileBusy = false;
        {
            AutoMutex lock(b->mutex);
            if (b->current)
                b->FreeRecord(b->current);
        }
        b->StartNext(b->urgentPriority);
    }
}

void StreamBuffer::OnOpened(FileRequest* r)
{
    auto* b = static_cast<StreamBuffer*>(r->userData);
    // Cleared before Fill runs: Fill sets it again for the first read, and clearing it afterwards
    // would hide that read.
    b->fileBusy = false;
    FileHandle* f = r->WaitForFile();
    if (!f) {
        b->openName[0] = 0;
        {
            AutoMutex lock(b->mutex);
            if (b->current)
                b->FreeRecord(b->current); // a file that does not open is skipped
        }
        b->StartNext(b->urgentPriority);
        return;
    }
    b->file = f;
    b->sourceLimit = f->size;
    b->Fill(r->priority);
}

void StreamBuffer::OnRead(FileRequest* r)
{
    auto* b = static_cast<StreamBuffer*>(r->userData);
    b->fileBusy = false;
    const uint64_t n = r->transferred;
    // A read shorter than requested marks the end of the file. With a read size of 4096, a file of
    // 8192 bytes read from its start needs a third read that brings nothing before its request
    // ends.
    b->ReadCompleted(n, n < b->readInFlight);
}

void StreamBuffer::OnClosed(FileRequest* r) { static_cast<StreamBuffer*>(r->userData)->fileBusy = false; }

// Expects the lock held and no file read in flight, because it can reset fillPos, the address such
// a read would be writing to.
void StreamBuffer::ReclaimLocked()
{
    IAllocator* a = FileSystem::GetAllocator();
    // 1. Chunks released at the head of the list go.
    uint8_t* lastEnd = nullptr;
    // Chunks leave in ring order only. One released early stays listed until those before it are
    // released too, as consumedTo is a single position and cannot describe a hole.
    while (chunkHead && chunkHead->useState == 2) {
        StreamChunk* c = chunkHead;
        chunkHead = c->next;
        --chunkCount;
        lastEnd = const_cast<uint8_t*>(c->data) + c->size;
        c->~StreamChunk();
        a->FreeBlock(c);
    }
    if (!chunkHead)
        chunkTail = nullptr;
    // The oldest remaining chunk bounds the free space. With none left, the end of the last freed
    // one does, rounded down so that the bound errs on the side of keeping bytes.
    if (chunkHead)
        consumedTo = const_cast<uint8_t*>(chunkHead->data);
    else if (lastEnd)
        consumedTo = AlignDown16(lastEnd);
    if (!chunkHead && chunkPos == fillPos)
        consumedTo = chunkPos = fillPos = dataStart; // nothing in use: the whole ring is free
    // 2. Finished requests whose data has left the ring.
    while (requestHead && requestHead != current && requestHead->next &&
           requestHead->next->state != StreamRequest::kQueued) {
        // The loop spares the current request, and one whose successor has not started. A request
        // with a chunk still new or handed out ends the pass, so records are returned in list
        // order.
        bool inUse = false;
        for (StreamChunk* c = chunkHead; c && !inUse; c = c->next)
            inUse = c->requestId == requestHead->id && c->useState != 2;
        if (inUse)
            break;
        FreeRecord(requestHead);
    }
}

// Reads once for the current request, or parks the loop in kWaiting. Called with the state at
// kFilling, which lets the copying and reading below run without the lock, since no other thread
// then starts a fill.
void StreamBuffer::Fill(int32_t priority)
{
    StreamRequest* r;
    int64_t space;
    {
        AutoMutex lock(mutex);
        ReclaimLocked();
        r = current;
        if (!r || r->state == StreamRequest::kCancelled || state.load() != kFilling)
            return;
        // 3. Free space; uncut data may move to the ring's start.
        if (fillPos < consumedTo) {
            // Holding back 17 bytes keeps fillPos strictly below consumedTo after a full read; if
            // they met, the ring would look unwrapped. With consumedTo at offset 4096 and fillPos
            // at 1024, space is 3055, and a 2048-byte read ends at 3072.
            space = consumedTo - fillPos - 17;
        } else {
            // Signed on purpose: with 10 bytes left before ringEnd this gives -6, which the
            // comparisons below must see as too small.
            space = ringEnd - fillPos - 16;
            const int64_t uncut = fillPos - chunkPos;
            // The tail of the ring is too short for a read. A chunk has to be contiguous, so the
            // bytes not yet cut move to the front along with fillPos.
            if (space < int64_t(readSize) && uncut + 17 <= consumedTo - dataStart) {
                uint8_t* target = dataStart;
                // Shifts the copy so that the next file read lands on a 16-byte boundary: 20 uncut
                // bytes go to offset 12 and end at 32. Memory sources are copied and skip this.
                if (uncut % 16 != 0 && r->kind != 1)
                    target += 16 - uncut % 16;
                // Tested again because the shift may have used up to 15 of the bytes counted
                // above.
                if (target + uncut + 17 <= consumedTo) {
                    // Source and target can overlap when the uncut part is long, hence memmove.
                    std::memmove(target, chunkPos, size_t(uncut));
                    chunkPos = target;
                    fillPos = target + uncut;
                    space = consumedTo - fillPos - 17;
                }
            }
        }
        // 4. Not enough room for a read, or enough read ahead.
        if (space < int64_t(readSize) || (readAhead && buffered >= readAhead)) {
            // Nothing is in flight from here on; ReleaseChunk or SetReadAhead has to set kFilling
            // and call Fill again.
            state = kWaiting;
            return;
        }
    }
    // 5. Read.
    if (r->kind == 1) {
        uint64_t n = sourceLimit - sourcePosition;
        // A memory copy may take all the free space, not just readSize. An empty source gives n =
        // 0 and ends at once without a chunk.
        if (n > uint64_t(space))
            n = uint64_t(space);
        std::memcpy(fillPos, r->memory + sourcePosition, size_t(n));
        ReadCompleted(n, sourcePosition + n >= sourceLimit);
        return;
    }
    readInFlight = readSize;
    // Set before the call because the completion, which clears it, could run before Read returns.
    fileBusy = true;
    if (!request.Read(file, fillPos, sourcePosition, readSize, OnRead, this, priority)) {
        fileBusy = false;
        // A read that cannot be issued ends the request as if the source were exhausted; bytes
        // still uncut go out as its last chunk.
        ReadCompleted(0, true);
    }
}

// Books the new bytes, cuts them under the lock and then decides how to go on: to the next request
// when this one is cancelled or ended, otherwise to another Fill. Calls StartNext and Fill after
// the lock is dropped.
void StreamBuffer::ReadCompleted(uint64_t n, bool atEnd)
{
    int result;
    bool cancelled;
    {
        AutoMutex lock(mutex);
        StreamRequest* r = current;
        if (!r)
            return;
        r->bytesRead += n;
        sourcePosition += n;
        fillPos += n;
        if (atEnd)
            r->endReached = 1;
        cancelled = r->state == StreamRequest::kCancelled;
        result = cancelled ? 0 : Cut(atEnd);
        // Looked up again because the chunking function runs inside Cut and may cancel its own
        // request; kReadToEnd must not overwrite that.
        cancelled = r->state == StreamRequest::kCancelled;
        if (!cancelled && (result == 2 || atEnd))
            r->state = StreamRequest::kReadToEnd;
    }
    if (cancelled || result == 2 || atEnd)
        StartNext(urgentPriority);
    else if (result == 1)
        Fill(urgentPriority - 1);
}

// Returns 0 when the request was cancelled, 1 when more data is needed and 2 when the request is
// over. Runs with the lock held, and so does the chunking function it calls.
int StreamBuffer::Cut(bool atEnd)
{
    StreamRequest* r = current;
    IAllocator* a = FileSystem::GetAllocator();
    bool ended = false;
    while (chunkPos < fillPos && r->state != StreamRequest::kCancelled) {
        const uint64_t left = uint64_t(fillPos - chunkPos);
        // Sizes are 32-bit, so a longer run of uncut bytes is offered piece by piece.
        const uint32_t available = left > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(left);
        uint32_t size = 0;
        uint32_t reader = 0;
        bool last = false;
        for (StreamChunkRule* rule = ruleHead; rule; rule = rule->next) {
            uint32_t s = 0;
            const int answer = r->chunkFn(chunkPos, available, r->id, r->userData, rule->function, rule->value, &s);
            // Rules are asked in the order they were added and the first usable answer wins. A
            // size of 0 or beyond available counts as no answer, which keeps chunkPos from passing
            // fillPos.
            if (answer && s > 0 && s <= available) {
                size = s;
                reader = rule->readerNumber;
                last = answer == 2;
                break;
            }
        }
        if (!size) {
            if (!atEnd)
                return 1;
            size = available; // the rest: a final chunk for reader 1
            reader = 1;
        }
        StreamReader* target = Reader(reader);
        StreamChunk* c = a ? static_cast<StreamChunk*>(a->AllocBlock(sizeof(StreamChunk), alignof(StreamChunk))) : nullptr;
        if (!target || !c) {
            if (c)
                a->FreeBlock(c);
            // Without a matching reader or memory for the chunk record the bytes are skipped, and
            // the loop goes on with those behind them.
            chunkPos += size; // nobody takes it
            if (last) {
                ended = true;
                break;
            }
            continue;
        }
        new (c) StreamChunk{nullptr, r->id, size, chunkPos, 0, reader};
        if (chunkTail)
            chunkTail->next = c;
        else
            chunkHead = c;
        chunkTail = c;
        ++chunkCount;
        // Set only when the reader had nothing waiting; otherwise mNextChunk already points to an
        // older chunk that must come first.
        if (target->mAvailable == 0 || !target->mNextChunk)
            target->mNextChunk = c;
        target->mAvailable += int32_t(size);
        chunkPos += size;
        buffered += size;
        if (buffered >= lowWater)
            urgent = false;
        if (last) {
            ended = true;
            break;
        }
    }
    if (r->state == StreamRequest::kCancelled)
        return 0;
    if (ended) {
        // Bytes read beyond the last chunk are given up by pulling fillPos back, so they do not
        // count as held.
        fillPos = chunkPos; // the rest of the request is not wanted
        r->endReached = 1;
        return 2;
    }
    return atEnd ? 2 : 1;
}

// A queued request is dropped at once. One being read is only marked, because a file operation may
// still be using the ring; ReadCompleted sees the mark and moves on. One already read to its end
// is left alone and its chunks are still delivered.
void StreamBuffer::CancelLocked(StreamRequest* r)
{
    if (r->state == StreamRequest::kQueued) {
        FreeRecord(r);
        return;
    }
    if (r->state != StreamRequest::kReading)
        return;
    r->state = StreamRequest::kCancelled;
    uint64_t back = 0;
    for (StreamChunk* c = chunkHead; c; c = c->next) {
        // Chunks a reader already holds keep their bytes until it releases them.
        if (c->requestId != r->id || c->useState != 0)
            continue;
        c->useState = 2;
        back += c->size;
        if (StreamReader* reader = Reader(c->readerNumber)) {
            reader->mAvailable -= int32_t(c->size);
            // The reader's next chunk has just been withdrawn, so it advances to its next
            // undelivered one, which may belong to another request.
            if (reader->mNextChunk == c)
                reader->mNextChunk = NextChunkFor(c, reader->mNumber);
        }
    }
    GiveBack(back);
}

// The reader operations.

StreamReader* StreamReader::Create(uint32_t requestCount, void* ring, uint32_t ringSize, uint32_t readSize,
                                   StreamChunkFn chunkFn, void* userData)
{
    IAllocator* a = FileSystem::GetAllocator();
    // At most 256 records, because an id has 8 bits for the index. The ring stays the caller's:
    // nothing here frees it, and it must outlive the buffer.
    if (!a || !ring || ringSize < 64 || requestCount == 0 || requestCount > 256)
        return nullptr;
    StreamBuffer* b = New<StreamBuffer>();
    if (!b)
        return nullptr;
    b->records = static_cast<StreamRequest*>(a->AllocBlock(uint32_t(sizeof(StreamRequest) * requestCount), alignof(StreamRequest)));
    StreamReader* first = New<StreamReader>();
    StreamChunkRule* rule = New<StreamChunkRule>();
    if (!b->records || !first || !rule) {
        a->FreeBlock(b->records);
        Delete(first);
        Delete(rule);
        Delete(b);
        return nullptr;
    }
    b->recordCount = requestCount;
    // Runs backwards so that the free list hands out record 0 first.
    for (uint32_t i = requestCount; i-- > 0;) {
        new (&b->records[i]) StreamRequest;
        b->records[i].id = i;
        b->records[i].next = b->freeList;
        b->freeList = &b->records[i];
    }
    b->ringStart = static_cast<uint8_t*>(ring);
    b->ringEnd = b->ringStart + ringSize;
    b->dataStart = AlignUp16(b->ringStart);
    b->consumedTo = b->chunkPos = b->fillPos = b->dataStart;
    // For a 65536-byte ring: 65536 / 6 is 10922, rounded up to 12288.
    b->readSize = readSize ? readSize : ((ringSize / 6 + 2047) / 2048) * 2048;
    if (chunkFn)
        b->defaultChunk = chunkFn;
    b->defaultUser = userData;
    b->request.Init();
    first->mBuffer = b;
    first->mNumber = 1;
    b->readerHead = b->readerTail = first;
    b->readerCount = 1;
    // This first rule has no function yet: it sends chunks to reader 1 until AddRule overwrites
    // it.
    rule->readerNumber = 1;
    b->ruleHead = b->ruleTail = rule;
    b->ruleCount = 1;
    return first;
}

StreamReader* StreamReader::AddReader()
{
    StreamBuffer* b = mBuffer;
    StreamReader* r = New<StreamReader>();
    if (!r)
        return nullptr;
    AutoMutex lock(b->mutex);
    r->mBuffer = b;
    // Numbers continue from 2. Readers leave the list only in Destroy, so a number is not given
    // out twice.
    r->mNumber = ++b->readerCount;
    b->readerTail->mNext = r;
    b->readerTail = r;
    return r;
}

bool StreamReader::AddRule(uint32_t readerNumber, void* ruleFunction, uint32_t ruleValue)
{
    StreamBuffer* b = mBuffer;
    AutoMutex lock(b->mutex);
    StreamChunkRule* rule = b->ruleHead;
    // As long as the first rule has no function it is replaced in place, so the initial rule does
    // not stay ahead of the caller's and take its data.
    if (!rule || rule->function) {
        rule = New<StreamChunkRule>();
        if (!rule)
            return false;
        if (b->ruleTail)
            b->ruleTail->next = rule;
        else
            b->ruleHead = rule;
        b->ruleTail = rule;
        ++b->ruleCount;
    }
    rule->function = ruleFunction;
    rule->value = ruleValue;
    rule->readerNumber = readerNumber;
    return true;
}

namespace {
// Expects the lock held. Clears the record but keeps its index, and the new generation makes ids
// from its earlier use stop matching.
StreamRequest* Take(StreamBuffer* b)
{
    StreamRequest* r = b->freeList;
    if (!r)
        return nullptr;
    b->freeList = r->next;
    const uint32_t index = r->id & 0xFF;
    *r = StreamRequest{};
    r->id = index | NextGeneration();
    return r;
}

// Queues a request whose source `describe` sets, delivering to chunkFn (or the buffer's default
// receiver), and starts the filling when the buffer was idle. 0 when no request is free.
template <class Describe>
uint32_t Enqueue(StreamBuffer* b, StreamChunkFn chunkFn, void* userData, Describe describe)
{
    bool start = false;
    uint32_t id;
    {
        AutoMutex lock(b->mutex);
        if (!b->freeList && !b->fileBusy && b->state.load() != StreamBuffer::kFilling)
            b->ReclaimLocked(); // finished requests give their records back (no read is in flight)
        StreamRequest* r = Take(b);
        if (!r)
            return 0;
        // Source, receiver and state are filled in before Append, under the lock, so the loop
        // cannot meet a half-built request.
        describe(*r);
        r->chunkFn = chunkFn ? chunkFn : b->defaultChunk;
        // userData goes with the caller's own chunkFn; when that is null, both come from Create
        // and the argument is ignored.
        r->userData = chunkFn ? userData : b->defaultUser;
        r->state = StreamRequest::kQueued;
        b->Append(r);
        id = r->id;
        if (b->state.load() == StreamBuffer::kIdle) {
            // Claimed under the lock, so of several threads adding to an idle buffer just one
            // calls StartNext.
            b->state = StreamBuffer::kFilling;
            start = true;
        }
    }
    if (start)
        b->StartNext(b->urgent ? b->urgentPriority : b->normalPriority);
    return id;
}
} // namespace

uint32_t StreamReader::AddFile(const char* fileName, uint64_t startOffset, StreamChunkFn chunkFn, void* userData)
{
    // 255 characters plus the terminator fill the record's name field; a longer name is refused,
    // not cut short.
    if (!fileName || std::strlen(fileName) > 255)
        return 0;
    return Enqueue(mBuffer, chunkFn, userData, [&](StreamRequest& r) {
        r.kind = 0;
        std::strncpy(r.fileName, fileName, sizeof r.fileName - 1);
        r.value = startOffset;
    });
}

// Stores just the pointer; Fill copies the bytes later, so the source must stay valid until the
// request has been read.
uint32_t StreamReader::AddMemory(const void* source, uint64_t size, StreamChunkFn chunkFn, void* userData)
{
    if (!source && size)
        return 0;
    return Enqueue(mBuffer, chunkFn, userData, [&](StreamRequest& r) {
        r.kind = 1;
        r.memory = static_cast<const uint8_t*>(source);
        r.value = size;
    });
}

// Hands out this reader's oldest new chunk without copying. The data stays in the ring, and its
// space is not reused until ReleaseChunk.
StreamChunk* StreamReader::GetChunk()
{
    StreamBuffer* b = mBuffer;
    AutoMutex lock(b->mutex);
    StreamChunk* c = mNextChunk;
    if (mAvailable <= 0 || !c)
        return nullptr;
    c->useState = 1;
    mAvailable -= int32_t(c->size);
    if (StreamRequest* r = b->Find(c->requestId); r && r->state != StreamRequest::kFree)
        --r->counter;
    mNextChunk = mAvailable > 0 ? b->NextChunkFor(c, mNumber) : nullptr;
    return c;
}

// Only marks the chunk; its record and ring space are recovered by ReclaimLocked in a later Fill.
// May run that Fill itself, including a memory copy and the chunking function, on the caller's
// thread.
void StreamReader::ReleaseChunk(StreamChunk* chunk)
{
    StreamBuffer* b = mBuffer;
    if (!chunk)
        return;
    bool resume = false;
    uint32_t size;
    {
        AutoMutex lock(b->mutex);
        if (chunk->useState == 2)
            return;
        chunk->useState = 2;
        // Copied under the lock: once the chunk is marked released, another thread's reclaim may
        // free its record.
        size = chunk->size;
    }
    // Comes before the restart so that Fill compares the lowered count with the read-ahead limit
    // and the priority reflects the low-water mark.
    b->GiveBack(size);
    {
        AutoMutex lock(b->mutex);
        if (b->state.load() == StreamBuffer::kWaiting) {
            b->state = StreamBuffer::kFilling;
            resume = true;
        }
    }
    if (resume)
        b->Fill(b->urgent ? b->urgentPriority : b->normalPriority);
}

int32_t StreamReader::GetRequestState(uint32_t id)
{
    AutoMutex lock(mBuffer->mutex);
    StreamRequest* r = mBuffer->Find(id);
    // An unknown id gives 0, the same value as kFree.
    return r ? r->state : 0;
}

int32_t StreamReader::GetRequestCounter(uint32_t id)
{
    AutoMutex lock(mBuffer->mutex);
    StreamRequest* r = mBuffer->Find(id);
    return r && r->state != StreamRequest::kFree ? r->counter : 0;
}

int32_t StreamReader::GetState() { return mBuffer->state.load(); }

bool StreamReader::IsStopped()
{
    StreamBuffer* b = mBuffer;
    AutoMutex lock(b->mutex);
    if (b->state.load() != StreamBuffer::kIdle || b->fileBusy)
        return false;
    for (StreamRequest* r = b->requestHead; r; r = r->next)
        if (r->state == StreamRequest::kQueued || r->state == StreamRequest::kReading)
            return false;
    return true;
}

bool StreamReader::IsBusy()
{
    StreamBuffer* b = mBuffer;
    AutoMutex lock(b->mutex);
    return b->fileBusy || b->state.load() == StreamBuffer::kFilling;
}

uint64_t StreamReader::GetRequestBytesRead(uint32_t id)
{
    AutoMutex lock(mBuffer->mutex);
    StreamRequest* r = mBuffer->Find(id);
    return r && r->state != StreamRequest::kFree ? r->bytesRead : 0;
}

uint64_t StreamReader::GetCurrentRequestBytes()
{
    StreamBuffer* b = mBuffer;
    AutoMutex lock(b->mutex);
    StreamRequest* r = b->current;
    return r && r->state == StreamRequest::kReading ? r->bytesRead : 0;
}

uint64_t StreamReader::GetBufferedBytes()
{
    AutoMutex lock(mBuffer->mutex);
    return mBuffer->buffered;
}

uint32_t StreamReader::GetFreeBytes()
{
    StreamBuffer* b = mBuffer;
    AutoMutex lock(b->mutex);
    // Counts uncut bytes and unreleased chunks, not alignment gaps or the margin Fill holds back,
    // so the result can exceed what one read could use.
    uint64_t held = uint64_t(b->fillPos - b->chunkPos);
    for (StreamChunk* c = b->chunkHead; c; c = c->next)
        if (c->useState != 2)
            held += c->size;
    const uint64_t usable = uint64_t(b->ringEnd - b->dataStart);
    return held >= usable ? 0 : uint32_t(usable - held);
}

void StreamReader::SetReadAhead(uint32_t bytes)
{
    StreamBuffer* b = mBuffer;
    bool resume = false;
    {
        AutoMutex lock(b->mutex);
        b->readAhead = bytes;
        // Restarts even if the ring was what stopped the loop; Fill checks the space again and
        // goes back to kWaiting if there is still too little.
        if (b->state.load() == StreamBuffer::kWaiting && (!bytes || b->buffered < bytes)) {
            b->state = StreamBuffer::kFilling;
            resume = true;
        }
    }
    if (resume)
        b->Fill(b->urgent ? b->urgentPriority : b->normalPriority);
}

uint32_t StreamReader::GetRingSize() { return uint32_t(mBuffer->ringEnd - mBuffer->ringStart); }

void StreamReader::SetLowWater(uint32_t bytes)
{
    StreamBuffer* b = mBuffer;
    AutoMutex lock(b->mutex);
    b->lowWater = bytes;
    const bool below = b->buffered < bytes;
    if (below && !b->urgent && b->state.load() == StreamBuffer::kFilling && b->fileBusy)
        b->request.SetPriority(b->urgentPriority);
    b->urgent = below;
}

void StreamReader::Cancel(uint32_t id)
{
    StreamBuffer* b = mBuffer;
    AutoMutex lock(b->mutex);
    if (StreamRequest* r = b->Find(id))
        b->CancelLocked(r);
}

void StreamReader::CancelAll()
{
    StreamBuffer* b = mBuffer;
    AutoMutex lock(b->mutex);
    // The predecessor is saved first because FreeRecord clears the links. The current record stays
    // listed, as StartNext needs it as its starting point.
    for (StreamRequest* r = b->requestTail; r;) {
        StreamRequest* previous = r->previous;
        if (r->state == StreamRequest::kReading)
            r->state = StreamRequest::kCancelled;
        else if (r != b->current)
            b->FreeRecord(r);
        r = previous;
    }
    for (StreamReader* reader = b->readerHead; reader; reader = reader->mNext) {
        reader->mAvailable = 0;
        reader->mNextChunk = nullptr;
    }
    // Chunks not handed out are released; those a reader holds stay until it releases them.
    uint64_t held = 0;
    for (StreamChunk* c = b->chunkHead; c; c = c->next) {
        if (c->useState == 0)
            c->useState = 2;
        else if (c->useState == 1)
            held += c->size;
    }
    // Recounted from the held chunks alone, so their later release brings it down to 0.
    b->buffered = held;
    // A waiting loop has nothing in flight to finish it, so it is set idle here and the next
    // request can start it. A filling one becomes idle through StartNext.
    if (b->state.load() == StreamBuffer::kWaiting)
        b->state = StreamBuffer::kIdle;
}

void StreamReader::Destroy()
{
    StreamBuffer* b = mBuffer;
    CancelAll();
    // A read in flight finishes first (its completion finds the request cancelled). The
    // check holds the device's completion lock, so no completion of this buffer is
    // running on the worker while it looks.
    for (;;) {
        bool busy;
        {
            // Taken before the buffer's mutex and released after it. Without it, a completion
            // could have cleared fileBusy and still be cutting data.
            FileDevice* device = b->request.device;
            if (device)
                device->CompletionMutex().Lock();
            {
                AutoMutex lock(b->mutex);
                busy = b->fileBusy || b->state.load() == StreamBuffer::kFilling;
                if (!b->fileBusy && b->state.load() == StreamBuffer::kFilling && b->current &&
                    b->current->state == StreamRequest::kCancelled) {
                    b->state = StreamBuffer::kIdle; // nothing in flight will move it on
                    busy = false;
                }
            }
            if (device)
                device->CompletionMutex().Unlock();
        }
        if (!busy)
            break;
        // Sleeps with both locks released, so that the completion being waited for can run.
        Zo::Thread::ThreadSleep(1);
    }
    if (b->file) {
        b->request.Init();
        b->fileBusy = true;
        // The close has to finish before the buffer goes: the request lives inside it and OnClosed
        // writes to it.
        if (b->request.Close(b->file, StreamBuffer::OnClosed, b, b->urgentPriority))
            b->request.Wait(0xFFFFFFFFu);
        b->file = nullptr;
    }
    IAllocator* a = FileSystem::GetAllocator();
    while (StreamChunk* c = b->chunkHead) {
        b->chunkHead = c->next;
        a->FreeBlock(c);
    }
    while (StreamChunkRule* r = b->ruleHead) {
        b->ruleHead = r->next;
        Delete(r);
    }
    // This list includes the reader Destroy was called on, so from here on only locals are used.
    // Pointers to the other readers of the buffer become invalid as well.
    StreamReader* reader = b->readerHead;
    while (reader) {
        StreamReader* next = reader->mNext;
        Delete(reader);
        reader = next;
    }
    a->FreeBlock(b->records);
    Delete(b);
}

} // namespace tz::core
