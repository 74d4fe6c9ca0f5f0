#pragma once
// Zo::Trace::TraceHelperTable: the process-wide list of trace helpers and the current tracer
// they report to. Changing the tracer makes every trace helper ask it again.

#include <atomic>
#include <cstdint>
#include <vector>

#include "Core/AxlKernel/memory/RefCountTemplate.h"
#include "Core/AxlKernel/thread/Mutex.h"
#include "Core/AxlKernel/trace/ITraceObject.h"
#include "Core/AxlKernel/trace/TraceHelper.h"

namespace Zo::Trace {

class ITracer;

class TraceHelperTable : public Zo::tCounted<ITraceObject>
{
public:
    TraceHelperTable();
    ~TraceHelperTable() override;

    void* AsInterface(uint32_t id) override;

    virtual void SetTracer(ITracer* tracer);
    virtual void UpdateHelpers();
    // Switches every call site back on that an Ignore answer switched off.
    virtual void EnableHelpers();
    virtual void AddHelper(TraceHelper* helper);
    virtual void RemoveHelper(TraceHelper* helper);
    // A trace helper that lives until it is deleted; null when allocation fails.
    virtual TraceHelper* CreateHelper(uint32_t kind, const char* group, int32_t level,
                                      const SourceLocation& location);

    ITracer* GetTracer() const { return mpTracer.load(std::memory_order_acquire); }
    size_t GetHelperCount() const;

private:
    std::atomic<ITracer*> mpTracer{nullptr};
    std::vector<TraceHelper*> mHelpers;
    mutable Zo::Thread::Mutex mMutex;
};

} // namespace Zo::Trace
