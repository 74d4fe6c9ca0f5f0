/*
 * Delivers messages to handlers registered by message id, either at once through Send or later
 * through a queue that ProcessQueue works off. Handlers sit in a hash table of lists sorted by
 * falling priority, and those under kMessageIdAll are called before the id's own. Table and queue
 * have separate mutexes, taken only when the server is thread-safe, and messages are delivered
 * outside both so that handlers may call back in. Every list change advances mVersion, which tells
 * a thread whether the records it copied for an earlier send still hold.
 */
#include "Core/AxlKernel/messaging/MessageServer.h"

#include <cstring>
#include <iterator>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "Core/AxlKernel/memory/CoreAllocatorNew.h"
#include "Core/AxlKernel/time/CountdownTimer.h"

namespace Zo::Messaging {

namespace {

std::atomic<MessageServer*> gMessageServer{nullptr};

constexpr const char* kHandlerListTag = "Messaging/HIList";
constexpr const char* kHandlerNodeTag = "Messaging/HINode";
constexpr const char* kHandlerTableTag = "Messaging/HandlerTable";

// Takes a mutex only when the server is thread-safe at the time of construction, and keeps
// to that decision when unlocking.
class ScopedLock
{
public:
    ScopedLock(Zo::Thread::Mutex& mutex, bool take) : mpMutex(take ? &mutex : nullptr)
    {
        if (mpMutex)
            mpMutex->Lock();
    }
    ~ScopedLock()
    {
        if (mpMutex)
            mpMutex->Unlock();
    }
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

private:
    Zo::Thread::Mutex* mpMutex;
};

// A record names a handler object or a function. A function is told about references through
// reserved message ids, with a null message and its own context.
void AddRefRecord(const HandlerRecord& record)
{
    if (record.mpHandler)
        record.mpHandler->AddRef();
    else if (record.mpFunction)
        record.mpFunction(kHandlerFunctionAddRef, nullptr, record.mpContext);
}

void ReleaseRecord(const HandlerRecord& record)
{
    if (record.mpHandler)
        record.mpHandler->Release();
    else if (record.mpFunction)
        record.mpFunction(kHandlerFunctionRelease, nullptr, record.mpContext);
}

void CallRecord(const HandlerRecord& record, uint32_t messageId, IMessageRC* message)
{
    if (record.mpHandler)
        record.mpHandler->HandleMessage(messageId, message);
    else if (record.mpFunction)
        record.mpFunction(messageId, message, record.mpContext);
}

// The records a send calls, copied under the lock: 128 inline, doubling on the heap beyond.
class Snapshot
{
public:
    struct Item
    {
        HandlerRecord mRecord;
        // Set when the send took a reference of its own, which it must release after the call
        // whatever the options say by then.
        bool mbReferenceHeld;
    };

    Snapshot() : mpItems(reinterpret_cast<Item*>(mInline)) {}
    ~Snapshot()
    {
        if (mpItems != reinterpret_cast<Item*>(mInline))
            ::operator delete(mpItems);
    }
    Snapshot(const Snapshot&) = delete;
    Snapshot& operator=(const Snapshot&) = delete;

    void Push(const HandlerRecord& record, bool referenceHeld)
    {
        // The 129th record moves the snapshot to a heap array of 256, the 257th to one of 512. The
        // inline array is part of the object, so only a heap array is freed.
        if (mCount == mCapacity)
        {
            Item* grown = static_cast<Item*>(::operator new(sizeof(Item) * mCapacity * 2));
            std::memcpy(static_cast<void*>(grown), mpItems, sizeof(Item) * mCount);
            if (mpItems != reinterpret_cast<Item*>(mInline))
                ::operator delete(mpItems);
            mpItems = grown;
            mCapacity *= 2;
        }
        ::new (&mpItems[mCount++]) Item{record, referenceHeld};
    }

