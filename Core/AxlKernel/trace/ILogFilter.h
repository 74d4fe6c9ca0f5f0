#pragma once
// Zo::Trace::ILogFilter: decides by group and level which messages a reporter takes.

#include "Core/AxlKernel/trace/ITraceObject.h"

namespace Zo::Trace {

class ILogRecord;
class TraceHelper;

class ILogFilter : public ITraceObject
{
public:
    // True when the message is not wanted.
    virtual bool IsFiltered(const ILogRecord* record) = 0;
    virtual bool IsFiltered(const TraceHelper* helper) = 0;
    virtual void SetName(const char* name) = 0;
    virtual const char* GetName() const = 0;
    // A copy with a count of 0; null when allocation fails.
    virtual ILogFilter* Clone() const = 0;
};

} // namespace Zo::Trace
