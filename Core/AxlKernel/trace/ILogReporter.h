#pragma once
// Zo::Trace::ILogReporter: one output of a log server, with its own filter and formatter.

#include <cstdint>

#include "Core/AxlKernel/trace/ITraceObject.h"

namespace Zo::Trace {

class ILogFilter;
class ILogFormatter;
class ILogRecord;
class TraceHelper;

class ILogReporter : public ITraceObject
{
public:
    virtual bool IsFiltered(const ILogRecord* record) = 0;
    virtual bool IsFiltered(const TraceHelper* helper) = 0;
    // Result flags (kTraceResult*).
    virtual uint32_t Report(const ILogRecord* record) = 0;
    virtual const char* GetName() const = 0;
    virtual void SetName(const char* name) = 0;
    virtual bool GetEnabled() const = 0;
    virtual void SetEnabled(bool enabled) = 0;
    virtual void SetFilter(ILogFilter* filter) = 0;
    virtual ILogFilter* GetFilter() const = 0;
    virtual void SetFormatter(ILogFormatter* formatter) = 0;
    virtual ILogFormatter* GetFormatter() const = 0;
};

} // namespace Zo::Trace
