/*
 * A count changes along one path: the new value is stored, cut to the cap by ClampToLimit, then
 * passed to NotifyChanged, which the derived budget supplies. Resize gives the three vectors the
 * same length, so an index checked against one is valid for the others.
 */
#include "editor/ui/BudgetCounters.h"

int32_t cBudgetCounters::Release()
{
    if (--mRefCount > 0)
        return mRefCount;
    mRefCount = 0;
    delete this;
    return 0;
}

void cBudgetCounters::Resize(uint32_t n)
{
    mCounts.assign(n, 0);
    mLimits.assign(n, 0);
    mLinks.assign(n, -1);
}

int32_t cBudgetCounters::GetCount(uint32_t i) const
{
    return StoredCount(i);
}

void cBudgetCounters::AddToCount(uint32_t i, int32_t amount)
{
    if (amount == 0 || i >= mCounts.size())
        return;
    // Two's-complement wrap, as the 32-bit counter has always had.
    mCounts[i] = int32_t(uint32_t(mCounts[i]) + uint32_t(amount));
    ClampToLimit(i);
    NotifyChanged(i);
}

void cBudgetCounters::SetCount(uint32_t i, int32_t value)
{
    // The comparison uses the value before the cap: with count and cap both 10, setting 12 stores
    // 12, cuts it back to 10 and still announces the counter.
    if (i >= mCounts.size() || mCounts[i] == value)
        return;
    mCounts[i] = value;
    ClampToLimit(i);
    NotifyChanged(i);
}

// Leaves the count alone; a lower cap takes effect at the next clamp.
void cBudgetCounters::SetLimit(uint32_t i, int32_t value)
{
    if (i < mLimits.size())
        mLimits[i] = value;
}

void cBudgetCounters::ClampToLimit(uint32_t i)
{
    if (i >= mCounts.size())
        return;
    const int32_t limit = mLimits[i];
    if (limit != 0 && limit < mCounts[i])
        mCounts[i] = limit;
}

void cBudgetCounters::SetLink(uint32_t i, int32_t j)
{
    if (i >= mLinks.size() || j < 0 || uint32_t(j) >= mCounts.size())
        return;
    mLinks[i] = j;
}

int32_t cBudgetCounters::CompareWithLink(uint32_t i) const
{
    if (i >= mLinks.size() || mLinks[i] < 0)
        return 0;
    const int32_t linked = mCounts[uint32_t(mLinks[i])];
    if (linked < mCounts[i])
        return 1;
    if (linked > mCounts[i])
        return -1;
    return 0;
}

int32_t cBudgetCounters::CheckItemState(const Zo::ResourceKey& itemKey)
{
    (void)itemKey;
    return 1;
}
