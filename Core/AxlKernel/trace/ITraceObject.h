#pragma once
// The counted base of every trace object, the interface ids that AsInterface answers, and the
// result and output flags shared by tracers, reporters and the alert box.

#include <cstdint>

namespace Zo::Trace {

// Interface ids answered by AsInterface.
inline constexpr uint32_t kIIdTraceObject = 0xEE3F516Eu; // the counted base, answered by all
inline constexpr uint32_t kIIdTracer = 0x6C7CA8E4u;
inline constexpr uint32_t kIIdServer = 0x23AB34A1u;
inline constexpr uint32_t kIIdTraceHelperTable = 0x6E8D0051u;
inline constexpr uint32_t kIIdLogFilter = 0x2E9E0F1Au;
inline constexpr uint32_t kIIdLogFilterGroupLevels = 0x2E9E25FEu;
inline constexpr uint32_t kIIdLogFormatter = 0x0E9F1FF0u;
inline constexpr uint32_t kIIdLogFormatterSimple = 0x6E9F4237u;
inline constexpr uint32_t kIIdLogFormatterFancy = 0x0119ADC5u;
inline constexpr uint32_t kIIdLogReporter = 0x23AB223Du;

// Result flags of a report (Trace, Report, the alert box).
inline constexpr uint32_t kTraceResultContinue = 0;
inline constexpr uint32_t kTraceResultBreak = 1;   // break into the debugger (Abort)
inline constexpr uint32_t kTraceResultDisable = 2; // silence the call site for good (Ignore)

// Output flags of a trace helper.
inline constexpr uint32_t kOutputLog = 1;   // debugger, files, console
inline constexpr uint32_t kOutputAlert = 2; // the alert box

class ITraceObject
{
public:
    virtual int32_t AddRef() = 0;
    // The new count; 0 once the object is gone.
    virtual int32_t Release() = 0;
    virtual ~ITraceObject() = default;
    // The object, or the view of it that implements the interface; null for other ids.
    virtual void* AsInterface(uint32_t id) = 0;
};

} // namespace Zo::Trace
