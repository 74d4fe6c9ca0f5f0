#pragma once
// cEditorBudget: the editor's remaining allowances, six signed counters, each with an optional
// upper limit (0: none) and an optional link to another counter (-1: none). Before a part is
// added or a palette item offered, the editor asks whether it fits, and why not. Counters:
// 0 the currency, 1 and 2 two counted quantities of a part, 3 a per-kind quantity, 4 a
// fractional measure of the part's block, 5 one per part copy. Every change of a count sends
// the counter-changed notice. Reference counted; main thread only.

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>
#include <vector>

class IBlockDataManager;
class IBudgetPart;
class cPaletteItemRecord;
struct cItemAvailabilityInfo;

class cEditorBudget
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
    cEditorBudget(const cEditorBudget&) = delete;
    cEditorBudget& operator=(const cEditorBudget&) = delete;

    int32_t AddRef() { return ++mRefCount; }
    int32_t Release();

    // The block-data manager that measures items (none: every measure is 0).
    void SetBlockDataManager(IBlockDataManager* blocks) { mpBlocks = blocks; }

    // Resizes the counters; new counts and limits are 0, new links -1.
    virtual void Resize(uint32_t count);
    uint32_t GetCounterCount() const { return uint32_t(mCounts.size()); }
    // Every counter operation takes an index past the counters as a counter that reads 0 and
    // changes nothing.
    virtual int32_t GetCount(uint32_t index) const;
    int32_t GetLimit(uint32_t index) const { return index < mLimits.size() ? mLimits[index] : 0; }
    int32_t GetLink(uint32_t index) const { return index < mLinks.size() ? mLinks[index] : -1; }
    // CheckItem (without a reason) answers kItemAllowed.
    virtual bool IsItemAllowed(const Zo::ResourceKey& itemKey);
    virtual bool HasAtLeast(uint32_t index, int32_t amount) const;
    // Adds a non-zero amount, clamps and notifies; 0 does nothing.
    virtual void AddToCount(uint32_t index, int32_t amount);
    // Stores a changed value, clamps and notifies.
    virtual void SetCount(uint32_t index, int32_t value);
    virtual void SetLimit(uint32_t index, int32_t value);
    // With a limit (not 0) below the count, the count becomes the limit.
    virtual void ClampToLimit(uint32_t index);
    // Stores the link when other is a counter.
    virtual void SetLink(uint32_t index, int32_t other);
    // 0 without a link; 1 when the linked counter is below this one, -1 above, 0 equal.
    virtual int32_t CompareWithLink(uint32_t index) const;
    // One more copy of a built part fits (counted once with flag bit 7, twice otherwise).
    virtual bool CanAddPart(const IBudgetPart* part) const;
    // CheckItem with the record's item key (kItemOverLimit for a null record).
    virtual int32_t CheckItemRecord(const cPaletteItemRecord* record, cItemAvailabilityInfo* reason);
    // The item's state; a refusal fills the reason when one is given.
    virtual int32_t CheckItem(const Zo::ResourceKey& itemKey, cItemAvailabilityInfo* reason);

protected:
    virtual ~cEditorBudget() = default;

private:
    void Notify(uint32_t index);

    int32_t mRefCount = 0;
    IBlockDataManager* mpBlocks = nullptr;
    std::vector<int32_t> mCounts;
    std::vector<int32_t> mLimits;
    std::vector<int32_t> mLinks;
};
