/*
 * Checks cEditorBudget, a row of six counters that items and parts are measured against. An item's
 * needs come from a property list found by key, a part's from its own getters, and both are
 * normally counted for two copies, except the price, which is compared once. Counter 0 is held
 * against the price, 1 and 2 against the two quantities, 3 against the kind quantity, 4 against
 * the measure and 5 against the number of copies. Counter changes go out as messages through the
 * server, where the fixture's handler records them.
 */
#include "editor/ui/EditorBudget.h"

#include "bake/IBlockDataManager.h"
#include "editor/parts/IBudgetPart.h"
#include "editor/ui/CounterChangedMessage.h"
#include "editor/ui/ItemAvailabilityInfo.h"
#include "editor/ui/PaletteItemRecord.h"
#include "editor/ui/tests/EditorUIFixture.h"

#include <gtest/gtest.h>

using namespace EditorUITest;

namespace {

// The budget looks its properties up by these same ids, so a value written under another id would
// count as absent.
constexpr uint32_t kGroup = 0x40620000u;
constexpr uint32_t kQuantity1 = 0x3C652302u;
constexpr uint32_t kQuantity2 = 0x51FA9DFAu;
constexpr uint32_t kKindKey = 0x02196AD5u;
constexpr uint32_t kKindCount = 0x04DBCDD2u;
constexpr uint32_t kPartLevel = 0x04460B63u;
constexpr uint32_t kPrice = 0x02166464u;

// Measures a list by its float property 0x1234 (the test's own stand-in for the block data).
class MeasuringBlocks : public IBlockDataManager
{
public:
    bool HasQueuedWork() override { return false; }
    void CancelRequestGroup(uint32_t) override {}
    uint32_t GetLastBakeId() override { return 0; }
    float MeasurePropertyList(const cPropertyList* list) override
    {
        // Starts at 0 so that a list without the property needs nothing from counter 4.
        float measure = 0;
        cPropertyList::GetFloat(list, 0x1234, measure);
        return measure;
    }
};

// The defaults describe a part that is free and measures nothing but still counts as two copies,
// so a test sets just the fields it is about.
struct Part : IBudgetPart
{
    bool once = false;
    int32_t price = 0, q1 = 0, q2 = 0, kind = 0;
    float measure = 0;
    bool IsCountedOnce() const override { return once; }
    int32_t GetPrice() const override { return price; }
    int32_t GetBudgetQuantity1() const override { return q1; }
    int32_t GetBudgetQuantity2() const override { return q2; }
    int32_t GetBudgetKind() const override { return kind; }
    float GetBudgetMeasure() const override { return measure; }
};

class EditorBudgetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mBudget = new cEditorBudget;
        mBudget->AddRef();
        // Sized before the handler is added, so setting up leaves nothing in mChanges.
        mBudget->Resize(6);
        mBudget->SetBlockDataManager(&mBlocks);
        mServer->AddHandler(&mChanges, kMsgCounterChanged);
    }
    void TearDown() override
    {
        mServer->RemoveHandler(&mChanges, kMsgCounterChanged, -9999);
        mBudget->Release();
    }
    // Every counter at value.
    void FillCounters(int32_t value)
    {
        for (uint32_t i = 0; i < 6; ++i)
            mBudget->SetCount(i, value);
        // SetCount itself sends change messages; they are dropped so that a test sees only its
        // own.
        mChanges.mReceived.clear();
    }
    // An item whose needs go past counter `over` (its counters all hold 10).
    Zo::ResourceKey ItemOver(uint32_t instance, int counter)
    {
        // Registers the list under the instance, which is how CheckItem finds it from the returned
        // key.
        cPropertyList* list = mManager.Make(instance, kGroup);
        switch (counter)
        {
        // The price is not doubled, so 11 is needed to pass 10, while a quantity of 6 is enough
        // because two copies make 12.
        case 0: SetInt32(list, kPrice, 11); break;
        case 1: SetInt32(list, kQuantity1, 6); break;
        case 2: SetInt32(list, kQuantity2, 6); break;
        case 3:
            SetKey(list, kKindKey, {0xC9DB779Bu, 0, 0});
            SetInt32(list, kKindCount, 6);
            break;
        // 2 x 5.1 = 10.2, rounded up to 11.
        case 4: list->SetProperty(0x1234, ZoVariant(5.1f)); break;
        // Other numbers leave the list empty. Such an item fits counters of 10 and fails on
        // counter 5 once that is lowered to 1.
        default: break;
        }
        return {instance, kListType, kGroup};
    }

    ListingPropertyManager mManager;
    ServerInPlace mServer;
    RecordingHandler mChanges;
    MeasuringBlocks mBlocks;
    cEditorBudget* mBudget = nullptr;
};

} // namespace

