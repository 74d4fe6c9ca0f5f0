#pragma once
// Zo::Trace::ILogRecord: one message on its way to the reporters.

#include <cstdint>

namespace Zo::Trace {

class TraceHelper;

class ILogRecord
{
public:
    virtual ~ILogRecord() = default;
    virtual uint32_t GetSequence() const = 0;
    virtual const char* GetLevelName() const = 0;
    virtual const char* GetText() const = 0;
    // The call site: level, group, output flags and location.
    virtual const TraceHelper* GetHelper() const = 0;
};

} // namespace Zo::Trace
