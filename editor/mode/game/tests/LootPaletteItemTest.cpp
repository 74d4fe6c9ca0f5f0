/*
 * Drives a palette's loot item and the handlers of a loot slot through hover, press, refresh and
 * messages, and checks their look, tooltips, sounds and messages. SetUp points the process-wide
 * hooks (message manager, host inventory, tooltip view and budget) at fixture members, and
 * TearDown takes them back. The budget returns gAnswer, so a test sets that first and then calls
 * the item, which asks again on hover, press and material update. The item reads what it stands
 * for from the shared mData, which tests may change between calls.
 */
#include "editor/mode/game/LootPaletteItem.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "editor/mode/game/EditorHost.h"
#include "editor/mode/game/GamePartBudget.h"
#include "editor/mode/game/LootInventory.h"
#include "editor/mode/game/LootPaletteItemData.h"
#include "editor/mode/game/LootSlotHandlers.h"
#include "editor/mode/game/LootSlotPanel.h"
#include "editor/mode/game/tests/LootTestCatalogue.h"
#include "editor/mode/game/tests/TreeWindow.h"
#include "editor/tools/PartBudget.h"
#include "editor/ui/EditorUINeighbours.h"
#include "ui/flash/IUISounds.h"

#include <gtest/gtest.h>

using namespace loot_test;
using namespace game_test;

namespace {

// Compared as a whole string, so a change to any parameter shows up here.
constexpr const char* kBlink =
    "ui_material_blink -color (1.0,0.5,0.5) -frequency .00000001 -intensity 2.0 -func 1 -func_inv 1";

// Global because the budget lambda captures nothing. SetUp does not reset it, so a test that
// depends on the answer has to set it first.
int32_t gAnswer = 1;
LootInventory* gInventory = nullptr;

// The lists other than mNames and mClosed grow together, one entry per item tooltip. mNames also
// takes the names of comparisons, so its indexes match the others only while no comparison has
// opened.
class Tooltips final : public ILootTooltipView
{
public:
    void ShowEditorLootTooltip(const cLootItem& item, const cLootTemplate&, const cLootTemplate* compare,
                               const float anchor[2], const std::string& name, const std::u16string* label,
                               uint32_t colour, bool compareFlag, float (&)[2]) override
    {
        mNames.push_back(name);
        mItems.push_back(item.mItemId);
        // The text "(none)" marks a null label, which keeps it apart from an empty one.
        mLabels.push_back(label ? *label : u"(none)");
        mAnchors.push_back({anchor[0], anchor[1]});
        mColours.push_back(colour);
        mCompared.push_back(compare != nullptr || compareFlag);
    }
    void ShowEditorComparisonLootTooltip(const cLootItem&, const cLootTemplate&, const std::string& name, float (&)[2],
                                         const std::u16string&, uint32_t) override
    {
        mNames.push_back(name);
    }
    void CloseLootTooltip(const std::string& name) override { mClosed.push_back(name); }

