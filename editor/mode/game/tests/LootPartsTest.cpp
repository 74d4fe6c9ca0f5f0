// Loot parts in the game's editor: a made part takes a free item of its template, undo and
// redo free and fit items in step with the model, and the budget follows the loot messages.

#include "editor/mode/game/tests/support/GameEditorModeFixture.h"

#include "editor/mode/game/EditorHost.h"
#include "editor/mode/game/GamePartBudget.h"
#include "editor/mode/game/GameLimbToolSteps.h"
#include "editor/mode/game/LimbEndTool.h"
#include "editor/mode/game/WeaponPartTool.h"
#include "editor/model/placement/PlacementMessages.h"
#include "editor/parts/tests/support/FakeBlockData.h"
#include "editor/parts/tests/support/FakeEditorModelWorld.h"
#include "editor/tools/NullTool.h"
#include "editor/tools/PartBudget.h"
#include "editor/model/EditorCallbackTable.h"
#include "gameplay/rules/LootGeneration.h"
#include "testing/scope/tOnScopeEnd.h"

#include "app/kernel/DirectPropertyList.h"
#include "Core/AxlKernel/messaging/MessageBasicRC.h"

#include <gtest/gtest.h>

namespace {

using namespace gameeditortest;
using loot_test::Entry;
using loot_test::kClawAsset;
using loot_test::kHornAsset;

constexpr uint64_t kCreature = 77;
constexpr uint64_t kOtherCreature = 88;

struct LootParts : GameEditorFixture
{
    void SetUp() override
    {
        GameEditorFixture::SetUp();
        AppPropertyList().SetBool(kAppLootOwnershipRule, true);
        // Items 10 and 11 of template 100, item 12 of template 101 fitted to another creature.
        loot_test::SendUpdate(messages.mServer, 1, 0,
                              {Entry(10, 100, kClawAsset), Entry(11, 100, kClawAsset),
                               Entry(12, 101, kHornAsset, kOtherCreature)});
        EnterWithInventory(kCreature);
    }
    void TearDown() override
    {
        AppPropertyList().SetBool(kAppLootOwnershipRule, false);
        GameEditorFixture::TearDown();
    }
    cPartBudget& Budget() { return *mode->GetBudget(); }
    bool Create(uint64_t templateId, uint64_t itemId, cEditorRigblock*& part)
    {
        mode->SetPendingPaletteItem(templateId, itemId, 0);
        return mode->CreatePart(part, Zo::ResourceKey{1, 2, 3}, 0, 0, false);
    }
    void Send(uint32_t id, Zo::Messaging::IMessageRC* message) { mode->HandleMessage(id, message); }
};

TEST_F(LootParts, AMadePartTakesAFreeItemOfItsTemplate)
{
    cEditorRigblock* part = nullptr;
    ASSERT_TRUE(Create(100, 0, part));
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->GetLootItemId(), 10u);
    EXPECT_EQ(inventory->FindItem(10)->mCreatureId, kCreature);
    part->Release();

    // A palette entry of one item takes that item.
    ASSERT_TRUE(Create(100, 11, part));
    EXPECT_EQ(part->GetLootItemId(), 11u);
    EXPECT_EQ(inventory->FindItem(11)->mCreatureId, kCreature);
    part->Release();
}

TEST_F(LootParts, WithoutAFreeItemThePartIsTakenAwayAgain)
{
    cEditorRigblock* part = nullptr;
    ASSERT_TRUE(Create(100, 0, part));
    part->Release();
    ASSERT_TRUE(Create(100, 0, part));
    part->Release();
    ASSERT_EQ(mode->GetModel()->GetRigblockCount(), 2);

    // Template 100 has no free item left; template 101's one item is fitted elsewhere.
    for (uint64_t templateId : {100u, 101u})
    {
        part = nullptr;
        EXPECT_FALSE(Create(templateId, 0, part)) << templateId;
        EXPECT_EQ(part, nullptr);
        EXPECT_EQ(mode->GetModel()->GetRigblockCount(), 2) << templateId;
    }
}

