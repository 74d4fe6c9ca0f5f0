#pragma once
// KeldSock: the network library's socket layer. Non-blocking IPv4 sockets; a receive
// thread that keeps one 1264-byte receive slot filled on every datagram and raw socket
// (woken through an event when a slot empties or a socket is bound); system errors
// translated into a few result codes; host-name look-ups on short-lived threads;
// destination remapping through an address map and a name map; "virtual" datagram ports
// whose traffic the application carries (send hook and 'push'); per-socket callbacks.
//
// Result codes: 0 or above success (a count where one is expected), -1 closed or nothing
// waiting, -2 not connected, -5 network or host unreachable, -6 refused, -7 other failure,
// -11 invalid (no system socket, or an argument the system rejects), -13 reset by the peer.
//
// Addresses are struct sockaddr (16 bytes); received datagrams carry the tick of their
// arrival in bytes 8 to 11 of their source address, most significant byte first.

#include <sys/socket.h>

#include <cstddef>
#include <cstdint>

struct KeldSocket;

// Address map entry, stored as it lies in the table ('xmap' copies the table whole).
// Addresses and ports are in host order.
struct KeldSockAddressMapEntry
{
    uint32_t mMatchAddress;
    uint32_t mMatchMask;
    uint32_t mReplacement; // 0: entry unused
    uint32_t mExtra;       // written into bytes 8 to 11 of the rewritten address
    uint16_t mMatchPort;   // 0: any
    uint16_t mReplacementPort; // 0: keep
};
static_assert(sizeof(KeldSockAddressMapEntry) == 20);

// Name map entry: a pattern ('*' at either end) for the dotted destination text.
struct KeldSockNameMapEntry
{
    char mPattern[96]; // first byte 0: entry unused
    uint32_t mReplacement; // host order
    uint8_t mReserved[8];
};
static_assert(sizeof(KeldSockNameMapEntry) == 108);
static_assert(offsetof(KeldSockNameMapEntry, mReplacement) == 96);

inline constexpr int kKeldSockMapSlots = 32;
inline constexpr int kKeldSockSlotSize = 1264;

enum : int
{
    kKeldSockStream = 1,
    kKeldSockDatagram = 2,
    kKeldSockRaw = 3,
};

// Callback flag: call on each received packet.
inline constexpr uint32_t kKeldSockCallOnReceive = 2;

using KeldSockCallback = int (*)(KeldSocket* socket, int reason, void* data);
using KeldSockSendHook = int (*)(KeldSocket* socket, int type, const void* data, int length,
                                 const sockaddr* destination, void* hookData);

// 0; -1 when already started; -2 without memory.
int KeldSockStartup(int32_t threadPriority);
// 0; -1 when not started. The keep flag is accepted for callers that pass it.
int KeldSockShutdown(int keep);

// A socket (family AF_INET; type 1 stream, 2 datagram, 3 raw), or null.
KeldSocket* KeldSockOpen(int family, int type, int protocol);
// 0, or -1 when the socket is not open. The record is freed by the next idle step.
int KeldSockClose(KeldSocket* socket);
int KeldSockBind(KeldSocket* socket, const sockaddr* address, int length);
// Starts a connection; 0 also while it is pending ('stat' tells the outcome).
int KeldSockConnect(KeldSocket* socket, const sockaddr* address, int length);
// Puts a bound stream socket into the listening state.
int KeldSockListen(KeldSocket* socket, int backlog);
// A new socket for a waiting connection, or null.
KeldSocket* KeldSockAccept(KeldSocket* socket, sockaddr* address, int* length);
int KeldSockSendTo(KeldSocket* socket, const void* data, int length, int flags, const sockaddr* destination,
                   int destinationLength);
// Bytes received or a result code. At most *sourceLength bytes (16 at most) of the source
// address are written, and *sourceLength becomes 16.
int KeldSockRecvFrom(KeldSocket* socket, void* buffer, int size, int flags, sockaddr* source, int* sourceLength);
int KeldSockSetCallback(KeldSocket* socket, uint32_t flags, uint32_t idlePeriod, void* data, KeldSockCallback function);

// Information and control selectors (four-character codes); -1 for an unknown one.
int KeldSockQuery(KeldSocket* socket, uint32_t selector, int value, void* buffer, int length);
int KeldSockSet(KeldSocket* socket, uint32_t selector, int value, void* pointer1, void* pointer2);

// A system result translated through errno.
int KeldSockResult(int result, int error);

// Host-name look-up. State: 0 pending, 1 done, -1 failed, -2 bad dotted text.
struct KeldLookup
{
    int (*Done)(KeldLookup* lookup);   // the state
    void (*Release)(KeldLookup* lookup); // the caller is finished with the record
};
// A look-up record (null for a negative time-out). The time-out is not enforced.
KeldLookup* KeldSockLookup(const char* name, int timeout);
KeldLookup* KeldSockLookup2(const char* name, int timeout);
// The address found (host order); 0 until done.
uint32_t KeldSockLookupAddress(KeldLookup* lookup);

// The local address that routes to destination: 0; -1 when the lengths differ; -3 when
// the destination is not IPv4 (the output is then zeroed).
int KeldSockLocalAddress(sockaddr* address, int length, const sockaddr* destination, int destinationLength);
// The local IPv4 address (host order) that reaches 192.168.1.1, no packet sent.
uint32_t KeldSockHostAddress();

// Helpers for IPv4 socket addresses (host-order address and port).
void KeldSockAddrSet(sockaddr* address, uint32_t host, uint16_t port);
uint32_t KeldSockAddrHost(const sockaddr* address);
uint16_t KeldSockAddrPort(const sockaddr* address);