    std::vector<std::string> mNames;
    std::vector<uint64_t> mItems;
    std::vector<std::u16string> mLabels;
    std::vector<std::vector<float>> mAnchors;
    std::vector<uint32_t> mColours;
    std::vector<bool> mCompared;
    std::vector<std::string> mClosed;
};

class Sounds final : public nAudio::IUISounds
{
public:
    void StartSound(uint32_t id, uint32_t) override { mStarted.push_back(id); }
    uint32_t GetCurrentValue() override { return 0; }
    std::vector<uint32_t> mStarted;
};

class Recorder final : public Zo::Messaging::IHandler
{
public:
    bool HandleMessage(uint32_t id, Zo::Messaging::IMessageRC* message) override
    {
        mIds.push_back(id);
        // Messages of other types are recorded by id alone, so mTemplates can be shorter than
        // mIds.
        if (const auto* hover = dynamic_cast<const cLootSlotHoverMessage*>(message))
            mTemplates.push_back(hover->mTemplateId);
        // False leaves the message unconsumed, so recording does not keep it from other handlers.
        return false;
    }
    std::vector<uint32_t> mIds;
    std::vector<uint64_t> mTemplates;
};

class LootPaletteItemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Copies of the whole structures, taken before anything is overwritten, so that a test may
        // change any hook and TearDown still restores it.
        mSavedNeighbours = EditorUINeighbours();
        mSavedGame = EditorHostGame();
        mPreviousServer = GetMessageManager();
        // Set before the item's Init, since a later test sends a counter change through mAppServer
        // and expects the item to react.
        SetMessageManager(&mAppServer);
        gInventory = &mInventory;
        EditorHostGame().mInventory = [] { return gInventory; };
        // The inventory is a fixture member and not a heap object. This extra reference is held
        // for its whole life, so paired AddRef and Release calls by its users do not bring the
        // count to zero.
        mInventory.AddRef();
        mInventory.RegisterMessages();
        // Claw 10 of template 100 worn by creature 5, claw 11 free.
        SendUpdate(mMessages.mServer, 1, 0, {Entry(10, 100, kClawAsset, 5), Entry(11, 100, kClawAsset)});
        LootPaletteItem::SetTooltipView(&mTooltips);
        cLootSlotTooltipHandler::SetTooltipView(&mTooltips);
        // The refusal text is written only for answers other than 1 and only if the caller passed
        // a place for it. It should turn up as the tooltip's label.
        LootPaletteItem::SetBudget({[](const cLootItemKey&, cPartRefusal* refusal) {
                                        if (refusal && gAnswer != 1)
                                            refusal->mShortText.SetText(u"Too many claws", true);
                                        return gAnswer;
                                    },
                                    nullptr});
        const float area[4] = {100, 50, 140, 90};
        mWindow.SetArea(area);
        mData = new cLootPaletteItemData;
        mData->AddRef();
        mData->mPartKey = {0x77, 0, 0};
        mData->mTemplateId = 100;
        mData->mItemId = 11;
        mItem = new LootPaletteItem;
        mItem->AddRef();
        mItem->Init(mData->mPartKey, &mWindow, &mPalette, 0xB2E18705u, mData, nullptr, true);
    }
    void TearDown() override
    {
        // Shutdown closes the item's tooltip through the view, so it has to run before the view is
        // cleared below.
        mItem->Shutdown();
        mItem->Release();
        mData->Release();
        LootPaletteItem::SetBudget({});
        LootPaletteItem::SetTooltipView(nullptr);
        cLootSlotTooltipHandler::SetTooltipView(nullptr);
        cLootSlotTooltipHandler::SetRarityColour(nullptr);
        // The globals go back before the fixture members they point at are destroyed.
        SetMessageManager(mPreviousServer);
        EditorHostGame() = mSavedGame;
        EditorUINeighbours() = mSavedNeighbours;
    }

    sEditorUINeighbours mSavedNeighbours;
    sEditorHostGame mSavedGame;
    Zo::Messaging::MessageServer* mPreviousServer = nullptr;
    // Separate from mMessages.mServer: this one carries the application's messages, the other
    // feeds the inventory.
    Zo::Messaging::MessageServer mAppServer;
    Catalogue mCatalogue;
    Messages mMessages;
    LootInventory mInventory{&mMessages.mServer, &Catalogue::Find};
    Tooltips mTooltips;
    TreeWindow mWindow;
    TreeWindow mPalette;
    cLootPaletteItemData* mData = nullptr;
    LootPaletteItem* mItem = nullptr;
};

