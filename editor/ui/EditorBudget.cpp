/*
 * Answers whether a palette item or a built part still fits the counts left, and fills in the
 * reason when an item is refused. The item checks all end in CheckItem, which reads the needs from
 * the item's property list and compares them with GetCount. Limits are tested before the price, so
 * an item that fails both is reported as over the limit. Nothing here spends a count;
 * NotifyChanged only announces a change.
 */
#include "editor/ui/EditorBudget.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/PropertyList.h"
#include "bake/IBlockDataManager.h"
#include "editor/parts/IBudgetPart.h"
#include "editor/model/EditorStringTable.h"
#include "editor/ui/CounterChangedMessage.h"
#include "editor/ui/ItemAvailabilityInfo.h"
#include "editor/ui/PaletteItemRecord.h"

#include <cmath>
#include <limits>

namespace {

constexpr uint32_t kPropertyQuantity1 = 0x3C652302u;
constexpr uint32_t kPropertyQuantity2 = 0x51FA9DFAu;
constexpr uint32_t kPropertyKindKey = 0x02196AD5u;
constexpr uint32_t kKindCounted = 0xC9DB779Bu;
constexpr uint32_t kPropertyKindCount = 0x04DBCDD2u;
constexpr uint32_t kPropertyPartLevel = 0x04460B63u;
constexpr uint32_t kPropertyPrice = 0x02166464u;

constexpr uint32_t kTitleOverLimit = 258;
constexpr uint32_t kDescriptionOverLimit = 514;
constexpr uint32_t kTitleNoCurrency = 257;
constexpr uint32_t kDescriptionNoCurrency = 513;

// The smallest integer not below value, held within the 32-bit range.
int32_t CeilToInt(double value)
{
    // The range is tested on the double because casting an out-of-range value is undefined. Both
    // tests are negated so that NaN fails the first and gives the minimum. For example 2.6 gives 3
    // and -2.6 gives -2.
    const double up = std::ceil(value);
    if (!(up > double(std::numeric_limits<int32_t>::min())))
        return std::numeric_limits<int32_t>::min();
    if (!(up < double(std::numeric_limits<int32_t>::max())))
        return std::numeric_limits<int32_t>::max();
    return int32_t(up);
}

// 2 x value without wrapping.
int64_t Twice(int32_t value)
{
    // 1,500,000,000 doubled is 3,000,000,000, which only the 64-bit product can hold.
    return int64_t(value) * 2;
}

} // namespace

bool cEditorBudget::IsItemAllowed(const Zo::ResourceKey& itemKey)
{
    return CheckItem(itemKey, nullptr) == kItemAllowed;
}

bool cEditorBudget::HasAtLeast(uint32_t index, int32_t amount) const
{
    return GetCount(index) >= amount;
}

bool cEditorBudget::CanAddPart(const IBudgetPart* part) const
{
    if (!part)
        return false;
    // The copies multiply every need but the price, which is taken once. The measure is multiplied
    // before it is rounded: two copies of 1.3 need 3, not 4. A part of kind 2 skips counter 3.
    const int64_t copies = part->IsCountedOnce() ? 1 : 2;
    auto has = [this](uint32_t index, int64_t amount) { return int64_t(GetCount(index)) >= amount; };
    return has(0, part->GetPrice()) && has(1, copies * part->GetBudgetQuantity1()) &&
           has(2, copies * part->GetBudgetQuantity2()) &&
           has(4, CeilToInt(double(copies) * double(part->GetBudgetMeasure()))) &&
           (part->GetBudgetKind() == 2 || has(3, copies)) && has(5, copies);
}

int32_t cEditorBudget::CheckItemRecord(const cPaletteItemRecord* record, cItemAvailabilityInfo* reason)
{
    if (!record)
        return kItemOverLimit;
    return CheckItem(record->GetItemKey(), reason);
}

int32_t cEditorBudget::CheckItem(const Zo::ResourceKey& itemKey, cItemAvailabilityInfo* reason)
{
    const bool checksOn = !AppPropertyList().GetBool(kPropertyChecksOff);
    cPropertyList* list = nullptr;
    if (IPropertyManager* properties = GetPropertyManager())
        if (!properties->GetPropertyList(itemKey.mInstance, itemKey.mGroup, list))
            list = nullptr;

    auto int32Of = [list](uint32_t id, int32_t fallback) {
        // The fallback goes in first, so it stands whenever the lookup writes nothing.
        int32_t value = fallback;
        cPropertyList::GetInt32(list, id, value);
        return value;
    };
    auto has = [this](uint32_t index, int64_t amount) { return int64_t(GetCount(index)) >= amount; };

    bool fits = true;
    if (checksOn && !has(1, Twice(int32Of(kPropertyQuantity1, 0))))
        fits = false;
    if (fits && checksOn && !has(2, Twice(int32Of(kPropertyQuantity2, 0))))
        fits = false;
    if (fits)
    {
        // The need on counter 3 is for two copies: a counted kind with count 3 needs 6, a part
        // level of 2 or more needs 0, and anything else needs 2. This check and the one on counter
        // 5 run even when kPropertyChecksOff is set.
        int32_t quantity = 1;
        uint32_t kind = 0;
        if (cPropertyList::GetKeyInstance(list, kPropertyKindKey, kind) && kind == kKindCounted)
            quantity = int32Of(kPropertyKindCount, 1);
        else if (int32Of(kPropertyPartLevel, 0) >= 2)
            quantity = 0;
        fits = has(3, Twice(quantity));
    }
    if (fits)
        fits = has(5, 2);
    // Measuring comes last, so an item that has already failed is never measured.
    if (fits && checksOn)
    {
        const float measure = mpBlocks && list ? mpBlocks->MeasurePropertyList(list) : 0.0f;
        fits = has(4, CeilToInt(2.0 * double(measure)));
    }
    // The price must be read before the list's reference is given back below.
    const int32_t price = int32Of(kPropertyPrice, 0);
    if (list)
        list->Release();

    if (!fits)
    {
        if (reason)
        {
            reason->SetTexts(kEditorStringTable, kTitleOverLimit, kDescriptionOverLimit);
            reason->mImageId = kReasonImageOverLimit;
        }
        return kItemOverLimit;
    }
    if (!has(0, price))
    {
        if (reason)
        {
            reason->SetTexts(kEditorStringTable, kTitleNoCurrency, kDescriptionNoCurrency);
            reason->mImageId = 0;
            reason->mShowCurrency = 1;
        }
        return kItemNoCurrency;
    }
    // An allowed item leaves the reason as the caller passed it.
    return kItemAllowed;
}

void cEditorBudget::NotifyChanged(uint32_t index)
{
    SendCounterChanged(this, index);
}
