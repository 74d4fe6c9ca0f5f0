#pragma once
// KeldHttpPool: spreads many concurrent HTTP requests over a fixed set of ProtoHttp
// clients, reusing keep-alive connections and pipelining GET and HEAD requests to the same
// server. The owner allocates a handle per request, starts it, reads the body and releases
// the handle. The pool is pumped from the idle-callback table and by its own reads.
//
// Request states: 0 new, 1 queued, 2 sent in a pipeline and waiting its turn, 3 sent and
// being answered, 4 complete, 5 failed.

#include "AxlNetwork/KeldSDK/ProtoHttp.h"

#include <cstdint>

struct KeldHttpPool;

inline constexpr int kKeldHttpPoolConnections = 64;
inline constexpr int kKeldHttpPoolRequests = 256;
inline constexpr int kKeldHttpPoolQueue = 16;

// At most 64 clients; null when any client cannot be made.
KeldHttpPool* KeldHttpPoolNew(int bufferSize, int clientCount);
void KeldHttpPoolFree(KeldHttpPool* pool);
// A handle, or -1 when all 256 request slots are in use.
int32_t KeldHttpPoolAlloc(KeldHttpPool* pool);
// kind as ProtoHttpStart. 0; -1 unknown handle; -2 no connection available; -3 the chosen
// connection's queue is full, or the client refused the request.
int KeldHttpPoolStart(KeldHttpPool* pool, int32_t handle, const char* url, const char* body, int bodyLength,
                      int kind);
// ProtoHttpRead results; 0 while the request is not yet sent or answered; -1 unknown
// handle; -2 failed request.
int KeldHttpPoolRead(KeldHttpPool* pool, int32_t handle, char* buffer, int minimum, int maximum);
void KeldHttpPoolRelease(KeldHttpPool* pool, int32_t handle);
// The client's answer for a sent request; before that 0 for 'done' and 'data' and -1 for
// other selectors; -1 for an unknown handle.
int KeldHttpPoolQuery(KeldHttpPool* pool, int32_t handle, uint32_t selector, void* buffer, int size);
// Handle below 1: pool-wide ('copy', 'maxp', 'pwka', 'pipe', 'spam'; others go to every
// client). A new request: 'cbup' (hook data) and 'time'. Otherwise the request's client.
int KeldHttpPoolSet(KeldHttpPool* pool, int32_t handle, uint32_t selector, int value, int value2, const char* text);
void KeldHttpPoolSetHooks(KeldHttpPool* pool, ProtoHttpCustomHeaderHook custom, ProtoHttpReceiveHeaderHook received);
void KeldHttpPoolPump(KeldHttpPool* pool);
// The state of a request (tests and diagnostics); -1 for an unknown handle.
int KeldHttpPoolRequestState(KeldHttpPool* pool, int32_t handle);
