/*
 * Formats each record and passes the line to OutputDebugString; the result is always 0, so this
 * reporter never asks for a break.
 */
#include "Core/AxlKernel/trace/LogReporterDebugger.h"

#include "Core/AxlKernel/trace/DebugOutput.h"
#include "Core/AxlKernel/trace/ILogFormatter.h"

namespace Zo::Trace {

uint32_t LogReporterDebugger::GetOutputFlag() const
{
    return kOutputLog;
}

uint32_t LogReporterDebugger::Report(const ILogRecord* record)
{
    if (ILogFormatter* formatter = GetFormatter())
        OutputDebugString(formatter->Format(record));
    return 0;
}

} // namespace Zo::Trace
