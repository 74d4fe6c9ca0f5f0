#pragma once
// The worker of an HTTP client: its thread, the one connection it keeps (host, port, kind
// and socket) and the job it is working on.

#include "AxlNetwork/AxlInternet/HTTPWire.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

class HTTPClient;
class IStreamSocket;
struct HTTPJob;

struct WorkerThreadInfo
{
    static constexpr int32_t kKindPlain = 1;
    static constexpr int32_t kKindTLS = 2;

    HTTPClient* mClient = nullptr;
    bool mRunning = false;
    std::atomic<bool> mCancel{false};
    std::string mHost;
    uint16_t mPort = 0;
    IStreamSocket* mSocket = nullptr;
    int32_t mKind = 0;
    bool mKeepAlive = true;
    HTTPJob* mJob = nullptr;
    std::thread::id mThreadId;
    HTTPWire mWire;

    explicit WorkerThreadInfo(size_t bufferSize) : mWire(bufferSize) {}
};
