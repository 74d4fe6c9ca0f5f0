#pragma once
// cHttpTransportHandler: the transport of "http" and "https" pages, on the framework's
// HTTPClient (TLS through the process's SSL manager, certificates always verified).
//
// Each job takes one connection handle of a pool: the primary pool when the job asks for
// it, else the secondary one; each pool has the start-up record's count of handles (at most
// 64), each handle one HTTPClient made on first use and kept for its connection. Redirects
// are not followed by the client: the response's Location goes to the sink and the engine
// decides. The request block is built by BuildRequestHeaders; the response head is read by
// ReadResponseHeaders. The body reaches the sink in blocks of at most kBlockSize bytes.
// Failures: "Timeout on %s" (kind 1), "SSL certificate processing error on %s" (kind 2, an
// https address whose certificate was refused), else "Unknown network error on %s" (kind 0).
// Everything runs on the main thread; the clients' workers fill each job's queue meanwhile.

#include "compat/webengine/WebEngine.h"

#include <cstdint>
#include <vector>

class HTTPClient;

class cHttpTransportHandler final : public ZoWebKit::IWebTransportHandler
{
public:
    static constexpr size_t kBlockSize = 1024;
    static constexpr uint32_t kMaxConnections = 64;
    // How long one Transfer waits for news before it returns (the engine calls it again).
    static constexpr int32_t kTransferWaitMs = 10;

    explicit cHttpTransportHandler(ZoWebKit::IWebEngine& engine);
    ~cHttpTransportHandler() override;
    cHttpTransportHandler(const cHttpTransportHandler&) = delete;
    cHttpTransportHandler& operator=(const cHttpTransportHandler&) = delete;

    // Takes a handle and sets the default Accept-Encoding and Accept-Language; false when no
    // handle is free.
    bool Init(ZoWebKit::WebTransportJob& job) override;
    // Builds the request and sends it; false when it cannot be sent (no request for an
    // unknown method, no job).
    bool Connect(ZoWebKit::WebTransportJob& job) override;
    ZoWebKit::WebTransferState Transfer(ZoWebKit::WebTransportJob& job) override;
    // Cancels what still runs and gives the handle back.
    void Shutdown(ZoWebKit::WebTransportJob& job) override;

    // Handles taken now, over both pools.
    uint32_t HandlesInUse() const;

    class JobState;

private:
    struct Pool
    {
        std::vector<HTTPClient*> clients; // null until first used
        std::vector<bool> busy;
    };
    Pool& PoolFor(bool primary);

    ZoWebKit::IWebEngine& mEngine;
    Pool mPrimary;
    Pool mSecondary;
};
