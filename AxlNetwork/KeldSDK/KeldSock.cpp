/*
 * Wraps non-blocking system sockets in records that the layer keeps on an open list. One receive
 * thread polls the datagram and raw sockets and places one packet at a time in a socket's slot;
 * reading it frees the slot for the next. Stream sockets go straight to the system. An idle step
 * makes the periodic callbacks and frees closed records. Startup must come before sockets are
 * opened. In this code's own nesting the global lock is taken first, then the event lock, and a
 * receive lock last.
 */
#include "AxlNetwork/KeldSDK/KeldSock.h"

#include "AxlNetwork/KeldSDK/KeldFourCC.h"
#include "AxlNetwork/KeldSDK/KeldIdle.h"
#include "AxlNetwork/KeldSDK/KeldInet.h"
#include "AxlNetwork/KeldSDK/KeldLock.h"
#include "AxlNetwork/KeldSDK/KeldMemory.h"
#include "AxlNetwork/KeldSDK/KeldText.h"
#include "AxlNetwork/KeldSDK/KeldTick.h"

#include "Core/AxlKernel/thread/Thread.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <new>
#include <thread>

// One record per socket, owned by the layer and kept after its close until an idle step frees it.
// An mFd of -1 marks a closed socket or one on a virtual port, which has no descriptor and is fed
// by 'push'.
struct KeldSocket
{
    KeldSocket* mNext;
    int mFd; // -1 when none
    int mFamily;
    int mType;
    int mProtocol;
    int mState; // 0 unknown, 1 connected, -1 failed
    bool mVirtual;
    uint16_t mVirtualPort;
    bool mNoTranslate;
    sockaddr mRemote;
    // Callback.
    uint32_t mCallbackFlags;
    uint32_t mIdlePeriod;
    // Does two jobs: it is the tick from which the idle period is measured, and the flag that
    // keeps a second call from starting during the first.
    std::atomic<uint32_t> mLastCall; // kCallRunning while a call runs
    KeldSockCallback mFunction;
    void* mData;
    // Receive slot, guarded by mRecvLock.
    KeldLock mRecvLock;
    int mLastError;
    int mReceived; // 0 empty, above 0 bytes waiting, below 0 failed receive
    sockaddr mSource;
    // Holds one packet. While it is full the receive thread leaves the socket out of its poll, and
    // later packets queue in the system.
    uint8_t mSlot[kKeldSockSlotSize];
    uint32_t mGroupId;
    void* mGroupData;
};

