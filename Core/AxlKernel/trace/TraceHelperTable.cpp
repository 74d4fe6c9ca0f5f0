/*
 * Keeps the registered helpers in step with one tracer: a helper gets the current tracer when
 * added, a new one on each SetTracer(), and null when removed or when the table dies. The mutex
 * guards the list, and some methods call others while holding it, so it must allow the same thread
 * to lock it again.
 */
#include "Core/AxlKernel/trace/TraceHelperTable.h"

#include <algorithm>

#include "Core/AxlKernel/memory/CoreAllocatorNew.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"

namespace Zo::Trace {

TraceHelperTable::TraceHelperTable()
{
    mHelpers.reserve(4096);
}

TraceHelperTable::~TraceHelperTable()
{
    Zo::Thread::AutoMutex lock(mMutex);
    for (TraceHelper* helper : mHelpers)
        helper->ResetTracer(nullptr);
    mHelpers.clear();
}

void* TraceHelperTable::AsInterface(uint32_t id)
{
    if (id == kIIdTraceObject || id == kIIdTraceHelperTable)
        return this;
    return nullptr;
}

void TraceHelperTable::SetTracer(ITracer* tracer)
{
    Zo::Thread::AutoMutex lock(mMutex);
    mpTracer.store(tracer, std::memory_order_release);
    for (TraceHelper* helper : mHelpers)
        helper->ResetTracer(tracer);
}

void TraceHelperTable::UpdateHelpers()
{
    Zo::Thread::AutoMutex lock(mMutex);
    // Setting the same tracer again changes no pointer but makes each helper's cached decision
    // stale.
    SetTracer(GetTracer());
}

void TraceHelperTable::EnableHelpers()
{
    Zo::Thread::AutoMutex lock(mMutex);
    for (TraceHelper* helper : mHelpers)
        helper->Enable();
}

void TraceHelperTable::AddHelper(TraceHelper* helper)
{
    if (!helper)
        return;
    Zo::Thread::AutoMutex lock(mMutex);
    // Done under the same lock as the insertion, so a concurrent SetTracer() either comes first
    // and is read here, or comes later and finds the helper in the list.
    helper->ResetTracer(GetTracer());
    mHelpers.push_back(helper);
}

void TraceHelperTable::RemoveHelper(TraceHelper* helper)
{
    if (!helper)
        return;
    Zo::Thread::AutoMutex lock(mMutex);
    helper->ResetTracer(nullptr);
    auto it = std::find(mHelpers.begin(), mHelpers.end(), helper);
    if (it != mHelpers.end())
        mHelpers.erase(it);
}

TraceHelper* TraceHelperTable::CreateHelper(uint32_t kind, const char* group, int32_t level,
                                            const SourceLocation& location)
{
    Zo::Thread::AutoMutex lock(mMutex);
    // The TraceHelper constructor registers the object itself through GetHelperTable(), so no
    // AddHelper() call is needed here.
    return Zo::NewObjectWithCoreAllocator<TraceHelper>(nullptr, "ZoTrace/TraceHelper", kind, group, level, location);
}

size_t TraceHelperTable::GetHelperCount() const
{
    Zo::Thread::AutoMutex lock(mMutex);
    return mHelpers.size();
}

} // namespace Zo::Trace