TEST_F(LootPaletteItemTest, TheBudgetsAnswerSetsTheLookOnHover)
{
    struct Case
    {
        int32_t answer;
        float scale;
        bool hovering;
        std::u16string label;
        const char* material;
    };
    const Case cases[] = {
        {1, 1.0f, true, u"(none)", "ui_material_default"},
        {2, 0.75f, false, u"Too many claws", kBlink}, // owned but not to be used
        {3, 0.75f, false, u"Too many claws", kBlink},
    };
    const float base = mItem->GetTargetScale(); // the cell's own scale, at state scale 1
    for (const Case& c : cases)
    {
        gAnswer = c.answer;
        mItem->OnHoverBegin();
        EXPECT_FLOAT_EQ(mItem->GetTargetScale(), base * c.scale) << c.answer;
        // A refused item does not count as hovered, although its tooltip still opens to give the
        // reason.
        EXPECT_EQ(mItem->IsHovering(), c.hovering) << c.answer;
        ASSERT_FALSE(mTooltips.mLabels.empty());
        EXPECT_EQ(mTooltips.mLabels.back(), c.label) << c.answer;
        // The data names item 11, but the tooltip looks the item up by template and gets 10.
        EXPECT_EQ(mTooltips.mItems.back(), 10u); // the first listed item of the template
        // The material is not part of the hover; this call asks the budget again.
        mItem->UpdateMaterial();
        EXPECT_EQ(mItem->GetWantedMaterial(), c.material) << c.answer;
        // Ends the hover in each round, so the next answer starts from an item that is not
        // hovered.
        mItem->OnHoverEnd();
        EXPECT_FALSE(mItem->IsHovering());
    }
    // The tooltip opens 1.3 widths right of the item's left edge, in red.
    EXPECT_FLOAT_EQ(mTooltips.mAnchors.back()[0], 100.0f + 1.3f * 40.0f);
    EXPECT_EQ(mTooltips.mColours.back(), 0xFFFF0000u);
}

TEST_F(LootPaletteItemTest, ALockedAnswerLeavesTheLookAndNoBudgetIsNotUsableOnHover)
{
    const float base = mItem->GetTargetScale();
    // Answer 2 first gives the blinking material. If it is still there after answer 4, then 4
    // changed nothing.
    gAnswer = 2;
    mItem->UpdateMaterial();
    gAnswer = 4;
    mItem->UpdateMaterial();
    EXPECT_EQ(mItem->GetWantedMaterial(), kBlink);
    // Without a budget the two paths differ: the hover takes the item as not usable and shrinks
    // it, while the material takes it as usable. gAnswer is still 4 but is no longer read.
    LootPaletteItem::SetBudget({});
    mItem->OnHoverBegin();
    EXPECT_FLOAT_EQ(mItem->GetTargetScale(), base * 0.75f);
    mItem->UpdateMaterial();
    EXPECT_EQ(mItem->GetWantedMaterial(), "ui_material_default"); // usable for its material
}

TEST_F(LootPaletteItemTest, ACounterChangeRefreshesTheMaterialWithoutConsumingIt)
{
    gAnswer = 3;
    // The message lives on the stack, so the test holds a reference of its own and the count stays
    // above zero while handlers take and drop theirs.
    Zo::Messaging::MessageRC changed;
    changed.AddRef();
    mAppServer.Send(0x03150C27u, &changed);
    EXPECT_EQ(mItem->GetWantedMaterial(), kBlink);
    // Called directly to see the return value: false lets other items that listen for the same id
    // refresh as well.
    EXPECT_FALSE(mItem->HandleMessage(0x03150C27u, &changed));
    gAnswer = 1;
    mAppServer.Send(0x03150C27u, &changed);
    EXPECT_EQ(mItem->GetWantedMaterial(), "ui_material_default");
}

TEST_F(LootPaletteItemTest, EachTooltipHasANewNameAndTheOldOneIsClosedFirst)
{
    mItem->OnHoverBegin();
    // No OnHoverEnd comes between the two hovers, so the second has to close the first tooltip
    // itself.
    mItem->OnHoverBegin();
    // Two names for two hovers also show that no comparison opened, because the view would have
    // listed its name here.
    ASSERT_EQ(mTooltips.mNames.size(), 2u);
    EXPECT_NE(mTooltips.mNames[0], mTooltips.mNames[1]);
    ASSERT_FALSE(mTooltips.mClosed.empty());
    EXPECT_EQ(mTooltips.mClosed[0], mTooltips.mNames[0]);
    mItem->Shutdown();
    // Both names are closed, the one with "alt" last, even though no comparison was open.
    EXPECT_EQ(mTooltips.mClosed.back(), mTooltips.mNames[1] + "alt");
    EXPECT_TRUE(mItem->GetTooltipName().empty());
}

