// Fuzz target of whole patch texts: any bytes are evaluated as a patch (canvases, boxes,
// connections, subpatches), then the engine runs a few updates (loadbang, clocks) and frees
// every canvas. Nothing may fault, leak or stay bound, and no canvas may stay current. An input
// gets 50 ms of logical time, a delivery budget of kDeliveries per outermost message and
// kClockFires clock firings an update, so a feedback loop, an "until" without a stop, a "delay 0"
// fed back or a 1 ms "metro" ends soon and the run stays fast.
#include "audio/patches/AtomText.h"
#include "audio/patches/Binbuf.h"
#include "audio/patches/CallbackPool.h"
#include "audio/patches/Canvas.h"
#include "audio/patches/Clock.h"
#include "audio/patches/PdClass.h"
#include "audio/patches/PdObject.h"
#include "audio/patches/SubpatchObjects.h"
#include "audio/patches/SymbolTable.h"
#include "audio/patches/objects/ObjectLibrary.h"

#include "Core/AxlKernel/memory/CoreAllocatorAdapter.h"
#include "Core/AxlKernel/time/RandomLCG.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

using namespace ZoPd;

namespace {

constexpr int64_t kDeliveries = 100;
constexpr uint32_t kClockFires = 20;
constexpr int kUpdates = 5;
constexpr float kUpdateSeconds = 0.01f;

// What patches print (the acoustic objects' reports among it) says nothing here.
void PrintNothing(const char*) {}

void CheckAt(bool condition, int line)
{
    if (!condition)
    {
        std::fprintf(stderr, "patch_load: check at line %d failed\n", line);
        std::abort();
    }
}
#define Check(condition) CheckAt((condition), __LINE__)

// Set up again now and then, so that the symbols a long run interns do not pile up.
struct Engine
{
    SymbolTable table;
    CallbackPool callbacks;

    Engine()
    {
        Zo::ICoreAllocator* heap = Zo::GetDefaultCoreAllocator();
        Check(SetupSymbols(table, 256, 1024, 65536, heap, heap, nullptr));
        ClearClassSetups();
        Check(AddPatchObjectSetups() && AddObjectLibrarySetups() && SetupKernel());
        Check(callbacks.Init(64, heap, heap));
        SetCallbackPool(&callbacks);
        SystemRandom().SetState(1);
        SetDeliveryBudget(kDeliveries);
        SetClockFireBudget(kClockFires);
        SetPrintFunction(PrintNothing);
    }
    ~Engine()
    {
        ResetCanvases();
        ResetScheduler();
        callbacks.Release();
        SetCallbackPool(nullptr);
        SetDeliveryBudget(kMaxDeliveriesPerMessage);
        SetClockFireBudget(kMaxClockFiresPerAdvance);
        SetPrintFunction(nullptr);
        ShutdownMakers();
        FreeAllClasses();
        table.Release();
        SetSymbolTable(nullptr);
    }
};

std::unique_ptr<Engine> gEngine;
int gRuns = 0;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536)
        return 0;
    if (!gEngine || ++gRuns % 500 == 0)
    {
        gEngine.reset();
        gEngine = std::make_unique<Engine>();
    }
    std::unique_ptr<char[]> text(new char[size ? size : 1]);
    if (size)
        std::memcpy(text.get(), data, size);

    const uint32_t bindings = gEngine->table.GetBindingCount();
    EvaluateText(text.get(), size);
    Check(GetCurrentCanvas() == nullptr);
    for (int step = 1; step <= kUpdates; ++step)
    {
        SetLogicalTime(step * double(kUpdateSeconds));
        RunCallbacks();
        AdvanceClocks(kUpdateSeconds);
    }
    ResetCanvases();
    ResetScheduler();
    DiscardPendingCallbacks();
    Check(FirstToplevelCanvas() == nullptr);
    Check(gEngine->callbacks.GetCount() == 0);
    Check(gEngine->table.GetBindingCount() == bindings);
    return 0;
}
