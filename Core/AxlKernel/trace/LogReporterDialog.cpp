/*
 * Shows the formatted record through ShowAssertDialog and hands its result flags back to the
 * caller.
 */
#include "Core/AxlKernel/trace/LogReporterDialog.h"

#include "Core/AxlKernel/trace/AssertDialog.h"
#include "Core/AxlKernel/trace/ILogFormatter.h"
#include "Core/AxlKernel/trace/ILogRecord.h"

namespace Zo::Trace {

uint32_t LogReporterDialog::GetOutputFlag() const
{
    return kOutputAlert;
}

uint32_t LogReporterDialog::Report(const ILogRecord* record)
{
    ILogFormatter* formatter = GetFormatter();
    if (!record || !formatter)
        return 0;
    const char* caption = record->GetLevelName();
    // A missing or empty level name would leave the box untitled, so "Alert" stands in.
    return ShowAssertDialog(caption && *caption ? caption : "Alert", formatter->Format(record));
}

} // namespace Zo::Trace
