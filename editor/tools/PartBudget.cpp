#include "editor/tools/PartBudget.h"

#include "editor/parts/EditorRigblock.h"

#include "Core/AxlKernel/messaging/MessageServer.h"
#include "app/kernel/AppServiceTables.h"

#include <cmath>
#include <limits>

namespace {

constexpr int kFlagCountedOnce = 7;

} // namespace

int32_t cPartBudget::Release()
{
    if (--mRefCount > 0)
        return mRefCount;
    mRefCount = 0;
    delete this;
    return 0;
}

void cPartBudget::Resize(uint32_t n)
{
    mCounts.assign(n, 0);
    mLimits.assign(n, 0);
    mLinks.assign(n, -1);
}

int32_t cPartBudget::GetCount(uint32_t i) const
{
    return i < mCounts.size() ? mCounts[i] : 0;
}

bool cPartBudget::CanAdd(const Zo::ResourceKey& partKey)
{
    return CheckPart(partKey, nullptr) == kCheckFits;
}

bool cPartBudget::Fits(uint32_t i, int32_t value) const
{
    return i < mCounts.size() && mCounts[i] >= value;
}

void cPartBudget::Add(uint32_t i, int32_t delta)
{
    if (delta == 0 || i >= mCounts.size())
        return;
    // Two's-complement wrap, as the 32-bit counter has always had.
    mCounts[i] = int32_t(uint32_t(mCounts[i]) + uint32_t(delta));
    ClampToLimit(i);
    NotifyChanged(i);
}

void cPartBudget::SetCount(uint32_t i, int32_t value)
{
    if (i >= mCounts.size() || mCounts[i] == value)
        return;
    mCounts[i] = value;
    ClampToLimit(i);
    NotifyChanged(i);
}

void cPartBudget::SetLimit(uint32_t i, int32_t value)
{
    if (i < mLimits.size())
        mLimits[i] = value;
}

void cPartBudget::ClampToLimit(uint32_t i)
{
    if (i >= mCounts.size())
        return;
    const int32_t limit = mLimits[i];
    if (limit != 0 && limit < mCounts[i])
        mCounts[i] = limit;
}

void cPartBudget::SetLink(uint32_t i, int32_t j)
{
    if (i >= mLinks.size() || j < 0 || uint32_t(j) >= mCounts.size())
        return;
    mLinks[i] = j;
}

int32_t cPartBudget::CompareWithLink(uint32_t i) const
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

cPartCosts cPartBudget::GetPartCosts(const cEditorRigblock& part)
{
    cPartCosts costs;
    costs.mCost[0] = part.mBlockInts[0];
    costs.mCost[1] = part.mBlockInts[1];
    costs.mCost[2] = part.mBlockInts[2];
    costs.mCost[3] = part.mBlockInts[3] != 2 ? 1 : 0;
    const float complexity = std::ceil(part.mBlockWeight);
    costs.mCost[4] = std::isfinite(complexity) && std::fabs(complexity) < 2.0e9f ? int32_t(complexity)
                                                                                 : std::numeric_limits<int32_t>::max();
    costs.mCost[5] = 1;
    return costs;
}

bool cPartBudget::FitsCosts(const cPartCosts& costs, int32_t times) const
{
    for (int i = 0; i < cPartCosts::kCounters; ++i)
    {
        const int64_t need = int64_t(costs.mCost[i]) * times;
        if (uint32_t(i) >= mCounts.size() || int64_t(mCounts[uint32_t(i)]) < need)
            return false;
    }
    return true;
}

bool cPartBudget::CanAddPart(const cEditorRigblock* part) const
{
    if (!part)
        return false;
    return FitsCosts(GetPartCosts(*part), part->HasFlag(kFlagCountedOnce) ? 1 : 2);
}

int32_t cPartBudget::CheckPaletteItem(const Zo::ResourceKey& itemPartKey, cPartRefusal* refusal)
{
    return CheckPart(itemPartKey, refusal);
}

int32_t cPartBudget::CheckPart(const Zo::ResourceKey& partKey, cPartRefusal* refusal)
{
    cPartCosts costs;
    if (!GetKeyCosts(partKey, costs) || FitsCosts(costs, 1))
        return kCheckFits;
    if (refusal)
    {
        refusal->mShortTextIds[0] = refusal->mLongTextIds[0] = kEditorStringTable;
        refusal->mShortTextIds[1] = kBudgetRefusalShortText;
        refusal->mLongTextIds[1] = kBudgetRefusalLongText;
        refusal->mShortText.Set(kEditorStringTable, kBudgetRefusalShortText);
        refusal->mLongText.Set(kEditorStringTable, kBudgetRefusalLongText);
        refusal->mMessageId = 0;
        refusal->mbFromBudget = 1;
    }
    return kCheckRefused;
}

bool cPartBudget::GetKeyCosts(const Zo::ResourceKey& partKey, cPartCosts& out)
{
    (void)partKey;
    (void)out;
    return false;
}

void cPartBudget::NotifyChanged(uint32_t i)
{
    SendCounterChanged(this, i);
}