namespace {

constexpr uint32_t kCallRunning = 0xFFFFFFFFu;
constexpr int kMaxServed = 63;
constexpr int kMaxPoll = 64;

// The single state of the socket layer, reached through gLayer. In the tables a zero replacement
// in the address map, an empty pattern in the name map or a zero virtual port marks a free entry.
struct tLayer
{
    KeldSocket* mOpen;
    KeldSocket* mClosed;
    KeldSockAddressMapEntry mAddressMap[kKeldSockMapSlots];
    KeldSockNameMapEntry mNameMap[kKeldSockMapSlots];
    uint16_t mVirtualPorts[32];
    uint32_t mBindOverride;
    int mMaxPacket;
    KeldSockSendHook mSendHook;
    void* mSendHookData;
    int mWake; // eventfd
    std::atomic<bool> mRunning;
    KeldLock mEventLock; // "recv-event-crit", held by the receive thread while it polls
    std::atomic<int> mEventWaiters; // threads waiting for the event lock
    Zo::Thread::Thread mThread;
    uint32_t mGroupId;
    void* mGroupData;
};

std::atomic<tLayer*> gLayer{nullptr};

tLayer* Layer() { return gLayer.load(std::memory_order_acquire); }

// The eventfd keeps its count until it is read, so a wake sent before the receive thread enters
// poll still ends that poll at once.
void Wake(tLayer* layer)
{
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = write(layer->mWake, &one, sizeof one);
}

// The tick goes into bytes 8 to 11 of the address, after family, port and IPv4 address, where
// sockaddr_in has only padding. High byte first: tick 0x01020304 is stored as 01 02 03 04.
void WriteTick(sockaddr* address)
{
    const uint32_t tick = KeldTick();
    uint8_t* bytes = reinterpret_cast<uint8_t*>(address);
    bytes[8] = uint8_t(tick >> 24);
    bytes[9] = uint8_t(tick >> 16);
    bytes[10] = uint8_t(tick >> 8);
    bytes[11] = uint8_t(tick);
}

// Reads errno, so the system call has to come directly before it, with no other call between that
// could change the value.
int Translate(int result) { return KeldSockResult(result, errno); }

// Takes the event lock from the receive thread: the thread is woken and, seeing a waiter,
// does not take the lock again until the waiter is done.
void EnterEventLock(tLayer* layer)
{
    // The count goes up before the wake: the woken thread must already see the waiter, or it could
    // take the lock again and go back to an endless poll.
    layer->mEventWaiters.fetch_add(1);
    Wake(layer);
    KeldLockEnter(&layer->mEventLock);
}

void LeaveEventLock(tLayer* layer)
{
    KeldLockLeave(&layer->mEventLock);
    layer->mEventWaiters.fetch_sub(1);
}

// Calls the socket's callback unless a call is already running on it.
void CallBack(KeldSocket* socket, KeldSockCallback function, void* data)
{
    uint32_t last = socket->mLastCall.load();
    if (last == kCallRunning || !function)
        return;
    // Of two threads that saw the same old tick, one wins the exchange and the other returns. A
    // call refused here is dropped, not kept for later.
    if (!socket->mLastCall.compare_exchange_strong(last, kCallRunning))
        return;
    function(socket, 0, data);
    // Clears the running mark and restarts the idle period, so a receive call also postpones the
    // next idle call.
    socket->mLastCall.store(KeldTick());
}

// A packet arrived in the slot: tell the owner. The callback is read under the receive
// lock, which its setter holds too.
void Announce(KeldSocket* socket)
{
    // Flags, function and data are copied together, so a concurrent setter cannot mix old and new.
    // The call itself is made without the receive lock, which reading the slot takes. On the
    // receive thread the event lock stays held, so a close from another thread waits for the
    // callback.
    KeldLockEnter(&socket->mRecvLock);
    const bool wanted = (socket->mCallbackFlags & kKeldSockCallOnReceive) != 0;
    const KeldSockCallback function = socket->mFunction;
    void* data = socket->mData;
    KeldLockLeave(&socket->mRecvLock);
    if (wanted)
        CallBack(socket, function, data);
}

bool IsVirtualPort(const tLayer* layer, uint16_t port)
{
    for (uint16_t p : layer->mVirtualPorts)
        if (p && p == port)
            return true;
    return false;
}

// A star counts at one end of the pattern, the front being tested first; elsewhere it is an
// ordinary character. "10.*" accepts texts that begin with "10.", "*.7" those that end in ".7",
// and a lone star accepts every text. An empty pattern matches nothing.
bool WildcardMatch(const char* text, const char* pattern)
{
    const size_t p = std::strlen(pattern), t = std::strlen(text);
    if (p == 0)
        return false;
    if (pattern[0] == '*')
        return t >= p - 1 && std::strcmp(text + (t - (p - 1)), pattern + 1) == 0;
    if (pattern[p - 1] == '*')
        return std::strncmp(text, pattern, p - 1) == 0;
    return std::strcmp(text, pattern) == 0;
}

// The destination after the name map and the address map.
void Remap(const tLayer* layer, const sockaddr* in, sockaddr* out)
{
    std::memcpy(out, in, sizeof(sockaddr));
    if (in->sa_family != AF_INET)
        return;
    const uint32_t original = KeldSockAddrHost(in);
    const uint16_t port = KeldSockAddrPort(in);
    char text[16];
    KeldInetTextU32(original, text, sizeof text);
    for (const auto& entry : layer->mNameMap) {
        if (entry.mPattern[0] && entry.mReplacement && WildcardMatch(text, entry.mPattern)) {
            KeldSockAddrSet(out, entry.mReplacement, port);
            break;
        }
    }
    // The address map is tested against the original address, not the name map's result, and a
    // match here overrides that result. With mask 0xFFFF0000 and match address 0x0A010000,
    // 0x0A0107FF fits because masking leaves 0x0A010000. A port of 0 on either side skips the port
    // test.
    for (const auto& entry : layer->mAddressMap) {
        if (!entry.mReplacement || (original & entry.mMatchMask) != entry.mMatchAddress)
            continue;
        if (entry.mMatchPort && port && entry.mMatchPort != port)
            continue;
        KeldSockAddrSet(out, entry.mReplacement, entry.mReplacementPort ? entry.mReplacementPort : port);
        uint8_t* bytes = reinterpret_cast<uint8_t*>(out);
        // Setting the address cleared bytes 8 to 11, so the extra value has to be copied
        // afterwards.
        std::memcpy(bytes + 8, &entry.mExtra, 4);
        break;
    }
}

void FreeSocket(KeldSocket* socket)
{
    KeldLockDestroy(&socket->mRecvLock);
    const uint32_t id = socket->mGroupId;
    void* data = socket->mGroupData;
    socket->~KeldSocket();
    KeldHostFree(socket, kKeldTagSocket, id, data);
}

void LinkOpen(tLayer* layer, KeldSocket* socket)
{
    KeldLockEnter(nullptr);
    socket->mNext = layer->mOpen;
    layer->mOpen = socket;
    KeldLockLeave(nullptr);
}

// Wraps an open descriptor and puts the record on the open list. On null the descriptor still
// belongs to the caller, which must close it. The receive lock is set up before linking, because
// the receive thread may take it as soon as the record is on the list.
KeldSocket* NewRecord(tLayer* layer, int fd, int family, int type, int protocol)
{
    uint32_t id;
    void* data;
    KeldMemGroupCurrent(&id, &data);
    void* memory = KeldHostAlloc(sizeof(KeldSocket), kKeldTagSocket, id, data);
    if (!memory)
        return nullptr;
    std::memset(memory, 0, sizeof(KeldSocket));
    KeldSocket* socket = new (memory) KeldSocket();
    socket->mFd = fd;
    socket->mFamily = family;
    socket->mType = type;
    socket->mProtocol = protocol;
    socket->mLastCall.store(0);
    socket->mGroupId = id;
    socket->mGroupData = data;
    KeldLockInit(&socket->mRecvLock, "recvthread");
    LinkOpen(layer, socket);
    return socket;
}

// One pass of the receive thread: the wake event and every datagram or raw socket with an
// empty slot are polled; a readable socket's datagram goes into its slot.
uint32_t ReceiveThread(void* context)
{
    tLayer* layer = static_cast<tLayer*>(context);
    pollfd fds[kMaxServed + 1];
    KeldSocket* sockets[kMaxServed + 1];
    while (layer->mRunning.load()) {
        // Step aside while another thread wants the event lock; without this the loop could win
        // the lock back each time.
        while (layer->mEventWaiters.load() > 0)
            std::this_thread::yield();
        int count = 1;
        fds[0] = {layer->mWake, POLLIN, 0};
        KeldLockEnter(nullptr);
        // At most 63 sockets are taken per pass, newest first; with the wake event they fill the
        // 64 array entries.
        for (KeldSocket* s = layer->mOpen; s && count <= kMaxServed; s = s->mNext) {
            if ((s->mType != kKeldSockDatagram && s->mType != kKeldSockRaw) || s->mVirtual || s->mFd < 0)
                continue;
            KeldLockEnter(&s->mRecvLock);
            const bool empty = s->mReceived == 0;
            KeldLockLeave(&s->mRecvLock);
            if (!empty)
                continue;
            sockets[count] = s;
            fds[count++] = {s->mFd, POLLIN, 0};
        }
        // The event lock is taken before the global lock is released. A close unlinks under the
        // global lock and then waits for the event lock, so a descriptor in the array cannot be
        // closed, and its number reused, until this pass ends.
        KeldLockEnter(&layer->mEventLock);
        KeldLockLeave(nullptr);
        // A waiter may have come while the array was built. One that comes after this test is
        // caught by its wake, which ends the poll.
        if (layer->mEventWaiters.load() > 0) {
            KeldLockLeave(&layer->mEventLock);
            continue;
        }
        // There is no timeout, so whatever adds a pollable socket, such as a bind or an emptied
        // slot, must wake the thread.
        const int ready = poll(fds, nfds_t(count), -1);
        if (ready > 0 && (fds[0].revents & POLLIN)) {
            // Reading sets the count back to zero; otherwise the next polls would return
            // immediately.
            uint64_t value;
            [[maybe_unused]] const ssize_t n = read(layer->mWake, &value, sizeof value);
        }
        for (int i = 1; ready > 0 && i < count; ++i) {
            if (!(fds[i].revents & (POLLIN | POLLERR)))
                continue;
            KeldSocket* s = sockets[i];
            KeldLockEnter(&s->mRecvLock);
            bool announce = false;
            // The slot was empty when the array was built, but a 'push' may have filled it since,
            // and that packet must not be overwritten.
            if (s->mReceived == 0) {
                socklen_t sourceLength = sizeof s->mSource;
                sockaddr* source = s->mType == kKeldSockDatagram ? &s->mSource : nullptr;
                std::memset(&s->mSource, 0, sizeof s->mSource);
                // MSG_TRUNC makes the result the datagram's full length even when the slot is
                // smaller, hence the cap below. A result of 0 is an empty datagram: it is consumed
                // and leaves the slot empty.
                const ssize_t got = recvfrom(s->mFd, s->mSlot, sizeof s->mSlot, MSG_TRUNC | MSG_DONTWAIT, source,
                                             source ? &sourceLength : nullptr);
                if (got > 0) {
                    s->mReceived = got > kKeldSockSlotSize ? kKeldSockSlotSize : int(got);
                    WriteTick(&s->mSource);
                    announce = true;
                } else if (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                    // The error waits in the slot for the next read, and until then the socket is
                    // not polled. It is not announced to the owner.
                    s->mLastError = errno;
                    s->mReceived = -1;
                }
            }
            KeldLockLeave(&s->mRecvLock);
            if (announce)
                Announce(s);
        }
        KeldLockLeave(&layer->mEventLock);
    }
    return 0;
}

void IdleStep(tLayer* layer)
{
    // Periodic callbacks run with the global lock held, so opening or closing a socket in another
    // thread waits for them.
    KeldLockEnter(nullptr);
    const uint32_t now = KeldTick();
    for (KeldSocket* s = layer->mOpen; s; s = s->mNext) {
        if (!s->mIdlePeriod || !s->mFunction)
            continue;
        // The unsigned subtraction below survives a wrapping tick: now 5 and last 0xFFFFFFF0 give
        // 21.
        const uint32_t last = s->mLastCall.load();
        if (last != kCallRunning && uint32_t(now - last) > s->mIdlePeriod)
            CallBack(s, s->mFunction, s->mData);
    }
    // The closed list is detached under the lock and freed after it, so later closes start a new
    // list.
    KeldSocket* closed = layer->mClosed;
    layer->mClosed = nullptr;
    KeldLockLeave(nullptr);
    while (closed) {
        KeldSocket* next = closed->mNext;
        FreeSocket(closed);
        closed = next;
    }
}

void SocketIdle(void* data) { IdleStep(static_cast<tLayer*>(data)); }

int LookupDone(KeldLookup* lookup);
void LookupRelease(KeldLookup* lookup);

// mInterface must stay the first member, since callers hold a pointer to it that is cast back to
// the whole record. mState is 0 while pending, 1 when found, -1 when resolving failed and -2 for a
// malformed dotted address.
struct tLookup
{
    KeldLookup mInterface;
    std::atomic<int> mState;
    std::atomic<uint32_t> mAddress;
    std::atomic<int> mReleased;
    char mName[64];
    uint32_t mGroupId;
    void* mGroupData;
};

void FreeLookup(tLookup* lookup)
{
    const uint32_t id = lookup->mGroupId;
    void* data = lookup->mGroupData;
    lookup->~tLookup();
    KeldHostFree(lookup, kKeldTagSocket, id, data);
}

// The look-up side and the caller each release once; the second frees the record.
void ReleaseSide(tLookup* lookup)
{
    // The exchange returns 0 to the first side and 1 to the second, so whichever finishes last
    // frees the record.
    if (lookup->mReleased.exchange(1) == 1)
        FreeLookup(lookup);
}

int LookupDone(KeldLookup* lookup) { return reinterpret_cast<tLookup*>(lookup)->mState.load(); }

void LookupRelease(KeldLookup* lookup)
{
    if (lookup)
        ReleaseSide(reinterpret_cast<tLookup*>(lookup));
}

// Runs on its own detached thread, because getaddrinfo blocks. The address is stored before the
// state, so a caller that sees state 1 finds it in place. Releasing comes last, as the record may
// be gone right after it.
void ResolveName(tLookup* lookup)
{
    addrinfo hints = {};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(lookup->mName, nullptr, &hints, &found) == 0 && found) {
        lookup->mAddress.store(ntohl(reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr.s_addr));
        lookup->mState.store(1);
    } else {
        lookup->mState.store(-1);
    }
    if (found)
        freeaddrinfo(found);
    ReleaseSide(lookup);
}