TEST_F(LootParts, WithoutTheOwnershipRuleAPartIsMadeAsTheCommonModeMakesIt)
{
    AppPropertyList().SetBool(kAppLootOwnershipRule, false);
    cEditorRigblock* part = nullptr;
    ASSERT_TRUE(Create(100, 0, part));
    EXPECT_EQ(part->GetLootItemId(), 0u);
    EXPECT_EQ(inventory->FindItem(10)->mCreatureId, 0u);
    part->Release();
}

TEST_F(LootParts, UndoOverAStepThatFittedAnItemTwiceFreesItTwice)
{
    // Two parts that stand for item 10 (a step the inventory counts twice).
    mode->mCosts[10] = 30;
    for (int i = 0; i < 2; ++i)
    {
        auto* part = new cEditorRigblock;
        part->SetLootItemId(10);
        mode->GetModel()->AddRigblock(part);
    }
    inventory->SetItemCreature(10, kCreature);
    Budget().SetCount(9, 60);
    mode->PushUndo(false, nullptr);
    ASSERT_EQ(mode->GetUndoPosition(), 2);

    mode->Undo(false, true);
    EXPECT_EQ(mode->GetUndoPosition(), 1);
    EXPECT_EQ(Budget().GetCount(9), 0); // twice the cost of 30
    EXPECT_EQ(inventory->FindItem(10)->mCreatureId, 0u);

    // Redo fits it again to the creature being edited, whatever the model's key says.
    mode->GetModel()->mKey = Zo::ResourceKey{0x5555, 0, 0};
    mode->Redo();
    EXPECT_EQ(Budget().GetCount(9), 60);
    EXPECT_EQ(inventory->FindItem(10)->mCreatureId, kCreature);
}

// The game's price of a part is its loot item's value: template 100's items are worth 30, the
// others 45 (the items' own loot data is not in the test catalogue).
LootInventory* gPricedInventory = nullptr;
bool PriceByTemplate(const cLootTemplate& record, Gameplay::cLootItemInfo& info)
{
    info.mPrice = record.mTemplateId == 100 ? 30 : 45;
    return true;
}

TEST_F(LootParts, ABudgetThatPaysForThePartsDeductsTheValueOfTheLootPartsMadeInTheEdit)
{
    auto* info = new cGameCreatureInfo;
    info->AddRef();
    info->mCreatureId = kCreature;
    info->mbDeductCosts = 1;
    info->SetInventoryOwner(inventory);
    mode->SetCreatureInfo(info);
    info->Release();
    const cEditorCallbackTable saved = *GetEditorCallbackTable();
    const auto previousInventory = EditorHostGame().mInventory;
    const auto previousLootInfo = EditorHostGame().mBuildLootInfo;
    gPricedInventory = inventory;
    EditorHostGame().mInventory = [] { return gPricedInventory; };
    EditorHostGame().mBuildLootInfo = &PriceByTemplate;
    InstallEditorCostCallbacks();
    // The fixture's inventory goes at its tear-down: nothing that prices a part may reach it
    // afterwards, however this test ends.
    const Zo::Test::tOnScopeEnd restore{[&] {
        *GetEditorCallbackTable() = saved;
        EditorHostGame().mInventory = previousInventory;
        EditorHostGame().mBuildLootInfo = previousLootInfo;
        gPricedInventory = nullptr;
    }};

    // Items 10 and 11 (template 100) made into parts; a plain part beside them has no item, so
    // the game prices it 0 whatever its stored price.
    cEditorRigblock* part = nullptr;
    ASSERT_TRUE(Create(100, 0, part));
    EXPECT_EQ(part->mSavedIds[0], 10u); // the item's id is the part's attribute id, as saved
    part->Release();
    ASSERT_TRUE(Create(100, 0, part));
    part->Release();
    auto* plain = new cEditorRigblock;
    plain->mBlockInts[0] = 40;
    mode->GetModel()->AddRigblock(plain);

    OV::MessageBasicRC budget(0x90A03FDFu);
    budget.SetUInt32(0, 5000);
    Send(0x90A03FDFu, &budget);
    EXPECT_EQ(Budget().GetCount(0), 5000 - 30 - 30);
}

