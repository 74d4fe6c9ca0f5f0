#pragma once
// Zo::Trace::IServer: a log server that passes every message to its reporters.

#include <cstdint>

#include "Core/AxlKernel/trace/ITraceObject.h"

namespace Zo::Trace {

class ILogFilter;
class ILogFormatter;
class ILogReporter;
class ITracer;

class IServer : public ITraceObject
{
public:
    virtual ITracer* GetTracer() = 0;
    virtual void Init() = 0;
    virtual void UpdateHelpers() = 0;
    // Holds a reference on the reporter; a reporter of the same name (ignoring case) is
    // replaced.
    virtual bool AddReporter(ILogReporter* reporter) = 0;
    virtual bool RemoveReporter(ILogReporter* reporter) = 0;
    virtual void RemoveAllReporters() = 0;
    // Copies up to capacity reporters, each with a reference for the caller; returns the count.
    virtual uint32_t GetReporters(ILogReporter** reporters, uint32_t capacity) = 0;
    // The reporter with a reference for the caller; false and null when none has the name.
    virtual bool GetReporter(const char* name, ILogReporter** reporter) = 0;
    virtual bool SetGroupLevel(const char* reporterName, const char* group, int32_t level) = 0;
    virtual void SetDefaultFilter(ILogFilter* filter) = 0;
    virtual void SetDefaultFormatter(ILogFormatter* formatter) = 0;
};

} // namespace Zo::Trace
