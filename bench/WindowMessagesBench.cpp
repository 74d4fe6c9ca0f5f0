// ProcessMessages of 10,000 posted mouse moves and key presses through a tree of 1,011
// windows (a root, 10 columns, 100 cells, 900 leaves), beside direct calls of the same
// procedure for the same messages (the reference: the handlers' own cost).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "ui/controls/framework/WindowManager.h"

namespace {

using namespace Zo::AxlWin;

// Counts the input and focus messages it is offered; handles key presses.
class cCountingProc final : public IWinProc
{
public:
    // The count is bookkeeping only: reaching zero deletes nothing, because the proc is a member
    // of Tree and lives exactly as long as it.
    int32_t AddRef() override { return ++mCount; }
    int32_t Release() override { return --mCount; }
    void* AsInterface(uint32_t id) override { return id == kIID_IWinProc ? this : nullptr; }
    int32_t GetPriority() override { return 0; }
    uint32_t GetEventMask() override { return kMaskInput | kMaskFocus; }
    // A message is counted before its type is tested, so mSeen includes the mouse moves, for which
    // this returns false.
    bool HandleMessage(WinMessage& message) override
    {
        ++mSeen;
        return message.mType == kMsgKeyDown;
    }
    int32_t mCount = 1;
    uint64_t mSeen = 0;
};

constexpr int kMessages = 10000;

struct Tree
{
    Tree()
    {
        manager.PostScreenSize(1000.0f, 1000.0f);
        manager.ProcessMessages();
        Window* root = Make(nullptr, {0.0f, 0.0f, 1000.0f, 1000.0f});
        manager.SetMainWindow(root, false);
        for (int c = 0; c < 10; ++c)
        {
            Window* column = Make(root, {c * 100.0f, 0.0f, c * 100.0f + 100.0f, 1000.0f});
            for (int r = 0; r < 10; ++r)
            {
                // Areas are relative to the parent: column 3 starts at x = 300, yet its cells
                // start at x = 0 again.
                Window* cell = Make(column, {0.0f, r * 100.0f, 100.0f, r * 100.0f + 100.0f});
                for (int l = 0; l < 9; ++l)
                {
                    // Leaves form a 3 by 3 grid inside the 100 x 100 cell: l = 5 gives x = 66 and
                    // y = 33, so that leaf spans 66 to 96 across and 33 to 63 down.
                    const float x = float(l % 3) * 33.0f;
                    const float y = float(l / 3) * 33.0f;
                    focus = Make(cell, {x, y, x + 30.0f, y + 30.0f});
                }
            }
        }
        // Each leaf overwrote focus, so it now holds the last one made, three levels below the
        // root.
        manager.SetFocus(0, focus);
        for (int i = 0; i < kMessages; ++i)
        {
            WinMessage message;
            if (i % 2 == 0)
            {
                message = MakeMessage(kMsgMouseMove);
                // Both coordinates stay within 0 to 999, inside the root; i = 2 gives (74, 106).
                // Since i is even here, 500 different positions come up and repeat every 1,000
                // messages.
                message.SetFloat(0, float((i * 37) % 1000)).SetFloat(1, float((i * 53) % 1000));
            }
            else
            {
                message = MakeMessage(kMsgKeyDown);
                message.SetUInt(0, 0).SetUInt(1, 65);
            }
            messages.push_back(message);
        }
    }
    ~Tree()
    {
        // The manager shuts down first; the references released after it are those Make took,
        // which keep the stored pointers valid until then.
        manager.Shutdown();
        for (Window* window : windows)
            window->Release();
    }
    Window* Make(Window* parent, const WinRect& area)
    {
        Window* window = Window::Create(nullptr);
        window->AddRef();
        window->SetArea(area);
        window->AddWinProc(&proc);
        if (parent)
            parent->AddChild(window);
        windows.push_back(window);
        return window;
    }

    // Declared before the manager so that it is destroyed after it: each window was given a
    // pointer to this one proc.
    cCountingProc proc;
    WindowManager manager;
    std::vector<Window*> windows;
    Window* focus = nullptr;
    std::vector<WinMessage> messages;
};

void ProcessPostedMessages(benchmark::State& state)
{
    Tree tree;
    for (auto _ : state)
    {
        // Posting is inside the timed loop, so the result covers queueing as well as dispatch.
        for (const WinMessage& message : tree.messages)
            tree.manager.PostInput(message);
        tree.manager.ProcessMessages();
    }
    benchmark::DoNotOptimize(tree.proc.mSeen);
    state.SetItemsProcessed(int64_t(state.iterations()) * kMessages);
}
BENCHMARK(ProcessPostedMessages)->Unit(benchmark::kMillisecond);

void DirectHandlerCalls(benchmark::State& state)
{
    Tree tree;
    for (auto _ : state)
        for (const WinMessage& message : tree.messages)
        {
            // HandleMessage takes a non-const reference, so each call gets a copy and the stored
            // messages stay the same for the next iteration.
            WinMessage copy = message;
            benchmark::DoNotOptimize(tree.proc.HandleMessage(copy));
        }
    benchmark::DoNotOptimize(tree.proc.mSeen);
    state.SetItemsProcessed(int64_t(state.iterations()) * kMessages);
}
BENCHMARK(DirectHandlerCalls)->Unit(benchmark::kMillisecond);

} // namespace
BENCHMARK_MAIN();
