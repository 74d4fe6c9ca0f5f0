#pragma once
// The alert box of failed assertions and alert-flagged trace messages: Abort (break into the
// debugger), Retry (continue) or Ignore (never report the call site again).
//
// The box is an alert handler. The default one writes the box's text to the debugger output
// and answers Retry at once, so nothing ever blocks; an application or a test installs its
// own. A process-wide switch turns the box off (the noAsserts behaviour).

#include <cstdint>

namespace Zo::StdC {
struct OSGlobal;
}

namespace Zo::Trace {

enum class AlertAnswer : int32_t
{
    kAbort,
    kRetry,
    kIgnore,
};

// (caption, text, context) → the button chosen.
using AlertHandler = AlertAnswer (*)(const char* caption, const char* text, void* context);

// Installs a handler (null restores the default).
void SetAlertHandler(AlertHandler handler, void* context);

// The box's text: the message cut to 511 characters and, for messages of 443 characters or
// fewer, this sentence after it.
inline constexpr uint32_t kAlertTextSize = 512;
inline constexpr const char* kAlertHelpSentence = "\n\nSelect Abort to break, Retry to continue, Ignore to remove assert.";

bool IsAssertDialogEnabled();
void SetAssertDialogEnabled(bool enabled);
// Result flags: 1 for Abort, 2 for Ignore, 0 for Retry or when the switch is off.
uint32_t ShowAssertDialog(const char* caption, const char* message);

struct AssertDialogParameters
{
    const char* mpText = nullptr;
    const char* mpCaption = nullptr;
    uint32_t mResult = 0;
};
// Asks the alert handler and stores the result flags in the parameters; returns 0.
int32_t AssertDialogThreadProc(AssertDialogParameters* parameters);

// The switch's process-wide record (taken and released by the trace start-up and exit code).
Zo::StdC::OSGlobal* AcquireAlertSwitch();
void ReleaseAlertSwitch(Zo::StdC::OSGlobal* record);

} // namespace Zo::Trace
