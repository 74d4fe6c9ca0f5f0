/*
 * Formats a message into a member buffer, writes it to the debugger output and, for alert helpers,
 * returns the dialog's answer as the result flags. One mutex covers both the buffer and the
 * output, and TraceFormatted() holds it while Trace() locks it again, so it must be re-entrant.
 * The busy flag catches what such a lock lets through: a report made on the same thread during
 * another.
 */
#include "Core/AxlKernel/trace/Tracer.h"

#include "Core/AxlKernel/memory/CoreAllocatorNew.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"
#include "Core/AxlKernel/text/Sprintf.h"
#include "Core/AxlKernel/trace/AssertDialog.h"
#include "Core/AxlKernel/trace/DebugOutput.h"
#include "Core/AxlKernel/trace/TraceHelper.h"

#include <cstring>

namespace Zo::Trace {

int32_t Tracer::AddRef()
{
    return Zo::IncrementCount(mRefCount);
}

int32_t Tracer::Release()
{
    // Kept in a local because the object may be gone by the time the count is returned.
    const int32_t left = Zo::DecrementCount(mRefCount);
    if (left == 0)
        Destroy();
    return left;
}

void Tracer::Destroy()
{
    delete this;
}

void* Tracer::AsInterface(uint32_t id)
{
    if (id == kIIdTraceObject || id == kIIdTracer)
        return static_cast<ITracer*>(this);
    return nullptr;
}

bool Tracer::IsFiltered(const TraceHelper*)
{
    return false;
}

uint32_t Tracer::Trace(TraceHelper* helper, const char* text)
{
    if (!text || !helper)
        return 0;
    Zo::Thread::AutoMutex lock(mMutex);
    if (mbBusy)
        return 0;
    mbBusy = true;
    uint32_t result = 0;
    if (helper->GetOutputFlags() & kOutputLog)
    {
        OutputDebugString(text);
        const size_t length = std::strlen(text);
        // "abc" gets a line break added, "abc\n" does not, and empty text is left alone; the
        // length test also keeps the index from wrapping below 0.
        if (length && text[length - 1] != '\n')
            OutputDebugString("\n");
        if (helper->GetLevel() >= 100)
        {
            char location[256];
            Zo::StdC::Snprintf(location, sizeof location, "%s(%d): %s\n", helper->GetFile() ? helper->GetFile() : "",
                               helper->GetLine(), helper->GetFunction() ? helper->GetFunction() : "");
            location[sizeof location - 1] = '\0';
            OutputDebugString(location);
        }
    }
    if (helper->GetOutputFlags() & kOutputAlert)
        result = ShowAssertDialog("Alert", text);
    mbBusy = false;
    return result;
}

uint32_t Tracer::TraceFormatted(TraceHelper* helper, const char* format, va_list args)
{
    if (!format)
        return 0;
    Zo::Thread::AutoMutex lock(mMutex);
    // Checked before formatting, since a nested report would otherwise overwrite the buffer the
    // outer one is still using.
    if (mbBusy)
        return 0;
    va_list copy;
    va_copy(copy, args);
    const int length = Zo::StdC::Vsnprintf(mBuffer, kBufferSize, format, copy);
    va_end(copy);
    // The terminator needs one byte of the 2048, so a length of 2047 passes and 2048 is dropped.
    if (length < 0 || length >= int(kBufferSize))
        return 0;
    return Trace(helper, mBuffer);
}

} // namespace Zo::Trace