TEST_F(EditorBudgetTest, ChecksOffAllowOverCounters124ButNot035)
{
    FillCounters(10);
    // Held in a named variable so the property stays set until the test ends.
    const AppBoolInPlace off(cEditorBudget::kPropertyChecksOff, true);
    for (int counter : {1, 2, 4})
        EXPECT_EQ(mBudget->CheckItem(ItemOver(100 + uint32_t(counter), counter), nullptr), cEditorBudget::kItemAllowed)
            << counter;
    EXPECT_EQ(mBudget->CheckItem(ItemOver(200, 0), nullptr), cEditorBudget::kItemNoCurrency);
    EXPECT_EQ(mBudget->CheckItem(ItemOver(203, 3), nullptr), cEditorBudget::kItemOverLimit);
    mBudget->SetCount(5, 1); // two copies need 2
    EXPECT_EQ(mBudget->CheckItem(ItemOver(205, 5), nullptr), cEditorBudget::kItemOverLimit);
}

// Running out on counter 0 has its own result, kItemNoCurrency; the other counters share
// kItemOverLimit. The empty list of item 309 passes, since its default kind quantity needs just 2
// of counter 3.
TEST_F(EditorBudgetTest, ChecksOnRefuseEveryCounter)
{
    FillCounters(10);
    for (int counter : {1, 2, 3, 4})
        EXPECT_EQ(mBudget->CheckItem(ItemOver(300 + uint32_t(counter), counter), nullptr), cEditorBudget::kItemOverLimit)
            << counter;
    EXPECT_EQ(mBudget->CheckItem(ItemOver(300, 0), nullptr), cEditorBudget::kItemNoCurrency);
    EXPECT_EQ(mBudget->CheckItem(ItemOver(309, 9), nullptr), cEditorBudget::kItemAllowed);
    EXPECT_TRUE(mBudget->IsItemAllowed({309, kListType, kGroup}));
}

// The two counts pin the order down: rounding up before doubling would need 4 and refuse at 3, and
// dropping the fraction would need 2 and allow at 2.
TEST_F(EditorBudgetTest, TheMeasureIsRoundedUpAfterDoubling)
{
    FillCounters(10);
    cPropertyList* list = mManager.Make(400, kGroup);
    list->SetProperty(0x1234, ZoVariant(1.2f));
    mBudget->SetCount(4, 2);
    EXPECT_EQ(mBudget->CheckItem({400, kListType, kGroup}, nullptr), cEditorBudget::kItemOverLimit);
    mBudget->SetCount(4, 3); // 2 x 1.2 = 2.4 needs 3
    EXPECT_EQ(mBudget->CheckItem({400, kListType, kGroup}, nullptr), cEditorBudget::kItemAllowed);
}

// An item that says nothing about its kind counts as 1, so two copies need 2 of counter 3. A part
// level of 2 brings the quantity to 0, which fits even a count of 1.
TEST_F(EditorBudgetTest, TheKindQuantity)
{
    FillCounters(10);
    mBudget->SetCount(3, 1); // below two copies of quantity 1
    const Zo::ResourceKey plain{500, kListType, kGroup};
    mManager.Make(500, kGroup);
    EXPECT_EQ(mBudget->CheckItem(plain, nullptr), cEditorBudget::kItemOverLimit);
    cPropertyList* level = mManager.Make(501, kGroup);
    SetInt32(level, kPartLevel, 2); // quantity 0
    EXPECT_EQ(mBudget->CheckItem({501, kListType, kGroup}, nullptr), cEditorBudget::kItemAllowed);
    // A missing list: every property absent, quantity 1.
    EXPECT_EQ(mBudget->CheckItem({999, kListType, kGroup}, nullptr), cEditorBudget::kItemOverLimit);
    mBudget->SetCount(3, 2);
    EXPECT_EQ(mBudget->CheckItem({999, kListType, kGroup}, nullptr), cEditorBudget::kItemAllowed);
}