bool ParseDotted(const char* text, uint32_t& address)
{
    uint32_t value = 0;
    for (int field = 0; field < 4; ++field) {
        if (*text < '0' || *text > '9')
            return false;
        uint32_t part = 0;
        int digits = 0;
        while (*text >= '0' && *text <= '9') {
            part = part * 10 + uint32_t(*text++ - '0');
            if (++digits > 3)
                return false;
        }
        if (part > 255)
            return false;
        value = value << 8 | part;
        if (field < 3 && *text++ != '.')
            return false;
    }
    if (*text)
        return false;
    address = value;
    return true;
}

} // namespace

// Maps a system result to the layer's codes. Results of 0 or more pass through; would-block and
// in-progress become 0, so they do not look like failures. Errors without a code of their own give
// -7.
int KeldSockResult(int result, int error)
{
    if (result >= 0)
        return result;
    switch (error) {
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
    case EINPROGRESS:
        return 0;
    case EINVAL:
        return -11;
    case ENETUNREACH:
    case EHOSTUNREACH:
        return -5;
    case ENOTCONN:
        return -2;
    case ECONNREFUSED:
        return -6;
    case ECONNRESET:
        return -13;
    default:
        return -7;
    }
}

void KeldSockAddrSet(sockaddr* address, uint32_t host, uint16_t port)
{
    sockaddr_in in = {};
    in.sin_family = AF_INET;
    in.sin_port = htons(port);
    in.sin_addr.s_addr = htonl(host);
    std::memcpy(address, &in, sizeof in);
}

