// The message server's costs against a plain loop of virtual calls made in the same run:
// a send to one handler, a send to ten, and a post followed by the frame's dispatch.
#include "Core/AxlKernel/messaging/MessageServer.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

using Zo::Messaging::IHandler;
using Zo::Messaging::IMessageRC;
using Zo::Messaging::MessageServer;

class CountingHandler : public IHandler
{
public:
    bool HandleMessage(uint32_t messageId, IMessageRC*) override
    {
        // Summing the ids gives each call a small side effect, so the loops measure the call and
        // not an empty body.
        mSum += messageId;
        return true;
    }
    uint64_t mSum = 0;
};

void BM_VirtualCallLoop(benchmark::State& state)
{
    const int count = int(state.range(0));
    std::vector<CountingHandler> handlers(static_cast<size_t>(count));
    // Calling through base pointers keeps the calls virtual. The handlers vector is sized once, so
    // the addresses stay valid.
    std::vector<IHandler*> pointers;
    for (auto& handler : handlers)
        pointers.push_back(&handler);
    for (auto _ : state)
    {
        for (IHandler* handler : pointers)
            handler->HandleMessage(7, nullptr);
        // Makes the compiler treat the sums as observed, so it has to write them in each
        // iteration.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * count);
}
BENCHMARK(BM_VirtualCallLoop)->Arg(1)->Arg(10);

void BM_Send(benchmark::State& state)
{
    const int count = int(state.range(0));
    MessageServer server;
    // The server is given the addresses of these elements, so the vector must not grow after the
    // handlers are added.
    std::vector<CountingHandler> handlers(static_cast<size_t>(count));
    for (auto& handler : handlers)
        server.AddHandler(&handler, 7);
    for (auto _ : state)
    {
        server.Send(7, nullptr);
        benchmark::ClobberMemory();
    }
    // Counts deliveries, not sends, so the time for one handler lines up with BM_VirtualCallLoop.
    state.SetItemsProcessed(int64_t(state.iterations()) * count);
}
BENCHMARK(BM_Send)->Arg(1)->Arg(10);

void BM_PostThenDispatch(benchmark::State& state)
{
    MessageServer server;
    CountingHandler handler;
    server.AddHandler(&handler, 7);
    for (auto _ : state)
    {
        // Post queues the message and ProcessQueue delivers it. Doing both in each iteration keeps
        // the queue from growing.
        server.Post(7, nullptr, 0);
        server.ProcessQueue();
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_PostThenDispatch);

} // namespace

BENCHMARK_MAIN();