TEST_F(LootParts, TheBudgetFollowsTheLootMessages)
{
    Budget().SetCount(8, 100);
    Budget().SetCount(9, 50);

    // A saved creature's cost comes off the limit; a reply that is not ok changes nothing.
    cWebCreatureUpdateReply saved;
    saved.mOk = true;
    saved.mAssetValue = 90; // the version, not the cost
    saved.mNumber = 70;
    saved.mCost = 20;
    OV::MessageBasicRC* fitted = nRecordMessage::Make(kMsgCreatureUpdated, &saved);
    fitted->AddRef();
    Send(kMsgCreatureUpdated, fitted);
    EXPECT_EQ(Budget().GetCount(8), 80);
    saved.mOk = false;
    Send(kMsgCreatureUpdated, fitted);
    EXPECT_EQ(Budget().GetCount(8), 80);
    fitted->Release();

    OV::MessageBasicRC limit(0x90A03FDFu);
    limit.SetUInt32(0, 300);
    Send(0x90A03FDFu, &limit);
    EXPECT_EQ(Budget().GetCount(8), 300);

    for (float total : {12.0f, -5.0f, 0.0f})
    {
        const float centre[3] = {0, 0, 0};
        cEditorPartsRemovedMessage removed(total, centre);
        Send(kMsgEditorPartsRemoved, &removed);
    }
    EXPECT_EQ(Budget().GetCount(9), 38); // only the positive total counts
}

TEST_F(LootParts, ARemovedLootPartFreesItsItem)
{
    cEditorRigblock* part = nullptr;
    ASSERT_TRUE(Create(100, 0, part));
    cEditorPartRemovedMessage removed(part, 0, 0, true);
    Send(kMsgEditorPartRemoved, &removed);
    EXPECT_EQ(inventory->FindItem(10)->mCreatureId, 0u);
    part->Release();
}

TEST_F(LootParts, MatchingTemplatesOncePerMatchingPart)
{
    cEditorRigblock* a = nullptr;
    cEditorRigblock* b = nullptr;
    ASSERT_TRUE(Create(100, 0, a));
    ASSERT_TRUE(Create(100, 0, b));
    auto* plain = new cEditorRigblock;
    mode->GetModel()->AddRigblock(plain);
    OV::MessageBasicRC hovered(0x0A0B5BACu);
    hovered.SetUInt64(0, 100);
    Send(0x0A0B5BACu, &hovered);
    EXPECT_EQ(mode->GetMatchingTemplates(), (std::vector<uint64_t>{100, 100}));
    // The end of a hover empties them while no part is current.
    Send(0x0A0B5BADu, nullptr);
    EXPECT_TRUE(mode->GetMatchingTemplates().empty());
    a->Release();
    b->Release();
}

TEST_F(LootParts, AStoredValiditySetsEveryChangedBitAndResetsTheCapacities)
{
    cGameCreatureInfo* info = mode->GetGameCreatureInfo();
    ASSERT_NE(info, nullptr);
    std::fill(std::begin(info->mSlotCapacities), std::end(info->mSlotCapacities), 4u);
    mode->SetLootChanged(true);
    mode->PushUndo(false, nullptr);
    EXPECT_TRUE(mode->GetChangedStatistics().all());
    EXPECT_EQ(mode->GetChangedStatistics().size(), 112u);
    for (uint32_t capacity : info->mSlotCapacities)
        EXPECT_EQ(capacity, 1u);
    EXPECT_EQ(mode->IsLootChanged(), 0);
}

} // namespace

