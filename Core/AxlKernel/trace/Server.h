#pragma once
// Zo::Trace::Server: the log server. Installed as the current tracer (through its ITracer
// view), it numbers each message and passes it to every reporter whose filter wants it.
//
// Operations are serialised by the server's mutex; a report made while another is in progress
// on the same thread (a reporter that itself traces) is dropped.

#include <atomic>
#include <cstdint>
#include <vector>

#include "Core/AxlKernel/thread/Mutex.h"
#include "Core/AxlKernel/trace/IServer.h"
#include "Core/AxlKernel/trace/ITracer.h"

namespace Zo::Trace {

class Server : public IServer, public ITracer
{
public:
    static constexpr uint32_t kStackBufferSize = 256;
    static constexpr uint32_t kInitialHeapBufferSize = 4096;

    Server();
    ~Server() override;

    int32_t AddRef() override;
    int32_t Release() override;
    void* AsInterface(uint32_t id) override;

    // IServer
    ITracer* GetTracer() override { return this; }
    void Init() override;
    void UpdateHelpers() override;
    bool AddReporter(ILogReporter* reporter) override;
    bool RemoveReporter(ILogReporter* reporter) override;
    void RemoveAllReporters() override;
    uint32_t GetReporters(ILogReporter** reporters, uint32_t capacity) override;
    bool GetReporter(const char* name, ILogReporter** reporter) override;
    bool SetGroupLevel(const char* reporterName, const char* group, int32_t level) override;
    void SetDefaultFilter(ILogFilter* filter) override;
    void SetDefaultFormatter(ILogFormatter* formatter) override;

    // ITracer
    uint32_t Trace(TraceHelper* helper, const char* text) override;
    uint32_t TraceFormatted(TraceHelper* helper, const char* format, va_list args) override;
    bool IsFiltered(const TraceHelper* helper) override;

    ILogFilter* GetDefaultFilter() const { return mpDefaultFilter; }
    ILogFormatter* GetDefaultFormatter() const { return mpDefaultFormatter; }
    uint32_t GetHeapBufferSize() const { return mHeapBufferSize; }

private:
    bool mbBusy = false;
    char* mpHeapBuffer = nullptr;
    uint32_t mHeapBufferSize = 0;
    uint32_t mSequence = 0;
    std::vector<ILogReporter*> mReporters;
    ILogFilter* mpDefaultFilter = nullptr;
    ILogFormatter* mpDefaultFormatter = nullptr;
    std::atomic<int32_t> mRefCount{0};
    mutable Zo::Thread::Mutex mMutex;
};

} // namespace Zo::Trace
