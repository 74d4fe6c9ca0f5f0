#pragma once
// cPartBudget: the budget counters (editor/ui/BudgetCounters.h) of the editor's limits (0 the
// cost budget, 1 to 5 the allowances under the editor limits) and, in the game's variant, of the
// loot budget, checked against the costs of parts. Every change of a count sends
// kMsgPartBudgetChanged at once with the budget and the counter index. Reference counted; main
// thread only.

#include "Core/AxlKernel/messaging/MessageRC.h"
#include "Core/AxlKernel/resources/ResourceKey.h"
#include "app/kernel/LocalizedAssetString.h"
#include "editor/model/EditorAllocation.h"
#include "editor/model/EditorStringTable.h"
#include "editor/ui/BudgetCounters.h"
#include "editor/ui/CounterChangedMessage.h"

#include <cstdint>
#include <vector>

class cEditorRigblock;

// The notice is the counter-changed message the editor UI's counters read (its source is the
// budget).
inline constexpr uint32_t kMsgPartBudgetChanged = kMsgCounterChanged;
// The texts of a part that does not fit, in the "editor" string table.
inline constexpr uint32_t kBudgetRefusalShortText = 257;
inline constexpr uint32_t kBudgetRefusalLongText = 513;

// What a check fills in when it refuses a part (only when the caller passes one).
struct cPartRefusal
{
    cLocalizedAssetString mShortText;
    cLocalizedAssetString mLongText;
    // The (table, string) pairs behind the two texts.
    uint32_t mShortTextIds[2] = {0, 0};
    uint32_t mLongTextIds[2] = {0, 0};
    uint32_t mMessageId = 0;
    uint8_t mbFromBudget = 0;
};

// The costs of one part against counters 0 to 5: cost, limit values A and B, whether it counts
// as a part, complexity rounded up, one part.
struct cPartCosts
{
    static constexpr int kCounters = 6;
    int32_t mCost[kCounters] = {0, 0, 0, 0, 0, 0};
};

class cPartBudget : public cEditorAllocated, public cBudgetCounters
{
public:
    // Answers of the checks.
    static constexpr int32_t kCheckFits = 1;
    static constexpr int32_t kCheckRefused = 2;

    cPartBudget() = default;

    // CheckPart answers kCheckFits.
    virtual bool CanAdd(const Zo::ResourceKey& partKey);
    // Counter i is at least value (false past the counters).
    virtual bool Fits(uint32_t i, int32_t value) const;
    // AddToCount.
    void Add(uint32_t i, int32_t delta) { AddToCount(i, delta); }
    // Counters 0 to 5 leave room for one more part like this one: its costs are counted once
    // for a part with flag bit 7, twice (it and its twin) otherwise. False for null.
    virtual bool CanAddPart(const cEditorRigblock* part) const;
    // CheckPart with the palette item's part key.
    virtual int32_t CheckPaletteItem(const Zo::ResourceKey& itemPartKey, cPartRefusal* refusal);
    // kCheckFits when the part of the key fits the counters (a key whose costs are not known
    // fits); kCheckRefused, with the refusal filled, when it does not.
    virtual int32_t CheckPart(const Zo::ResourceKey& partKey, cPartRefusal* refusal);
    // CheckPaletteItem without a refusal.
    int32_t CheckItemState(const Zo::ResourceKey& itemKey) override { return CheckPaletteItem(itemKey, nullptr); }
    // Sends kMsgPartBudgetChanged for counter i.
    void NotifyChanged(uint32_t i) override;

    // The costs of a part (from its block values).
    static cPartCosts GetPartCosts(const cEditorRigblock& part);

protected:
    ~cPartBudget() override = default;
    // The costs of the part a key names; false when they are not known.
    virtual bool GetKeyCosts(const Zo::ResourceKey& partKey, cPartCosts& out);
    bool FitsCosts(const cPartCosts& costs, int32_t times) const;
};

// The change notice: the budget and the counter index.
