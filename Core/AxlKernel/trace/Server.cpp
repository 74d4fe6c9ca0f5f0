/*
 * Delivers each trace message to a list of counted reporters and merges the result flags they
 * return. TraceFormatted expands the arguments into a stack or heap buffer and hands the text to
 * Trace, which wraps it in a stack record and walks a snapshot of the list. Init supplies a
 * default filter, a default formatter and two reporters where none are set, and AddReporter gives
 * clones of the defaults to reporters that lack their own. One mutex guards the list, the
 * defaults, the heap buffer and the busy flag; methods call one another while holding it, so it
 * must be recursive.
 */
#include "Core/AxlKernel/trace/Server.h"

#include <algorithm>
#include <new>

#include "Core/AxlKernel/memory/IntrusivePtr.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"
#include "Core/AxlKernel/text/CString.h"
#include "Core/AxlKernel/text/Sprintf.h"
#include "Core/AxlKernel/trace/ILogFilter.h"
#include "Core/AxlKernel/trace/ILogFormatter.h"
#include "Core/AxlKernel/trace/ILogReporter.h"
#include "Core/AxlKernel/trace/LogFilterGroupLevels.h"
#include "Core/AxlKernel/trace/LogFormatterSimple.h"
#include "Core/AxlKernel/trace/LogRecord.h"
#include "Core/AxlKernel/trace/LogReporterDebugger.h"
#include "Core/AxlKernel/trace/LogReporterDialog.h"
#include "Core/AxlKernel/trace/Trace.h"
#include "Core/AxlKernel/trace/TraceHelper.h"
#include "Core/AxlKernel/trace/TraceHelperTable.h"

namespace Zo::Trace {

namespace {

// The reporters of one walk, each with a reference taken (released when the walk ends), so
// that the list may change and reporters may go while the walk calls them. Counts change
// only under the server's mutex, which the walker holds. Up to 16 entries live inline.
class ReporterSnapshot
{
public:
    explicit ReporterSnapshot(const std::vector<ILogReporter*>& reporters) : mCount(uint32_t(reporters.size()))
    {
        if (mCount > kInlineCount)
            mpItems = new ILogReporter*[mCount]; // "ZoTrace/Server/Snapshot/ILogReporter*[]"
        for (uint32_t i = 0; i < mCount; ++i)
        {
            mpItems[i] = reporters[i];
            mpItems[i]->AddRef();
        }
    }
    ~ReporterSnapshot()
    {
        for (uint32_t i = 0; i < mCount; ++i)
            mpItems[i]->Release();
        // The inline array is part of the object; only a separately allocated array may be
        // deleted.
        if (mpItems != mInline)
            delete[] mpItems;
    }
    // A copy would release the same references twice and could point into the other object's
    // inline array.
    ReporterSnapshot(const ReporterSnapshot&) = delete;
    ReporterSnapshot& operator=(const ReporterSnapshot&) = delete;