namespace {

// A tool whose gesture changed the model.
struct cChangedTool final : cNullTool
{
    cChangedTool() { mbChanged = true; }
};

TEST_F(LootParts, TakingOffTwoFootPartsThatAreTwinsHandlesOneAndPushesOneStep)
{
    auto* left = new cEditorRigblock;
    auto* right = new cEditorRigblock;
    auto* other = new cEditorRigblock;
    left->SetLootItemId(10);
    right->SetLootItemId(10);
    other->SetLootItemId(11);
    left->SetTwin(right);
    for (cEditorRigblock* part : {left, right, other})
        mode->GetModel()->AddRigblock(part);
    mode->mHighlightedParts = {10};
    const size_t steps = mode->GetUndoCount();
    mode->HandleMessage(0x0A4422D5u, nullptr);
    EXPECT_EQ(mode->mTakenOff, (std::vector<cEditorRigblock*>{left}));
    EXPECT_EQ(mode->GetUndoCount(), steps + 1);

    // Nothing highlighted: nothing taken off and no step.
    mode->mTakenOff.clear();
    mode->mHighlightedParts.clear();
    mode->HandleMessage(0x0A4422D5u, nullptr);
    EXPECT_TRUE(mode->mTakenOff.empty());
    EXPECT_EQ(mode->GetUndoCount(), steps + 1);
}

// Live parts of the edited model: a limb (which asks for a replacement when its end part
// leaves) holding a loot foot with a claw on it, and a loot weapon.
struct LootTakeOff : LootParts
{
    static constexpr uint32_t kBlock = 0x4444u;
    static constexpr uint32_t kFootBlock = 0x4447u;
    static constexpr uint32_t kWeaponBlock = 0x4448u;
    static constexpr uint32_t kGroup = 0x40626000u;

    void SetUp() override
    {
        LootParts::SetUp();
        for (uint32_t block : {kBlock, kFootBlock, kWeaponBlock})
            blocks.Block(block, kGroup);
        leg = Live({5});
        foot = Live({cEditorRigblock::kFlagSnapped});
        claw = Live();
        weapon = Live();
        leg->AddChild(foot);
        foot->AddChild(claw);
        leg->AddChild(weapon);
        foot->SetLootItemId(10);
        weapon->SetLootItemId(11);
        foot->mPosition[0] = -0.5f;
        weapon->mPosition[0] = 0.5f;
        weapon->mPosition[2] = 0.25f;
    }
    cEditorRigblock* Live(std::initializer_list<int> bits = {})
    {
        auto* part = new cEditorRigblock;
        EXPECT_TRUE(part->Setup(kBlock, kGroup, &world, nullptr, 1.0f, true, true, true));
        for (int bit : bits)
            part->SetFlag(bit, true);
        mode->GetModel()->AddRigblock(part);
        return part;
    }
    static cEditorRigblock* ChildOfBlock(const cEditorRigblock* parent, uint32_t block)
    {
        for (cEditorRigblock* child : parent->GetChildren())
            if (child->mBlockInstanceId == block)
                return child;
        return nullptr;
    }

    FakeBlockData blocks;
    FakeEditorModelWorld world;
    cEditorRigblock* leg = nullptr;
    cEditorRigblock* foot = nullptr;
    cEditorRigblock* claw = nullptr;
    cEditorRigblock* weapon = nullptr;
};

TEST_F(LootTakeOff, AFootTakenOffLeavesTheLimbRecordsFootWithItsChildren)
{
    const Zo::ResourceKey footKey{kFootBlock, 0, kGroup};
    foot->AddRef();
    mode->TakeOffLootPart(foot, cAppModeEditor::kPartFoot, &footKey);
    EXPECT_EQ(foot->GetModel(), nullptr);
    cEditorRigblock* made = ChildOfBlock(leg, kFootBlock);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetModel(), mode->GetModel());
    EXPECT_TRUE(made->HasFlag(cEditorRigblock::kFlagSnapped));
    EXPECT_EQ(made->mPosition[0], -0.5f);
    EXPECT_EQ(made->GetLootItemId(), 0u);
    EXPECT_EQ(claw->GetParent(), made);
    foot->Release();
}

