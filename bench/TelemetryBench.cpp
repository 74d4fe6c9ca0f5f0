// The telemetry's own cost, with both transports off (events are enriched, counted and
// dropped). Per frame of a level: the per-frame update and one frame-rate event, against a loop
// that only formats the same "%2.3f" texts. Events: 10,000 events logged and flushed with their
// envelopes, against snprintf of the same envelopes.

#include "web/telemetry/TelemetrySystem.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"

#include "Core/AxlKernel/messaging/MessageServer.h"

#include <benchmark/benchmark.h>

#include <cinttypes>
#include <cstdio>
#include <string>

namespace {

// Two pairs of benchmarks, where one of a pair drives a live cTelemetrySystem and the other only
// builds the same text, so the gap between them is the system's own share. cSession sets up the
// message server, the property list and the system before the timed loop, and takes them down
// after it. Frames and events are counted as items, which makes the rates within a pair directly
// comparable.
constexpr int kFrames = 100000;
constexpr int kEvents = 10000;

struct cSession
{
    Zo::Messaging::MessageServer mServer;
    cDirectPropertyList* mApp = new cDirectPropertyList(8u);
    cTelemetrySystem mSystem;

    // The property list and the message manager are in place before mSystem starts. AddRef gives
    // the session its own reference to mApp, which the destructor gives back.
    cSession()
    {
        mApp->AddRef();
        SetAppPropertyList(mApp);
        mServer.Init();
        SetMessageManager(&mServer);
        mSystem.SetConfig(2, 100.0f);
        mSystem.Start();
        mSystem.SetAccountId(7);
        mSystem.LogEventWithData("TARN_LEVEL_START", "levl=Bio01");
    }
    // Members are destroyed after this body, so mSystem's destructor runs with the message manager
    // already null and the server shut down, and must not count on either.
    ~cSession()
    {
        SetMessageManager(nullptr);
        mServer.Shutdown();
        SetAppPropertyList(nullptr);
        mApp->Release();
    }
};

void TelemetryFrames(benchmark::State& state)
{
    cSession session;
    char text[32];
    for (auto _ : state) {
        for (int frame = 0; frame < kFrames; ++frame) {
            session.mSystem.Update();
            // The value cycles from 30.000 to 59.500 in steps of 0.5: frame 61 gives 30.500.
            std::snprintf(text, sizeof text, "%2.3f", 30.0 + (frame % 60) * 0.5);
            session.mSystem.LogEventWithData("TARN_local_FPS_INFO", text);
        }
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(TelemetryFrames)->Unit(benchmark::kMillisecond);

void FormatFrameTexts(benchmark::State& state)
{
    char text[32];
    for (auto _ : state) {
        for (int frame = 0; frame < kFrames; ++frame) {
            std::snprintf(text, sizeof text, "%2.3f", 30.0 + (frame % 60) * 0.5);
            // Nothing else reads the text, so without this the compiler could drop the formatting.
            benchmark::DoNotOptimize(text);
        }
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(FormatFrameTexts)->Unit(benchmark::kMillisecond);

void TelemetryEvents(benchmark::State& state)
{
    cSession session;
    for (auto _ : state) {
        for (int i = 0; i < kEvents; ++i)
            session.mSystem.LogEventWithData("TARN_SELL_ITEM", "data=123456&valu=42");
        // Flushing inside the loop charges delivery to the same iteration that logged the events.
        session.mSystem.Flush();
    }
    state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(TelemetryEvents)->Unit(benchmark::kMillisecond);

void FormatEnvelopes(benchmark::State& state)
{
    char envelope[1024];
    const char* context = "afkt=0&levc=1";
    for (auto _ : state) {
        for (int i = 0; i < kEvents; ++i) {
            const std::string time = std::to_string(i);
            std::snprintf(envelope, sizeof envelope, "%s&time=%s&%s&bver=%s&zoid=%" PRId64 "&pnam=%s",
                          "data=123456&valu=42", time.c_str(), context, "5.2.0.44", int64_t(7), "uninitialized");
            benchmark::DoNotOptimize(envelope);
        }
    }
    state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(FormatEnvelopes)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