uint32_t KeldSockAddrHost(const sockaddr* address)
{
    sockaddr_in in;
    std::memcpy(&in, address, sizeof in);
    return ntohl(in.sin_addr.s_addr);
}

uint16_t KeldSockAddrPort(const sockaddr* address)
{
    sockaddr_in in;
    std::memcpy(&in, address, sizeof in);
    return ntohs(in.sin_port);
}

// Returns -1 when the layer already exists and -2 without memory or a wake event.
int KeldSockStartup(int32_t threadPriority)
{
    if (Layer())
        return -1;
    uint32_t id;
    void* data;
    KeldMemGroupCurrent(&id, &data);
    void* memory = KeldHostAlloc(sizeof(tLayer), kKeldTagSocket, id, data);
    if (!memory)
        return -2;
    std::memset(memory, 0, sizeof(tLayer));
    tLayer* layer = new (memory) tLayer();
    layer->mMaxPacket = kKeldSockSlotSize;
    layer->mGroupId = id;
    layer->mGroupData = data;
    layer->mWake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (layer->mWake < 0) {
        layer->~tLayer();
        KeldHostFree(memory, kKeldTagSocket, id, data);
        return -2;
    }
    KeldSysStartup(threadPriority);
    KeldThreadIdleAdd(SocketIdle, layer);
    KeldLockInit(&layer->mEventLock, "recv-event-crit");
    // Set before the thread begins, since its loop ends as soon as it finds the flag false.
    layer->mRunning.store(true);
    // The release store pairs with the acquire load in Layer(), so a thread that sees the pointer
    // also sees the fields filled in before it.
    gLayer.store(layer, std::memory_order_release);
    Zo::Thread::ThreadParameters parameters;
    parameters.mName = "KeldRecv";
    parameters.mPriority = threadPriority;
    if (!layer->mThread.Begin(ReceiveThread, layer, &parameters))
        layer->mRunning.store(false);
    return 0;
}

int KeldSockShutdown(int /*keep*/)
{
    tLayer* layer = Layer();
    if (!layer)
        return -1;
    // The order matters: the idle step is removed first, then the receive thread is woken from its
    // endless poll and joined, and only then are sockets closed and records freed.
    KeldThreadIdleRemove(SocketIdle, layer);
    KeldThreadIdleSync();
    if (layer->mRunning.exchange(false)) {
        Wake(layer);
        layer->mThread.WaitForEnd();
    }
    // Closing looks the layer up through gLayer, so the pointer is cleared after this loop. The
    // idle step is then called by hand to free the closed records.
    while (layer->mOpen)
        KeldSockClose(layer->mOpen);
    IdleStep(layer);
    gLayer.store(nullptr, std::memory_order_release);
    KeldLockDestroy(&layer->mEventLock);
    close(layer->mWake);
    const uint32_t id = layer->mGroupId;
    void* data = layer->mGroupData;
    layer->~tLayer();
    KeldHostFree(layer, kKeldTagSocket, id, data);
    KeldSysShutdown();
    return 0;
}

KeldSocket* KeldSockOpen(int family, int type, int protocol)
{
    tLayer* layer = Layer();
    if (!layer)
        return nullptr;
    const int systemType = type == kKeldSockStream ? SOCK_STREAM : type == kKeldSockDatagram ? SOCK_DGRAM
                           : type == kKeldSockRaw ? SOCK_RAW : -1;
    if (systemType < 0)
        return nullptr;
    const int fd = ::socket(family, systemType | SOCK_NONBLOCK | SOCK_CLOEXEC, protocol);
    if (fd < 0)
        return nullptr;
    if (type == kKeldSockDatagram) {
        const int on = 1;
        // Without this option the system refuses datagrams to broadcast addresses.
        setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    }
    KeldSocket* socket = NewRecord(layer, fd, family, type, protocol);
    if (!socket)
        close(fd);
    return socket;
}

int KeldSockClose(KeldSocket* socket)
{
    tLayer* layer = Layer();
    if (!layer || !socket)
        return -1;
    // The open list is searched by pointer before the record is touched, and a record that is not
    // on it gives -1. Unlinking first keeps the socket out of the receive thread's next pass and
    // of later idle callbacks.
    KeldLockEnter(nullptr);
    KeldSocket** link = &layer->mOpen;
    while (*link && *link != socket)
        link = &(*link)->mNext;
    if (!*link) {
        KeldLockLeave(nullptr);
        return -1;
    }
    *link = socket->mNext;
    KeldLockLeave(nullptr);
    KeldThreadIdleSync();
    // The receive thread polls while holding the event lock: the descriptor is closed only
    // once the thread has let go of it.
    EnterEventLock(layer);
    if (socket->mFd >= 0) {
        shutdown(socket->mFd, SHUT_RDWR);
        close(socket->mFd);
        socket->mFd = -1;
    }
    socket->mState = 0;
    LeaveEventLock(layer);
    KeldLockEnter(nullptr);
    socket->mNext = layer->mClosed;
    layer->mClosed = socket;
    KeldLockLeave(nullptr);
    return 0;
}

int KeldSockBind(KeldSocket* socket, const sockaddr* address, int length)
{
    tLayer* layer = Layer();
    if (!layer || !socket || !address || length < int(sizeof(sockaddr_in)))
        return -11;
    sockaddr local;
    std::memcpy(&local, address, sizeof local);
    // An unspecified local address gives way to the 'ladr' override, if one is set; the port is
    // kept.
    if (KeldSockAddrHost(&local) == 0 && layer->mBindOverride)
        KeldSockAddrSet(&local, layer->mBindOverride, KeldSockAddrPort(&local));
    const uint16_t port = KeldSockAddrPort(&local);
    // A datagram bind to a port registered with 'vadd' takes no system port: the descriptor is
    // closed, packets arrive through 'push' and can leave through the send hook. The test is made
    // at bind time, so registering a port later does not change sockets already bound.
    if (socket->mType == kKeldSockDatagram && IsVirtualPort(layer, port)) {
        // The receive thread reads these under the global lock and polls under the event lock.
        KeldLockEnter(nullptr);
        EnterEventLock(layer);
        if (socket->mFd >= 0)
            close(socket->mFd);
        socket->mFd = -1;
        socket->mVirtual = true;
        socket->mVirtualPort = port;
        LeaveEventLock(layer);
        KeldLockLeave(nullptr);
        return 0;
    }
    if (socket->mFd < 0)
        return -11;
    const int result = Translate(::bind(socket->mFd, &local, sizeof(sockaddr_in)));
    // The socket can now receive on its port, but the running poll may not include it; the wake
    // makes the thread build its array again.
    if (result == 0 && (socket->mType == kKeldSockDatagram || socket->mType == kKeldSockRaw))
        Wake(layer);
    return result;
}

