#pragma once
// A TCP socket that runs TLS through the SSL manager. Connect makes the plain connection,
// offers the session cached under "host:port", sends the host name as SNI, runs the
// handshake with the host checked by OpenSSL and then by the manager, and stores the
// session; a failed check sends nothing and closes the socket. Recv and Send go through
// TLS; peeking and out-of-band receives are refused.

#include "AxlNetwork/AxlInternet/StreamSocket.h"

#include <string>

typedef struct ssl_st SSL;
class SSLManager;

class StreamSSLSocket final : public StreamSocket, public ISSLSettings
{
public:
    explicit StreamSSLSocket(SSLManager* manager) : mManager(manager) {}

    void* AsInterface(uint32_t id) override;
    bool Create() override;
    bool Connect(bool& success, int32_t timeoutMs) override;
    bool AcceptInto(IStreamSocket* target, bool& success) override;
    bool Shutdown(int how) override;
    bool Close() override;
    int32_t Recv(void* buffer, int32_t size, int flags) override;
    int32_t Send(const void* data, int32_t length, int flags) override;

    void SetHostName(const char* host) override { mHost = host ? host : ""; }
    const char* GetHostName() const override { return mHost.c_str(); }
    int32_t GetVerifyResult() const override { return mVerifyResult; }
    int32_t Pending() override;
    bool WouldBlock() const override { return mWant != 0; }
    int32_t PeekApplicationData() override;

    // The TLS side wants to read (1) or write (2) after a call that moved nothing.
    int32_t GetWant() const { return mWant; }
    // Runs the server side of the handshake on an accepted connection.
    bool AcceptHandshake();

private:
    ~StreamSSLSocket() override;
    bool NewTLS();
    void FreeTLS();
    bool FailHandshake(int32_t verifyResult);

    SSLManager* mManager;
    SSL* mSSL = nullptr;
    std::string mHost;
    int32_t mVerifyResult = -1;
    int32_t mWant = 0;
    int mShutdownHow = -1;
    bool mHandshakeDone = false;
};
