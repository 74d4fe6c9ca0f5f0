// The patch runtime beside plain references: 1,000 instances of a 50-object patch created and
// destroyed through the System, against opening the same canvas text 1,000 times and freeing
// it without the instance manager; and 100,000 float events posted to an event with four
// receivers and delivered at the next update, against sending the 100,000 floats out of the
// four receivers' outlets directly.

#include "audio/patches/Binbuf.h"
#include "audio/patches/Canvas.h"
#include "audio/patches/Instance.h"
#include "audio/patches/InstanceManager.h"
#include "audio/patches/PdObject.h"
#include "audio/patches/System.h"
#include "audio/patches/VoiceHost.h"

#include "Core/AxlKernel/memory/CoreAllocatorAdapter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace ZoPd;

// Measures the patch runtime through its System, with a host that refuses to start voices so that
// no audio work is counted. The first pair makes and frees 1,000 canvases of the same text, with
// and without the instance manager. The second pair brings 100,000 floats to the same four
// receivers, once through posted events and an update and once by calling their outlets directly.
// An Engine wraps the singleton System, so only one may exist at a time, and a null system in it
// means that set-up failed.
constexpr int kObjects = 50;
constexpr int kInstances = 1000;
constexpr int kEvents = 100000;

class cSilentHost final : public VoiceHost
{
public:
    double CurrentTime() override { return time; }
    // Refuses every voice and leaves the handle output unwritten.
    bool StartVoice(t_symbol, double, IVoiceParameterIterator&, const VoiceOwner&, uint32_t*) override { return false; }
    void StopVoice(uint32_t) override {}
    void PauseVoice(uint32_t, int32_t) override {}
    bool ResolveControl(uint32_t, const char*, uint32_t*) override { return false; }
    bool SetVoiceSymbol(uint32_t, t_symbol, t_symbol) override { return false; }
    bool SetVoiceFloat(uint32_t, t_symbol, float) override { return false; }
    bool IsVoicePlaying(uint32_t) override { return false; }
    double time = 0.0;
};

