#pragma once
// Test seams of KeldSsl: a byte transport in place of the socket (fuzzing and in-memory
// peers) and a view of the secure state (wiping checks).

#include <cstddef>
#include <cstdint>

struct KeldSsl;

struct KeldSslTransport
{
    // Bytes taken (0 when none can be taken now, below 0 on failure).
    int (*Send)(void* context, const void* data, int length);
    // Bytes read, 0 when none is waiting, -1 when the peer has closed.
    int (*Recv)(void* context, void* buffer, int size);
    void* mContext;
};

// With a transport, connects skip the look-up and the socket and go straight to the
// handshake (or the plain state).
void KeldSslSetTransportForTest(KeldSsl* ssl, const KeldSslTransport* transport);
// The secure state's memory, or null.
const void* KeldSslSecureStateForTest(const KeldSsl* ssl, size_t* size);