TEST_F(LootPaletteItemTest, APressSoundsByTheAnswerAndAUsableItemStartsADrag)
{
    Sounds sounds;
    EditorUINeighbours().mpSounds = &sounds;
    // The usable answer stands last on purpose: it leaves the item dragging, which the check after
    // the loop relies on. Answer 5 neither sounds nor drags.
    const struct
    {
        int32_t answer;
        std::vector<uint32_t> sounds;
        bool dragging;
    } cases[] = {
        {2, {0x4FC39619u}, false},
        {3, {0xDC91625Au}, false},
        {5, {}, false},
        {1, {0xE5469985u}, true},
    };
    for (const auto& c : cases)
    {
        // Cleared in each round, so the comparison below sees the sounds of one press only.
        sounds.mStarted.clear();
        gAnswer = c.answer;
        mItem->OnPress();
        EXPECT_EQ(sounds.mStarted, c.sounds) << c.answer;
        EXPECT_EQ(mItem->IsDragging(), c.dragging) << c.answer;
    }
    EXPECT_TRUE(mItem->IsActive()); // while dragging
}

TEST_F(LootPaletteItemTest, TheGamesPartBudgetRefusesAFittedItem)
{
    auto* budget = new cGamePartBudget([] { return gInventory; }, [](OV::cAsset*) { return std::string("Weapon"); });
    LootPaletteItem::SetPartBudget(budget);
    // The rule is an application-wide property and TearDown does not reset it. The checks here are
    // all EXPECT, which do not leave the test early, so the lines that undo it are reached.
    AppPropertyList().SetBool(kAppLootOwnershipRule, true);
    const float base = mItem->GetTargetScale();
    // The item reads the id from mData at hover time, so changing it is enough and no second Init
    // is needed.
    mData->mItemId = 10; // fitted to creature 5
    mItem->OnHoverBegin();
    EXPECT_FLOAT_EQ(mItem->GetTargetScale(), base * 0.75f);
    mItem->OnHoverEnd();
    mData->mItemId = 11; // free
    mItem->OnHoverBegin();
    // Back at full scale, so the smaller scale of the refused hover does not stick.
    EXPECT_FLOAT_EQ(mItem->GetTargetScale(), base);
    AppPropertyList().SetBool(kAppLootOwnershipRule, false);
    LootPaletteItem::SetPartBudget(nullptr);
}

TEST_F(LootPaletteItemTest, TheItemAnswersItsFourIdsAndReadsItsData)
{
    for (uint32_t id : {0x08DB06A9u, 0x2F009DD0u, 0xEE3F516Eu, 0x31E56741u})
        EXPECT_NE(mItem->Cast(id), nullptr) << std::hex << id;
    // An id the item does not know gives null and not some default interface.
    EXPECT_EQ(mItem->Cast(0x03349C94u), nullptr);
    EXPECT_EQ(mItem->GetTemplateId(), 100u);
    // The item keeps the id from its data, even though its tooltip shows the first listed item of
    // the template.
    EXPECT_EQ(mItem->GetItemId(), 11u);
    EXPECT_FALSE(mItem->IsFlair());
}

