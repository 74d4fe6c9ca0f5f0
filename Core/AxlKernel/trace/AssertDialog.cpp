/*
 * Shows an assertion message through a replaceable handler and turns the answer into a trace
 * result. A shared switch record decides whether alerts appear at all; until AcquireAlertSwitch
 * has stored one, ShowAssertDialog returns 0 without calling the handler. The switch is read
 * through an atomic pointer, while the handler and its context are guarded by a mutex.
 */
#include "Core/AxlKernel/trace/AssertDialog.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <new>

#include "Core/AxlKernel/memory/OSGlobal.h"
#include "Core/AxlKernel/trace/DebugOutput.h"
#include "Core/AxlKernel/trace/ITraceObject.h"
#include "Core/AxlKernel/trace/Trace.h"

namespace Zo::Trace {

namespace {

struct SwitchRecord : Zo::StdC::OSGlobal
{
    // 1 means enabled, so a new record starts with alerts on.
    std::atomic<uint32_t> mPayload{1};
};

std::atomic<SwitchRecord*> gSwitch{nullptr};

// Writes the alert to the debug output and answers kRetry, which AssertDialogThreadProc maps to
// continuing.
AlertAnswer DefaultAlertHandler(const char* caption, const char* text, void*)
{
    OutputDebugString(caption);
    OutputDebugString(": ");
    OutputDebugString(text);
    OutputDebugString("\n");
    return AlertAnswer::kRetry;
}

std::mutex gHandlerLock;
AlertHandler gHandler = &DefaultAlertHandler;
void* gHandlerContext = nullptr;

Zo::StdC::OSGlobal* CreateSwitchRecord()
{
    // Gives null when memory runs out, instead of throwing.
    return new (std::nothrow) SwitchRecord;
}

} // namespace

Zo::StdC::OSGlobal* AcquireAlertSwitch()
{
    auto* record = static_cast<SwitchRecord*>(Zo::StdC::GetOSGlobal(kGlobalIdAlertSwitch, &CreateSwitchRecord));
    gSwitch.store(record);
    return record;
}

void ReleaseAlertSwitch(Zo::StdC::OSGlobal* record)
{
    if (!record)
        return;
    // Cleared before the release, so that later calls find no record rather than one deleted
    // below.
    gSwitch.store(nullptr);
    // The record is deleted only when ReleaseOSGlobal returns true.
    if (Zo::StdC::ReleaseOSGlobal(record))
        delete static_cast<SwitchRecord*>(record);
}

void SetAlertHandler(AlertHandler handler, void* context)
{
    std::lock_guard<std::mutex> guard(gHandlerLock);
    gHandler = handler ? handler : &DefaultAlertHandler;
    // The default handler ignores its context, so a context passed with a null handler is dropped.
    gHandlerContext = handler ? context : nullptr;
}

bool IsAssertDialogEnabled()
{
    SwitchRecord* record = gSwitch.load();
    return record && record->mPayload.load() == 1;
}

void SetAssertDialogEnabled(bool enabled)
{
    // Without a record the request is lost; it is not remembered for a later AcquireAlertSwitch.
    if (SwitchRecord* record = gSwitch.load())
        record->mPayload.store(enabled ? 1 : 0);
}

int32_t AssertDialogThreadProc(AssertDialogParameters* parameters)
{
    AlertHandler handler;
    void* context;
    {
        // Copies the handler and context as a matching pair, then lets go of the lock before the
        // call. A handler can therefore call SetAlertHandler without deadlocking.
        std::lock_guard<std::mutex> guard(gHandlerLock);
        handler = gHandler;
        context = gHandlerContext;
    }
    switch (handler(parameters->mpCaption, parameters->mpText, context))
    {
    case AlertAnswer::kAbort:
        parameters->mResult = kTraceResultBreak;
        break;
    case AlertAnswer::kIgnore:
        parameters->mResult = kTraceResultDisable;
        break;
    // Any answer other than abort or ignore continues, including values outside the enumeration.
    default:
        parameters->mResult = kTraceResultContinue;
        break;
    }
    return 0;
}

uint32_t ShowAssertDialog(const char* caption, const char* message)
{
    if (!IsAssertDialogEnabled())
        return 0;
    char text[kAlertTextSize];
    // Stops one short of the buffer size to leave room for the terminator; a longer message is
    // cut, and a null one becomes empty.
    const size_t length = message ? strnlen(message, kAlertTextSize - 1) : 0;
    std::memcpy(text, message ? message : "", length);
    text[length] = '\0';
    const size_t helpLength = std::strlen(kAlertHelpSentence);
    // The help sentence is added whole or not at all. A sentence of 40 characters needs 41 bytes
    // left, because its terminator is copied over the one just written.
    if (kAlertTextSize - length >= helpLength + 1)
        std::memcpy(text + length, kAlertHelpSentence, helpLength + 1);

    // The handler answers synchronously, so the box needs no thread of its own.
    AssertDialogParameters parameters;
    // Points into this call's stack buffer, so a handler must copy the text if it needs it after
    // returning.
    parameters.mpText = text;
    parameters.mpCaption = caption ? caption : "";
    AssertDialogThreadProc(&parameters);
    return parameters.mResult;
}

} // namespace Zo::Trace
