// Fuzz target of whole patch texts: any bytes are evaluated as a patch (canvases, boxes,
// connections, subpatches), then the engine runs a few updates (loadbang, clocks) and frees
// every canvas. Nothing may fault, leak or stay bound, and no canvas may stay current.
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
    }
    ~Engine()
    {
        ResetCanvases();
        ResetScheduler();
        callbacks.Release();
        SetCallbackPool(nullptr);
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
    for (int step = 1; step <= 5; ++step)
    {
        SetLogicalTime(step * 0.1);
        RunCallbacks();
        AdvanceClocks(0.1f);
    }
    ResetCanvases();
    ResetScheduler();
    DiscardPendingCallbacks();
    Check(FirstToplevelCanvas() == nullptr);
    Check(gEngine->callbacks.GetCount() == 0);
    Check(gEngine->table.GetBindingCount() == bindings);
    return 0;
}
