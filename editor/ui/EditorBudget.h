#pragma once
// cEditorBudget: the editor's remaining allowances, six budget counters (BudgetCounters.h)
// checked against palette items and built parts. Before a part is added or a palette item
// offered, the editor asks whether it fits, and why not. Counters:
// 0 the currency, 1 and 2 two counted quantities of a part, 3 a per-kind quantity, 4 a
// fractional measure of the part's block, 5 one per part copy. Every change of a count sends
// the counter-changed notice. Reference counted; main thread only.

#include "Core/AxlKernel/resources/ResourceKey.h"
#include "editor/ui/BudgetCounters.h"

#include <cstdint>

class IBlockDataManager;
class IBudgetPart;
class cPaletteItemRecord;
struct cItemAvailabilityInfo;

class cEditorBudget : public cBudgetCounters
{
public:
    // Item states of the checks (4 locked and 5 owned belong to derived budgets).
    static constexpr int32_t kItemAllowed = 1;
    static constexpr int32_t kItemNoCurrency = 2;
    static constexpr int32_t kItemOverLimit = 3;
    static constexpr int32_t kItemLocked = 4;
    static constexpr int32_t kItemOwned = 5;

    // The App property that switches the checks of counters 1, 2 and 4 off.
    static constexpr uint32_t kPropertyChecksOff = 0x0677D3EAu;
    static constexpr uint32_t kReasonImageOverLimit = 0x22C4855Fu;

    cEditorBudget() = default;

    // The block-data manager that measures items (none: every measure is 0).
    void SetBlockDataManager(IBlockDataManager* blocks) { mpBlocks = blocks; }

    // CheckItem (without a reason) answers kItemAllowed.
    virtual bool IsItemAllowed(const Zo::ResourceKey& itemKey);
    // The count (0 past the counters) is at least the amount.
    virtual bool HasAtLeast(uint32_t index, int32_t amount) const;
    // One more copy of a built part fits (counted once with flag bit 7, twice otherwise).
    virtual bool CanAddPart(const IBudgetPart* part) const;
    // CheckItem with the record's item key (kItemOverLimit for a null record).
    virtual int32_t CheckItemRecord(const cPaletteItemRecord* record, cItemAvailabilityInfo* reason);
    // The item's state; a refusal fills the reason when one is given.
    virtual int32_t CheckItem(const Zo::ResourceKey& itemKey, cItemAvailabilityInfo* reason);
    // CheckItem without a reason.
    int32_t CheckItemState(const Zo::ResourceKey& itemKey) override { return CheckItem(itemKey, nullptr); }

protected:
    ~cEditorBudget() override = default;

private:
    void NotifyChanged(uint32_t index) override;

    IBlockDataManager* mpBlocks = nullptr;
};
