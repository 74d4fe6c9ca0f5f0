#include "editor/tools/PartBudget.h"

#include "editor/parts/tests/support/PartTestTree.h"
#include "editor/tools/tests/support/RecordingMessageServer.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// A budget whose part keys have known costs (by instance id).
class KeyedBudget : public cPartBudget
{
public:
    std::map<uint32_t, cPartCosts> mKeyCosts;

protected:
    ~KeyedBudget() override = default;
    bool GetKeyCosts(const Zo::ResourceKey& key, cPartCosts& out) override
    {
        auto found = mKeyCosts.find(key.mInstance);
        if (found == mKeyCosts.end())
            return false;
        out = found->second;
        return true;
    }
};

class PartBudgetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mBudget = new KeyedBudget;
        mBudget->AddRef();
        mBudget->Resize(6);
    }
    void TearDown() override { mBudget->Release(); }
    // The counters announced so far, in order.
    std::vector<uint32_t> Announced() const
    {
        std::vector<uint32_t> counters;
        for (size_t i = 0; i < mServer.mReceived.size(); ++i)
        {
            EXPECT_EQ(mServer.mReceived[i].first, 0x03150C27u);
            const auto* message = mServer.Message<cCounterChangedMessage>(i);
            EXPECT_EQ(message->GetSource(), mBudget);
            counters.push_back(message->GetCounterId());
        }
        return counters;
    }
    void SetAll(int32_t value)
    {
        for (uint32_t i = 0; i < 6; ++i)
            mBudget->SetCount(i, value);
        mServer.Clear();
    }

    RecordingMessageServer mServer{std::initializer_list<uint32_t>{kMsgPartBudgetChanged}};
    KeyedBudget* mBudget = nullptr;
};

TEST_F(PartBudgetTest, ResizeClearsCountsCapsAndLinks)
{
    mBudget->SetCount(2, 5);
    mBudget->SetLimit(2, 3);
    mBudget->SetLink(2, 1);
    mBudget->Resize(4);
    EXPECT_EQ(mBudget->GetCounterCount(), 4u);
    for (uint32_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(mBudget->GetCount(i), 0);
        EXPECT_EQ(mBudget->GetLimit(i), 0);
        EXPECT_EQ(mBudget->GetLink(i), -1);
    }
}

TEST_F(PartBudgetTest, AddAnnouncesEveryNonZeroChangeAtOnce)
{
    mBudget->Add(1, 0);
    EXPECT_TRUE(Announced().empty());
    mBudget->Add(1, 5);
    mBudget->Add(1, -7);
    EXPECT_EQ(mBudget->GetCount(1), -2);
    EXPECT_EQ(Announced(), (std::vector<uint32_t>{1, 1}));
}

TEST_F(PartBudgetTest, SetCountAnnouncesOnlyAChange)
{
    mBudget->SetCount(3, 0);
    EXPECT_TRUE(Announced().empty());
    mBudget->SetCount(3, 9);
    mBudget->SetCount(3, 9);
    EXPECT_EQ(mBudget->GetCount(3), 9);
    EXPECT_EQ(Announced(), (std::vector<uint32_t>{3}));
}

TEST_F(PartBudgetTest, TheCapAppliesAtTheNextAddOrSetCount)
{
    mBudget->SetCount(0, 12);
    mBudget->SetLimit(0, 10);
    EXPECT_EQ(mBudget->GetCount(0), 12); // setting the cap does not clamp
    mBudget->Add(0, 1);
    EXPECT_EQ(mBudget->GetCount(0), 10);

    mBudget->SetLimit(1, 10);
    mBudget->SetCount(1, 12);
    EXPECT_EQ(mBudget->GetCount(1), 10);
    mBudget->SetCount(1, 4);
    EXPECT_EQ(mBudget->GetCount(1), 4);

    // A cap of 0 is no cap.
    mBudget->SetCount(2, 1000000);
    mBudget->Add(2, 1000000);
    EXPECT_EQ(mBudget->GetCount(2), 2000000);
}

TEST_F(PartBudgetTest, LinksCompareTheTwoCounters)
{
    mBudget->SetLink(0, 6);  // past the counters: ignored
    mBudget->SetLink(0, -1); // ignored too
    EXPECT_EQ(mBudget->GetLink(0), -1);
    EXPECT_EQ(mBudget->CompareWithLink(0), 0);
    mBudget->SetLink(9, 1); // no counter 9
    mBudget->SetLink(0, 5);
    EXPECT_EQ(mBudget->GetLink(0), 5);
    mBudget->SetCount(0, 4);
    mBudget->SetCount(5, 3);
    EXPECT_EQ(mBudget->CompareWithLink(0), 1);
    mBudget->SetCount(5, 6);
    EXPECT_EQ(mBudget->CompareWithLink(0), -1);
    mBudget->SetCount(5, 4);
    EXPECT_EQ(mBudget->CompareWithLink(0), 0);
}

TEST_F(PartBudgetTest, FitsComparesSigned)
{
    mBudget->SetCount(0, -3);
    EXPECT_TRUE(mBudget->Fits(0, -3));
    EXPECT_FALSE(mBudget->Fits(0, -2));
    EXPECT_FALSE(mBudget->Fits(6, -100)); // no such counter
}