std::vector<unsigned char> Bundle(const std::string& name, const std::string& text)
{
    std::vector<unsigned char> b = {'Z', 'o', 'P', 'D'};
    auto u32 = [&b](uint32_t v) {
        // Writes the lowest byte first whatever the machine's byte order: 258 becomes 2, 1, 0, 0.
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    u32(2);
    u32(2);
    u32(0);
    u32(1);
    u32(0);
    b.insert(b.end(), name.begin(), name.end());
    // The zero byte marks the end of the name; the text has its size in front instead and no
    // terminator.
    b.push_back(0);
    u32(static_cast<uint32_t>(text.size()));
    b.insert(b.end(), text.begin(), text.end());
    return b;
}

// 50 boxes of four kinds, each connected to the next.
std::string FiftyObjects()
{
    std::string text = "#N canvas 0 0 450 300 12;\n";
    const char* boxes[] = {"obj %d %d f 1", "obj %d %d int", "msg %d %d 1 2", "obj %d %d t f f"};
    for (int i = 0; i < kObjects; ++i)
    {
        char line[64];
        // Box 3, for example, becomes "#X obj 3 6 t f f;".
        std::snprintf(line, sizeof line, boxes[i % 4], i, i * 2);
        text += std::string("#X ") + line + ";\n";
    }
    // All four kinds have an outlet, so all 49 neighbouring pairs are connected. The indices count
    // boxes from 0 in the order written above.
    for (int i = 0; i + 1 < kObjects; ++i)
        text += "#X connect " + std::to_string(i) + " 0 " + std::to_string(i + 1) + " 0;\n";
    return text;
}

// Four float receivers of "level", each feeding an "f".
std::string FourReceivers()
{
    std::string text = "#N canvas 0 0 450 300 12;\n";
    for (int i = 0; i < 4; ++i)
        text += "#X obj 0 " + std::to_string(i) + " floatparam level;\n#X obj 1 " + std::to_string(i) + " f;\n";
    // Boxes alternate, so receiver i has index 2 * i and its "f" the one after it: i = 1 gives "#X
    // connect 2 0 3 1;". Inlet 1 stores the float without sending it on, which ends each delivery
    // there.
    for (int i = 0; i < 4; ++i)
        text += "#X connect " + std::to_string(2 * i) + " 0 " + std::to_string(2 * i + 1) + " 1;\n";
    return text;
}

struct Engine
{
    cSilentHost host;
    System* system = nullptr;
    Engine()
    {
        SystemConfiguration c = GameConfiguration(Zo::GetDefaultCoreAllocator(), &host);
        // All 1,000 instances of a pass are alive at once, so the capacity must not be below
        // kInstances.
        c.instanceCapacity = kInstances;
        c.symbolCapacity = 1024;
        c.symbolBufferBytes = 1 << 16;
        system = CreateSingleton(c) ? GetSingleton() : nullptr;
    }
    // The destructor body runs before the members are destroyed, so the host is still there while
    // the System shuts down.
    ~Engine() { DestroySingleton(); }
};

void BM_CreateDestroyInstances(benchmark::State& state)
{
    Engine engine;
    const std::vector<unsigned char> bundle = Bundle("fifty", FiftyObjects());
    uint32_t hash = 0;
    if (!engine.system || !engine.system->LoadBundle(bundle.data(), bundle.size(), &hash))
    {
        state.SkipWithError("set-up failed");
        return;
    }
    std::vector<int32_t> ids(kInstances);
    for (auto _ : state)
    {
        // Creation of the whole set comes before the first destruction, so the engine is measured
        // with up to 1,000 instances alive.
        for (int32_t& id : ids)
            engine.system->CreateInstance(hash, &id);
        for (int32_t id : ids)
            engine.system->DestroyInstance(id);
        // No update runs in this benchmark, so callbacks still waiting are dropped here rather
        // than carried into the next pass.
        engine.system->GetCallbacks().DiscardPending();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kInstances);
}
BENCHMARK(BM_CreateDestroyInstances)->Unit(benchmark::kMillisecond);

void BM_OpenCanvasTextWithoutInstances(benchmark::State& state)
{
    Engine engine;
    if (!engine.system)
    {
        state.SkipWithError("set-up failed");
        return;
    }
    // With no manager installed, the canvases opened below belong to no instance and must be freed
    // one by one through the pointers kept in canvases.
    InstanceManager::Install(nullptr);
    const std::string text = FiftyObjects();
    std::vector<t_receiver*> canvases(kInstances);
    for (auto _ : state)
    {
        for (t_receiver*& canvas : canvases)
            canvas = EvaluateText(text.data(), text.size());
        for (t_receiver* canvas : canvases)
            FreeReceiver(canvas);
        engine.system->GetCallbacks().DiscardPending();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kInstances);
    // Puts the System's own manager back before the Engine destroys the System.
    InstanceManager::Install(&engine.system->GetInstances());
}
BENCHMARK(BM_OpenCanvasTextWithoutInstances)->Unit(benchmark::kMillisecond);

void BM_PostFloatEvents(benchmark::State& state)
{
    Engine engine;
    const std::vector<unsigned char> bundle = Bundle("receivers", FourReceivers());
    uint32_t hash = 0;
    int32_t id = -1;
    if (!engine.system || !engine.system->LoadBundle(bundle.data(), bundle.size(), &hash) ||
        !engine.system->CreateInstance(hash, &id))
    {
        state.SkipWithError("set-up failed");
        return;
    }
    const uint32_t level = engine.system->HashName("level");
    // One update before the timed loop keeps first-update work out of the result.
    engine.system->UpdateAt(0.0);
    for (auto _ : state)
    {
        for (int i = 0; i < kEvents; ++i)
            engine.system->PostInstanceFloat(id, level, float(i));
        // A single update delivers the whole batch: 100,000 events to four receivers make 400,000
        // outlet sends. Items count events, not sends.
        engine.system->UpdateAt(0.0);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kEvents);
}
BENCHMARK(BM_PostFloatEvents)->Unit(benchmark::kMillisecond);

void BM_CallFourOutletsDirectly(benchmark::State& state)
{
    Engine engine;
    const std::vector<unsigned char> bundle = Bundle("receivers", FourReceivers());
    uint32_t hash = 0;
    int32_t id = -1;
    if (!engine.system || !engine.system->LoadBundle(bundle.data(), bundle.size(), &hash) ||
        !engine.system->CreateInstance(hash, &id))
    {
        state.SkipWithError("set-up failed");
        return;
    }
    std::vector<t_outlet*> outlets;
    int index = 0;
    // Relies on the order in FourReceivers: even indices are the receivers and odd ones the "f"
    // boxes. Inserting at the front leaves the outlets of boxes 6, 4, 2 and 0 in that order.
    for (t_object* o = engine.system->GetInstances().FindInstance(id)->canvas->objects; o; o = o->next, ++index)
    {
        t_outlet* outlet = nullptr;
        if (index % 2 == 0 && StartTraverseOutlet(o, 0, &outlet))
            outlets.insert(outlets.begin(), outlet); // newest first, as the registry delivers
    }
    for (auto _ : state)
        for (int i = 0; i < kEvents; ++i)
            for (t_outlet* outlet : outlets)
                OutletFloat(outlet, float(i));
    state.SetItemsProcessed(int64_t(state.iterations()) * kEvents);
}
BENCHMARK(BM_CallFourOutletsDirectly)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