int KeldSockConnect(KeldSocket* socket, const sockaddr* address, int length)
{
    tLayer* layer = Layer();
    if (!layer || !socket || !address || length < int(sizeof(sockaddr_in)))
        return -11;
    // Forgets an earlier outcome, so 'stat' tests this attempt afresh.
    socket->mState = 0;
    if (socket->mFd < 0)
        return -11;
    sockaddr any;
    KeldSockAddrSet(&any, 0, 0);
    sockaddr bound;
    socklen_t boundLength = sizeof bound;
    // Bind to any address first unless the socket is bound already.
    if (getsockname(socket->mFd, &bound, &boundLength) == 0 && KeldSockAddrPort(&bound) == 0) {
        const int result = KeldSockBind(socket, &any, sizeof any);
        if (result != 0 && result != -11)
            return result;
    }
    sockaddr destination;
    if (socket->mNoTranslate)
        std::memcpy(&destination, address, sizeof destination);
    else
        Remap(layer, address, &destination);
    // A connect in progress returns 0, so 0 can mean merely started; 'stat' tells when it has
    // succeeded or failed. The peer remembered next is the address after mapping.
    const int result = Translate(::connect(socket->mFd, &destination, sizeof(sockaddr_in)));
    std::memcpy(&socket->mRemote, &destination, sizeof destination);
    if (socket->mType == kKeldSockDatagram || socket->mType == kKeldSockRaw)
        Wake(layer);
    return result;
}

int KeldSockListen(KeldSocket* socket, int backlog)
{
    if (!socket || socket->mFd < 0)
        return -11;
    return Translate(::listen(socket->mFd, backlog));
}

KeldSocket* KeldSockAccept(KeldSocket* socket, sockaddr* address, int* length)
{
    tLayer* layer = Layer();
    if (!layer || !socket || socket->mFd < 0)
        return nullptr;
    sockaddr peer = {};
    socklen_t peerLength = sizeof peer;
    // On Linux an accepted descriptor does not inherit the non-blocking mode, so it is asked for
    // again.
    const int fd = accept4(socket->mFd, &peer, &peerLength, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0)
        return nullptr;
    KeldSocket* accepted = NewRecord(layer, fd, socket->mFamily, socket->mType, socket->mProtocol);
    if (!accepted) {
        close(fd);
        return nullptr;
    }
    accepted->mState = 1;
    std::memcpy(&accepted->mRemote, &peer, sizeof peer);
    if (address && length && *length > 0) {
        // A short buffer gets as many bytes as fit, yet the length is set to the full size, as
        // accept itself does.
        std::memcpy(address, &peer, size_t(*length < int(sizeof peer) ? *length : int(sizeof peer)));
        *length = int(sizeof peer);
    }
    return accepted;
}

int KeldSockSendTo(KeldSocket* socket, const void* data, int length, int flags, const sockaddr* destination,
                   int destinationLength)
{
    tLayer* layer = Layer();
    if (!layer || !socket || length < 0)
        return -11;
    // The hook comes before the descriptor test, so it also serves sockets on virtual ports. A
    // positive result ends the send and is returned; 0 or less lets the normal send go on.
    if (layer->mSendHook) {
        const int hooked = layer->mSendHook(socket, socket->mType, data, length, destination, layer->mSendHookData);
        if (hooked > 0)
            return hooked;
    }
    if (socket->mFd < 0)
        return -11;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    // The data starts with an IP header that is not passed on: its TTL becomes a socket option and
    // the header is skipped. A first byte of 0x45 means 5 words of 4 bytes, so a 60-byte packet
    // sends its last 40 bytes.
    if (socket->mType == kKeldSockRaw && length >= 20) {
        const int ttl = bytes[8];
        setsockopt(socket->mFd, IPPROTO_IP, IP_TTL, &ttl, sizeof ttl);
        const int header = (bytes[0] & 0x0F) * 4;
        if (header > length)
            return -11;
        bytes += header;
        length -= header;
    }
    ssize_t sent;
    if (destination && destinationLength >= int(sizeof(sockaddr_in))) {
        sockaddr target;
        if (socket->mNoTranslate)
            std::memcpy(&target, destination, sizeof target);
        else
            Remap(layer, destination, &target);
        sent = ::sendto(socket->mFd, bytes, size_t(length), flags | MSG_NOSIGNAL, &target, sizeof(sockaddr_in));
    } else {
        // MSG_NOSIGNAL turns a write to a broken stream into an error result instead of a SIGPIPE,
        // which by default would end the process.
        sent = ::send(socket->mFd, bytes, size_t(length), flags | MSG_NOSIGNAL);
    }
    return Translate(int(sent));
}