TEST_F(PartBudgetTest, CanAddPartCountsAVertebraOnceAndOtherPartsTwice)
{
    PartTestTree tree;
    cEditorRigblock* limb = tree.Make();
    cEditorRigblock* vertebra = tree.Make({7});
    for (cEditorRigblock* part : {limb, vertebra})
    {
        part->mBlockInts[0] = 3; // cost
        part->mBlockInts[1] = 2; // limit value A
        part->mBlockInts[2] = 1; // limit value B
        part->mBlockInts[3] = 0; // counted as a part
        part->mBlockWeight = 1.5f; // complexity, rounded up to 2
    }
    // Enough for one of each cost, not for two.
    mBudget->SetCount(0, 3);
    mBudget->SetCount(1, 2);
    mBudget->SetCount(2, 1);
    mBudget->SetCount(3, 1);
    mBudget->SetCount(4, 2);
    mBudget->SetCount(5, 1);
    EXPECT_TRUE(mBudget->CanAddPart(vertebra));
    EXPECT_FALSE(mBudget->CanAddPart(limb));

    // Each counter in turn is the one that is short for the vertebra.
    const int32_t twice[] = {6, 4, 2, 2, 4, 2};
    for (uint32_t short_ = 0; short_ < 6; ++short_)
    {
        SCOPED_TRACE(short_);
        for (uint32_t i = 0; i < 6; ++i)
            mBudget->SetCount(i, twice[i] - (i == short_ ? 1 : 0));
        EXPECT_FALSE(mBudget->CanAddPart(limb));
        EXPECT_TRUE(mBudget->CanAddPart(vertebra));
    }
    for (uint32_t i = 0; i < 6; ++i)
        mBudget->SetCount(i, twice[i]);
    EXPECT_TRUE(mBudget->CanAddPart(limb));
    EXPECT_FALSE(mBudget->CanAddPart(nullptr));

    // A part of count kind 2 costs nothing on counter 3.
    limb->mBlockInts[3] = 2;
    mBudget->SetCount(3, 0);
    EXPECT_TRUE(mBudget->CanAddPart(limb));
}

TEST_F(PartBudgetTest, CheckPartRefusesWithTheEditorTexts)
{
    cPartCosts dear;
    dear.mCost[0] = 50;
    mBudget->mKeyCosts[0x111] = dear;
    mBudget->mKeyCosts[0x222] = cPartCosts{};
    SetAll(10);

    cPartRefusal refusal;
    EXPECT_EQ(mBudget->CheckPart(Zo::ResourceKey{0x111, 0, 0}, &refusal), 2);
    EXPECT_EQ(refusal.mShortTextIds[0], 0x496BFB26u);
    EXPECT_EQ(refusal.mShortTextIds[1], 257u);
    EXPECT_EQ(refusal.mLongTextIds[0], 0x496BFB26u);
    EXPECT_EQ(refusal.mLongTextIds[1], 513u);
    EXPECT_EQ(refusal.mMessageId, 0u);
    EXPECT_EQ(refusal.mbFromBudget, 1);
    EXPECT_FALSE(mBudget->CanAdd(Zo::ResourceKey{0x111, 0, 0}));
    EXPECT_EQ(mBudget->CheckPaletteItem(Zo::ResourceKey{0x111, 0, 0}, nullptr), 2);

    cPartRefusal untouched;
    EXPECT_EQ(mBudget->CheckPart(Zo::ResourceKey{0x222, 0, 0}, &untouched), 1);
    EXPECT_EQ(untouched.mbFromBudget, 0);
    EXPECT_EQ(untouched.mShortTextIds[1], 0u);
    EXPECT_TRUE(mBudget->CanAdd(Zo::ResourceKey{0x222, 0, 0}));
    EXPECT_TRUE(mBudget->CanAdd(Zo::ResourceKey{0x333, 0, 0})); // costs not known
}

// The counter store's item state, which the editor's counter display and budget meter ask of
// whichever budget they show, is the palette item check of the part budget: 2 for a part whose
// cost (50) is above counter 0 (10), 1 for one that fits or whose costs are not known.
TEST_F(PartBudgetTest, TheStoresItemStateIsThePaletteItemCheck)
{
    cPartCosts dear;
    dear.mCost[0] = 50;
    mBudget->mKeyCosts[0x111] = dear;
    mBudget->mKeyCosts[0x222] = cPartCosts{};
    SetAll(10);
    cBudgetCounters* store = mBudget;
    EXPECT_EQ(store->CheckItemState(Zo::ResourceKey{0x111, 0, 0}), 2);
    EXPECT_EQ(store->CheckItemState(Zo::ResourceKey{0x222, 0, 0}), 1);
    EXPECT_EQ(store->CheckItemState(Zo::ResourceKey{0x333, 0, 0}), 1);
    mBudget->SetCount(0, 50);
    EXPECT_EQ(store->CheckItemState(Zo::ResourceKey{0x111, 0, 0}), 1);
}

TEST_F(PartBudgetTest, TheLastReleaseDeletesTheBudget)
{
    auto* budget = new cPartBudget;
    EXPECT_EQ(budget->AddRef(), 1);
    EXPECT_EQ(budget->AddRef(), 2);
    EXPECT_EQ(budget->Release(), 1);
    EXPECT_EQ(budget->Release(), 0); // ASan reports a leak otherwise
}

} // namespace
