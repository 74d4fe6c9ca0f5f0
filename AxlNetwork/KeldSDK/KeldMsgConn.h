#pragma once
// KeldMsgConn: discrete messages over one plain TCP connection (a KeldSsl record in plain
// mode), reconnecting by itself while output waits. On the wire every message is a 12-byte
// header of three big-endian 32-bit fields, kind (a four-character code), code and total
// length (header included, at least 12), then the payload; texts travel with their zero.
//
// States: 0 new, 2 connecting, 3 connected, 4 disconnected. The input holds one message at
// a time; two 12-byte pseudo-messages of kind 0xFFFFFFFF are placed there as if received:
// code 0xFFFFFFFF once connected, code 0xFEFEFEFE when the connection is lost. A failed
// connection attempt is tried again every 7500 ms while output waits.

#include <cstdint>

struct KeldMsgConn;
struct KeldSslTransport;

inline constexpr uint32_t kKeldMsgPseudoKind = 0xFFFFFFFFu;
inline constexpr uint32_t kKeldMsgConnected = 0xFFFFFFFFu;
inline constexpr uint32_t kKeldMsgLost = 0xFEFEFEFEu;
inline constexpr int kKeldMsgHeader = 12;
inline constexpr uint32_t kKeldMsgRetryMs = 7500;

// A record with an output and an input buffer of bufferSize bytes each (at least the
// header), or null. It allocates from the memory group current at creation.
KeldMsgConn* KeldMsgConnNew(int bufferSize);
void KeldMsgConnFree(KeldMsgConn* conn);
// -1 while a connection record exists; otherwise keeps the peer (host text up to 63
// characters, or null; address in host order), clears the input and starts connecting; 0.
int KeldMsgConnConnect(KeldMsgConn* conn, const char* host, uint32_t address, int port);
// Frees the connection record and clears the output; state 4; 0.
int KeldMsgConnDisconnect(KeldMsgConn* conn);
// Queues one message (a negative length sends the text payload with its zero) and pumps
// before and after; 0, or -1 when the free output cannot take it (the output is unchanged).
int KeldMsgConnSend(KeldMsgConn* conn, uint32_t kind, uint32_t code, const void* payload, int length);
// The waiting message's payload length, its kind, code and payload (terminated in place, so
// a text payload reads as a text); -1 when none. Pumps once first when nothing waits and an
// output is asked for. The payload stays valid until the message is consumed.
int KeldMsgConnPeek(KeldMsgConn* conn, uint32_t* kind, uint32_t* code, const char** payload);
// As peek, copies at most size payload bytes and consumes the message; the bytes copied.
int KeldMsgConnRecv(KeldMsgConn* conn, uint32_t* kind, uint32_t* code, void* buffer, int size);
// Connects, writes waiting output and collects input; owners call it regularly.
void KeldMsgConnPump(KeldMsgConn* conn);
// 'stat', 'addr', 'port', 'ladr', 'lprt', 'obuf' (output not yet written), 'ibuf' (bytes of
// the current input message), 'secu' and 'cryp' (0); others go to the connection record
// (-1 without one).
int KeldMsgConnQuery(KeldMsgConn* conn, uint32_t selector, void* buffer, int size);

// Tests and fuzzing: every connection record made from now on runs over the transport in
// place of a socket (null restores sockets).
void KeldMsgConnSetTransportForTest(KeldMsgConn* conn, const KeldSslTransport* transport);
