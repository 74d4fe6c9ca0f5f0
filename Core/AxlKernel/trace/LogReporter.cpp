/*
 * Holds what reporters share: the test for whether a message is wanted, and ownership of the
 * filter and formatter through counted references. Both IsFiltered forms run Accepts before asking
 * the filter, and a derived class supplies the output bit and the Report method.
 */
#include "Core/AxlKernel/trace/LogReporter.h"

#include "Core/AxlKernel/memory/IntrusivePtr.h"
#include "Core/AxlKernel/trace/ILogFilter.h"
#include "Core/AxlKernel/trace/ILogFormatter.h"
#include "Core/AxlKernel/trace/ILogRecord.h"
#include "Core/AxlKernel/trace/TraceHelper.h"

namespace Zo::Trace {

LogReporter::LogReporter(const char* name)
{
    SetName(name);
}

LogReporter::~LogReporter()
{
    zostl::IntrusivePtrReset(mpFormatter);
    zostl::IntrusivePtrReset(mpFilter);
}

void* LogReporter::AsInterface(uint32_t id)
{
    if (id == kIIdTraceObject || id == kIIdLogReporter)
        return static_cast<ILogReporter*>(this);
    return nullptr;
}

bool LogReporter::Accepts(const TraceHelper* helper) const
{
    // Checking mpFilter here is what lets both IsFiltered methods call it without a null test of
    // their own.
    return helper && (helper->GetOutputFlags() & GetOutputFlag()) && mbEnabled && mpFilter && mpFormatter;
}

bool LogReporter::IsFiltered(const ILogRecord* record)
{
    if (!record || !Accepts(record->GetHelper()))
        return true;
    return mpFilter->IsFiltered(record);
}

bool LogReporter::IsFiltered(const TraceHelper* helper)
{
    if (!Accepts(helper))
        return true;
    return mpFilter->IsFiltered(helper);
}

void LogReporter::SetName(const char* name)
{
    mName = name ? name : "";
    // Renaming reaches only the objects attached now; a filter or formatter set later keeps its
    // own name.
    if (mpFilter)
        mpFilter->SetName(mName.c_str());
    if (mpFormatter)
        mpFormatter->SetName(mName.c_str());
}

void LogReporter::SetFilter(ILogFilter* filter)
{
    zostl::IntrusivePtrAssign(mpFilter, filter);
}

void LogReporter::SetFormatter(ILogFormatter* formatter)
{
    zostl::IntrusivePtrAssign(mpFormatter, formatter);
}

} // namespace Zo::Trace
