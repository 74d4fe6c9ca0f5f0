/*
 * Gathers written bytes in mPending and passes them on a line at a time: Write splits, Emit
 * delivers and empties, and Flush and the destructor push out the rest.
 */
#include "app/kernel/TraceOutputStream.h"

#include "Core/AxlKernel/trace/TraceHelper.h"

cTraceOutputStream::~cTraceOutputStream()
{
    Flush();
}

void cTraceOutputStream::Emit()
{
    // Only one "\r" is dropped, so "a\r\r\n" still keeps one.
    if (!mPending.empty() && mPending.back() == '\r')
        mPending.pop_back();
    if (mpSink)
        mpSink(mPending.c_str(), mpSinkContext);
    else
        ZO_TRACE("LineScript", Zo::Trace::kLevelInfo, "%s", mPending.c_str());
    mPending.clear();
}

bool cTraceOutputStream::Write(const void* data, uint32_t size)
{
    const auto* bytes = static_cast<const char*>(data);
    for (uint32_t i = 0; bytes && i < size; ++i)
    {
        if (bytes[i] == '\n')
        {
            Emit();
            continue;
        }
        mPending += bytes[i];
        if (mPending.size() >= kMaxLineLength)
            Emit();
    }
    return true;
}

bool cTraceOutputStream::Flush()
{
    if (!mPending.empty())
        Emit();
    return true;
}