TEST_F(LootTakeOff, AWeaponTakenOffLeavesTheDefaultWeaponWhereItStood)
{
    // From the limb record, on the weapon's side; without one, from the weapon's own linked block.
    const Zo::ResourceKey weaponKey{kWeaponBlock, 0, kGroup};
    weapon->AddRef();
    mode->TakeOffLootPart(weapon, cAppModeEditor::kPartWeapon, &weaponKey);
    EXPECT_EQ(weapon->GetModel(), nullptr); // the loot weapon is gone
    EXPECT_EQ(std::count(leg->GetChildren().begin(), leg->GetChildren().end(), weapon), 0);
    weapon->Release();
    cEditorRigblock* made = ChildOfBlock(leg, kWeaponBlock);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetModel(), mode->GetModel());
    EXPECT_EQ(made->mPosition[0], 0.5f);
    EXPECT_EQ(made->mPosition[2], 0.25f);
    EXPECT_EQ(made->GetSide(), 1);

    made->SetLootItemId(11);
    made->mLinkedBlockKey[0] = kFootBlock;
    made->mLinkedBlockKey[2] = kGroup;
    mode->TakeOffLootPart(made, cAppModeEditor::kPartWeapon, nullptr);
    EXPECT_NE(ChildOfBlock(leg, kFootBlock), nullptr);
    EXPECT_EQ(ChildOfBlock(leg, kWeaponBlock), nullptr);
}

TEST_F(LootParts, OneMessageNeverReachesTheCommonHandler)
{
    mode->mCommonMessages.clear();
    EXPECT_FALSE(mode->HandleMessage(0x05132389u, nullptr));
    EXPECT_TRUE(mode->mCommonMessages.empty());
    // The game's own messages go on to it after their step.
    mode->HandleMessage(0x0A0B5BADu, nullptr);
    EXPECT_EQ(mode->mCommonMessages, (std::vector<uint32_t>{0x0A0B5BADu}));
}

TEST_F(LootParts, ADropInTheHighlightedSlotSetsLootChangedAndLetsTheModelMirror)
{
    mode->GetModel()->SetMirrorEdits(0); // a model that does not mirror edits
    cEditorRigblock* part = nullptr;
    ASSERT_TRUE(Create(100, 0, part));
    part->SetFlag(20, true); // may stand outside the build volume
    mode->SetCurrentPart(part);
    mode->SetAsymmetricPress(true);
    auto* tool = new cChangedTool;
    tool->AddRef();
    mode->mpCurrentTool = tool;
    EXPECT_FALSE(mode->CanMirror());
    mode->RecordLootDrop();
    EXPECT_EQ(mode->mSlotDrops, (std::vector<std::pair<bool, uint64_t>>{{false, 10}}));
    EXPECT_EQ(mode->IsLootChanged(), 1);
    EXPECT_TRUE(mode->CanMirror());

    // Without the asymmetric press nothing is recorded.
    mode->SetLootChanged(false);
    mode->mSlotDrops.clear();
    mode->SetAsymmetricPress(false);
    mode->RecordLootDrop();
    EXPECT_TRUE(mode->mSlotDrops.empty());
    EXPECT_EQ(mode->IsLootChanged(), 0);
    part->Release();
}

TEST_F(LootParts, APressOnAFootGetsTheRestrictedLimbToolWithTheCreaturesFootKey)
{
    mode->mbLimbSteps = true;
    mode->mbHasCreatureData = true;
    mode->mCreatureData.mFootKey = Zo::ResourceKey{0xF001, 1, 2};
    mode->mCreatureData.mWeaponKey = Zo::ResourceKey{0xAE01, 1, 2};
    mode->mSettings.mEnabledTools = {cAppModeEditor::kToolLimbEnd, cAppModeEditor::kToolWeapon};
    auto* foot = new cEditorRigblock;
    foot->SetFlag(45, true);
    auto* weapon = new cEditorRigblock;
    mode->GetModel()->AddRigblock(foot);
    mode->GetModel()->AddRigblock(weapon);
    mode->mPartKinds[foot] = cAppModeEditor::kPartFoot;
    mode->mPartKinds[weapon] = cAppModeEditor::kPartWeapon;
    const float point[3] = {1, 2, 3};

    mode->SetCurrentPart(foot);
    mode->ChooseTool(1000, 0, point, cEditorPickRecord{}, false, nullptr);
    auto* limb = dynamic_cast<cLimbEndTool*>(mode->GetCurrentTool());
    ASSERT_NE(limb, nullptr);
    EXPECT_TRUE(limb->IsRestricted());
    EXPECT_EQ(limb->GetSlotKey().mInstance, 0xF001u);
    EXPECT_EQ(limb->GetActivePart(), foot);

    mode->SetCurrentPart(weapon);
    mode->ChooseTool(1000, 0, point, cEditorPickRecord{}, false, nullptr);
    auto* held = dynamic_cast<cWeaponPartTool*>(mode->GetCurrentTool());
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->GetHolderKey().mInstance, 0xAE01u);

    // Without the weapon tool enabled the common tools serve.
    mode->mSettings.mEnabledTools = {cAppModeEditor::kToolLimbEnd};
    mode->ReleaseCurrentTool();
    mode->ChooseTool(1000, 0, point, cEditorPickRecord{}, false, nullptr);
    EXPECT_EQ(dynamic_cast<cWeaponPartTool*>(mode->GetCurrentTool()), nullptr);
    mode->ReleaseCurrentTool();
    mode->SetCurrentPart(nullptr);
}

