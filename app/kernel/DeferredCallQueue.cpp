/*
 * Moves calls between threads by passing node indexes between two stacks. Post takes a free node,
 * or a new one from a chunk, fills it and pushes it on the pending stack; Pop copies the call out
 * and gives the node back. RunBudgeted first moves the pending calls into the saved list, which
 * has no protection of its own and belongs to the consuming thread. RunAll empties both.
 */
#include "app/kernel/DeferredCallQueue.h"

#include "app/kernel/AtomicPair.h"

#include <new>

struct cDeferredCallQueue::Node
{
    DeferredCall mCall;
    std::atomic<uint32_t> mNext{0};
};

cDeferredCallQueue::cDeferredCallQueue()
{
    // Before C++20 a default-constructed atomic has no defined value, and TakeNode relies on null
    // meaning that the chunk is not yet allocated.
    for (auto& chunk : mChunks)
        chunk.store(nullptr, std::memory_order_relaxed);
}

cDeferredCallQueue::~cDeferredCallQueue()
{
    for (auto& chunk : mChunks)
        delete[] chunk.load(std::memory_order_relaxed);
}

// Indexes start at 1 because 0 means none, so index must not be 0 here. Index 300 is slot 299:
// chunk 1, place 43.
cDeferredCallQueue::Node* cDeferredCallQueue::NodeAt(uint32_t index) const
{
    const uint32_t slot = index - 1;
    Node* chunk = mChunks[slot >> kChunkBits].load(std::memory_order_acquire);
    return chunk + (slot & (kChunkSize - 1));
}

void cDeferredCallQueue::PushNode(std::atomic<uint64_t>& top, uint32_t index)
{
    Node* node = NodeAt(index);
    uint64_t seen = AtomicLoad64(top);
    for (;;)
    {
        // Set again on each try, as a failed exchange loads the new top into seen. The release
        // order of the exchange makes this link and the stored call visible to the thread that
        // pops the node.
        node->mNext.store(AtomicPairIndex(seen), std::memory_order_relaxed);
        if (top.compare_exchange_weak(seen, AtomicPairWord(index, AtomicPairCounter(seen) + 1),
                                      std::memory_order_release,
                                      std::memory_order_acquire))
            return;
    }
}

uint32_t cDeferredCallQueue::PopNode(std::atomic<uint64_t>& top)
{
    uint64_t seen = AtomicLoad64(top);
    for (;;)
    {
        const uint32_t index = AtomicPairIndex(seen);
        if (index == 0)
            return 0;
        // A node taken off by another thread meanwhile still reads as valid memory; the
        // counter makes the exchange fail then.
        const uint32_t next = NodeAt(index)->mNext.load(std::memory_order_relaxed);
        if (top.compare_exchange_weak(seen, AtomicPairWord(next, AtomicPairCounter(seen) + 1),
                                      std::memory_order_acquire,
                                      std::memory_order_acquire))
            return index;
    }
}

uint32_t cDeferredCallQueue::TakeNode()
{
    if (const uint32_t index = PopNode(mFreeNodes))
        return index;
    const uint32_t slot = mNodeCount.fetch_add(1, std::memory_order_relaxed);
    // The chunk table ends at 256 * 4096 = 1,048,576 nodes; beyond that Post returns false.
    if (slot >= kChunkSize * kMaxChunks)
        return 0;
    std::atomic<Node*>& chunk = mChunks[slot >> kChunkBits];
    if (!chunk.load(std::memory_order_acquire))
    {
        Node* fresh = new (std::nothrow) Node[kChunkSize];
        if (!fresh)
            return 0;
        Node* expected = nullptr;
        // Several threads may find the chunk missing at once. One installs its array, and the
        // others delete theirs and use the installed one.
        if (!chunk.compare_exchange_strong(expected, fresh, std::memory_order_acq_rel))
            delete[] fresh;
    }
    return slot + 1;
}

bool cDeferredCallQueue::Post(const DeferredCall& call)
{
    const uint32_t index = TakeNode();
    if (!index)
        return false;
    // Between TakeNode and PushNode the node belongs to this thread alone, so a plain write is
    // enough, but it must come before the push.
    NodeAt(index)->mCall = call;
    PushNode(mPending, index);
    return true;
}

bool cDeferredCallQueue::Pop(DeferredCall& call)
{
    const uint32_t index = PopNode(mPending);
    if (!index)
        return false;
    // The copy must come before the node is given back, because another thread may then reuse it
    // at once.
    call = NodeAt(index)->mCall;
    PushNode(mFreeNodes, index);
    return true;
}

void cDeferredCallQueue::RunAll()
{
    while (!mSaved.empty())
    {
        const DeferredCall call = mSaved.back();
        // Removed before it runs, so the list is consistent if the function itself uses the queue.
        mSaved.pop_back();
        if (call.mFunction)
            call.mFunction(call.mArgument);
    }
    DeferredCall call;
    while (Pop(call))
        if (call.mFunction)
            call.mFunction(call.mArgument);
}

void cDeferredCallQueue::SetBudget(int32_t numerator, int32_t denominator, int32_t minimum, int32_t limit)
{
    mNumerator = numerator;
    mDenominator = denominator;
    mMinimum = minimum;
    mLimit = limit;
}

void cDeferredCallQueue::RunBudgeted()
{
    DeferredCall call;
    // Pop gives the newest first, so the oldest of this batch ends up last and runs first: A, B, C
    // run in that order, ahead of leftovers from earlier runs. Calls posted from here on wait for
    // the next run.
    while (Pop(call))
        mSaved.push_back(call);
    const int64_t n = static_cast<int64_t>(mSaved.size());
    // With the first settings, 20 saved calls give 2 + 20 / 5 = 6. A denominator of 0 runs all of
    // them.
    int64_t quota = mDenominator == 0 ? n : mMinimum + int64_t{mNumerator} * n / mDenominator;
    if (quota > n)
        quota = n;
    int64_t run = quota;
    // The backlog limit overrides the share: 100 calls give a quota of 22, which would leave 78,
    // so 50 run and 50 stay.
    if (n - quota > mLimit)
        run = n - mLimit;
    for (int64_t i = 0; i < run && !mSaved.empty(); ++i)
    {
        const DeferredCall next = mSaved.back();
        mSaved.pop_back();
        if (next.mFunction)
            next.mFunction(next.mArgument);
    }
}
