#pragma once
// Zo::Trace::ILogFormatter: turns a message into the line a reporter writes.

#include "Core/AxlKernel/trace/ITraceObject.h"

namespace Zo::Trace {

class ILogRecord;

class ILogFormatter : public ITraceObject
{
public:
    // The text belongs to the formatter (or, for pass-through, to the record) and stays
    // valid until the next Format.
    virtual const char* Format(const ILogRecord* record) = 0;
    virtual void SetName(const char* name) = 0;
    virtual const char* GetName() const = 0;
    // A copy with a count of 0; null when allocation fails.
    virtual ILogFormatter* Clone() const = 0;
};

} // namespace Zo::Trace