    uint32_t Count() const { return mCount; }
    ILogReporter* operator[](uint32_t i) const { return mpItems[i]; }

private:
    static constexpr uint32_t kInlineCount = 16;
    ILogReporter* mInline[kInlineCount];
    ILogReporter** mpItems = mInline;
    uint32_t mCount;
};

} // namespace

Server::Server()
{
    mpHeapBuffer = new (std::nothrow) char[kInitialHeapBufferSize]; // "ZoTrace/Server/HeapBuffer/char[]"
    // A size of 0 records a failed allocation; TraceFormatted then tries again when a long message
    // needs the buffer.
    mHeapBufferSize = mpHeapBuffer ? kInitialHeapBufferSize : 0;
}

Server::~Server()
{
    RemoveAllReporters();
    zostl::IntrusivePtrReset(mpDefaultFilter);
    zostl::IntrusivePtrReset(mpDefaultFormatter);
    delete[] mpHeapBuffer;
}

int32_t Server::AddRef()
{
    return Zo::IncrementCount(mRefCount);
}

int32_t Server::Release()
{
    const int32_t left = Zo::DecrementCount(mRefCount);
    if (left == 0)
        delete this;
    return left;
}

void* Server::AsInterface(uint32_t id)
{
    switch (id)
    {
    // IServer and ITracer each carry their own ITraceObject base, so a direct cast would be
    // ambiguous. Going through IServer picks one, and the cases below return differently adjusted
    // pointers.
    case kIIdTraceObject:
        return static_cast<ITraceObject*>(static_cast<IServer*>(this));
    case kIIdServer:
        return static_cast<IServer*>(this);
    case kIIdTracer:
        return static_cast<ITracer*>(this);
    default:
        return nullptr;
    }
}

void Server::Init()
{
    Zo::Thread::AutoMutex lock(mMutex);
    if (!mpDefaultFilter)
    {
        // "ZoTrace/Server/DefaultFilter/LogFilterGroupLevels"
        SetDefaultFilter(new (std::nothrow) LogFilterGroupLevels("DefaultFilter"));
    }
    if (!mpDefaultFormatter)
    {
        // "ZoTrace/Server/DefaultFormatter/LogFormatterSimple"
        SetDefaultFormatter(new (std::nothrow) LogFormatterSimple("DefaultFormatter"));
    }
    // Reporters added before Init suppress both built-in ones. The defaults are set first because
    // AddReporter clones them.
    if (mReporters.empty())
    {
        if (auto* debugger = new (std::nothrow) LogReporterDebugger("AppDebugger"))
            AddReporter(debugger);
        if (auto* dialog = new (std::nothrow) LogReporterDialog("AppAlertDialog"))
            AddReporter(dialog);
    }
    // Comes last, once the reporters that decide what is filtered are in place.
    UpdateHelpers();
}

void Server::UpdateHelpers()
{
    if (TraceHelperTable* table = GetHelperTable())
        table->UpdateHelpers();
}

bool Server::AddReporter(ILogReporter* reporter)
{
    if (!reporter)
        return false;
    Zo::Thread::AutoMutex lock(mMutex);
    // A new reporter that nobody holds yet is kept alive through the replacement below.
    reporter->AddRef();
    ILogReporter* existing = nullptr;
    if (GetReporter(reporter->GetName(), &existing))
    {
        // Adding a reporter that is already listed must not remove it: the extra reference is
        // dropped and its place in the list stays. A different reporter with the same name is
        // taken out, and the new one goes to the end.
        const bool same = existing == reporter;
        if (!same)
            RemoveReporter(existing);
        // Balances the reference from GetReporter, which kept the old reporter alive through
        // RemoveReporter.
        existing->Release();
        if (same)
        {
            reporter->Release();
            return true;
        }
    }
    if (!reporter->GetFormatter() && mpDefaultFormatter)
    {
        // Each reporter gets its own clone, so renaming it or changing its levels does not touch
        // the default. The clone starts with a count of 0 and the setter takes the first
        // reference.
        if (ILogFormatter* formatter = mpDefaultFormatter->Clone())
        {
            formatter->SetName(reporter->GetName());
            reporter->SetFormatter(formatter);
        }
    }
    if (!reporter->GetFilter() && mpDefaultFilter)
    {
        if (ILogFilter* filter = mpDefaultFilter->Clone())
        {
            filter->SetName(reporter->GetName());
            reporter->SetFilter(filter);
        }
    }
    mReporters.push_back(reporter); // keeps the reference taken above
    return true;
}

bool Server::RemoveReporter(ILogReporter* reporter)
{
    Zo::Thread::AutoMutex lock(mMutex);
    auto it = std::find(mReporters.begin(), mReporters.end(), reporter);
    if (it == mReporters.end() || !reporter)
        return false;
    // Erased before the release, which may destroy the reporter, so the list never holds a dead
    // pointer.
    mReporters.erase(it);
    reporter->Release();
    return true;
}

void Server::RemoveAllReporters()
{
    Zo::Thread::AutoMutex lock(mMutex);
    std::vector<ILogReporter*> reporters;
    // Emptying the member first means that code run by a reporter's destructor finds an empty
    // list, not one being walked.
    reporters.swap(mReporters);
    for (ILogReporter* reporter : reporters)
        reporter->Release();
}

uint32_t Server::GetReporters(ILogReporter** reporters, uint32_t capacity)
{
    if (!reporters)
        return 0;
    Zo::Thread::AutoMutex lock(mMutex);
    uint32_t count = 0;
    for (ILogReporter* reporter : mReporters)
    {
        if (count == capacity)
            break;
        reporter->AddRef();
        reporters[count++] = reporter;
    }
    return count;
}

bool Server::GetReporter(const char* name, ILogReporter** reporter)
{
    // Cleared before any other check, so every failure with a valid output pointer leaves null
    // there.
    if (reporter)
        *reporter = nullptr;
    if (!name || !reporter)
        return false;
    Zo::Thread::AutoMutex lock(mMutex);
    for (ILogReporter* candidate : mReporters)
    {
        if (Zo::StdC::Stricmp(candidate->GetName(), name) == 0)
        {
            candidate->AddRef();
            *reporter = candidate;
            return true;
        }
    }
    return false;
}

namespace {

void ApplyGroupLevel(ILogFilter* filter, const char* group, int32_t level)
{
    if (!filter)
        return;
    // The filter answers this id with a pointer to its own LogFilterGroupLevels, so the cast back
    // from void* is exact; other kinds of filter answer null and are left unchanged.
    auto* groups = static_cast<LogFilterGroupLevels*>(filter->AsInterface(kIIdLogFilterGroupLevels));
    if (!groups)
        return;
    // Level 0 means removal, not a threshold of 0. With an empty group it clears every group entry
    // and keeps the default level.
    if (level != 0)
        groups->SetGroupLevel(group, level);
    else
        groups->RemoveGroup(group);
}

} // namespace

bool Server::SetGroupLevel(const char* reporterName, const char* group, int32_t level)
{
    Zo::Thread::AutoMutex lock(mMutex);
    if (reporterName)
    {
        ILogReporter* reporter = nullptr;
        if (!GetReporter(reporterName, &reporter))
            return false;
        ApplyGroupLevel(reporter->GetFilter(), group, level);
        reporter->Release();
        return true;
    }
    // Without a reporter name the default filter changes too, so reporters added later, which
    // clone it, start with the same level.
    ApplyGroupLevel(mpDefaultFilter, group, level);
    for (ILogReporter* reporter : mReporters)
        ApplyGroupLevel(reporter->GetFilter(), group, level);
    return true;
}

void Server::SetDefaultFilter(ILogFilter* filter)
{
    Zo::Thread::AutoMutex lock(mMutex);
    // Affects only reporters added from now on; those already listed hold their own clones.
    zostl::IntrusivePtrAssign(mpDefaultFilter, filter);
}

void Server::SetDefaultFormatter(ILogFormatter* formatter)
{
    Zo::Thread::AutoMutex lock(mMutex);
    zostl::IntrusivePtrAssign(mpDefaultFormatter, formatter);
}

uint32_t Server::Trace(TraceHelper* helper, const char* text)
{
    if (!text)
        return 0;
    Zo::Thread::AutoMutex lock(mMutex);
    // The recursive mutex lets a reporter that traces from inside its report get this far on the
    // same thread. Dropping the nested message here stops endless recursion, and it uses up no
    // sequence number.
    if (mbBusy)
        return 0;
    mbBusy = true;
    const uint32_t sequence = mSequence++;
    const LogRecord record(sequence, helper, text, GetLevelName(helper ? helper->GetLevel() : 0));
    uint32_t result = 0;
    // A reporter may add or remove reporters (itself included) from inside its report: the
    // walk goes over a snapshot whose entries are kept alive by a reference of their own.
    ReporterSnapshot snapshot(mReporters);
    for (uint32_t i = 0; i < snapshot.Count(); ++i)
    {
        ILogReporter* reporter = snapshot[i];
        // Flags are combined with OR, so one reporter answering 1 and another answering 2 yield 3,
        // and a later 0 does not erase an earlier answer.
        if (!reporter->IsFiltered(&record))
            result |= reporter->Report(&record);
    }
    mbBusy = false;
    return result;
}

uint32_t Server::TraceFormatted(TraceHelper* helper, const char* format, va_list args)
{
    if (!format)
        return 0;
    Zo::Thread::AutoMutex lock(mMutex);
    // Tested before formatting, not just in Trace: a nested long message would otherwise overwrite
    // or free the heap buffer that the outer call's reporters are still reading.
    if (mbBusy)
        return 0;
    char stackBuffer[kStackBufferSize];
    va_list copy;
    // Formatting consumes a va_list, and a second pass may be needed, so each pass works on a copy
    // and args stays usable.
    va_copy(copy, args);
    const int length = Zo::StdC::Vsnprintf(stackBuffer, kStackBufferSize, format, copy);
    va_end(copy);
    stackBuffer[kStackBufferSize - 1] = '\0';
    if (length < 0)
        return 0;
    // The length excludes the terminator, so a length equal to the buffer size means the text was
    // cut and must go to the heap buffer.
    if (uint32_t(length) < kStackBufferSize)
        return Trace(helper, stackBuffer);

    if (mHeapBufferSize <= uint32_t(length))
    {
        uint64_t size = mHeapBufferSize ? mHeapBufferSize : kInitialHeapBufferSize;
        // Doubles until the text and its terminator fit: from a size of 1000, a length of 3000
        // passes 2000 and stops at 4000. The 64-bit size cannot wrap before the 32-bit limit is
        // checked.
        while (size <= uint64_t(length))
            size *= 2;
        if (size > 0xFFFFFFFFu)
            return 0;
        char* grown = new (std::nothrow) char[size];
        if (!grown)
            return 0;
        // The old buffer goes only after the new one exists, so a failed allocation leaves the
        // member and its size valid.
        delete[] mpHeapBuffer;
        mpHeapBuffer = grown;
        mHeapBufferSize = uint32_t(size);
    }
    va_copy(copy, args);
    const int again = Zo::StdC::Vsnprintf(mpHeapBuffer, mHeapBufferSize, format, copy);
    va_end(copy);
    mpHeapBuffer[mHeapBufferSize - 1] = '\0';
    if (again < 0)
        return 0;
    return Trace(helper, mpHeapBuffer);
}

bool Server::IsFiltered(const TraceHelper* helper)
{
    Zo::Thread::AutoMutex lock(mMutex);
    ReporterSnapshot snapshot(mReporters);
    for (uint32_t i = 0; i < snapshot.Count(); ++i)
    {
        // One interested reporter is enough to keep the call site active; with no reporters at all
        // the loop is skipped and everything counts as filtered.
        if (!snapshot[i]->IsFiltered(helper))
            return false;
    }
    return true;
}

} // namespace Zo::Trace
