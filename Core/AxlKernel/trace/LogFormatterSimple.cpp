/*
 * Formats a message as newline-terminated text in a reused string member, so the result lasts
 * until the next Format call; the location helper is shared with LogFormatterFancy.
 */
#include "Core/AxlKernel/trace/LogFormatterSimple.h"

#include <new>

#include "Core/AxlKernel/trace/ILogRecord.h"
#include "Core/AxlKernel/trace/TraceHelper.h"

namespace Zo::Trace {

void AppendLocationLine(std::string& line, const TraceHelper* helper)
{
    line += helper->GetFile() ? helper->GetFile() : "";
    line += '(';
    line += std::to_string(helper->GetLine());
    line += "): ";
    line += helper->GetFunction() ? helper->GetFunction() : "";
    line += '\n';
}

LogFormatterSimple::LogFormatterSimple(const char* name)
{
    SetName(name);
}

void* LogFormatterSimple::AsInterface(uint32_t id)
{
    if (id == kIIdTraceObject || id == kIIdLogFormatter || id == kIIdLogFormatterSimple)
        return this;
    return nullptr;
}

const char* LogFormatterSimple::Format(const ILogRecord* record)
{
    mLine.clear();
    if (!record)
        return mLine.c_str();
    mLine = record->GetText() ? record->GetText() : "";
    // The emptiness test comes first because back() on an empty string is undefined.
    if (mLine.empty() || mLine.back() != '\n')
        mLine += '\n';
    const TraceHelper* helper = record->GetHelper();
    if (helper && helper->GetLevel() >= 100)
        AppendLocationLine(mLine, helper);
    return mLine.c_str();
}

ILogFormatter* LogFormatterSimple::Clone() const
{
    return new (std::nothrow) LogFormatterSimple(mName.c_str()); // "ZoTrace/LogFormatterSimple/LogFormatterSimple"
}

} // namespace Zo::Trace
