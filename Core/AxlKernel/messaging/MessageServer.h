#pragma once
// Zo::Messaging::MessageServer: the program-wide message bus.
//
// Handlers register for 32-bit message ids. Send calls every handler of an id at once; Post
// queues a message by priority and ProcessQueue (run by the App's tick) delivers the queue.
// Handlers registered under kMessageIdAll receive every sent message.
//
// Handlers are called outside both locks, so a handler may send, post, register or remove
// handlers (itself included) while it runs. A handler removed during a send still receives
// the message being sent; with reference counting it stays alive until that call returns.
//
// Handler contexts and message parameter slots are pointer-wide on this platform.

#include <atomic>
#include <cstdint>
#include <deque>

#include "Core/AxlKernel/memory/RehashPolicy.h"
#include "Core/AxlKernel/messaging/MessageRC.h"
#include "Core/AxlKernel/thread/Mutex.h"

namespace Zo::Messaging {

inline constexpr uint32_t kMessageIdAll = 0xFFFFFFFFu;
// The priority that RemoveHandler reads as "any priority".
inline constexpr int32_t kPriorityAny = -9999;

class IHandler
{
public:
    virtual ~IHandler() = default;
    // The return value is the handler's own business; the server ignores it.
    virtual bool HandleMessage(uint32_t messageId, IMessageRC* message) = 0;
    // Handlers that are not reference counted ignore these (the server calls them for
    // posted handlers when reference counting is on).
    virtual int32_t AddRef() { return 1; }
    virtual int32_t Release() { return 1; }
};

// A handler that lives by its count: registered through the reference-counted AddHandler.
class IHandlerRC : public IHandler
{
public:
    int32_t AddRef() override = 0;
    int32_t Release() override = 0;
};

// Function codes with which a reference-counted handler function is asked to take and to
// drop a reference (the message is then null).
inline constexpr uint32_t kHandlerFunctionAddRef = 1;
inline constexpr uint32_t kHandlerFunctionRelease = 2;

// (message id or function code, message or null, context).
using HandlerFunction = bool (*)(uint32_t code, IMessageRC* message, void* context);

struct HandlerRecord
{
    IHandler* mpHandler = nullptr;
    int32_t mPriority = 0;
    bool mbRefCounted = false;
    HandlerFunction mpFunction = nullptr;
    void* mpContext = nullptr; // pointer-wide
};

class MessageServer
{
public:
    enum Option : int
    {
        kOptionThreadSafe = 1,        // both locks are taken around every operation
        kOptionSnapshotSend = 2,      // Send calls handlers from a snapshot (always with option 1)
        kOptionTimedProcessing = 3,   // ProcessQueueTimed is enabled
        kOptionDrainQueue = 4,        // ProcessQueue also delivers what was posted meanwhile
        kOptionReferenceCounting = 5, // messages and handlers are kept alive by references
        kOptionReserved6 = 6,         // stored and reported only
    };
    static constexpr int kOptionCount = 6;

    struct QueueEntry
    {
        uint32_t mMessageId = 0;
        IMessageRC* mpMessage = nullptr;
        IHandler* mpHandler = nullptr;
        int32_t mPriority = 0;
        HandlerFunction mpFunction = nullptr;
        void* mpContext = nullptr;
        bool mbReferencesHeld = false; // Post took references on message and handler/function
    };
    using Queue = std::deque<QueueEntry>;

    MessageServer();
    virtual ~MessageServer();
    MessageServer(const MessageServer&) = delete;
    MessageServer& operator=(const MessageServer&) = delete;

    virtual bool Init();
    virtual bool Shutdown();

    virtual bool GetOption(int option) const;
    virtual void SetOption(int option, bool value);

    virtual void Send(uint32_t messageId, IMessageRC* message, IHandler* handler = nullptr);
    virtual void Post(uint32_t messageId, IMessageRC* message, int32_t priority, IHandler* handler = nullptr);
    virtual void Post(uint32_t messageId, IMessageRC* message, int32_t priority, HandlerFunction function,
                      void* context);

