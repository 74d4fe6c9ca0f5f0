#pragma once
// A TCP socket that runs TLS through the SSL manager. Connect makes the plain connection,
// offers the session cached under "host:port", sends the host name as SNI, runs the
// handshake with the host checked by OpenSSL and then by the manager, and stores the
// session; a failed check sends nothing and closes the socket. The server side of an
// accepted connection accepts a client whose certificate the manager accepts for the
// socket's host name, else closes it. OpenSSL moves the bytes through the "Socket" BIO
// (SSLSocketBIO.h) over the plain send and receive. Recv and Send go through TLS; peeking
// and out-of-band receives are refused, and so are the directions given to Shutdown.

#include "AxlNetwork/AxlInternet/StreamSocket.h"

#include <string>

typedef struct ssl_st SSL;
typedef struct bio_st BIO;
class SSLManager;

class StreamSSLSocket final : public StreamSocket, public ISSLSettings
{
public:
    explicit StreamSSLSocket(SSLManager* manager) : mManager(manager) {}

    // The socket behind its TLS settings interface (null stays null).
    static StreamSSLSocket* FromSettings(ISSLSettings* settings) { return static_cast<StreamSSLSocket*>(settings); }

    int32_t Release() override;
    void* AsInterface(uint32_t id) override;
    // False when the plain socket cannot be made or the manager has no context (reads and
    // writes would have no TLS object to go through).
    bool Create() override;
    bool Connect(bool& success, int32_t timeoutMs) override;
    bool AcceptInto(IStreamSocket* target, bool& success) override;
    // Refuses the directions given (0 receiving, 1 sending, 2 both) to Recv and Send from
    // then on; only once: a second call returns false. The connection itself stays open.
    bool Shutdown(int how) override;
    // Shuts the connection itself down (state 4).
    bool ShutdownConnection(int how) { return StreamSocket::Shutdown(how); }
    bool Close() override;
    // -1 for a peek or out-of-band receive or after Shutdown(0 or 2); 0 for no room; else
    // what TLS gives, a failure recording GetLastFailure.
    int32_t Recv(void* buffer, int32_t size, int flags) override;
    // -1 for out-of-band data or after Shutdown(1 or 2); 0 for nothing to send.
    int32_t Send(const void* data, int32_t length, int flags) override;

    void SetHostName(const char* host) override { mHost = host ? host : ""; }
    const char* GetHostName() const override { return mHost.c_str(); }
    int32_t GetVerifyResult() const override { return mVerifyResult; }
    int32_t Pending() override;
    bool WouldBlock() const override { return mWant != 0; }
    int32_t PeekApplicationData() override;

    // The TLS side wants to read (1) or write (2) after a call that moved nothing.
    int32_t GetWant() const { return mWant; }
    // After a failed TLS read or write: 2 when OpenSSL waits for more input or output (try
    // again), 1 for an error; 0 before any failure.
    int32_t GetLastFailure() const { return mLastFailure; }
    // The shutdown mode: -1 none, else the direction given to Shutdown.
    int32_t GetShutdownMode() const { return mShutdownHow; }
    // Runs the server side of the handshake on an accepted connection; a client the manager
    // rejects is shut out and the socket closed.
    bool AcceptHandshake();
    BIO* GetBIO() const { return mBIO; }

    // The plain transfers of the Socket BIO.
    static int32_t PlainSend(StreamSSLSocket& socket, const void* data, int32_t length)
    {
        return socket.StreamSocket::Send(data, length, 0);
    }
    static int32_t PlainRecv(StreamSSLSocket& socket, void* buffer, int32_t size)
    {
        return socket.StreamSocket::Recv(buffer, size, 0);
    }
    static void PlainShutdownBoth(StreamSSLSocket& socket);

private:
    ~StreamSSLSocket() override;
    bool NewTLS();
    void FreeTLS();
    bool FailHandshake(int32_t verifyResult);
    void RecordFailure(int result);

    SSLManager* mManager;
    SSL* mSSL = nullptr;
    BIO* mBIO = nullptr; // owned by mSSL
    std::string mHost;
    int32_t mVerifyResult = -1;
    int32_t mWant = 0;
    int32_t mLastFailure = 0;
    int mShutdownHow = -1;
    bool mHandshakeDone = false;
};