int KeldSockRecvFrom(KeldSocket* socket, void* buffer, int size, int flags, sockaddr* source, int* sourceLength)
{
    tLayer* layer = Layer();
    if (!layer || !socket)
        return -11;
    // Packets come from the slot alone; the system is not asked and flags are not used. An empty
    // slot gives -1, whereas on a stream -1 means that the peer has closed.
    if (socket->mType == kKeldSockDatagram || socket->mType == kKeldSockRaw) {
        int result = -1;
        bool wake = false;
        KeldLockEnter(&socket->mRecvLock);
        if (socket->mReceived > 0 && size > 0) {
            if (source && sourceLength && *sourceLength > 0) {
                const int room = *sourceLength < int(sizeof(sockaddr)) ? *sourceLength : int(sizeof(sockaddr));
                std::memcpy(source, &socket->mSource, size_t(room));
                *sourceLength = int(sizeof(sockaddr));
            }
            // A packet longer than the buffer is cut and its rest lost: 100 waiting bytes read
            // with size 40 return 40 and empty the slot. A size of 0 or less leaves the packet
            // waiting.
            result = socket->mReceived < size ? socket->mReceived : size;
            std::memcpy(buffer, socket->mSlot, size_t(result));
            socket->mReceived = 0;
            socket->mLastError = 0;
            wake = true;
        } else if (socket->mReceived < 0) {
            // A stored receive error is handed out once, then the slot counts as empty.
            result = KeldSockResult(-1, socket->mLastError);
            socket->mReceived = 0;
            socket->mLastError = 0;
            wake = true;
        }
        KeldLockLeave(&socket->mRecvLock);
        // The thread left this socket out while the slot was full and may be waiting in a poll
        // without it, so it must be told to look again.
        if (wake && !socket->mVirtual)
            Wake(layer);
        return result;
    }
    if (socket->mFd < 0)
        return -11;
    const ssize_t got = ::recv(socket->mFd, buffer, size_t(size > 0 ? size : 0), flags);
    if (got == 0 && size > 0)
        return -1;
    // For streams just the tick is written to the source, not the peer's address; it ends at byte
    // 11, hence the minimum of 12.
    if (source && sourceLength && *sourceLength >= 12)
        WriteTick(source);
    return Translate(int(got));
}

// A period of 0 turns the idle calls off, and receive calls need the kKeldSockCallOnReceive flag.
// A receive call that already copied the old function can still run after this returns, so the old
// data must stay valid until it has ended.
int KeldSockSetCallback(KeldSocket* socket, uint32_t flags, uint32_t idlePeriod, void* data, KeldSockCallback function)
{
    if (!socket)
        return -1;
    // The idle step reads the callback under the global lock, the receive path under the
    // socket's receive lock.
    KeldLockEnter(nullptr);
    KeldLockEnter(&socket->mRecvLock);
    socket->mCallbackFlags = flags;
    socket->mIdlePeriod = idlePeriod;
    socket->mData = data;
    socket->mFunction = function;
    KeldLockLeave(&socket->mRecvLock);
    KeldLockLeave(nullptr);
    return 0;
}

int KeldSockQuery(KeldSocket* socket, uint32_t selector, int value, void* buffer, int length)
{
    tLayer* layer = Layer();
    if (!layer)
        return -1;
    // 'ladr' is excepted because it reads the port from the caller's buffer.
    if (buffer && length > 0 && selector != KeldFourCC("ladr"))
        std::memset(buffer, 0, size_t(length));
    if (!socket) {
        switch (selector) {
        // Finds an open socket by local port in host order; 'bndu' looks at datagram sockets
        // alone. A virtual socket has no descriptor to ask, so its remembered port counts. The
        // result tells whether one was found even when the buffer is too small for the pointer.
        case KeldFourCC("bind"):
        case KeldFourCC("bndu"): {
            KeldLockEnter(nullptr);
            KeldSocket* found = nullptr;
            for (KeldSocket* s = layer->mOpen; s && !found; s = s->mNext) {
                if (selector == KeldFourCC("bndu") && s->mType != kKeldSockDatagram)
                    continue;
                uint16_t port = s->mVirtualPort;
                if (!s->mVirtual && s->mFd >= 0) {
                    sockaddr local;
                    socklen_t n = sizeof local;
                    port = getsockname(s->mFd, &local, &n) == 0 ? KeldSockAddrPort(&local) : 0;
                }
                if (port && port == value)
                    found = s;
            }
            KeldLockLeave(nullptr);
            if (found && buffer && length >= int(sizeof found))
                std::memcpy(buffer, &found, sizeof found);
            return found ? 0 : -1;
        }
        case KeldFourCC("ladr"):
            if (buffer && length >= int(sizeof(sockaddr)))
                KeldSockAddrSet(static_cast<sockaddr*>(buffer), layer->mBindOverride,
                                KeldSockAddrPort(static_cast<sockaddr*>(buffer)));
            return 0;
        case KeldFourCC("maxp"):
            return layer->mMaxPacket;
        case KeldFourCC("sdcf"):
        case KeldFourCC("sdcu"): {
            if (length != int(sizeof(void*)) || !buffer)
                return -1;
            void* p = selector == KeldFourCC("sdcf") ? reinterpret_cast<void*>(layer->mSendHook) : layer->mSendHookData;
            std::memcpy(buffer, &p, sizeof p);
            return 0;
        }
        case KeldFourCC("xmap"):
            if (buffer)
                std::memcpy(buffer, layer->mAddressMap,
                            size_t(length < int(sizeof layer->mAddressMap) ? length : int(sizeof layer->mAddressMap)));
            return 0;
        case KeldFourCC("xnam"):
            if (buffer)
                std::memcpy(buffer, layer->mNameMap,
                            size_t(length < int(sizeof layer->mNameMap) ? length : int(sizeof layer->mNameMap)));
            return 0;
        default:
            return -1;
        }
    }
    switch (selector) {
    case KeldFourCC("bind"): {
        if (!buffer || length < int(sizeof(sockaddr)))
            return -1;
        sockaddr* out = static_cast<sockaddr*>(buffer);
        if (socket->mVirtual) {
            KeldSockAddrSet(out, 0, socket->mVirtualPort);
            return 0;
        }
        if (socket->mFd < 0)
            return -11;
        socklen_t n = sizeof(sockaddr);
        return Translate(getsockname(socket->mFd, out, &n));
    }
    case KeldFourCC("prot"):
        return socket->mProtocol;
    case KeldFourCC("virt"):
        return socket->mVirtual ? 1 : 0;
    case KeldFourCC("conn"):
    // Both report the address remembered by connect or accept without asking the system, so it may
    // be a mapped one and is there before the connection is complete.
    case KeldFourCC("peer"):
        if (socket->mFd < 0)
            return -7;
        if (buffer && length > 0)
            std::memcpy(buffer, &socket->mRemote, size_t(length < int(sizeof(sockaddr)) ? length : int(sizeof(sockaddr))));
        return 0;
    case KeldFourCC("stat"): {
        if (socket->mFd < 0)
            return -7;
        // A finished connect makes the socket writable, so a poll without waiting settles the
        // state: a pending SO_ERROR or a hang-up gives -1, plain writability 1, and nothing ready
        // keeps 0 for the next query.
        if (socket->mState == 0) {
            pollfd fd = {socket->mFd, POLLOUT, 0};
            if (poll(&fd, 1, 0) > 0) {
                int error = 0;
                socklen_t n = sizeof error;
                getsockopt(socket->mFd, SOL_SOCKET, SO_ERROR, &error, &n);
                if (error || (fd.revents & (POLLERR | POLLHUP)))
                    socket->mState = -1;
                else if (fd.revents & POLLOUT)
                    socket->mState = 1;
            }
        } else if (socket->mState == 1) {
            // An established connection is checked by asking for its peer. Once the state is -1
            // neither branch runs, and it stays so until the next connect.
            sockaddr peer;
            socklen_t n = sizeof peer;
            if (getpeername(socket->mFd, &peer, &n) != 0 && errno == ENOTCONN)
                socket->mState = -1;
        }
        return socket->mState;
    }
    default:
        return -1;
    }
}

