#pragma once
// KeldSsl: the network library's stream connection, plain or secured with SSL 3.0 as a
// client (RSA key exchange; RC4 with SHA-1, suite 0x0005, or with MD5, suite 0x0004).
// It resolves the host, connects, runs the handshake with its own record layer, checks
// the server certificate against the host name and the built-in authorities, and then
// carries application data. The owner calls KeldSslPump regularly.
//
// States: 0 idle, 1 looking up, 2 connect to issue, 3 connecting, 20 to 26 handshake,
// 30 secure and ready, 31 plain and ready; failures 4097 look-up, 4098 connect, 4099
// certificate unreadable, 4100 host name mismatch, 4101 not trusted, 4102 protocol
// error, 4103 record too large.

#include <sys/socket.h>

#include <cstdint>

struct KeldSsl;

inline constexpr int kKeldSslMaxRecord = 17408; // header included
inline constexpr int kKeldSslMaxSend = 16000;

KeldSsl* KeldSslNew();
// Disconnects, wipes and frees everything.
void KeldSslFree(KeldSsl* ssl);
// Resets the record and starts a connection. The host text may carry ":port". 0; -8 when
// the secure state cannot be allocated; -9 when no socket can be opened.
int KeldSslConnect(KeldSsl* ssl, int secure, const char* host, uint32_t address, int port);
// Closes the socket, releases a look-up, state 0, closed flag set, secure state wiped; 0.
int KeldSslDisconnect(KeldSsl* ssl);
// A new plain record (state 31) for a connection waiting on the record's socket, or null
// (also for secure accepts).
KeldSsl* KeldSslAccept(KeldSsl* ssl, int secure, sockaddr* address, int* length);
void KeldSslPump(KeldSsl* ssl);
// State 30: at most 16,000 bytes as one record once the previous one has left (else 0);
// state 31: the socket's result; other states -1. A negative length sends a terminated text.
int KeldSslSend(KeldSsl* ssl, const void* data, int length);
// State 30: application data bytes, 0 when none is ready, -1 when closed and nothing is
// buffered; state 31: the socket's result. A count above 0 and below size is followed by
// a terminating zero.
int KeldSslRead(KeldSsl* ssl, void* buffer, int size);
// 'addr', 'sock', 'fail', 'stat'; other selectors go to the socket.
int KeldSslQuery(KeldSsl* ssl, uint32_t selector, void* buffer, int length);
// 'ncrt', 'secu', 'xdns'; -1 for others.
int KeldSslSet(KeldSsl* ssl, uint32_t selector, int value, int value2, const char* text);

// An 8-byte record that holds only its creator's memory group.
void* KeldSslContextNew();
void KeldSslContextFree(void* context);

int KeldSslState(const KeldSsl* ssl);