    size_t Count() const { return mCount; }
    const Item& operator[](size_t i) const { return mpItems[i]; }

private:
    static constexpr size_t kInlineCount = 128;
    // Raw bytes, so that making a snapshot does not construct 128 records that may go unused.
    alignas(Item) unsigned char mInline[sizeof(Item) * kInlineCount];
    Item* mpItems;
    size_t mCount = 0;
    size_t mCapacity = kInlineCount;
};

static_assert(std::is_trivially_copyable_v<Snapshot::Item>, "snapshot items are copied bytewise");

// What a thread-safe send copied last for a few ids on the calling thread: the records of the
// catch-all list and then of the id's own list, kept only when there are few of them and none
// is reference counted (a send takes a reference on those under the lock).
constexpr size_t kSendCacheEntries = 8; // by id
constexpr size_t kSendCacheRecords = 16;

struct SendCacheEntry
{
    uint64_t mServerId; // 0: empty
    uint64_t mVersion;
    uint32_t mMessageId;
    uint32_t mCount;
    HandlerRecord mRecords[kSendCacheRecords];
};

// Indexed by id modulo 8, so ids 3 and 11 share an entry and replace each other; the stored id
// tells them apart. Being per thread, it needs no lock. A zeroed entry matches no server, because
// server ids start at 1.
constinit thread_local SendCacheEntry tSendCache[kSendCacheEntries] = {};

// Ids are counted up rather than taken from addresses, so an entry left by a destroyed server
// cannot match a new one built at the same address.
std::atomic<uint64_t> gNextServerId{1};

} // namespace

struct MessageServer::HandlerNode
{
    HandlerNode* mpNext = nullptr;
    HandlerNode* mpPrev = nullptr;
    HandlerRecord mRecord;
    bool mbReferenceHeld = false; // a reference was taken when the node was added
};

// Circular doubly linked list: the head is a node without a record.
struct MessageServer::HandlerList
{
    HandlerNode mHead;
    uint32_t mCount = 0;