int KeldSockSet(KeldSocket* socket, uint32_t selector, int value, void* pointer1, void* pointer2)
{
    tLayer* layer = Layer();
    if (!layer)
        return -1;
    switch (selector) {
    // Adding takes the first entry whose replacement is 0 and returns its index, or -1 with a full
    // table. The position matters, since mapping stops at the first match.
    case KeldFourCC("+xam"):
        for (int i = 0; i < kKeldSockMapSlots && pointer1; ++i) {
            if (!layer->mAddressMap[i].mReplacement) {
                std::memcpy(&layer->mAddressMap[i], pointer1, sizeof(KeldSockAddressMapEntry));
                return i;
            }
        }
        return -1;
    case KeldFourCC("-xam"):
        // Removes by content when an entry is given, otherwise by index.
        for (int i = 0; i < kKeldSockMapSlots; ++i) {
            if (pointer1 ? std::memcmp(&layer->mAddressMap[i], pointer1, sizeof(KeldSockAddressMapEntry)) == 0
                         : i == value) {
                std::memset(&layer->mAddressMap[i], 0, sizeof(KeldSockAddressMapEntry));
                return i;
            }
        }
        return -1;
    case KeldFourCC("+xnm"):
        for (int i = 0; i < kKeldSockMapSlots && pointer1; ++i) {
            if (!layer->mNameMap[i].mPattern[0]) {
                std::memcpy(&layer->mNameMap[i], pointer1, sizeof(KeldSockNameMapEntry));
                // The entry comes from the caller, so the pattern is terminated by force before
                // string functions read it.
                layer->mNameMap[i].mPattern[sizeof layer->mNameMap[i].mPattern - 1] = 0;
                return i;
            }
        }
        return -1;
    case KeldFourCC("-xnm"):
        for (int i = 0; i < kKeldSockMapSlots; ++i) {
            if (pointer1 ? std::memcmp(&layer->mNameMap[i], pointer1, sizeof(KeldSockNameMapEntry)) == 0 : i == value) {
                std::memset(&layer->mNameMap[i], 0, sizeof(KeldSockNameMapEntry));
                return i;
            }
        }
        return -1;
    case KeldFourCC("*xnm"):
        // Each entry with exactly this pattern text gets the new replacement; a value of 0
        // switches such an entry off without removing it.
        for (auto& entry : layer->mNameMap)
            if (pointer1 && entry.mPattern[0] && std::strcmp(entry.mPattern, static_cast<const char*>(pointer1)) == 0)
                entry.mReplacement = uint32_t(value);
        return 0;
    case KeldFourCC("xmap"): {
        // Replaces the table as a whole: entries beyond the given count are zero and so unused,
        // and a larger count is cut to the table size.
        std::memset(layer->mAddressMap, 0, sizeof layer->mAddressMap);
        const int count = value < kKeldSockMapSlots ? value : kKeldSockMapSlots;
        if (pointer1 && count > 0)
            std::memcpy(layer->mAddressMap, pointer1, sizeof(KeldSockAddressMapEntry) * size_t(count));
        return 0;
    }
    case KeldFourCC("xnam"): {
        std::memset(layer->mNameMap, 0, sizeof layer->mNameMap);
        const int count = value < kKeldSockMapSlots ? value : kKeldSockMapSlots;
        if (pointer1 && count > 0)
            std::memcpy(layer->mNameMap, pointer1, sizeof(KeldSockNameMapEntry) * size_t(count));
        for (auto& entry : layer->mNameMap)
            entry.mPattern[sizeof entry.mPattern - 1] = 0;
        return 0;
    }
    case KeldFourCC("conn"):
        std::memset(layer->mAddressMap, 0, sizeof layer->mAddressMap);
        std::memset(layer->mNameMap, 0, sizeof layer->mNameMap);
        return 0;
    case KeldFourCC("ladr"):
        layer->mBindOverride = uint32_t(value);
        return 0;
    case KeldFourCC("madr"):
        if (!pointer1 || !pointer2)
            return -1;
        Remap(layer, static_cast<const sockaddr*>(pointer1), static_cast<sockaddr*>(pointer2));
        return 0;
    case KeldFourCC("maxp"):
        layer->mMaxPacket = value;
        return 0;
    case KeldFourCC("ndly"): {
        if (!socket || socket->mType != kKeldSockStream || socket->mFd < 0)
            return -1;
        const int on = value;
        return Translate(setsockopt(socket->mFd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on));
    }
    case KeldFourCC("radr"): {
        if (!socket || socket->mFd < 0)
            return -11;
        const int on = value;
        return Translate(setsockopt(socket->mFd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on));
    }
    case KeldFourCC("xins"):
        if (!socket)
            return -1;
        // Keeps connect and send on this socket away from both maps.
        socket->mNoTranslate = value != 0;
        return 0;
    case KeldFourCC("sdcb"):
        layer->mSendHook = reinterpret_cast<KeldSockSendHook>(pointer1);
        layer->mSendHookData = pointer2;
        return 0;
    case KeldFourCC("vadd"):
        // Port 0 marks a free entry, so it cannot itself be registered. With all 32 entries taken
        // the result is -1.
        for (auto& port : layer->mVirtualPorts) {
            if (!port) {
                port = uint16_t(value);
                return 0;
            }
        }
        return -1;
    case KeldFourCC("vdel"):
        for (auto& port : layer->mVirtualPorts) {
            if (port && port == uint16_t(value)) {
                port = 0;
                return 0;
            }
        }
        return -1;
    // Feeds a packet as if it had arrived, which is how virtual ports receive. It replaces a
    // packet still waiting, and a length of 0 leaves the slot empty. The callback runs on the
    // calling thread, after the receive lock is released.
    case KeldFourCC("push"): {
        if (!socket || value < 0 || value > kKeldSockSlotSize || (!pointer1 && value > 0))
            return -1;
        KeldLockEnter(&socket->mRecvLock);
        if (value)
            std::memcpy(socket->mSlot, pointer1, size_t(value));
        socket->mReceived = value;
        if (pointer2)
            std::memcpy(&socket->mSource, pointer2, sizeof(sockaddr));
        else
            std::memset(&socket->mSource, 0, sizeof(sockaddr));
        WriteTick(&socket->mSource);
        KeldLockLeave(&socket->mRecvLock);
        Announce(socket);
        return 0;
    }
    case KeldFourCC("poll"): {
        // Waits up to value milliseconds for input on a null-terminated list of sockets or,
        // without a list, on the open ones, at most 64 in both cases. The result is the number
        // ready, 0 on a timeout. The global lock covers just the gathering, so the wait does not
        // hold up other threads.
        pollfd fds[kMaxPoll];
        int count = 0;
        if (pointer1) {
            for (KeldSocket** list = static_cast<KeldSocket**>(pointer1); *list && count < kMaxPoll; ++list)
                if ((*list)->mFd >= 0)
                    fds[count++] = {(*list)->mFd, POLLIN | POLLPRI, 0};
        } else {
            KeldLockEnter(nullptr);
            for (KeldSocket* s = layer->mOpen; s && count < kMaxPoll; s = s->mNext)
                if (s->mFd >= 0)
                    fds[count++] = {s->mFd, POLLIN | POLLPRI, 0};
            KeldLockLeave(nullptr);
        }
        return Translate(poll(fds, nfds_t(count), value));
    }
    case KeldFourCC("disc"):
        return 0;
    default:
        return -1;
    }
}

