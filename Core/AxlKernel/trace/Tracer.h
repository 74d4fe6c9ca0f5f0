#pragma once
// Zo::Trace::Tracer: the built-in tracer. It wants every message, writes it to the debugger
// output and shows the alert box for alert-flagged trace helpers.

#include <atomic>
#include <cstdint>

#include "Core/AxlKernel/thread/Mutex.h"
#include "Core/AxlKernel/trace/ITracer.h"

namespace Zo::Trace {

class Tracer : public ITracer
{
public:
    static constexpr uint32_t kBufferSize = 2048;

    Tracer() = default;
    ~Tracer() override = default;

    int32_t AddRef() override;
    int32_t Release() override;
    void* AsInterface(uint32_t id) override;
    uint32_t Trace(TraceHelper* helper, const char* text) override;
    // Messages longer than 2,047 characters are dropped.
    uint32_t TraceFormatted(TraceHelper* helper, const char* format, va_list args) override;
    bool IsFiltered(const TraceHelper* helper) override;
    // Deletes the object.
    virtual void Destroy();

private:
    char mBuffer[kBufferSize] = {};
    bool mbBusy = false;
    std::atomic<int32_t> mRefCount{0};
    Zo::Thread::Mutex mMutex;
};

} // namespace Zo::Trace
