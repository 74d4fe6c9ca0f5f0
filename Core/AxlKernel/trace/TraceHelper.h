#pragma once
// Zo::Trace::TraceHelper: one per trace or assertion call site. It names the site's group,
// level and location, caches whether the current tracer wants it, and hands the tracer the
// formatted text.
//
// Call sites use the macros at the end: the helper is made on the first pass and lives until
// exit (its destructor takes it out of the table).

#include <atomic>
#include <cstdarg>
#include <cstdint>

#include "Core/AxlKernel/trace/ITraceObject.h"

namespace Zo::Trace {

class ITracer;

// Levels: higher is more severe. Call sites use 25, 50 and 150; 251 lets nothing through.
inline constexpr int32_t kLevelDebug = 25;
inline constexpr int32_t kLevelInfo = 50;
inline constexpr int32_t kLevelWarn = 100;
inline constexpr int32_t kLevelError = 150;
inline constexpr int32_t kLevelNone = 251;

// "Private" (up to 10), "Debug" (to 25), "Info" (to 50), "Warn" (to 100), "Error" (to 150),
// "Fatal" (above).
const char* GetLevelName(int32_t level);

struct SourceLocation
{
    const char* mpFile = nullptr;
    int32_t mLine = 0;
    const char* mpFunction = nullptr;
};

class TraceHelper
{
public:
    // Kinds: 0 and 1 assertions (log and alert, level 150 when 0 is given); 2 trace lines
    // (log, level 25 when 0 is given); 3 fatal (log and alert, always 150); 4 and above
    // plain log lines at the level given.
    TraceHelper(uint32_t kind, const char* group, int32_t level, const SourceLocation& location);
    ~TraceHelper();
    TraceHelper(const TraceHelper&) = delete;
    TraceHelper& operator=(const TraceHelper&) = delete;

    bool IsTracing();
    // Result flags; 0 without a tracer. Kind kTraceResultDisable clears 'enabled' until Enable().
    uint32_t Trace(const char* format, ...);
    uint32_t TraceV(const char* format, va_list args);

    bool IsEnabled() const { return mbEnabled.load(std::memory_order_relaxed); }
    uint32_t GetKind() const { return mKind; }
    uint32_t GetOutputFlags() const { return mOutputFlags; }
    int32_t GetLevel() const { return mLevel; }
    const char* GetGroup() const { return mpGroup; }
    const char* GetFile() const { return mLocation.mpFile; }
    int32_t GetLine() const { return mLocation.mLine; }
    const char* GetFunction() const { return mLocation.mpFunction; }
    ITracer* GetTracer() const { return mpTracer.load(std::memory_order_acquire); }

    // Used by the trace helper table: a new tracer, and the cached decision made stale.
    void ResetTracer(ITracer* tracer);
    // Switches the site back on after kTraceResultDisable (an Ignore answer) switched it off.
    void Enable() { mbEnabled.store(true, std::memory_order_relaxed); }

private:
    // The cached decision is written without a lock; a stale one only delays a filter change.
    std::atomic<bool> mbEnabled{true};
    std::atomic<bool> mbFiltered{true};
    std::atomic<bool> mbEvaluated{false};
    uint32_t mKind;
    uint32_t mOutputFlags;
    int32_t mLevel;
    const char* mpGroup;
    SourceLocation mLocation;
    std::atomic<ITracer*> mpTracer{nullptr};
};

// What a call site does when the report answered Abort: raises SIGTRAP when a debugger is
// attached, otherwise notes it on the debugger output. Tests may install their own.
using BreakFunction = void (*)();
void BreakIntoDebugger();
BreakFunction SetBreakFunction(BreakFunction function);

} // namespace Zo::Trace

#define ZO_TRACE_CALL_SITE(kind, group, level, ...)                                                            \
    do                                                                                                         \
    {                                                                                                          \
        static ::Zo::Trace::TraceHelper zoTraceHelper_((kind), (group), (level),                              \
                                                       ::Zo::Trace::SourceLocation{__FILE__, __LINE__, __func__}); \
        if (zoTraceHelper_.IsTracing() && (zoTraceHelper_.Trace(__VA_ARGS__) & ::Zo::Trace::kTraceResultBreak))  \
            ::Zo::Trace::BreakIntoDebugger();                                                                  \
    } while (0)

// A trace line of a group at a level (kind 4).
#define ZO_TRACE(group, level, ...) ZO_TRACE_CALL_SITE(4u, (group), (level), __VA_ARGS__)
// A failed condition reports its message through the alert box (kind 0, level 150).
#define ZO_ASSERT_MSG(condition, ...)                                                                          \
    do                                                                                                         \
    {                                                                                                          \
        if (!(condition))                                                                                      \
            ZO_TRACE_CALL_SITE(0u, nullptr, 0, __VA_ARGS__);                                                    \
    } while (0)
#define ZO_ASSERT(condition) ZO_ASSERT_MSG(condition, "%s", #condition)