// Both refusals share the first title and description id and differ in the second, and only the
// one for currency sets mShowCurrency.
TEST_F(EditorBudgetTest, RefusalsFillTheReason)
{
    FillCounters(10);
    cItemAvailabilityInfo over;
    EXPECT_EQ(over.mColour, 0xFFFF0000u);
    EXPECT_EQ(mBudget->CheckItem(ItemOver(600, 1), &over), cEditorBudget::kItemOverLimit);
    EXPECT_EQ(over.mTitleIds[0], 0x496BFB26u);
    EXPECT_EQ(over.mTitleIds[1], 258u);
    EXPECT_EQ(over.mDescriptionIds[0], 0x496BFB26u);
    EXPECT_EQ(over.mDescriptionIds[1], 514u);
    EXPECT_EQ(over.mImageId, 0x22C4855Fu);
    EXPECT_EQ(over.mShowCurrency, 0);

    cItemAvailabilityInfo poor;
    // A leftover value, to show that a currency refusal resets the image to 0 rather than leaving
    // it alone.
    poor.mImageId = 77;
    EXPECT_EQ(mBudget->CheckItem(ItemOver(601, 0), &poor), cEditorBudget::kItemNoCurrency);
    EXPECT_EQ(poor.mTitleIds[1], 257u);
    EXPECT_EQ(poor.mDescriptionIds[1], 513u);
    EXPECT_EQ(poor.mImageId, 0u);
    EXPECT_EQ(poor.mShowCurrency, 1);
    EXPECT_EQ(poor.mColour, 0xFFFF0000u);
}

TEST_F(EditorBudgetTest, CheckItemRecordUsesTheRecordsKey)
{
    FillCounters(10);
    ItemOver(700, 0);
    auto* record = new cPaletteItemRecord;
    record->AddRef();
    // The record's key has type 0, unlike the keys ItemOver returns, yet the price of 11 must
    // still be found. If the list were not found, the item would be allowed.
    record->Init({700, 0, kGroup}, nullptr);
    EXPECT_EQ(mBudget->CheckItemRecord(record, nullptr), cEditorBudget::kItemNoCurrency);
    record->Release();
}

// A limit of 0 means no limit, so 1000 stays. Otherwise the clamp is applied to the new value: 12
// + 1 = 13 becomes 10.
TEST_F(EditorBudgetTest, LimitsClampOnTheNextChange)
{
    mBudget->SetLimit(1, 0);
    mBudget->SetCount(1, 1000);
    EXPECT_EQ(mBudget->GetCount(1), 1000);
    mBudget->SetCount(2, 12);
    mBudget->SetLimit(2, 10);
    EXPECT_EQ(mBudget->GetCount(2), 12); // a limit alone clamps nothing
    mBudget->AddToCount(2, 1);
    EXPECT_EQ(mBudget->GetCount(2), 10);
    mBudget->SetLimit(3, 10);
    mBudget->SetCount(3, 12);
    EXPECT_EQ(mBudget->GetCount(3), 10);
}

// Adding 0 or setting the value already held sends nothing, so exactly two messages arrive, in the
// order of the calls.
TEST_F(EditorBudgetTest, EveryChangeSendsTheBudgetAndTheIndex)
{
    mBudget->AddToCount(4, 0);
    EXPECT_TRUE(mChanges.mReceived.empty());
    mBudget->SetCount(4, 0); // unchanged
    EXPECT_TRUE(mChanges.mReceived.empty());
    mBudget->AddToCount(4, 3);
    mBudget->SetCount(2, -5);
    ASSERT_EQ(mChanges.mReceived.size(), 2u);
    EXPECT_EQ(mChanges.mReceived[0].mId, kMsgCounterChanged);
    EXPECT_EQ(mChanges.mReceived[0].mSource, mBudget);
    EXPECT_EQ(mChanges.mReceived[0].mCounter, 4u);
    EXPECT_EQ(mChanges.mReceived[1].mCounter, 2u);
    EXPECT_EQ(mBudget->GetCount(4), 3);
}