TEST(LootPaletteItemMaker, MakesTheItemOfEachLootEntryType)
{
    // An unknown type gives null, so the caller has to check the result.
    EXPECT_EQ(MakeLootPaletteItem(0x12345u), nullptr);
    for (uint32_t type : {0xA2E50993u, 0xC9DB779Bu})
    {
        auto* item = static_cast<cPaletteSwatchItem*>(MakeLootPaletteItem(type));
        ASSERT_NE(item, nullptr);
        // Takes the reference that the Release at the end of the round gives back.
        item->AddRef();
        // Each type has to answer its own id and refuse the other's, which a maker returning one
        // class for both types would fail.
        EXPECT_EQ(item->Cast(0x08DB06A9u) != nullptr, type == 0xA2E50993u);
        EXPECT_EQ(item->Cast(0x2F16CE46u) != nullptr, type == 0xC9DB779Bu);
        item->Release();
    }
}

TEST_F(LootPaletteItemTest, TheSlotButtonReportsOnlyItsOwnButton)
{
    Recorder recorder;
    mAppServer.AddHandler(&recorder, kMsgLootSlotButton);
    auto* handler = new cLootSlotButtonHandler;
    handler->AddRef();
    TreeWindow slot;
    // Bind puts the handler into the window's procedures and Unbind takes it out again, so the
    // pair has to be kept while the window lives.
    handler->Bind(&slot, 3, nullptr);
    EXPECT_EQ(slot.mProcedures.size(), 1u);
    sUIMessage message;
    message.mType = 0x287259F6u;
    message.mControl = 0x12345u;
    EXPECT_FALSE(handler->HandleUIMessage(&slot, message));
    message.mControl = 0x0A39D35Cu;
    // Its own button gives false too, so the return value does not tell the cases apart; the
    // recorder does.
    EXPECT_FALSE(handler->HandleUIMessage(&slot, message));
    // Exactly one message after two clicks: the foreign control sent nothing.
    EXPECT_EQ(recorder.mIds, (std::vector<uint32_t>{kMsgLootSlotButton}));
    for (uint32_t id : {0xEE3F516Eu, 0x0A39ED34u, 0x2F009DD0u})
        EXPECT_NE(handler->Cast(id), nullptr);
    handler->Unbind();
    EXPECT_TRUE(slot.mProcedures.empty());
    handler->Release();
}

TEST_F(LootPaletteItemTest, TheSlotTooltipShowsWhileThePointerIsOverASlotWithAnItem)
{
    Recorder recorder;
    mAppServer.AddHandler(&recorder, kMsgLootSlotHoverStart);
    mAppServer.AddHandler(&recorder, kMsgLootSlotHoverEnd);
    cLootSlot entry;
    TreeWindow slot;
    const float area[4] = {10, 20, 50, 60};
    slot.SetArea(area);
    // The handler works on the entry by pointer, so the items put into it later are seen without a
    // new handler.
    auto* handler = new cLootSlotTooltipHandler(&slot, 0, &entry);
    handler->AddRef();
    sUIMessage enter;
    enter.mType = 10;
    enter.mValue = 1;
    enter.mpSender = &slot;
    // Entering and leaving have the same type and value and differ only in the sender: the slot
    // itself, or a window elsewhere.
    sUIMessage leave = enter;
    leave.mpSender = &mWindow;

    handler->HandleUIMessage(&slot, enter); // an empty slot shows nothing
    EXPECT_FALSE(handler->IsShown());
    entry.mItems = {10};
    handler->HandleUIMessage(&slot, enter);
    handler->HandleUIMessage(&slot, enter); // already shown
    ASSERT_EQ(mTooltips.mNames.size(), 1u);
    const int number = std::stoi(mTooltips.mNames[0].substr(std::string("EditorLootTooltip").size()));
    // Slot tooltips take even numbers above 10000, apart from the palette's count.
    EXPECT_GE(number, 10002);
    EXPECT_EQ(number % 2, 0);
    // The slot's right edge and top, with no factor of 1.3 as for a palette item.
    EXPECT_EQ(mTooltips.mAnchors[0], (std::vector<float>{50.0f, 20.0f}));
    EXPECT_EQ(mTooltips.mColours[0], 0u);
    EXPECT_EQ(mTooltips.mLabels[0], u"(none)");
    handler->HandleUIMessage(&slot, leave);
    EXPECT_FALSE(handler->IsShown());
    // One name only: a slot tooltip has no "alt" name to close.
    EXPECT_EQ(mTooltips.mClosed, (std::vector<std::string>{mTooltips.mNames[0]}));
    // One start and one end, so neither the empty slot nor the repeated enter sent a message.
    EXPECT_EQ(recorder.mIds, (std::vector<uint32_t>{kMsgLootSlotHoverStart, kMsgLootSlotHoverEnd}));
    EXPECT_EQ(recorder.mTemplates, (std::vector<uint64_t>{100, 100}));
    handler->Release();
}