    // Priority 0. The reference-counted form takes a reference at once with option 5.
    virtual bool AddHandler(IHandlerRC* handler, uint32_t messageId);
    virtual bool AddHandler(IHandler* handler, uint32_t messageId);
    virtual bool AddHandlerFunction(HandlerFunction function, void* context, uint32_t messageId,
                                    bool refCounted, int32_t priority);
    virtual bool RemoveHandler(IHandler* handler, uint32_t messageId, int32_t priority);
    virtual bool RemoveHandler(HandlerFunction function, uint32_t messageId, int32_t priority);

    // Total delivered; 0 without option 3 or when maximumPasses is 0.
    virtual uint32_t ProcessQueueTimed(uint32_t minimumPasses, uint32_t maximumPasses, uint32_t limitMs);
    virtual uint32_t ProcessQueue();
    // The posting queue itself; hold Lock while looking at it from several threads.
    virtual Queue& GetQueue();
    virtual void Lock(bool lock);

    virtual bool AddHandlerRecord(const HandlerRecord& record, uint32_t messageId);
    // The first node of the id's list whose handler object or function is 'handlerOrFunction'
    // and whose priority is 'priority' (any with kPriorityAny).
    virtual bool RemoveHandlerRecord(const void* handlerOrFunction, uint32_t messageId, int32_t priority);

    uint64_t GetDispatchedCount() const;
    // The number of handlers registered under the id (for diagnostics).
    uint32_t GetHandlerCount(uint32_t messageId) const;
    // The number of ids that have a handler list.
    uint32_t GetHandlerIdCount() const;

private:
    struct HandlerNode;
    struct HandlerList;
    struct TableEntry;
    // The position of a send that calls handlers straight from the list (options 1 and 2
    // off): removals move it past the node they free, and nested sends stack their own.
    struct SendCursor
    {
        HandlerList* mpList = nullptr;
        HandlerNode* mpNext = nullptr;
        SendCursor* mpOuter = nullptr;
    };
    void SendDirect(uint32_t messageId, IMessageRC* message);
    void ForgetList(const HandlerList* list);

    HandlerList* FindList(uint32_t messageId) const;
    void ForgetFound() const;
    HandlerList* FindOrCreateList(uint32_t messageId);
    void RemoveList(uint32_t messageId);
    void InsertEntry(const QueueEntry& entry);
    void PostEntry(QueueEntry entry);
    void Deliver(const QueueEntry& entry);
    bool Option(int option) const { return mOptions[option - 1].load(std::memory_order_relaxed); }
    bool ThreadSafe() const { return Option(kOptionThreadSafe); }
    bool RefCounting() const { return Option(kOptionReferenceCounting); }

    Queue mQueue;
    mutable Zo::Thread::Mutex mQueueMutex;
    uint64_t mDispatchedCount = 0;
    TableEntry** mpBuckets;
    uint32_t mBucketCount = 1;
    uint32_t mElementCount = 0;
    zostl::RehashPolicy mRehashPolicy{1.0f, 2.0f};
    mutable Zo::Thread::Mutex mTableMutex;
    SendCursor* mpCursors = nullptr; // innermost direct send first
    // The last look-ups of the all-messages list and of one other id (a null list: none
    // registered), kept with the table and cleared whenever a list is made or removed.
    struct FoundList
    {
        uint32_t mMessageId = 0;
        HandlerList* mpList = nullptr;
        bool mbValid = false;
    };
    mutable FoundList mFound[2];
    std::atomic<bool> mOptions[kOptionCount];
    // A thread-safe send copies no list when the calling thread already copied the lists of
    // its id from this server (its id, unique in the process) at this version, which every
    // change of a handler list advances. See Send.
    const uint64_t mServerId;
    std::atomic<uint64_t> mVersion{0};
};

MessageServer* GetMessageServer();
// Stores the server and returns the one stored before.
MessageServer* SetMessageServer(MessageServer* server);

} // namespace Zo::Messaging
