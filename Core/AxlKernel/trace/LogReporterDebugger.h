#pragma once
// LogReporterDebugger: writes log-flagged messages to the debugger output.

#include "Core/AxlKernel/trace/LogReporter.h"

namespace Zo::Trace {

class LogReporterDebugger : public LogReporter
{
public:
    explicit LogReporterDebugger(const char* name) : LogReporter(name) {}
    uint32_t Report(const ILogRecord* record) override;

protected:
    uint32_t GetOutputFlag() const override;
};

} // namespace Zo::Trace