    // An empty list points at itself. Every node thus has two neighbours, and linking or unlinking
    // needs no null checks.
    HandlerList() { mHead.mpNext = mHead.mpPrev = &mHead; }
    bool Empty() const { return mHead.mpNext == &mHead; }
};

// One id in the table; entries whose ids fall in the same bucket are chained through mpNext.
struct MessageServer::TableEntry
{
    uint32_t mMessageId = 0;
    HandlerList* mpList = nullptr;
    TableEntry* mpNext = nullptr;
};

namespace {
// The shared one-bucket array of an empty table; never written.
void* gEmptyBucket[1] = {nullptr};
} // namespace

// The shared bucket lets lookups work before anything is allocated: with a bucket count of 1, each
// id maps to index 0, which holds null. All options start switched on.
MessageServer::MessageServer()
    : mpBuckets(reinterpret_cast<TableEntry**>(gEmptyBucket)),
      mServerId(gNextServerId.fetch_add(1, std::memory_order_relaxed))
{
    for (auto& option : mOptions)
        option.store(true, std::memory_order_relaxed);
}

MessageServer::~MessageServer()
{
    Shutdown();
}

bool MessageServer::Init()
{
    return true;
}

bool MessageServer::Shutdown()
{
    // Nodes are collected under the lock and released after it. The table goes back to its empty
    // state, so handlers can be added again afterwards.
    std::vector<HandlerNode*> nodes;
    {
        ScopedLock lock(mTableMutex, ThreadSafe());
        ForgetList(nullptr); // a send in progress stops at once
        // The remembered lookups point at lists that are about to be deleted.
        ForgetFound();
        mVersion.fetch_add(1, std::memory_order_release);
        for (uint32_t b = 0; b < mBucketCount; ++b)
        {
            TableEntry* entry = mpBuckets[b];
            while (entry)
            {
                TableEntry* next = entry->mpNext;
                HandlerList* list = entry->mpList;
                for (HandlerNode* node = list->mHead.mpNext; node != &list->mHead; node = node->mpNext)
                    nodes.push_back(node);
                Zo::DeleteObjectWithCoreAllocator(list);
                Zo::DeleteObjectWithCoreAllocator(entry);
                entry = next;
            }
        }
        if (mpBuckets != reinterpret_cast<TableEntry**>(gEmptyBucket))
            Zo::DeleteWithCoreAllocator(mpBuckets);
        mpBuckets = reinterpret_cast<TableEntry**>(gEmptyBucket);
        mBucketCount = 1;
        mElementCount = 0;
        mRehashPolicy.mnNextResize = 0;
    }
    Queue queue;
    {
        ScopedLock lock(mQueueMutex, ThreadSafe());
        queue.swap(mQueue);
    }

    // References are dropped outside the locks: a handler's Release may call back into us.
    for (HandlerNode* node : nodes)
    {
        if (node->mbReferenceHeld)
            ReleaseRecord(node->mRecord);
        Zo::DeleteObjectWithCoreAllocator(node);
    }
    // Messages still queued are dropped undelivered. Entries posted while reference counting was
    // off hold nothing, so nothing is released for them.
    for (const QueueEntry& entry : queue)
    {
        if (!entry.mbReferencesHeld)
            continue;
        if (entry.mpHandler)
            entry.mpHandler->Release();
        else if (entry.mpFunction)
            entry.mpFunction(kHandlerFunctionRelease, nullptr, entry.mpContext);
        if (entry.mpMessage)
            entry.mpMessage->Release();
    }
    return true;
}

bool MessageServer::GetOption(int option) const
{
    // Options are numbered from 1, so option 5 is kept in mOptions[4]. Numbers out of range read
    // as false here and are ignored by SetOption.
    if (option < 1 || option > kOptionCount)
        return false;
    return Option(option);
}

void MessageServer::SetOption(int option, bool value)
{
    if (option < 1 || option > kOptionCount)
        return;
    mOptions[option - 1].store(value, std::memory_order_relaxed);
}

// Remembers the last lookup in two slots, one for kMessageIdAll and one for other ids, because a
// send asks for both and they would otherwise displace each other. An absent list is remembered
// too, so adding or removing a list must call ForgetFound. The slots are written even though the
// method is const, so on a thread-safe server the caller must hold the table mutex.
MessageServer::HandlerList* MessageServer::FindList(uint32_t messageId) const
{
    FoundList& found = mFound[messageId == kMessageIdAll ? 0 : 1];
    if (found.mbValid && found.mMessageId == messageId)
        return found.mpList;
    HandlerList* list = nullptr;
    for (TableEntry* entry = mpBuckets[messageId % mBucketCount]; entry; entry = entry->mpNext)
    {
        if (entry->mMessageId == messageId)
        {
            list = entry->mpList;
            break;
        }
    }
    found = {messageId, list, true};
    return list;
}

void MessageServer::ForgetFound() const
{
    mFound[0].mbValid = false;
    mFound[1].mbValid = false;
}

MessageServer::HandlerList* MessageServer::FindOrCreateList(uint32_t messageId)
{
    if (HandlerList* list = FindList(messageId))
        return list;

    // The insertion below writes into mpBuckets, so the policy has to ask for a real array while
    // the table still uses the shared empty bucket.
    const std::pair<bool, uint32_t> rehash = mRehashPolicy.GetRehashRequired(mBucketCount, mElementCount, 1);
    if (rehash.first)
    {
        const uint32_t newCount = rehash.second;
        auto** buckets =
            static_cast<TableEntry**>(Zo::NewWithCoreAllocator(sizeof(TableEntry*) * newCount, kHandlerTableTag, 0));
        if (!buckets)
            return nullptr;
        std::memset(static_cast<void*>(buckets), 0, sizeof(TableEntry*) * newCount);
        // Entries are relinked rather than copied, so their lists stay where they are. For
        // example, ids 3 and 8 share bucket 3 of 5 but part into buckets 3 and 8 of 11. The order
        // within a chain may change, which does not matter because ids are unique.
        for (uint32_t b = 0; b < mBucketCount; ++b)
        {
            TableEntry* entry = mpBuckets[b];
            while (entry)
            {
                TableEntry* next = entry->mpNext;
                TableEntry*& head = buckets[entry->mMessageId % newCount];
                entry->mpNext = head;
                head = entry;
                entry = next;
            }
        }
        if (mpBuckets != reinterpret_cast<TableEntry**>(gEmptyBucket))
            Zo::DeleteWithCoreAllocator(mpBuckets);
        mpBuckets = buckets;
        mBucketCount = newCount;
    }

    // Both objects are made before either is linked in, so a failure leaves the table's contents
    // as they were.
    auto* list = Zo::NewObjectWithCoreAllocator<HandlerList>(nullptr, kHandlerListTag);
    auto* entry = Zo::NewObjectWithCoreAllocator<TableEntry>(nullptr, kHandlerTableTag);
    if (!list || !entry)
    {
        Zo::DeleteObjectWithCoreAllocator(list);
        Zo::DeleteObjectWithCoreAllocator(entry);
        return nullptr;
    }
    // The FindList call at the top remembered that this id has no list; kept, that answer would
    // hide the new one.
    ForgetFound();
    entry->mMessageId = messageId;
    entry->mpList = list;
    TableEntry*& head = mpBuckets[messageId % mBucketCount];
    entry->mpNext = head;
    head = entry;
    ++mElementCount;
    return list;
}

// Deletes the list but not its nodes, so the caller must have emptied it. The loop follows the
// address of each link, which lets the first entry of a bucket be unlinked like a later one.
void MessageServer::RemoveList(uint32_t messageId)
{
    ForgetFound();
    for (TableEntry** link = &mpBuckets[messageId % mBucketCount]; *link; link = &(*link)->mpNext)
    {
        TableEntry* entry = *link;
        if (entry->mMessageId == messageId)
        {
            *link = entry->mpNext;
            Zo::DeleteObjectWithCoreAllocator(entry->mpList);
            Zo::DeleteObjectWithCoreAllocator(entry);
            --mElementCount;
            return;
        }
    }
}

void MessageServer::Send(uint32_t messageId, IMessageRC* message, IHandler* handler)
{
    // A named target is called directly, whether or not it is registered for the id. No lock or
    // reference is taken, so the caller keeps it alive.
    if (handler)
    {
        handler->HandleMessage(messageId, message);
        return;
    }

    const bool threadSafe = ThreadSafe();
    if (!threadSafe && !Option(kOptionSnapshotSend))
    {
        SendDirect(messageId, message);
        return;
    }

    // Thread-safe: when no list changed since this thread last copied the id's lists, the
    // copy it kept is what the lock would give now (a change made meanwhile on another thread
    // comes after this send, as it would had the send taken the lock first). Copied out before
    // the calls, which may send again and replace it.
    SendCacheEntry& cached = tSendCache[messageId % kSendCacheEntries];
    if (threadSafe)
    {
        const uint64_t version = mVersion.load(std::memory_order_acquire);
        // Server, version and id must all match, as the entry is shared by servers and by ids with
        // the same remainder. A hit takes neither the lock nor any reference.
        if (cached.mServerId == mServerId && cached.mVersion == version && cached.mMessageId == messageId)
        {
            // Bytes, not records: nothing to fill in before the copy.
            unsigned char copies[sizeof(HandlerRecord) * kSendCacheRecords];
            const uint32_t count = cached.mCount;
            for (uint32_t i = 0; i < count; ++i)
                std::memcpy(copies + i * sizeof(HandlerRecord), &cached.mRecords[i], sizeof(HandlerRecord));
            for (uint32_t i = 0; i < count; ++i)
            {
                HandlerRecord record;
                std::memcpy(static_cast<void*>(&record), copies + i * sizeof(HandlerRecord), sizeof(HandlerRecord));
                CallRecord(record, messageId, message);
            }
            return;
        }
    }

    // Once copied, a record is called even if it is removed before its turn. With reference
    // counting on, the reference taken here keeps a counted handler alive until then.
    Snapshot snapshot;
    {
        ScopedLock lock(mTableMutex, threadSafe);
        const bool refCounting = RefCounting();
        bool counted = false; // a record is reference counted (whatever option 5 says)
        auto copy = [&](const HandlerList* list) {
            if (!list)
                return;
            for (const HandlerNode* node = list->mHead.mpNext; node != &list->mHead; node = node->mpNext)
            {
                counted |= node->mRecord.mbRefCounted;
                const bool hold = refCounting && node->mRecord.mbRefCounted;
                if (hold)
                    AddRefRecord(node->mRecord);
                snapshot.Push(node->mRecord, hold);
            }
        };
        copy(FindList(kMessageIdAll));
        if (messageId != kMessageIdAll)
            copy(FindList(messageId));
        // A cached send takes no references, so a single counted record keeps the whole set out of
        // the cache. An id without handlers is stored with a count of 0, which spares later sends
        // the lock as well.
        if (threadSafe && !counted && snapshot.Count() <= kSendCacheRecords)
        {
            cached.mServerId = mServerId;
            cached.mVersion = mVersion.load(std::memory_order_relaxed); // changed only under the lock
            cached.mMessageId = messageId;
            cached.mCount = uint32_t(snapshot.Count());
            for (size_t i = 0; i < snapshot.Count(); ++i)
                cached.mRecords[i] = snapshot[i].mRecord;
        }
    }
    for (size_t i = 0; i < snapshot.Count(); ++i)
    {
        CallRecord(snapshot[i].mRecord, messageId, message);
        if (snapshot[i].mbReferenceHeld)
            ReleaseRecord(snapshot[i].mRecord);
    }
}

void MessageServer::SendDirect(uint32_t messageId, IMessageRC* message)
{
    // Direct calls, no lock. The next node is kept in a cursor that every removal sees, so
    // that a handler may remove itself or any other handler (the next one included), or
    // shut the server down, while it runs; a handler removed before its turn is not called.
    SendCursor cursor;
    // A handler may send again, so cursors form a stack through mpOuter, and a removal adjusts the
    // cursor of every send still running.
    cursor.mpOuter = mpCursors;
    mpCursors = &cursor;
    auto visit = [&](HandlerList* list) {
        if (!list)
            return;
        cursor.mpList = list;
        cursor.mpNext = list->mHead.mpNext;
        while (cursor.mpList && cursor.mpNext != &list->mHead)
        {
            HandlerNode* node = cursor.mpNext;
            // Advanced before the call, because the handler may delete its own node. With handlers
            // A, B and C, the cursor stands on B while A runs; if A removes B, the cursor moves to
            // C and B is not called.
            cursor.mpNext = node->mpNext;
            CallRecord(node->mRecord, messageId, message);
        }
        cursor.mpList = nullptr;
    };
    // The id's own list is looked up only after the catch-all handlers have run, so what they add
    // or remove there takes effect in this same send.
    visit(FindList(kMessageIdAll));
    if (messageId != kMessageIdAll)
        visit(FindList(messageId));
    mpCursors = cursor.mpOuter;
}

// Stops direct sends that are walking the given list, or all of them for null, by clearing the
// list their loops test before each step.
void MessageServer::ForgetList(const HandlerList* list)
{
    for (SendCursor* cursor = mpCursors; cursor; cursor = cursor->mpOuter)
        if (!list || cursor->mpList == list)
            cursor->mpList = nullptr;
}

// Keeps the queue sorted by falling priority, with equal priorities in posting order. With 5, 2,
// 0, -1 queued, a new 2 goes before the 0 and a new 0 goes before the -1. The two quick cases
// cover an entry that belongs at either end.
void MessageServer::InsertEntry(const QueueEntry& entry)
{
    const int32_t priority = entry.mPriority;
    if (mQueue.empty() || mQueue.back().mPriority >= priority)
    {
        mQueue.push_back(entry);
        return;
    }
    if (mQueue.front().mPriority < priority)
    {
        mQueue.push_front(entry);
        return;
    }
    // Positive priorities belong near the front, so they are searched for from there; the others
    // are searched for from the back.
    if (priority > 0)
    {
        auto it = mQueue.begin();
        while (it != mQueue.end() && it->mPriority >= priority)
            ++it;
        mQueue.insert(it, entry);
        return;
    }
    // From the back: after the last entry whose priority is at least the new one.
    auto it = mQueue.end();
    while (it != mQueue.begin() && std::prev(it)->mPriority < priority)
        --it;
    mQueue.insert(it, entry);
}

void MessageServer::PostEntry(QueueEntry entry)
{
    // References are taken before the entry is queued, since another thread could deliver and
    // release it right after. The entry records that it holds them, so a later change of the
    // option does not upset the balance.
    if (RefCounting())
    {
        entry.mbReferencesHeld = true;
        if (entry.mpMessage)
            entry.mpMessage->AddRef();
        if (entry.mpHandler)
            entry.mpHandler->AddRef();
        else if (entry.mpFunction)
            entry.mpFunction(kHandlerFunctionAddRef, nullptr, entry.mpContext);
    }
    ScopedLock lock(mQueueMutex, ThreadSafe());
    InsertEntry(entry);
}

void MessageServer::Post(uint32_t messageId, IMessageRC* message, int32_t priority, IHandler* handler)
{
    QueueEntry entry;
    entry.mMessageId = messageId;
    entry.mpMessage = message;
    entry.mpHandler = handler;
    entry.mPriority = priority;
    PostEntry(entry);
}

void MessageServer::Post(uint32_t messageId, IMessageRC* message, int32_t priority, HandlerFunction function,
                         void* context)
{
    QueueEntry entry;
    entry.mMessageId = messageId;
    entry.mpMessage = message;
    entry.mPriority = priority;
    entry.mpFunction = function;
    entry.mpContext = context;
    PostEntry(entry);
}

bool MessageServer::AddHandler(IHandlerRC* handler, uint32_t messageId)
{
    if (!handler)
        return false;
    HandlerRecord record;
    record.mpHandler = handler;
    record.mbRefCounted = true;
    return AddHandlerRecord(record, messageId);
}

// The record is not marked as counted, so the server takes no reference when adding it and the
// handler must stay alive while registered.
bool MessageServer::AddHandler(IHandler* handler, uint32_t messageId)
{
    if (!handler)
        return false;
    HandlerRecord record;
    record.mpHandler = handler;
    return AddHandlerRecord(record, messageId);
}

bool MessageServer::AddHandlerFunction(HandlerFunction function, void* context, uint32_t messageId,
                                       bool refCounted, int32_t priority)
{
    if (!function)
        return false;
    HandlerRecord record;
    record.mpFunction = function;
    record.mpContext = context;
    record.mbRefCounted = refCounted;
    record.mPriority = priority;
    return AddHandlerRecord(record, messageId);
}

bool MessageServer::AddHandlerRecord(const HandlerRecord& record, uint32_t messageId)
{
    if (!record.mpHandler && !record.mpFunction)
        return false;
    // The node is made and the reference taken before the lock, so AddRef may call into the
    // server.
    auto* node = Zo::NewObjectWithCoreAllocator<HandlerNode>(nullptr, kHandlerNodeTag);
    if (!node)
        return false;
    node->mRecord = record;
    // The node remembers whether it holds a reference, so that removal releases exactly
    // what was taken even when option 5 changes in between.
    node->mbReferenceHeld = record.mbRefCounted && RefCounting();
    if (node->mbReferenceHeld)
        AddRefRecord(record);

    bool added = false;
    {
        ScopedLock lock(mTableMutex, ThreadSafe());
        if (HandlerList* list = FindOrCreateList(messageId))
        {
            // Before the first node whose priority is lower than or equal to the new one.
            HandlerNode* position = list->mHead.mpNext;
            // Among equal priorities the newest comes first, unlike in the queue: adding a 3 to 5,
            // 3, 1 puts it directly after the 5.
            while (position != &list->mHead && position->mRecord.mPriority > record.mPriority)
                position = position->mpNext;
            node->mpNext = position;
            node->mpPrev = position->mpPrev;
            position->mpPrev->mpNext = node;
            position->mpPrev = node;
            ++list->mCount;
            // Outdates the copies kept by sending threads; their next send sees a different
            // version and reads the lists again.
            mVersion.fetch_add(1, std::memory_order_release);
            added = true;
        }
    }
    // No list could be made, so the reference taken above is given back.
    if (!added)
    {
        if (node->mbReferenceHeld)
            ReleaseRecord(record);
        Zo::DeleteObjectWithCoreAllocator(node);
    }
    return added;
}

bool MessageServer::RemoveHandler(IHandler* handler, uint32_t messageId, int32_t priority)
{
    return RemoveHandlerRecord(handler, messageId, priority);
}

bool MessageServer::RemoveHandler(HandlerFunction function, uint32_t messageId, int32_t priority)
{
    return RemoveHandlerRecord(reinterpret_cast<const void*>(function), messageId, priority);
}

bool MessageServer::RemoveHandlerRecord(const void* handlerOrFunction, uint32_t messageId, int32_t priority)
{
    if (!handlerOrFunction)
        return false;
    HandlerNode* removed = nullptr;
    {
        ScopedLock lock(mTableMutex, ThreadSafe());
        HandlerList* list = FindList(messageId);
        if (!list)
            return false;
        for (HandlerNode* node = list->mHead.mpNext; node != &list->mHead; node = node->mpNext)
        {
            // The argument is not null, so the field a record leaves null cannot match. Only the
            // first match goes: a handler added twice for an id needs two removals, and
            // kPriorityAny takes the one of highest priority first.
            const bool same = static_cast<const void*>(node->mRecord.mpHandler) == handlerOrFunction ||
                              reinterpret_cast<const void*>(node->mRecord.mpFunction) == handlerOrFunction;
            if (same && (priority == kPriorityAny || node->mRecord.mPriority == priority))
            {
                node->mpPrev->mpNext = node->mpNext;
                node->mpNext->mpPrev = node->mpPrev;
                --list->mCount;
                mVersion.fetch_add(1, std::memory_order_release);
                // Direct sends about to visit this node are moved on to the one after it, as the
                // node is deleted below.
                for (SendCursor* cursor = mpCursors; cursor; cursor = cursor->mpOuter)
                    if (cursor->mpNext == node)
                        cursor->mpNext = node->mpNext;
                removed = node;
                break;
            }
        }
        if (removed && list->Empty())
        {
            // Sends inside this list must stop before its head node is deleted with it.
            ForgetList(list);
            RemoveList(messageId);
        }
    }
    if (!removed)
        return false;
    // Released outside the lock: the handler's last Release may call back into the server.
    if (removed->mbReferenceHeld)
        ReleaseRecord(removed->mRecord);
    Zo::DeleteObjectWithCoreAllocator(removed);
    return true;
}

// Expects an entry already taken off the queue. The references it holds are released after the
// call, so target and message last through it.
void MessageServer::Deliver(const QueueEntry& entry)
{
    if (entry.mpHandler)
    {
        entry.mpHandler->HandleMessage(entry.mMessageId, entry.mpMessage);
        if (entry.mbReferencesHeld)
            entry.mpHandler->Release();
    }
    else if (entry.mpFunction)
    {
        entry.mpFunction(entry.mMessageId, entry.mpMessage, entry.mpContext);
        if (entry.mbReferencesHeld)
            entry.mpFunction(kHandlerFunctionRelease, nullptr, entry.mpContext);
    }
    else
    {
        // No target was named, so the message goes to the handlers registered now, not those
        // present when it was posted.
        Send(entry.mMessageId, entry.mpMessage, nullptr);
    }
    if (entry.mbReferencesHeld && entry.mpMessage)
        entry.mpMessage->Release();
}

uint32_t MessageServer::ProcessQueue()
{
    uint64_t target = 0;
    {
        ScopedLock lock(mQueueMutex, ThreadSafe());
        // With draining off, this bounds the call: after 10 dispatched messages with 3 queued, the
        // target is 13, and delivery stops once the count gets there. Messages that handlers post
        // meanwhile cannot keep the loop going for ever. With draining on, the loop runs until the
        // queue is empty.
        target = mDispatchedCount + mQueue.size();
    }
    uint32_t delivered = 0;
    for (;;)
    {
        QueueEntry entry;
        uint64_t dispatched = 0;
        {
            ScopedLock lock(mQueueMutex, ThreadSafe());
            if (mQueue.empty())
                break;
            // The entry is copied out and removed before delivery, so the handler may post, or
            // process the queue itself, without meeting it again.
            entry = mQueue.front();
            mQueue.pop_front();
            dispatched = ++mDispatchedCount;
        }
        Deliver(entry);
        ++delivered;
        if (!Option(kOptionDrainQueue) && dispatched >= target)
            break;
    }
    return delivered;
}

// Repeats ProcessQueue until the queue is empty, the passes are used up or the time has run out.
// Time is looked at only between passes, so a long pass is not cut short.
uint32_t MessageServer::ProcessQueueTimed(uint32_t minimumPasses, uint32_t maximumPasses, uint32_t limitMs)
{
    if (!Option(kOptionTimedProcessing) || maximumPasses == 0)
        return 0;
    Zo::StdC::CountdownTimer timer(Zo::StdC::Stopwatch::kUnitsMilliseconds);
    timer.SetTimeLimit(limitMs, true);
    uint32_t total = 0;
    for (uint32_t pass = 0; pass < maximumPasses; ++pass)
    {
        {
            ScopedLock lock(mQueueMutex, ThreadSafe());
            if (mQueue.empty())
                break;
        }
        total += ProcessQueue();
        if (pass > minimumPasses && timer.GetTimeRemaining() <= 0)
            break;
    }
    return total;
}

MessageServer::Queue& MessageServer::GetQueue()
{
    // Returned without locking; on a thread-safe server, callers hold Lock(true) while they use
    // it.
    return mQueue;
}

void MessageServer::Lock(bool lock)
{
    // Tested on locking and unlocking alike, so the option must not change between the two calls.
    if (!ThreadSafe())
        return;
    if (lock)
    {
        mTableMutex.Lock();
        mQueueMutex.Lock();
    }
    else
    {
        mTableMutex.Unlock();
        mQueueMutex.Unlock();
    }
}

uint64_t MessageServer::GetDispatchedCount() const
{
    ScopedLock lock(mQueueMutex, ThreadSafe());
    return mDispatchedCount;
}

uint32_t MessageServer::GetHandlerCount(uint32_t messageId) const
{
    ScopedLock lock(mTableMutex, ThreadSafe());
    // Counts only the id's own list; handlers under kMessageIdAll are not included.
    const HandlerList* list = FindList(messageId);
    return list ? list->mCount : 0;
}

uint32_t MessageServer::GetHandlerIdCount() const
{
    ScopedLock lock(mTableMutex, ThreadSafe());
    return mElementCount;
}

MessageServer* GetMessageServer()
{
    // Pairs with the exchange in SetMessageServer, so a thread that reads the pointer also sees
    // the server as it was set up before.
    return gMessageServer.load(std::memory_order_acquire);
}

MessageServer* SetMessageServer(MessageServer* server)
{
    // The previous server is handed back to the caller, neither shut down nor deleted here.
    return gMessageServer.exchange(server, std::memory_order_acq_rel);
}

} // namespace Zo::Messaging
