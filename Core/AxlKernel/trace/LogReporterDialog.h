#pragma once
// LogReporterDialog: shows alert-flagged messages in the alert box and returns its answer.

#include "Core/AxlKernel/trace/LogReporter.h"

namespace Zo::Trace {

class LogReporterDialog : public LogReporter
{
public:
    explicit LogReporterDialog(const char* name) : LogReporter(name) {}
    // Result flags: 1 break, 2 disable the trace helper, 0 continue.
    uint32_t Report(const ILogRecord* record) override;

protected:
    uint32_t GetOutputFlag() const override;
};

} // namespace Zo::Trace