// The result is the sign of this counter against the linked one: 5 against 3 gives 1, 5 against 7
// gives -1. An unlinked counter compares as 0, and its link reads -1.
TEST_F(EditorBudgetTest, LinksCompare)
{
    EXPECT_EQ(mBudget->CompareWithLink(0), 0);
    mBudget->SetLink(0, 1);
    mBudget->SetLink(2, 6); // not a counter: ignored
    EXPECT_EQ(mBudget->GetLink(2), -1);
    mBudget->SetCount(0, 5);
    mBudget->SetCount(1, 3);
    EXPECT_EQ(mBudget->CompareWithLink(0), 1);
    mBudget->SetCount(1, 7);
    EXPECT_EQ(mBudget->CompareWithLink(0), -1);
    mBudget->SetCount(1, 5);
    EXPECT_EQ(mBudget->CompareWithLink(0), 0);
}

// With six counters, index 6 is the first one out of range. It reads as 0, so having at least 0 of
// it is true and at least 1 is false.
TEST_F(EditorBudgetTest, AnIndexPastTheCountersReadsZeroAndChangesNothing)
{
    mChanges.mReceived.clear();
    EXPECT_EQ(mBudget->GetCount(6), 0);
    mBudget->AddToCount(6, 5);
    mBudget->SetCount(99, 5);
    mBudget->SetLimit(6, 1);
    mBudget->ClampToLimit(6);
    mBudget->SetLink(6, 0);
    EXPECT_EQ(mBudget->GetCount(6), 0);
    EXPECT_EQ(mBudget->CompareWithLink(6), 0);
    EXPECT_FALSE(mBudget->HasAtLeast(6, 1));
    EXPECT_TRUE(mBudget->HasAtLeast(6, 0));
    EXPECT_EQ(mBudget->GetCounterCount(), 6u);
    EXPECT_TRUE(mChanges.mReceived.empty());
    // A budget of two counters: the item check reads counters 3 to 5 as 0 and refuses.
    mBudget->Resize(2);
    // Counters 0 and 1 are filled so that they cannot be the cause; the kind quantity needs 2 of
    // counter 3, which no longer exists.
    mBudget->SetCount(0, 10);
    mBudget->SetCount(1, 10);
    EXPECT_EQ(mBudget->CheckItem({999, kListType, kGroup}, nullptr), cEditorBudget::kItemOverLimit);
}

// Between checks the value that caused a refusal is reset or made harmless, so that a single
// counter decides the next answer.
TEST_F(EditorBudgetTest, CanAddPartCountsCopies)
{
    FillCounters(10);
    Part part;
    part.price = 10;
    part.q1 = 5;
    part.q2 = 5;
    part.measure = 2.4f; // 2 x 2.4 = 4.8 needs 5
    EXPECT_TRUE(mBudget->CanAddPart(&part));
    part.price = 11;
    EXPECT_FALSE(mBudget->CanAddPart(&part));
    part.price = 0;
    part.q1 = 6;
    EXPECT_FALSE(mBudget->CanAddPart(&part));
    part.once = true; // one copy: 6 fits
    EXPECT_TRUE(mBudget->CanAddPart(&part));
    part.once = false;
    part.q1 = 0;
    part.measure = 5.01f; // needs 11
    EXPECT_FALSE(mBudget->CanAddPart(&part));
    part.measure = 0;
    mBudget->SetCount(3, 1); // two copies need 2 on counter 3
    EXPECT_FALSE(mBudget->CanAddPart(&part));
    // Counter 3 still holds 1 from here on, so the kind has to stay 2 for the checks of counter 5
    // to mean anything.
    part.kind = 2; // kind 2 skips counter 3
    EXPECT_TRUE(mBudget->CanAddPart(&part));
    mBudget->SetCount(5, 1);
    EXPECT_FALSE(mBudget->CanAddPart(&part));
    // One copy needs just 1 of counter 5.
    part.once = true;
    EXPECT_TRUE(mBudget->CanAddPart(&part));
    EXPECT_FALSE(mBudget->CanAddPart(nullptr));
}