TEST_F(LootPaletteItemTest, ARefreshShowsTheFrameWithAnItemOrHighlightAndTheHighlight)
{
    // A fixed colour keeps this test independent of the item's rarity; TearDown removes it.
    cLootSlotTooltipHandler::SetRarityColour([](const LootInventory&, uint64_t) { return 0xFF00FF00u; });
    cLootSlot entry;
    TreeWindow slot;
    TreeWindow* frame = slot.Add(0x0AF4BF05u);
    TreeWindow* highlight = slot.Add(0x0AF4C2C6u);
    auto* handler = new cLootSlotTooltipHandler(&slot, 0, &entry);
    handler->AddRef();
    sUIMessage refresh;
    refresh.mType = 12;
    struct Case
    {
        std::vector<uint64_t> items;
        bool highlighted;
        bool frameShown;
    };
    // The second case is the telling one: a highlight alone brings up the frame although the slot
    // is empty. An item alone shows the frame without the highlight.
    const Case cases[] = {
        {{}, false, false},
        {{}, true, true},
        {{10}, false, true},
    };
    for (const Case& c : cases)
    {
        // Changed in place between refreshes, so the same handler has to hide again what it showed
        // in the round before.
        entry.mItems = c.items;
        entry.mHighlighted = c.highlighted;
        EXPECT_FALSE(handler->HandleUIMessage(&slot, refresh));
        EXPECT_EQ(frame->Visible(), c.frameShown);
        EXPECT_EQ(highlight->Visible(), c.highlighted);
    }
    handler->Release();
}

TEST_F(LootPaletteItemTest, ASlotFrameTakesTheLootColourOfItsTemplatesRarityByDefault)
{
    // Template 200 of quality 4, template 201 above the top rarity.
    cWebPartRecord gold = Entry(20, 200, kClawAsset);
    gold.mRarity = 4;
    cWebPartRecord beyond = Entry(21, 201, kClawAsset);
    beyond.mRarity = 9;
    SendUpdate(mMessages.mServer, 1, 0, {Entry(10, 100, kClawAsset, 5), Entry(11, 100, kClawAsset), gold, beyond});
    struct Case
    {
        uint64_t templateId;
        uint32_t colour;
    };
    // Template 999 is not in the inventory and gets the same white as the plain template 100,
    // while a rarity of 9 gets a colour of its own and not white.
    const Case cases[] = {{100, 0xFFFFFFFFu}, {200, 0xFFFFFE00u}, {201, 0xFFA85421u}, {999, 0xFFFFFFFFu}};
    for (const Case& c : cases)
        EXPECT_EQ(cLootSlotTooltipHandler::DefaultRarityColour(mInventory, c.templateId), c.colour) << c.templateId;

    cLootSlot entry;
    entry.mItems = {20};
    TreeWindow slot;
    TreeWindow* frame = slot.Add(0x0AF4BF05u);
    auto* handler = new cLootSlotTooltipHandler(&slot, 0, &entry);
    handler->AddRef();
    sUIMessage refresh;
    refresh.mType = 12;
    handler->HandleUIMessage(&slot, refresh);
    // No colour function is set here, so the default applies: item 20 leads to template 200, its
    // quality 4 and 0xFFFFFE00.
    EXPECT_EQ(frame->mShade, 0xFFFFFE00u);
    handler->Release();
}

} // namespace