KeldLookup* KeldSockLookup(const char* name, int timeout)
{
    if (timeout < 0 || !name)
        return nullptr;
    uint32_t id;
    void* data;
    KeldMemGroupCurrent(&id, &data);
    void* memory = KeldHostAlloc(sizeof(tLookup), kKeldTagSocket, id, data);
    if (!memory)
        return nullptr;
    tLookup* lookup = new (memory) tLookup();
    lookup->mInterface.Done = LookupDone;
    lookup->mInterface.Release = LookupRelease;
    lookup->mState.store(0);
    lookup->mAddress.store(0);
    lookup->mReleased.store(0);
    lookup->mGroupId = id;
    lookup->mGroupData = data;
    KeldStrCopy(lookup->mName, name, sizeof lookup->mName);
    bool dotted = *name != 0;
    for (const char* p = name; *p; ++p)
        dotted = dotted && ((*p >= '0' && *p <= '9') || *p == '.');
    if (dotted) {
        uint32_t address = 0;
        const bool valid = ParseDotted(name, address);
        lookup->mAddress.store(valid ? address : 0);
        lookup->mState.store(valid ? 1 : -2);
        lookup->mReleased.store(1); // no look-up side
        return &lookup->mInterface;
    }
    try {
        // A thread that cannot be started throws; the failure then shows as state -1, and the
        // missing side is marked released so that the caller's release frees the record.
        std::thread(ResolveName, lookup).detach();
    } catch (...) {
        lookup->mState.store(-1);
        lookup->mReleased.store(1);
    }
    return &lookup->mInterface;
}

KeldLookup* KeldSockLookup2(const char* name, int timeout) { return KeldSockLookup(name, timeout); }

uint32_t KeldSockLookupAddress(KeldLookup* lookup)
{
    // The result is also 0 while the look-up is pending or after it failed; the state tells these
    // apart.
    return lookup ? reinterpret_cast<tLookup*>(lookup)->mAddress.load() : 0;
}

// Finds the local address this machine would use towards the destination and gives it the
// destination's port. The lengths must agree, else -1; missing or non-IPv4 arguments give -3. When
// no way yields an address, the result is still 0, with address 0.
int KeldSockLocalAddress(sockaddr* address, int length, const sockaddr* destination, int destinationLength)
{
    if (length != destinationLength)
        return -1;
    if (!address || !destination || length < int(sizeof(sockaddr_in)) || destination->sa_family != AF_INET) {
        if (address && length > 0)
            std::memset(address, 0, size_t(length));
        return -3;
    }
    std::memcpy(address, destination, sizeof(sockaddr_in));
    tLayer* layer = Layer();
    uint32_t local = layer ? layer->mBindOverride : 0;
    if (!local) {
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (fd >= 0) {
            sockaddr found;
            socklen_t n = sizeof found;
            // Connecting a datagram socket sends nothing; it makes the system choose a route, and
            // with it the local address that getsockname reports.
            if (::connect(fd, destination, sizeof(sockaddr_in)) == 0 && getsockname(fd, &found, &n) == 0)
                local = KeldSockAddrHost(&found);
            close(fd);
        }
        // 0x7F000001 is the IPv4 loopback address; the destination's own address is reported in
        // its place.
        if (local == 0x7F000001u)
            local = KeldSockAddrHost(destination);
    }
    // Last resort when no route gave an address: the first IPv4 address found for the host name.
    if (!local) {
        char host[256];
        addrinfo hints = {};
        hints.ai_family = AF_INET;
        addrinfo* found = nullptr;
        if (gethostname(host, sizeof host) == 0 && getaddrinfo(host, nullptr, &hints, &found) == 0 && found)
            local = ntohl(reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr.s_addr);
        if (found)
            freeaddrinfo(found);
    }
    KeldSockAddrSet(address, local, KeldSockAddrPort(destination));
    return 0;
}

// The destination only selects a route, so it need not exist or answer. A result of 0 means that
// no local address was found.
uint32_t KeldSockHostAddress()
{
    sockaddr destination, local;
    KeldSockAddrSet(&destination, 0xC0A80101u, 79);
    if (KeldSockLocalAddress(&local, sizeof local, &destination, sizeof destination) != 0)
        return 0;
    return KeldSockAddrHost(&local);
}