TEST_F(LootParts, TheModesOwnLimbStepsMakeTheFootAndWeaponTools)
{
    mode->mbModelLimbSteps = true;
    ILimbToolSteps* steps = mode->GetLimbToolSteps();
    ASSERT_NE(dynamic_cast<cGameLimbToolSteps*>(steps), nullptr);
    EXPECT_EQ(mode->GetLimbToolSteps(), steps); // made once
    mode->mSettings.mEnabledTools = {cAppModeEditor::kToolLimbEnd, cAppModeEditor::kToolWeapon};
    auto* foot = new cEditorRigblock;
    foot->SetFlag(44, true);
    auto* weapon = new cEditorRigblock;
    mode->GetModel()->AddRigblock(foot);
    mode->GetModel()->AddRigblock(weapon);
    mode->mPartKinds[foot] = cAppModeEditor::kPartGrasper;
    mode->mPartKinds[weapon] = cAppModeEditor::kPartWeapon;
    const float point[3] = {0, 0, 0};

    mode->SetCurrentPart(foot);
    mode->ChooseTool(1000, 0, point, cEditorPickRecord{}, false, nullptr);
    auto* limb = dynamic_cast<cLimbEndTool*>(mode->GetCurrentTool());
    ASSERT_NE(limb, nullptr);
    EXPECT_EQ(limb->GetActivePart(), foot);

    mode->SetCurrentPart(weapon);
    mode->ChooseTool(1000, 0, point, cEditorPickRecord{}, false, nullptr);
    EXPECT_NE(dynamic_cast<cWeaponPartTool*>(mode->GetCurrentTool()), nullptr);
    mode->ReleaseCurrentTool();
    mode->SetCurrentPart(nullptr);
}

} // namespace

namespace {

TEST_F(LootParts, FittedLootSetsTheSlotCapacitiesOfItsAssets)
{
    // Template 100's base asset 0xA1 and second modifier 0xA3; 0xA2 is in no catalog.
    cWebPartRecord entry = Entry(30, 300, kClawAsset);
    entry.mPrefixAssetId = 0xA1;
    entry.mPrefixSecondaryAssetId = 0xA2;
    entry.mSuffixAssetId = 0xA3;
    loot_test::SendUpdate(messages.mServer, 1, 0, {entry});
    mode->mContributions[0xA1] = {{5, 3}, {7, 6}};
    mode->mContributions[0xA3] = {{5, 4}, {99, 8}};
    cGameCreatureInfo* info = mode->GetGameCreatureInfo();
    const uint32_t slots[5] = {5, 9, 7, 0, 11};
    std::copy(std::begin(slots), std::end(slots), info->mSlotIds);

    mode->RefreshSlotCapacities();
    EXPECT_EQ(std::vector<uint32_t>(info->mSlotCapacities, info->mSlotCapacities + 5),
              (std::vector<uint32_t>{1, 1, 1, 1, 1}));

    auto* part = new cEditorRigblock;
    part->SetLootItemId(30);
    mode->GetModel()->AddRigblock(part);
    mode->RefreshSlotCapacities();
    EXPECT_EQ(std::vector<uint32_t>(info->mSlotCapacities, info->mSlotCapacities + 5),
              (std::vector<uint32_t>{4, 1, 6, 1, 1}));
}

} // namespace
