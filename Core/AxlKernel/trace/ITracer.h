#pragma once
// Zo::Trace::ITracer: what a trace helper hands its messages to.

#include <cstdarg>
#include <cstdint>

#include "Core/AxlKernel/trace/ITraceObject.h"

namespace Zo::Trace {

class TraceHelper;

class ITracer : public ITraceObject
{
public:
    // Result flags (kTraceResult*).
    virtual uint32_t Trace(TraceHelper* helper, const char* text) = 0;
    virtual uint32_t TraceFormatted(TraceHelper* helper, const char* format, va_list args) = 0;
    // True when the tracer does not want messages of this trace helper.
    virtual bool IsFiltered(const TraceHelper* helper) = 0;
};

} // namespace Zo::Trace
