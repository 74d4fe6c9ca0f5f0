/*
 * Compares the six costs of a part with the stored counts. A part at hand gets its costs from its
 * block values in GetPartCosts, while a resource key goes through the virtual GetKeyCosts, and
 * both ways end in FitsCosts. CanAdd and the palette check are wrappers around CheckPart. None of
 * the checks changes a count.
 */
#include "editor/tools/PartBudget.h"

#include "editor/parts/EditorRigblock.h"

#include "Core/AxlKernel/messaging/MessageServer.h"
#include "app/kernel/AppServiceTables.h"

#include <cmath>
#include <limits>

namespace {

constexpr int kFlagCountedOnce = 7;

} // namespace

bool cPartBudget::CanAdd(const Zo::ResourceKey& partKey)
{
    return CheckPart(partKey, nullptr) == kCheckFits;
}

bool cPartBudget::Fits(uint32_t i, int32_t value) const
{
    return i < GetCounterCount() && StoredCount(i) >= value;
}

cPartCosts cPartBudget::GetPartCosts(const cEditorRigblock& part)
{
    cPartCosts costs;
    costs.mCost[0] = part.mBlockInts[0];
    costs.mCost[1] = part.mBlockInts[1];
    costs.mCost[2] = part.mBlockInts[2];
    costs.mCost[3] = part.mBlockInts[3] != 2 ? 1 : 0;
    const float complexity = std::ceil(part.mBlockWeight);
    // Converting a float outside the int32 range is undefined, so NaN, infinity and magnitudes
    // from 2.0e9 become the largest int32 instead. A weight of 2.3 costs 3.
    costs.mCost[4] = std::isfinite(complexity) && std::fabs(complexity) < 2.0e9f ? int32_t(complexity)
                                                                                 : std::numeric_limits<int32_t>::max();
    costs.mCost[5] = 1;
    return costs;
}

bool cPartBudget::FitsCosts(const cPartCosts& costs, int32_t times) const
{
    for (int i = 0; i < cPartCosts::kCounters; ++i)
    {
        // Widened to 64 bits because a cost at the int32 maximum taken twice would overflow. A
        // counter the budget lacks refuses the part even when its cost is 0.
        const int64_t need = int64_t(costs.mCost[i]) * times;
        if (uint32_t(i) >= GetCounterCount() || int64_t(StoredCount(uint32_t(i))) < need)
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
    // The base answer is that costs are unknown, so CheckPart answers kCheckFits for every key
    // unless a derived class overrides this.
    return false;
}

void cPartBudget::NotifyChanged(uint32_t i)
{
    SendCounterChanged(this, i);
}
