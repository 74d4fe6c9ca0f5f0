#pragma once
// cBudgetCounters: the counters every editor budget keeps, each with a count, a cap (0: none)
// and a link to another counter (-1: none). A change of a count goes out at once as the
// counter-changed notice of the budget that holds it. The part budget of the editor's limits
// and the palettes' budget both hold their counters here; what they check against the counters
// is their own. Reference counted; main thread only.

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>
#include <vector>

class cBudgetCounters
{
public:
    cBudgetCounters(const cBudgetCounters&) = delete;
    cBudgetCounters& operator=(const cBudgetCounters&) = delete;

    int32_t AddRef() { return ++mRefCount; }
    // The new count; the Release that brings it to 0 deletes the budget.
    int32_t Release();
    int32_t GetRefCount() const { return mRefCount; }

    // n counters: counts 0, caps 0, links -1.
    virtual void Resize(uint32_t n);
    uint32_t GetCounterCount() const { return uint32_t(mCounts.size()); }
    // Every counter operation takes an index past the counters as a counter that reads 0 and
    // changes nothing.
    virtual int32_t GetCount(uint32_t i) const;
    int32_t GetLimit(uint32_t i) const { return i < mLimits.size() ? mLimits[i] : 0; }
    int32_t GetLink(uint32_t i) const { return i < mLinks.size() ? mLinks[i] : -1; }
    // Adds a non-zero amount (wrapping as a 32-bit count), applies the cap and announces the
    // counter; 0 does nothing.
    virtual void AddToCount(uint32_t i, int32_t amount);
    // Stores a value that differs, applies the cap and announces the counter.
    virtual void SetCount(uint32_t i, int32_t value);
    virtual void SetLimit(uint32_t i, int32_t value);
    // The count becomes the cap when the cap is set (not 0) and below the count.
    virtual void ClampToLimit(uint32_t i);
    // Links counter i to j; ignored unless both are counters.
    virtual void SetLink(uint32_t i, int32_t j);
    // 0 unlinked; 1 when the linked counter is below counter i, -1 when above, else 0.
    virtual int32_t CompareWithLink(uint32_t i) const;
    // The state of a palette item against the counters, no reason asked: 1 it fits, 2 counter 0
    // is short of its cost, other states as the budget's own checks answer them. A store that
    // checks no items lets every item fit.
    virtual int32_t CheckItemState(const Zo::ResourceKey& itemKey);

protected:
    cBudgetCounters() = default;
    virtual ~cBudgetCounters() = default;
    // Sends the counter-changed notice for counter i with the holding budget as its source.
    virtual void NotifyChanged(uint32_t i) = 0;
    // Counter i as stored, past any override of GetCount (0 past the counters).
    int32_t StoredCount(uint32_t i) const { return i < mCounts.size() ? mCounts[i] : 0; }

private:
    int32_t mRefCount = 0;
    std::vector<int32_t> mCounts;
    std::vector<int32_t> mLimits;
    std::vector<int32_t> mLinks;
};
