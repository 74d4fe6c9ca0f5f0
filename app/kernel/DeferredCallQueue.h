#pragma once
// cDeferredCallQueue: any thread hands the main thread a call to make later (a function taking
// one 32-bit argument, and that argument). Posting never blocks and never takes a lock; the
// main thread (the single consumer) runs the calls.
//
// Posted calls and unused nodes form two lock-free stacks. Each top is one 64-bit word holding
// a node index (0 = none) and a change counter; every change is a compare-exchange of the whole
// word that also increments the counter, so a node taken off and put back meanwhile is never
// mistaken for the old top. Nodes live in chunks that are never freed while the queue lives.

#include <atomic>
#include <cstdint>
#include <vector>

struct DeferredCall
{
    uint32_t mArgument = 0;
    void (*mFunction)(uint32_t argument) = nullptr;
};

class cDeferredCallQueue
{
public:
    cDeferredCallQueue();
    ~cDeferredCallQueue(); // posted calls are dropped without running
    cDeferredCallQueue(const cDeferredCallQueue&) = delete;
    cDeferredCallQueue& operator=(const cDeferredCallQueue&) = delete;

    // Pushes the call; false only when memory is exhausted.
    bool Post(const DeferredCall& call);
    // Takes the most recently posted call; false when there is none.
    bool Pop(DeferredCall& call);
    // Runs every saved call (last first), then pops and runs posted calls until none is left.
    void RunAll();
    // The per-frame run: saves every posted call, then runs a share of the saved ones from the
    // end, keeping at most the backlog limit.
    void RunBudgeted();

    // Share numerator and denominator, minimum per run and backlog limit (1, 5, 2, 50 at first).
    void SetBudget(int32_t numerator, int32_t denominator, int32_t minimum, int32_t limit);
    size_t GetSavedCount() const { return mSaved.size(); }

private:
    struct Node;
    static constexpr uint32_t kChunkBits = 8;
    static constexpr uint32_t kChunkSize = 1u << kChunkBits;
    static constexpr uint32_t kMaxChunks = 4096;

    Node* NodeAt(uint32_t index) const;
    uint32_t TakeNode();
    void PushNode(std::atomic<uint64_t>& top, uint32_t index);
    uint32_t PopNode(std::atomic<uint64_t>& top);

    std::atomic<uint64_t> mFreeNodes{0};
    std::atomic<uint64_t> mPending{0};
    std::vector<DeferredCall> mSaved;
    int32_t mNumerator = 1;
    int32_t mDenominator = 5;
    int32_t mMinimum = 2;
    int32_t mLimit = 50;
    std::atomic<uint32_t> mNodeCount{0};
    std::atomic<Node*> mChunks[kMaxChunks];
};
