/*
 * Decides at a call site whether a message goes out, and passes it to the tracer. A helper
 * registers with the table on construction and receives its tracer through ResetTracer();
 * IsTracing() asks that tracer once and reuses the answer until the next reset. The enabled flag
 * is separate: a disable result clears it, and a change of tracer does not set it again.
 */
#include "Core/AxlKernel/trace/TraceHelper.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Core/AxlKernel/trace/DebugOutput.h"
#include "Core/AxlKernel/trace/ITracer.h"
#include "Core/AxlKernel/trace/Trace.h"
#include "Core/AxlKernel/trace/TraceHelperTable.h"

namespace Zo::Trace {

namespace {

bool DebuggerAttached()
{
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return false;
    char line[256];
    int64_t tracer = 0;
    while (std::fgets(line, sizeof line, status))
    {
        if (std::strncmp(line, "TracerPid:", 10) == 0)
        {
            // A line such as "TracerPid: 1234" gives 1234; the kernel reports 0 when no process is
            // tracing this one.
            tracer = std::strtoll(line + 10, nullptr, 10);
            break;
        }
    }
    std::fclose(status);
    return tracer != 0;
}

void DefaultBreak()
{
    // With no debugger to catch it, SIGTRAP would by default end the process, so only a message is
    // written in that case.
    if (DebuggerAttached())
        std::raise(SIGTRAP);
    else
        OutputDebugString("Break requested (no debugger attached)\n");
}

std::atomic<BreakFunction> gBreakFunction{&DefaultBreak};

} // namespace

const char* GetLevelName(int32_t level)
{
    if (level <= 10)
        return "Private";
    if (level <= 25)
        return "Debug";
    if (level <= 50)
        return "Info";
    if (level <= 100)
        return "Warn";
    if (level <= 150)
        return "Error";
    return "Fatal";
}

TraceHelper::TraceHelper(uint32_t kind, const char* group, int32_t level, const SourceLocation& location)
    : mKind(kind), mpGroup(group ? group : "Assert"), mLocation(location)
{
    // Level 0 selects a default for kinds 0 to 2 only: kind 0 with level 0 becomes 150, while kind
    // 4 with level 0 keeps 0. Kind 3 ignores the argument.
    switch (kind)
    {
    case 0:
    case 1:
        mOutputFlags = kOutputLog | kOutputAlert;
        mLevel = level ? level : kLevelError;
        break;
    case 2:
        mOutputFlags = kOutputLog;
        mLevel = level ? level : kLevelDebug;
        break;
    case 3:
        mOutputFlags = kOutputLog | kOutputAlert;
        mLevel = kLevelError;
        break;
    default:
        mOutputFlags = kOutputLog;
        mLevel = level;
        break;
    }
    if (TraceHelperTable* table = GetHelperTable())
    {
        table->AddHelper(this);
    }
    else
    {
        // An unregistered helper gets no tracer from the table, so the answer is fixed as no, and
        // marking it evaluated spares IsTracing() the query.
        mbEnabled = false;
        mbEvaluated = true;
    }
}

TraceHelper::~TraceHelper()
{
    if (TraceHelperTable* table = GetHelperTable())
        table->RemoveHelper(this);
}

void TraceHelper::ResetTracer(ITracer* tracer)
{
    // The tracer is stored before the evaluated flag is cleared with release order, so a thread
    // that reads the cleared flag also sees this tracer.
    mpTracer.store(tracer, std::memory_order_release);
    mbFiltered.store(true, std::memory_order_relaxed);
    mbEvaluated.store(false, std::memory_order_release);
}

bool TraceHelper::IsTracing()
{
    if (!mbEvaluated.load(std::memory_order_acquire))
    {
        ITracer* tracer = GetTracer();
        mbFiltered.store(!tracer || tracer->IsFiltered(this), std::memory_order_relaxed);
        mbEvaluated.store(true, std::memory_order_release);
    }
    return mbEnabled.load(std::memory_order_relaxed) && !mbFiltered.load(std::memory_order_relaxed);
}

uint32_t TraceHelper::TraceV(const char* format, va_list args)
{
    ITracer* tracer = GetTracer();
    if (!tracer)
        return 0;
    const uint32_t result = tracer->TraceFormatted(this, format, args);
    if (result & kTraceResultDisable)
        mbEnabled = false;
    return result;
}

uint32_t TraceHelper::Trace(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const uint32_t result = TraceV(format, args);
    va_end(args);
    return result;
}

void BreakIntoDebugger()
{
    gBreakFunction.load()();
}

BreakFunction SetBreakFunction(BreakFunction function)
{
    // Null restores the default; the previous function is returned so that a caller can put it
    // back.
    return gBreakFunction.exchange(function ? function : &DefaultBreak);
}

} // namespace Zo::Trace
