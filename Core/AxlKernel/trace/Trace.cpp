/*
 * Keeps the process-wide helper table and current tracer in one static object, whose constructor
 * acquires and links them and whose destructor unlinks and releases them. The getters hand out the
 * payloads only while that object is alive, so a helper built too early or destroyed too late sees
 * null. Replacing the tracer swaps the counted pointer under a lock, then pushes the new one
 * through the table to the registered helpers.
 */
#include "Core/AxlKernel/trace/Trace.h"

#include <atomic>
#include <mutex>
#include <new>

#include "Core/AxlKernel/memory/OSGlobal.h"
#include "Core/AxlKernel/trace/AssertDialog.h"
#include "Core/AxlKernel/trace/IServer.h"
#include "Core/AxlKernel/trace/ITracer.h"
#include "Core/AxlKernel/trace/TraceHelperTable.h"
#include "Core/AxlKernel/trace/Tracer.h"

namespace Zo::Trace {

namespace {

// A process-wide record whose payload is a counted pointer.
template <class T>
struct PointerRecord : Zo::StdC::OSGlobal
{
    std::atomic<T*> mpPayload{nullptr};
};

using TableRecord = PointerRecord<TraceHelperTable>;
using TracerRecord = PointerRecord<ITracer>;

Zo::StdC::OSGlobal* CreateTableRecord()
{
    auto* record = new (std::nothrow) TableRecord;
    if (!record)
        return nullptr;
    auto* table = new (std::nothrow) TraceHelperTable;
    if (table)
        table->AddRef();
    // A failed table allocation still yields a record, with a null payload; GetHelperTable() then
    // returns null and new helpers switch themselves off.
    record->mpPayload = table;
    return record;
}

Zo::StdC::OSGlobal* CreateTracerRecord()
{
    auto* record = new (std::nothrow) TracerRecord;
    if (!record)
        return nullptr;
    auto* tracer = new (std::nothrow) Tracer; // "ZoTrace/Tracer"
    // The tracer's count starts at 0, so this reference belongs to the record; ~TraceGlobals()
    // gives it back.
    if (tracer)
        tracer->AddRef();
    record->mpPayload = tracer;
    return record;
}

// Static initialisation takes the records in this order: the alert-box switch, the trace
// helper table, the tracer; exit releases them in reverse.
struct TraceGlobals
{
    TraceGlobals()
    {
        mpAlertSwitch = AcquireAlertSwitch();
        mpTable = static_cast<TableRecord*>(Zo::StdC::GetOSGlobal(kGlobalIdHelperTable, &CreateTableRecord));
        mpTracer = static_cast<TracerRecord*>(Zo::StdC::GetOSGlobal(kGlobalIdTracer, &CreateTracerRecord));
        // A newly built table holds a null tracer until this step links the two.
        if (mpTable && mpTracer)
            if (TraceHelperTable* table = mpTable->mpPayload.load())
                table->SetTracer(mpTracer->mpPayload.load());
        // Set last, so the getters return null until both records are in place.
        mbAlive.store(true);
    }
    ~TraceGlobals()
    {
        // Cleared first, so a helper destroyed after this point gets a null table and skips
        // RemoveHelper().
        mbAlive.store(false);
        if (mpTracer && Zo::StdC::ReleaseOSGlobal(mpTracer))
        {
            // The table must forget the tracer before the reference goes, or registered helpers
            // would keep a dangling pointer.
            if (TraceHelperTable* table = mpTable ? mpTable->mpPayload.load() : nullptr)
                table->SetTracer(nullptr);
            if (ITracer* tracer = mpTracer->mpPayload.exchange(nullptr))
                tracer->Release();
            delete mpTracer;
        }
        mpTracer = nullptr;
        if (mpTable && Zo::StdC::ReleaseOSGlobal(mpTable))
        {
            if (TraceHelperTable* table = mpTable->mpPayload.exchange(nullptr))
                table->Release();
            delete mpTable;
        }
        mpTable = nullptr;
        ReleaseAlertSwitch(mpAlertSwitch);
        mpAlertSwitch = nullptr;
    }

    Zo::StdC::OSGlobal* mpAlertSwitch = nullptr;
    TableRecord* mpTable = nullptr;
    TracerRecord* mpTracer = nullptr;
    std::atomic<bool> mbAlive{false};
};

// Serialises changes of the current tracer.
std::mutex gTracerChangeLock;
TraceGlobals gTraceGlobals;

} // namespace

TraceHelperTable* GetHelperTable()
{
    if (!gTraceGlobals.mbAlive.load(std::memory_order_acquire) || !gTraceGlobals.mpTable)
        return nullptr;
    return gTraceGlobals.mpTable->mpPayload.load(std::memory_order_acquire);
}

ITracer* GetCurrentTracer()
{
    if (!gTraceGlobals.mbAlive.load(std::memory_order_acquire) || !gTraceGlobals.mpTracer)
        return nullptr;
    return gTraceGlobals.mpTracer->mpPayload.load(std::memory_order_acquire);
}

void SetCurrentTracer(ITracer* tracer)
{
    if (!gTraceGlobals.mbAlive.load(std::memory_order_acquire) || !gTraceGlobals.mpTracer)
        return;
    // Carries the replaced tracer out of the locked block: its last Release() may run a
    // destructor, which must not happen while this non-recursive mutex is held.
    ITracer* old = nullptr;
    {
        std::lock_guard<std::mutex> guard(gTracerChangeLock);
        ITracer* current = gTraceGlobals.mpTracer->mpPayload.load();
        if (current != tracer)
        {
            if (tracer)
                tracer->AddRef();
            gTraceGlobals.mpTracer->mpPayload.store(tracer);
            old = current;
        }
        // Runs even when the tracer is unchanged: the counts stay as they are, but the registered
        // helpers drop their cached filter decisions.
        if (TraceHelperTable* table = GetHelperTable())
            table->SetTracer(tracer);
    }
    // Released once no trace helper points to it any more.
    if (old)
        old->Release();
}

void SetServer(IServer* server)
{
    SetCurrentTracer(server ? server->GetTracer() : nullptr);
}

IServer* GetServer()
{
    ITracer* tracer = GetCurrentTracer();
    return tracer ? static_cast<IServer*>(tracer->AsInterface(kIIdServer)) : nullptr;
}

} // namespace Zo::Trace
