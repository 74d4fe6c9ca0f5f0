// The loot side of the game's editor mode: its messages, part creation, the budget of loot
// parts, undo and redo in step with the inventory, palettes and the statistics refresh.

#include "editor/mode/game/AppModeEditor.h"
#include "editor/mode/game/LootCreatureStats.h"
#include "editor/mode/game/GameCreatureDataReader.h"
#include "editor/mode/game/LootGearScore.h"

#include "editor/mode/game/GamePaletteBudget.h"
#include "editor/mode/game/GamePaletteTabs.h"
#include "editor/ui/EditorSharedUI.h"
#include "editor/ui/PalettePanel.h"
#include "editor/mode/game/GamePartBudget.h"
#include "editor/mode/EditorToolOperations.h"
#include "editor/mode/game/GameLimbToolSteps.h"
#include "editor/mode/game/LimbEndTool.h"
#include "editor/mode/game/WeaponPartTool.h"
#include "editor/mode/game/LootInventory.h"
#include "editor/mode/game/LootInventoryMessages.h"
#include "editor/mode/game/LootPaletteCategory.h"
#include "editor/mode/game/LootPaletteMessages.h"
#include "editor/mode/game/LootPaletteModel.h"
#include "editor/mode/game/LootRecords.h"
#include "editor/mode/game/LootSlotPlacement.h"
#include "editor/mode/game/LootStatSums.h"
#include "editor/model/EditorModel.h"
#include "editor/model/placement/Attaching.h"
#include "editor/model/placement/PartEvents.h"
#include "editor/model/placement/PlacementMessages.h"
#include "editor/mode/IEditorSaveServices.h"
#include "editor/parts/EditorRigblock.h"
#include "editor/parts/RigblockCollections.h"
#include "editor/tools/EditorTool.h"
#include "editor/tools/PartBudget.h"
#include "web/InventoryReplies.h"
#include "web/RecordMessage.h"

#include "app/kernel/AppLog.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/NeighbourServices.h"
#include "client/IGameClient.h"
#include "client/account/TarnAccountCatalogs.h"
#include "data/descriptors/level/AttributeRecords.h"
#include "data/descriptors/tables/ClassRecords.h"
#include "simulator/assets/AssetReader.h"
#include "gameplay/rules/Attributes.h"
#include "src/online/IOnlinePlatform.h"

#include "Core/AxlKernel/memory/IntrusivePtr.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace {

// The constants from here to kMsgResetScreenState are case labels of HandleMessage, so each value
// must differ from the others and from the labels that come from headers; two equal ones would not
// compile in one switch.
constexpr uint32_t kMsgNotForTheBase = 0x05132389u;
constexpr uint32_t kMsgTemplateHovered = 0x0A0B5BACu;
constexpr uint32_t kMsgHoverEnded = 0x0522F9CEu;
constexpr uint32_t kMsgHoverEndedB = 0x0A0B5BADu;
constexpr uint32_t kMsgTakeOffLoot = 0x0A4422D5u;
constexpr uint32_t kMsgPartAdded = 0x685309BEu;
constexpr uint32_t kMsgSetBudgetLimit = 0x90A03FDFu;
constexpr uint32_t kMsgHighlightCategory = 0x0B63D973u;
constexpr uint32_t kMsgReenter = 0x0A77B534u;
constexpr uint32_t kMsgClearBaseStatistics = 0xB03BC30Cu;
constexpr uint32_t kMsgReloadCreature = 0x0A456076u;
constexpr uint32_t kMsgPalettePageShown = 0x044EF2B8u;
constexpr uint32_t kMsgResetScreenState = 0x09115020u;
// Not a message id: it is the argument ResetScreenState gets when kMsgResetScreenState arrives.
constexpr uint32_t kScreenStateStart = 259;

// The category id of the palette's current page (0xFFFFFFFF: none).
uint32_t CurrentCategoryId(const LootPaletteModel* palette)
{
    // The index is tested for a missing palette, a negative value and a value past the end before
    // it is used. The slot panels and the take-off code receive 0xFFFFFFFF as the category in
    // those cases, so code that compares the id with a part kind must expect it.
    if (!palette || palette->mCurrentCategory < 0 ||
        size_t(palette->mCurrentCategory) >= palette->GetCategoryObjects().size())
        return 0xFFFFFFFFu;
    return palette->GetCategoryObjects()[size_t(palette->mCurrentCategory)]->mId;
}

// Gives the first 32-bit word of a basic message, or 0 when the message is null or of another
// class. Callers cannot tell that 0 from a word that really is 0.
uint32_t MessageWord(const Zo::Messaging::IMessageRC* message)
{
    const auto* basic = dynamic_cast<const OV::MessageBasicRC*>(message);
    return basic ? basic->GetUInt32(0) : 0;
}

// The edited model's parts as the slot placement reaches them: by their index in the model,
// enabled while their disabled bit (2) is clear.
class cModelLootPlacement final : public ILootPlacementModel
{
public:
    // Copies the list of part pointers, so an index keeps meaning the same part for the whole
    // placement. No references are taken: the object must not outlive the parts and is meant to
    // live for one placement call.
    explicit cModelLootPlacement(cEditorModel& model) : mParts(model.GetRigblocks().begin(), model.GetRigblocks().end())
    {
    }
    size_t GetPartCount() override { return mParts.size(); }
    // An index past the end answers 0, the same as a part that carries no loot item; the other
    // methods treat such an index as disabled, childless or nothing to do.
    uint64_t GetPartLootId(size_t part) override { return part < mParts.size() ? mParts[part]->GetLootItemId() : 0; }
    bool IsPartEnabled(size_t part) override { return part < mParts.size() && !mParts[part]->HasFlag(kFlagDisabled); }
    void GetChildParts(size_t part, std::vector<size_t>& children) override
    {
        children.clear();
        if (part >= mParts.size())
            return;
        // Children are turned into indices by searching the copied list. A child that is not in
        // the list is left out, because the placement could not name it by an index.
        for (const cEditorRigblock* child : mParts[part]->GetChildren())
            if (const auto found = std::find(mParts.begin(), mParts.end(), child); found != mParts.end())
                children.push_back(size_t(found - mParts.begin()));
    }
    void SwitchOffPart(size_t part) override
    {
        // The part is flagged and stays in the model, so the indices handed out earlier remain
        // valid.
        if (part < mParts.size())
            mParts[part]->SetFlag(kFlagDisabled, true);
    }

private:
    static constexpr int kFlagDisabled = 2;
    std::vector<cEditorRigblock*> mParts;
};

} // namespace

// Handles the loot messages and then, for each of them but kMsgNotForTheBase, still passes the
// message to HandleCommonMessage, whose result is returned. A payload of an unexpected class fails
// its cast, so the case does nothing of its own and the message goes on to the common handler.
bool cAppModeEditor::HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message)
{
    switch (messageId)
    {
    // Returning here keeps the message from HandleCommonMessage; a break would send it there.
    case kMsgNotForTheBase: return false;
    case kMsgTemplateHovered:
        if (const auto* basic = dynamic_cast<const OV::MessageBasicRC*>(message))
            SetMatchingTemplates(basic->GetUInt64(0));
        break;
    case kMsgHoverEnded:
    case kMsgHoverEndedB:
        // While a part is held the matches stay, even if the pointer leaves the palette.
        // RecordLootDrop clears them later.
        if (!mpCurrentPart)
            mMatchingTemplates.clear();
        break;
    case kMsgTakeOffLoot: TakeOffShownLoot(); break;
    // A reply that is not marked ok leaves the budget alone. For a cost of 30 the sum 0u - 30 is
    // 4294967266, which read as int32_t is -30, so the limit falls by 30.
    case kMsgCreatureUpdated:
        // A saved creature spent its cost out of the budget's limit (wrapping as 32-bit counts do).
        if (const auto* reply = nRecordMessage::Get<cWebCreatureUpdateReply>(message); reply && reply->mOk && mpBudget)
            mpBudget->Add(kCounterLimit, int32_t(0u - uint32_t(reply->mCost)));
        break;
    case kMsgLootPaletteItemHovered:
        if (const auto* hovered = dynamic_cast<const cLootPaletteItemMessage*>(message))
            OnPaletteItemHovered(hovered->mTemplateId, hovered->mItemId, hovered->mbFlair != 0);
        break;
    case kMsgLootItemCreatureChanged:
        if (const auto* changed = dynamic_cast<const cLootItemChangedMessage*>(message); changed && changed->mpItem)
            OnItemCreatureChanged(*changed->mpItem);
        break;
    case kMsgPartAdded:
        // The static_cast does not check the type: the first slot of the message must hold a
        // cEditorRigblock pointer or null. The price is added to the spent counter, and
        // kMsgEditorPartsRemoved takes prices off the same counter.
        if (const auto* basic = dynamic_cast<const OV::MessageBasicRC*>(message); basic && mpBudget)
            if (const auto* part = static_cast<const cEditorRigblock*>(basic->GetPointer(0)))
                mpBudget->Add(kCounterSpent, part->GetPrice());
        RefreshLiveBakeSet();
        break;
    case kMsgEditorTwinCreated:
        RefreshLiveBakeSet();
        break;
    case kMsgEditorPartRemoved:
        // Under the ownership rule a removed part must give its item back, or the item would stay
        // bound to this creature and could not be fitted again. A part with loot id 0 has no item
        // to free.
        if (const auto* removed = dynamic_cast<const cEditorPartRemovedMessage*>(message); removed && removed->mpPart)
        {
            LootInventory* inventory = GetLootInventory();
            const uint64_t itemId = removed->mpPart->GetLootItemId();
            if (inventory && itemId && AppPropertyList().GetBool(kAppLootOwnershipRule))
                if (cLootItem* item = inventory->SetItemCreature(itemId, 0))
                {
                    // The freed item goes back to its palette when it is not shown there.
                    LootPaletteModel* palette = item->mFlair ? mpSecondPaletteModel : mpFirstPaletteModel;
                    // The ContainsItem test keeps an item that is already shown from being added a
                    // second time.
                    if (palette && !palette->ContainsItem(*item))
                        palette->AddItem(*item, true);
                }
        }
        break;
    case kMsgHighlightCategory:
        // The message carries the category in word 0 and the palette's instance in word 1. The
        // instance decides which slot panel is marked, so the palette keys set in MakeLootPalette
        // must match what the senders use.
        if (const auto* basic = dynamic_cast<const OV::MessageBasicRC*>(message); basic && GetGameCreatureInfo())
        {
            const uint32_t category = basic->GetUInt32(0);
            const uint32_t palette = basic->GetUInt32(1);
            if (mpFirstPaletteModel && mpFirstPaletteModel->mKey.mInstance == palette && mpPartsSlots)
                mpPartsSlots->HighlightCategory(category);
            else if (mpSecondPaletteModel && mpSecondPaletteModel->mKey.mInstance == palette && mpFlairSlots)
                mpFlairSlots->HighlightCategory(category);
        }
        break;
    case kMsgPalettePageShown:
        if (GetGameCreatureInfo())
        {
            // This message names just the palette. The category comes from the page the palette
            // now shows, so the slot panel follows the page, and gets 0xFFFFFFFF when there is no
            // valid page.
            const uint32_t palette = MessageWord(message);
            if (mpFirstPaletteModel && mpFirstPaletteModel->mKey.mInstance == palette)
            {
                if (mpPartsSlots)
                    mpPartsSlots->HighlightCategory(CurrentCategoryId(mpFirstPaletteModel));
            }
            else if (mpSecondPaletteModel && mpSecondPaletteModel->mKey.mInstance == palette)
            {
                if (mpFlairSlots)
                    mpFlairSlots->HighlightCategory(CurrentCategoryId(mpSecondPaletteModel));
            }
        }
        break;
    case kMsgResetScreenState:
        ResetScreenState(kScreenStateStart);
        break;
    case kMsgReloadCreature:
        if (Zo::ResourceKey key; FindSharedModelKey(key))
            ReloadCreatureModel(key);
        break;
    case kMsgReenter:
        if (const cEditorCreatureInfo* info = GetCreatureInfo())
        {
            // The key is copied out of the creature info first, so the words passed on do not
            // depend on that object while the creature is being switched.
            const Zo::ResourceKey key = info->mModelKey;
            SwitchCreature(info->mModelType, key.mInstance, key.mType, key.mGroup);
        }
        break;
    case kMsgSetBudgetLimit:
        if (mpBudget)
            mpBudget->SetCount(kCounterLimit, int32_t(MessageWord(message)));
        break;
    case kMsgClearBaseStatistics:
        // Clears the values that changes are measured from, and the changes themselves; the
        // current statistics are left as they are. The next RefreshStatistics then reports whole
        // values as changes: a current 12 gives 12 - 0 = 12.
        std::fill(std::begin(mBaseStats), std::end(mBaseStats), 0.0f);
        std::fill(std::begin(mStatChanges), std::end(mStatChanges), 0.0f);
        mChangedStats.reset();
        break;
    case kMsgEditorPartsRemoved:
        if (const auto* removed = dynamic_cast<const cEditorPartsRemovedMessage*>(message); removed && mpBudget)
        {
            // The price total is a float and the counter an integer, so it is rounded to the
            // nearest, halves away from zero: 12.5 takes off 13. A total that rounds to zero or
            // less leaves the counter alone.
            const int32_t total = int32_t(std::lround(removed->mTotalPrice));
            if (total > 0)
                mpBudget->Add(kCounterSpent, -total);
        }
        break;
    default: break;
    }
    return HandleCommonMessage(messageId, message);
}

void cAppModeEditor::GetHighlightedItems(bool flair, std::vector<uint64_t>& out) const
{
    // Cleared before the panel is looked up, so a missing panel gives an empty list and not the
    // caller's old contents.
    out.clear();
    if (const LootSlotPanel* panel = flair ? mpFlairSlots : mpPartsSlots)
        panel->GetHighlightedItems(out);
}

// Works in two stages. First it marks the templates to match, for parts and flair alike; then, for
// a single part item, it previews the statistics. A hover that names no known template stops
// before either stage and leaves the earlier matches in place.
void cAppModeEditor::OnPaletteItemHovered(uint64_t templateId, uint64_t itemId, bool flair)
{
    LootInventory* inventory = GetLootInventory();
    if (!templateId || !GetGameCreatureInfo() || !inventory || !inventory->FindTemplate(templateId))
        return;
    std::vector<uint64_t> highlighted;
    GetHighlightedItems(flair, highlighted);
    // When the highlighted slot already holds an item, that item's template is matched instead of
    // the hovered one, so the marks fall on the worn parts the hovered item would replace. The
    // hovered template is used when the slot is empty or its item has no template.
    const cLootTemplate* shown = highlighted.empty() ? nullptr : inventory->FindItemTemplate(highlighted.front());
    SetMatchingTemplates(shown ? shown->mTemplateId : templateId);
    // A hover without an item id, or over flair, ends here and leaves the preview values
    // unchanged.
    if (!itemId || flair)
        return;
    const cLootItem* item = inventory->FindItem(itemId);
    // Items whose lowest flag bit is set get no preview.
    if (!item || (item->mFlags & 1u))
        return;
    std::vector<uint64_t> parts;
    GetHighlightedItems(false, parts);
    // The first highlighted item is the one to be replaced; 0 means the slot is empty, so the
    // hovered item is simply added to what is worn.
    PreviewStatistics(itemId, parts.empty() ? 0 : parts.front());
}

// Computes the statistics as if newItem were worn in place of replacedItem, into the preview
// arrays. If the newest step wears items 5 and 8 and item 9 is to replace 8, the keys are 5 and 9.
// Without a snapshot the new item is summed alone.
void cAppModeEditor::PreviewStatistics(uint64_t newItem, uint64_t replacedItem)
{
    std::vector<uint64_t> keys;
    if (!mSnapshots.empty())
        for (const cLootPartRecord& record : SnapshotLootRecords(mSnapshots.size() - 1))
            if (record.mLootId && record.mLootId != replacedItem)
                keys.push_back(record.mLootId);
    if (newItem != replacedItem)
        keys.push_back(newItem);
    ComputeStatistics(keys, mPreviewStats, mPreviewWeaponDamage);
    // The record goes back to the current statistics.
    std::vector<uint64_t> current;
    for (const cLootPartRecord& record : CollectLootRecords())
        if (record.mLootId)
            current.push_back(record.mLootId);
    float values[kStatCount];
    float damage[2];
    // The call is made for its effect on the shared record mpClassStatistics, which the preview
    // has just overwritten. Local arrays take the output, so neither the current nor the preview
    // members change.
    ComputeStatistics(current, values, damage);
}

bool cAppModeEditor::FindSharedModelKey(Zo::ResourceKey& key) const
{
    const cGameCreatureInfo* info = GetGameCreatureInfo();
    const uint64_t assetId = info ? ReadGameCreatureSharedAssetId(info->mpCreatureAsset) : 0;
    IGameClient* client = gNeighbourServices.mGameClient;
    // The tests run left to right, so the client is not asked for asset id 0 and a missing client
    // is not called.
    return assetId != 0 && client && client->LookupSharedAssetKey(assetId, key);
}

bool cAppModeEditor::LoadStartModel()
{
    Zo::ResourceKey key;
    if (!FindSharedModelKey(key))
        return false;
    static const uint32_t kNoMasks[4] = {};
    return LoadModel(key, kNoMasks, false);
}

// Puts the model found under the key in place of the edited one, while the old model's key, name,
// description and saved state carry over. If the load fails the old model stays the edited one and
// no undo step is pushed.
void cAppModeEditor::ReloadCreatureModel(const Zo::ResourceKey& key)
{
    cEditorModel* old = GetModel();
    if (!old)
        return;
    // Holds the old model until both exits below. It is still read after parts are deleted and is
    // released after ReplaceModel, so each path out must have its own Release.
    old->AddRef();
    // The loot parts leave first (a twin goes with its part).
    std::vector<cEditorRigblock*> loot;
    // The loot parts are collected before any is deleted, because deleting changes the list this
    // loop walks. Each gets a reference, so the pointer can still be asked for its model later.
    for (cEditorRigblock* part : old->GetRigblocks())
        if (part->GetLootItemId())
        {
            part->AddRef();
            loot.push_back(part);
        }
    for (cEditorRigblock* part : loot)
    {
        // A twin may carry a loot id too and so be in the list, yet have left with its partner.
        // Its model is then no longer the old one, and a second delete is skipped.
        if (part->GetModel() == old)
            DeletePart(part);
        part->Release();
    }
    cEditorModel* model = nullptr;
    uint32_t validation[4] = {};
    if (!LoadModelFromKey(key, model, validation) || !model)
    {
        old->Release();
        return;
    }
    const std::u16string name = old->GetName();
    const std::u16string description = old->GetDescription();
    // The saved state is read before the replacement and put back after ReplaceModel and the two
    // setters, so whatever those calls do to it does not last.
    const uint8_t saved = mbSaved;
    model->mKey = old->mKey;
    ReplaceModel(model);
    model->SetName(name.c_str());
    model->SetDescription(description.c_str());
    mbSaved = saved;
    model->Release();
    old->Release();
    StoreValidity();
    PushUndo(false, nullptr);
}

OV::cAsset* cAppModeEditor::FindCreatureClassRecord() const
{
    return CreatureClassAsset(mpCreatureAsset);
}

int32_t cAppModeEditor::GetStatisticsLevel() const
{
    IGameClient* client = gNeighbourServices.mGameClient;
    const cTarnAccountCatalogs* catalogs = client ? client->GetItemCatalogs() : nullptr;
    // Level 0 stands for a missing client or missing item catalogs.
    return catalogs ? catalogs->mAccount.mLevel : 0;
}

// Builds the class record that ComputeStatistics works on, then fills the current and preview
// statistics from it. Call it when the creature changes: the record keeps the class and level it
// was made with.
void cAppModeEditor::LoadCreatureStatistics()
{
    // Dropped first, so that a creature without a class record leaves null here, and
    // ComputeStatistics then sums the loot alone instead of using the former creature's class.
    mpClassStatistics.reset();
    OV::cAsset* classRecord = FindCreatureClassRecord();
    if (!classRecord)
    {
        // The flag keeps this line from being logged again on later loads of the same mode object.
        if (!mbAbsentStatsLogged)
            AppLog("editor: the creature names no class record; its statistics start at zero");
        mbAbsentStatsLogged = true;
        return;
    }
    // A record of its own, owned by no game object: the class's values at the level.
    auto record = std::make_shared<cAttributeData>();
    MakeClassSnapshot(classRecord, GetStatisticsLevel(), *record);
    mpClassStatistics = std::move(record);
    // An empty key list gives the class's values with no loot. It has to follow the assignment of
    // mpClassStatistics, since ComputeStatistics chooses its route by that pointer. The preview
    // starts as a copy, so both show the same until an item is hovered.
    ComputeStatistics({}, mCurrentStats, mCurrentWeaponDamage);
    std::copy(std::begin(mCurrentStats), std::end(mCurrentStats), std::begin(mPreviewStats));
    std::copy(std::begin(mCurrentWeaponDamage), std::end(mCurrentWeaponDamage), std::begin(mPreviewWeaponDamage));
}

// Two routes lead to the result. Without a class record the loot attributes are summed straight
// into out; with one they are summed into the record, and each value is then computed from it. The
// second route overwrites the shared record, so the last call decides what it holds.
void cAppModeEditor::ComputeStatistics(const std::vector<uint64_t>& keys, float (&out)[kStatCount],
                                       float (&weaponDamage)[2])
{
    // Zeroed before the routes part, because the route without a class record has no weapon damage
    // to give and returns with these values.
    weaponDamage[0] = weaponDamage[1] = 0.0f;
    if (!mpClassStatistics)
    {
        SumLootAttributes(GetLootInventory(), keys, out, GetLootInfoBuilder());
        return;
    }
    // The loops below index the record's values with i up to kStatCount, so the two counts must be
    // equal; a change to one of them stops the build here.
    static_assert(cAttributeData::kAttributeCount == uint32_t(kStatCount));
    // The record is the editor's own: its values are computed here whatever the simulation's
    // mode (a client simulation only takes replicated values into its records).
    cAttributeData& record = *mpClassStatistics;
    OV::tAssetReader<OV::PlayerClass> creatureClass(FindCreatureClassRecord());
    SumLootAttributes(GetLootInventory(), keys, record, creatureClass.Get(), GetLootInfoBuilder(),
                      GetLootMultiplierRule());
    // The values are filled in one pass and read out in a second, so out receives values that were
    // computed after the loot was summed into the record.
    for (int32_t i = 0; i < kStatCount; ++i)
        record.mCachedAttributeValues[i] = Gameplay::ComputeAttributeValue(record, uint32_t(i));
    for (int32_t i = 0; i < kStatCount; ++i)
        out[i] = record.GetValue(uint32_t(i));
    weaponDamage[0] = record.mCachedWeaponMinDamage;
    weaponDamage[1] = record.mCachedWeaponMaxDamage;
}

// Gathers what IsPaletteItemOffered needs. Data that cannot be read is passed as -1 for class and
// kind, 0 for the asset id and null for the item's asset data. The item's own owner id goes where
// MakeLootPalette passes the local user's, so a comparison with the owner would match.
bool cAppModeEditor::OffersPart(const cLootItem& item) const
{
    cEditorCreatureData data;
    const bool hasData = ReadCreatureData(data);
    cLootItemAssetData asset;
    const bool hasAsset = item.mpAsset && ReadItemAssetData(item, asset);
    const cGameCreatureInfo* info = GetGameCreatureInfo();
    return IsPaletteItemOffered(item, false, item.mOwnerId, info ? info->mCreatureId : 0, hasAsset ? &asset : nullptr,
                                hasData ? data.mClass : -1, hasData ? data.mKind : -1,
                                mpCreatureAsset && hasData ? data.mAssetId : 0);
}

// Keeps the open palette in step when an item is fitted to a creature or freed. An item whose
// palette or category is absent is ignored.
void cAppModeEditor::OnItemCreatureChanged(const cLootItem& item)
{
    LootInventory* inventory = GetLootInventory();
    const cGameCreatureInfo* info = GetGameCreatureInfo();
    LootPaletteModel* palette = item.mFlair ? mpSecondPaletteModel : mpFirstPaletteModel;
    if (!inventory || !info || !palette)
        return;
    LootPaletteCategory* category = palette->FindCategoryForItem(item);
    if (!category)
        return;
    // An item counts as this creature's when it is free (creature id 0) or fitted to the creature
    // being edited.
    const bool mine = item.mCreatureId == 0 || item.mCreatureId == info->mCreatureId;
    // An absent item is added when it is free or ours, and parts must also pass OffersPart. A
    // shown item that went to another creature is removed only if no free item of its template is
    // left: with creature 3 edited and the item now on creature 7, two free ones keep the entry
    // and none removes it.
    if (!category->ContainsItem(item))
    {
        if (mine && (item.mFlair || OffersPart(item)))
            palette->AddItem(item, true);
    }
    else if (!mine && inventory->CountFreeItems(item.mTemplateId, item.mFlair) == 0)
        category->RemoveItem(item);
}

// Rebuilds the list by looking at each part of the model. The template id is added once for each
// matching part, so two parts of the same template give two equal entries. The old list is dropped
// even when there is no model or inventory.
void cAppModeEditor::SetMatchingTemplates(uint64_t templateId)
{
    mMatchingTemplates.clear();
    LootInventory* inventory = GetLootInventory();
    if (!mpModel || !inventory)
        return;
    for (const cEditorRigblock* part : mpModel->GetRigblocks())
    {
        if (!part->GetLootItemId())
            continue;
        const cLootTemplate* found = inventory->FindItemTemplate(part->GetLootItemId());
        if (found && found->mTemplateId == templateId)
            mMatchingTemplates.push_back(templateId);
    }
}

// ---- parts

bool cAppModeEditor::CreatePart(cEditorRigblock*& out, const Zo::ResourceKey& itemKey, float x, float y,
                                bool assembly)
{
    // The common code makes the part first; what follows binds it to an item. Without an inventory
    // or the ownership rule the part is returned with no loot id set here.
    const bool made = CreateCommonPart(out, itemKey, x, y, assembly);
    LootInventory* inventory = GetLootInventory();
    if (!made || !out || !inventory || !AppPropertyList().GetBool(kAppLootOwnershipRule))
        return made;
    // A pending item id names one exact item. Without it a free item of the pending template is
    // taken, from flair or parts as the pending flag says.
    cLootItem* item = mPendingItemId ? inventory->FindItem(mPendingItemId)
                                     : inventory->FindFreeItem(mPendingTemplateId, mPendingFlair);
    if (!item)
    {
        // No item of the template is free: a part nothing owns would stay on the creature.
        cEditorRigblock* part = out;
        // The caller's pointer is cleared before the part is deleted, so it cannot be left
        // pointing at the removed part. The Release after DeletePart gives up the reference that
        // came with the made part.
        out = nullptr;
        DeletePart(part);
        part->Release();
        return false;
    }
    // The part's loot id and the item's creature are set together. The part-removed message later
    // uses that id to find the item and free it, so one without the other would break the pairing.
    out->SetLootItemId(item->mItemId);
    const cGameCreatureInfo* info = GetGameCreatureInfo();
    inventory->SetItemCreature(item->mItemId, info ? info->mCreatureId : 0);
    return true;
}

void cAppModeEditor::UpdatePartBudget(cEditorRigblock* part, int32_t kind)
{
    if (part && mpBudget)
    {
        // Kind 2 takes the price of the subtree from one call; kind 0 adds up the prices part by
        // part; other kinds go just to the base.
        if (kind == 2)
            mpBudget->Add(kCounterSpent, GetSubtreePrice(part, 2));
        else if (kind == 0)
        {
            cRigblockList parts;
            CollectDescendants(part, parts);
            // The part is added to its own descendants, so its price counts too: a part of 10 with
            // children of 5 and 3 adds 18. CollectDescendants must leave the part itself out, or
            // it would be charged twice.
            parts.Append(part);
            for (int32_t i = 0; i < parts.Size(); ++i)
                mpBudget->Add(kCounterSpent, parts[i]->GetPrice());
        }
    }
    cAppModeEditorBase::UpdatePartBudget(part, kind);
}

// ---- undo and redo

void cAppModeEditor::ApplyLootDifference(size_t current, size_t target)
{
    LootInventory* inventory = GetLootInventory();
    if (!inventory)
        return;
    std::map<uint64_t, cLootDifference> difference;
    ComputeLootDifference(SnapshotLootRecords(current), SnapshotLootRecords(target), difference);
    const cGameCreatureInfo* info = GetGameCreatureInfo();
    // Items come back fitted to the creature being edited, as a made part's item is.
    const uint64_t creatureId = info ? info->mCreatureId : 0;
    for (const auto& [itemId, change] : difference)
    {
        // The count steps toward zero from either side, one item move and one cost each time. A
        // count of -2 at cost 40 frees the item twice and takes 80 off the spent counter; +1 fits
        // it to the creature and adds 40.
        for (int32_t count = change.mCount; count != 0; count += count < 0 ? 1 : -1)
        {
            const int32_t cost = GetItemCost(itemId);
            if (count < 0)
            {
                inventory->SetItemCreature(itemId, 0);
                if (mpBudget)
                    mpBudget->Add(kCounterSpent, -cost);
            }
            else
            {
                inventory->SetItemCreature(itemId, creatureId);
                if (mpBudget)
                    mpBudget->Add(kCounterSpent, cost);
            }
        }
    }
}

void cAppModeEditor::Undo(bool sendMessage, bool keepRedo)
{
    // The position counts steps from 1, so the shown step is at index position - 1. At position 3
    // the difference runs from index 2 to index 1; at position 1 there is no earlier step. It is
    // taken before the base call, while the position still names the step being left.
    if (mUndoPosition > 1 && mUndoPosition <= int32_t(mSnapshots.size()))
        ApplyLootDifference(size_t(mUndoPosition - 1), size_t(mUndoPosition - 2));
    cAppModeEditorBase::Undo(sendMessage, keepRedo);
}

void cAppModeEditor::Redo()
{
    // The step after the shown one has the position itself as its index: at position 2 of 4 the
    // difference runs from index 1 to index 2. When the position equals the number of snapshots,
    // nothing lies ahead.
    if (mUndoPosition >= 1 && mUndoPosition < int32_t(mSnapshots.size()))
        ApplyLootDifference(size_t(mUndoPosition - 1), size_t(mUndoPosition));
    cAppModeEditorBase::Redo();
}

// ---- picking and the game's tools

uint32_t cAppModeEditor::GetPartKind(const cEditorRigblock* part) const
{
    // The part type of a block comes with the block data of loot parts.
    (void)part;
    return 0;
}

bool cAppModeEditor::IsEditableCreaturePart(const cEditorRigblock* part, const cEditorCreatureData& data) const
{
    (void)part;
    (void)data;
    return false;
}

cEditorPickRecord cAppModeEditor::PickPart(float x, float y, bool handlesOff)
{
    cEditorPickRecord pick = cAppModeEditorBase::PickPart(x, y, handlesOff);
    const cEditorRigblock* part = pick.mpPart;
    // Without a creature asset the base pick stands unfiltered.
    if (!part || !mpCreatureAsset)
        return pick;
    cEditorCreatureData data;
    // One reason is enough to keep the pick: a limb end or weapon whose tool is enabled, a loot
    // item, or a part the creature's data allows. The data is read last, and
    // IsEditableCreaturePart sees it only after a successful read. When none holds, the part is
    // cleared but the rest of the pick record is returned.
    const bool keep = (IsToolEnabled(kToolLimbEnd) && (part->TestFlag(44) || part->TestFlag(45))) ||
                      (IsToolEnabled(kToolWeapon) && GetPartKind(part) == kPartWeapon) || part->GetLootItemId() != 0 ||
                      (ReadCreatureData(data) && IsEditableCreaturePart(part, data));
    // The creature's other parts are not the player's to take.
    if (!keep)
        pick.mpPart = nullptr;
    return pick;
}

EditorPointerRay cAppModeEditor::GetToolPointerRay()
{
    // The returned function captures this, so a tool that keeps it must not use it after the mode
    // is gone.
    return [this](float x, float y, float origin[3], float direction[3]) {
        float end[3];
        if (!GetPickRay(x, y, origin, end))
            return false;
        float length = 0.0f;
        for (int i = 0; i < 3; ++i)
        {
            direction[i] = end[i] - origin[i];
            length += direction[i] * direction[i];
        }
        // GetPickRay gives an origin and an end point; the tools get a unit direction. A
        // difference of (0, 3, 4) has the squared length 25, so it is divided by 5 and becomes (0,
        // 0.6, 0.8). A zero length returns false before the division.
        length = std::sqrt(length);
        if (length <= 0.0f)
            return false;
        for (int i = 0; i < 3; ++i)
            direction[i] /= length;
        return true;
    };
}

ILimbToolSteps* cAppModeEditor::GetLimbToolSteps()
{
    // Made at the first request and kept by the mode, so callers get a pointer they must not
    // delete, and the log line is written once for each steps object.
    if (!mpLimbSteps)
    {
        // Called before mpToolOperations is read on the next line, so that the operations object
        // is there to be handed to the steps.
        ToolOperations();
        mpLimbSteps = std::make_unique<cGameLimbToolSteps>(mpToolOperations);
        AppLog("editor: grasper, foot and weapon tools work over the editor model");
    }
    return mpLimbSteps.get();
}

// Tries the game's own tools for the held part before the base's choice. Limb ends are tested
// before weapons, so a part that meets both conditions gets the limb tool.
void cAppModeEditor::ChooseTool(int32_t event, uint32_t flags, const float point[3], const cEditorPickRecord& hit,
                                bool option, cEditorPartHandle* handle)
{
    cEditorRigblock* part = mpCurrentPart;
    ILimbToolSteps* steps = GetLimbToolSteps();
    if (part && steps)
    {
        cEditorCreatureData data;
        const bool hasData = ReadCreatureData(data);
        const uint32_t kind = GetPartKind(part);
        cSurfaceDragTool* made = nullptr;
        if (IsToolEnabled(kToolLimbEnd) && (part->TestFlag(44) || part->TestFlag(45)))
        {
            auto* tool = new cLimbEndTool(ToolOperations(), steps, GetToolPointerRay());
            tool->SetUp(part, point[0], point[1], point[2]);
            tool->SetRestricted(true);
            // The slot key comes from the creature's data, so it is set when that data was read
            // and the part is a foot or a grasper; otherwise the tool runs without one.
            if (hasData && (kind == kPartFoot || kind == kPartGrasper))
                tool->SetSlotKey(kind == kPartFoot ? data.mFootKey : data.mGrasperKey);
            made = tool;
        }
        else if (IsToolEnabled(kToolWeapon) && kind == kPartWeapon)
        {
            auto* tool = new cWeaponPartTool(ToolOperations(), steps, GetToolPointerRay());
            tool->SetUp(part, point[0], point[1], point[2], nullptr, true);
            if (hasData)
                tool->SetHolderKey(data.mWeaponKey);
            made = tool;
        }
        if (made)
        {
            // Rollover and selection are cleared while the old tool still exists.
            // ReleaseCurrentTool must come before the member is set, or it would release the new
            // tool. The return keeps the base from choosing a tool of its own over this one.
            SetRolloverPart(part, false);
            SetSelectedPart(nullptr, true);
            ReleaseCurrentTool();
            made->AddRef();
            mpCurrentTool = made;
            return;
        }
    }
    cAppModeEditorBase::ChooseTool(event, flags, point, hit, option, handle);
}

// ---- the loot drop and the take-off

void cAppModeEditor::PlaceInHighlightedSlot(bool flair, const cLootItem& item)
{
    LootSlotPanel* panel = flair ? mpFlairSlots : mpPartsSlots;
    LootInventory* inventory = GetLootInventory();
    if (!panel || !inventory || !mpModel)
        return;
    // The adapter lives for this one call. The free function needs its leading :: because this
    // method has the same name and would hide it. When no part reader is set, ReadLootPartData is
    // used.
    cModelLootPlacement model(*mpModel);
    const LootPartReader reader = GetLootPartReader();
    ::PlaceInHighlightedSlot(*panel, *inventory, item.mItemId, model, reader ? reader : &ReadLootPartData);
}

// Puts a dropped loot part's item into the highlighted slot. Each test must pass first: build
// mode, a held part, a tool that changed something, a valid placement and an item the inventory
// knows.
void cAppModeEditor::RecordLootDrop()
{
    if (!IsBuildMode(mSubMode) || IsPaintMode(mSubMode))
        return;
    cEditorRigblock* part = mpCurrentPart;
    // The template marks end with any held part, even when the drop is turned down by the tests
    // below.
    if (part)
        mMatchingTemplates.clear();
    LootInventory* inventory = GetLootInventory();
    if (!inventory || !mpCurrentTool || !part || !mpCurrentTool->HasChanged() || !mbAsymmetricPress)
        return;
    // Flag 2 is the disabled bit that SwitchOffPart sets, so a part switched off for another item
    // does not claim a slot.
    if (!part->IsPlacementValid(nullptr) || part->HasFlag(1) || part->HasFlag(2) || !part->GetLootItemId())
        return;
    const cLootItem* item = inventory->FindItem(part->GetLootItemId());
    if (!item || !inventory->FindTemplate(item->mTemplateId))
        return;
    PlaceInHighlightedSlot(item->mFlair != 0, *item);
    // Set after a drop that passed the tests; StoreValidity clears it once the panels have been
    // synced.
    mbLootChanged = 1;
}

void cAppModeEditor::TakeOffLootPart(cEditorRigblock* part, uint32_t categoryId, const Zo::ResourceKey* limbRecord)
{
    if (!part)
        return;
    // The reference keeps the part readable while it is detached and its replacement is made from
    // its position, links and children. Deletion therefore comes last; other categories go
    // straight to it.
    part->AddRef();
    if (categoryId == kPartFoot || categoryId == kPartGrasper)
    {
        // The limb end comes off its limb; the replacement the limb asks for (from the limb
        // record, else the part's own linked block) takes its place and its children.
        if (cEditorRigblock* made = ::Detach(part, limbRecord))
            made->AdoptChildren(part, true);
    }
    else if (categoryId == kPartWeapon)
    {
        PutDefaultWeaponPart(part, limbRecord);
    }
    DeletePart(part);
    part->Release();
}

void cAppModeEditor::PutDefaultWeaponPart(cEditorRigblock* old, const Zo::ResourceKey* limbRecord)
{
    // The replacement is hung on the old part's parent and added to its model; if either is
    // missing, nothing is made and the caller just deletes the old part.
    cEditorModel* model = old->GetModel();
    cEditorRigblock* parent = old->GetParent();
    if (!model || !parent)
        return;
    // The creature's limb record decides the block when there is one; else the three words of the
    // old part's linked block form the key. A key that makes no block leaves the place empty.
    const Zo::ResourceKey key = limbRecord ? *limbRecord
                                           : Zo::ResourceKey{old->mLinkedBlockKey[0], old->mLinkedBlockKey[1],
                                                             old->mLinkedBlockKey[2]};
    // Made on the old part's side (the sign of its x), where the old part stood.
    cEditorRigblock* made =
        CreateRigblockFromKey(key, old->mPosition, old->mpModelWorld, old->mpObserver, old->GetModelValue());
    if (!made)
        return;
    model->AddRigblock(made);
    // Flags, position, orientation and scale are copied while the old part is still in the model;
    // TakeOffLootPart deletes it after this method returns.
    made->SetFlag(cEditorRigblock::kFlagAsymmetric, old->HasFlag(cEditorRigblock::kFlagAsymmetric));
    made->SetFlag(cEditorRigblock::kFlagAsymmetricInherited, old->HasFlag(cEditorRigblock::kFlagAsymmetricInherited));
    parent->AddChild(made);
    made->MoveTo(old->mPosition, old->mOrientation, true);
    made->SetScale(old->mScale, false, false);
    made->Release(); // the model and the parent hold it
}

void cAppModeEditor::TakeOffShownLoot()
{
    const bool flair = mSubMode == 3;
    // Sub-mode 3 works on flair and sub-mode 0 on parts; in any other the method leaves before
    // anything is read.
    LootPaletteModel* palette = mSubMode == 3 ? mpSecondPaletteModel : mSubMode == 0 ? mpFirstPaletteModel : nullptr;
    if (mSubMode != 0 && mSubMode != 3)
        return;
    const uint32_t categoryId = CurrentCategoryId(palette);

    cEditorCreatureData data;
    const bool hasData = mpCreatureAsset && ReadCreatureData(data);
    // Points into the local data, so it is valid until this method returns. Null makes the
    // replacement fall back on the part's own linked block.
    const Zo::ResourceKey* limbRecord = nullptr;
    if (hasData)
        limbRecord = categoryId == kPartFoot      ? &data.mFootKey
                     : categoryId == kPartGrasper ? &data.mGrasperKey
                     : categoryId == kPartWeapon  ? &data.mWeaponKey
                                                  : nullptr;
    std::vector<uint64_t> items;
    GetHighlightedItems(flair, items);
    if (!mpModel || items.empty())
        return;
    // A part and its twin stand for one item: the pair is taken off once.
    std::vector<cEditorRigblock*> chosen;
    std::vector<const cEditorRigblock*> handled;
    // Matching parts are gathered first and taken off afterwards, because the removal changes the
    // list this loop walks. The reference on each keeps it alive until its turn.
    for (cEditorRigblock* part : mpModel->GetRigblocks())
    {
        if (std::find(items.begin(), items.end(), part->GetLootItemId()) == items.end() ||
            std::find(handled.begin(), handled.end(), part) != handled.end())
            continue;
        handled.push_back(part);
        if (part->GetTwin())
            handled.push_back(part->GetTwin());
        part->AddRef();
        chosen.push_back(part);
    }
    for (cEditorRigblock* part : chosen)
    {
        TakeOffLootPart(part, categoryId, limbRecord);
        part->Release();
    }
    // One undo step covers the whole take-off, and none is pushed when no part matched.
    if (!chosen.empty())
        PushUndo(true, nullptr);
}

// ---- palettes and statistics

LootPaletteModel* cAppModeEditor::MakeLootPalette(const Zo::ResourceKey& definition, const Zo::ResourceKey& slotKey,
                                                  bool flair, LootInventory* inventory, uint32_t modelType)
{
    // The palette is returned with one reference that belongs to the caller; ReleasePalettes gives
    // it up through the members. A definition that does not load gives null, and nothing is added
    // to mNewItems.
    auto* palette = new LootPaletteModel(GetLootPartReader());
    palette->AddRef();
    if (!palette->Load(definition, inventory, &slotKey, int32_t(modelType)))
    {
        palette->Release();
        return nullptr;
    }
    // The palette is known by its definition's instance: the palette messages name it so.
    if (palette->mKey.mInstance == 0)
        palette->mKey = definition;
    cEditorCreatureData data;
    const bool hasData = ReadCreatureData(data);
    const cGameCreatureInfo* info = GetGameCreatureInfo();
    const uint64_t creatureId = info ? info->mCreatureId : 0;
    const uint64_t persona = GetPersonaId();
    std::vector<uint64_t> templates;
    for (const cLootItem& item : inventory->GetItems())
    {
        cLootItemAssetData asset;
        // Asset data is read for part items; flair is offered without it.
        const bool hasAsset = !flair && item.mpAsset && ReadItemAssetData(item, asset);
        if (!IsPaletteItemOffered(item, flair, persona, creatureId, hasAsset ? &asset : nullptr,
                                  hasData ? data.mClass : -1, hasData ? data.mKind : -1,
                                  mpCreatureAsset && hasData ? data.mAssetId : 0))
            continue;
        // The flair palette shows a template once, whatever number of its items is free.
        if (flair)
        {
            if (std::find(templates.begin(), templates.end(), item.mTemplateId) != templates.end())
                continue;
            templates.push_back(item.mTemplateId);
        }
        // An item counts as newly seen when the palette accepted it and its new bit is set. It is
        // noted with that bit cleared, which is the flag value ReleasePalettes reports later.
        if (palette->AddItem(item, false) && (item.mFlags & kLootItemNew))
            mNewItems.push_back({item.mItemId, item.mFlags & ~kLootItemNew, item.mWord2});
    }
    // Sorting and choosing the category come after the items are in, and ClearChanged comes last,
    // so that filling the palette does not itself count as a change.
    palette->SortCategory(-1, 0);
    palette->SelectCategoryWithNewItem();
    palette->ClearChanged();
    return palette;
}

void cAppModeEditor::BuildPalettes()
{
    // MakeLootPalette appends to this list for both palettes, so it is emptied once before the
    // first of them.
    mNewItems.clear();
    LootInventory* inventory = GetLootInventory();
    const bool inventoryBacked = AppPropertyList().GetBool(kAppLootOwnershipRule);
    // The first listed model type is used; the constant stands in when the list is empty.
    const uint32_t modelType = mPaletteModelTypes.empty() ? 0x9EA3031Au : mPaletteModelTypes.front();
    cEditorCreatureData data;
    const bool hasData = mpCreatureAsset && ReadCreatureData(data);
    Zo::ResourceKey paletteKey;
    if (inventoryBacked && inventory && FindCreaturePaletteKey(hasData ? &data : nullptr, mpConfiguration, paletteKey))
    {
        Zo::ResourceKey slotKey;
        FindCreatureSlotKey(&data, mpConfiguration, slotKey);
        // The former palette is released before the new one is stored. If MakeLootPalette returns
        // null the member stays null, and the code that uses it tests for that.
        zostl::IntrusivePtrReset(mpFirstPaletteModel);
        mpFirstPaletteModel = MakeLootPalette(paletteKey, slotKey, false, inventory, modelType);
    }
    Zo::ResourceKey flairKey;
    // A flair key with instance 0 counts as no flair palette.
    if (inventoryBacked && inventory && cPropertyList::GetKey(mpConfiguration, CreatureLayoutKeys::kFlairPalette, flairKey) &&
        flairKey.mInstance != 0)
    {
        Zo::ResourceKey slotKey;
        cPropertyList::GetKey(mpConfiguration, CreatureLayoutKeys::kFlairSlots, slotKey);
        zostl::IntrusivePtrReset(mpSecondPaletteModel);
        mpSecondPaletteModel = MakeLootPalette(flairKey, slotKey, true, inventory, modelType);
    }
    // Both models are set before the base builds, and the tabs are shown last, because they exist
    // only once MakePaletteView has made them.
    cAppModeEditorBase::BuildPalettes();
    ShowPaletteTabsOfSubMode(true);
}

void cAppModeEditor::EnterSubMode(int32_t previous)
{
    // The base call comes first, since the tabs to show are chosen from GetSubMode. The panels
    // inside the tabs are left alone here.
    cAppModeEditorBase::EnterSubMode(previous);
    ShowPaletteTabsOfSubMode(false);
}

void cAppModeEditor::ShowPaletteTabsOfSubMode(bool panels)
{
    if (!mpPaletteTabs[0] && !mpPaletteTabs[1])
        return;
    // The paint palette's tabs are shown in the paint sub-mode, the build palette's in the others.
    const int32_t inUse = IsPaintMode(GetSubMode()) ? 1 : 0;
    for (int32_t slot = 0; slot < 2; ++slot)
        if (cPaletteTabs* tabs = mpPaletteTabs[slot])
            ShowUIWindow(tabs->GetTopWindow(), slot == inUse);
    if (!panels)
        return;
    // The screen was shown before the palettes had tabs. With tabs both palette windows stay
    // shown and the screen shows and hides the books' panels: only the selected panel of the
    // palette in use is shown.
    for (uint32_t id : {0xF006F308u, 0xF006F309u})
        ShowUIWindow(GetScreenElement(id), true);
    for (int32_t slot = 0; slot < 2; ++slot)
    {
        // Each slot's panels are hidden first and then shown again for the slot in use, so nothing
        // stays visible from the palette that is not in use.
        cEditorSharedUI::ShowPalettePanels(mpPaletteTabs[slot], false);
        if (slot == inUse)
            cEditorSharedUI::ShowPalettePanels(mpPaletteTabs[slot], true);
    }
}

cEditorBudget* cAppModeEditor::MakePaletteBudget()
{
    auto* parts = dynamic_cast<cGamePartBudget*>(GetBudget());
    AppLog(parts ? "editor: the palettes' budget asks the game's part budget whether the player may use a part "
                   "before its own checks"
                 : "editor: the palettes' budget has no game part budget; no ownership test");
    // The part budget may be null here, when GetBudget gives none or one of another class; the log
    // line above tells which case it was.
    return new cGamePaletteBudget(parts);
}

void cAppModeEditor::ReleasePalettes()
{
    // Items shown as new are reported when the palettes close. The list is emptied afterwards, so
    // a second call does not send them again.
    if (!mNewItems.empty())
    {
        std::vector<std::pair<uint64_t, uint64_t>> items;
        for (const cNewItem& item : mNewItems)
            items.emplace_back(item.mItemId, item.mFlags);
        SendNewItemsSeen(items);
        mNewItems.clear();
    }
    // The loop goes over the addresses of the two members, so each pointer can be set to null.
    // Items are let go before the palette's own reference, and the base release runs after both.
    for (LootPaletteModel** palette : {&mpSecondPaletteModel, &mpFirstPaletteModel})
        if (*palette)
        {
            (*palette)->ReleaseItems();
            (*palette)->Release();
            *palette = nullptr;
        }
    cAppModeEditorBase::ReleasePalettes();
}

cPalettePanel* cAppModeEditor::MakePaletteView(int32_t slot, cEditorPaletteModel* palette, IUIWindow* window,
                                               cPalettePanelContext* context)
{
    // Slots 0 and 1 get a tabbed book; any other slot keeps the base's plain view, and
    // mpPaletteTabs has no entry for it.
    if (slot != 0 && slot != 1)
        return cAppModeEditorBase::MakePaletteView(slot, palette, window, context);
    auto* book = new cGamePaletteBook;
    book->AddRef();
    book->AddPalette(palette);
    book->LoadBookList(mpConfiguration, slot);
    // The build palette's window of the editor screen, or the paint palette's.
    auto* tabs = new cGamePaletteTabs(slot == 0 ? 0xF006F308u : 0xF006F309u);
    tabs->AddRef();
    tabs->Init(book, window, context, nullptr);
    book->Release();
    cPalettePanel* view = tabs->GetPanel(0);
    // Without a first panel the new tabs are shut down and released, and the tabs already held for
    // the slot stay in place.
    if (!view)
    {
        tabs->Shutdown();
        tabs->Release();
        return nullptr;
    }
    // The caller gets a reference of its own to the view, while the reference to the tabs moves
    // into mpPaletteTabs.
    view->AddRef();
    // The new tabs are stored before the old ones are shut down, so the member does not point at
    // tabs that are being torn down.
    if (cPaletteTabs* old = std::exchange(mpPaletteTabs[slot], tabs))
    {
        old->Shutdown();
        old->Release();
    }
    return view;
}

void cAppModeEditor::OnPaletteViewsReleased()
{
    // Taken by reference so that each slot is really set to null; ShowPaletteTabsOfSubMode tests
    // these pointers.
    for (cPaletteTabs*& tabs : mpPaletteTabs)
        if (tabs)
        {
            tabs->Shutdown();
            tabs->Release();
            tabs = nullptr;
        }
}

bool cAppModeEditor::ReadCreatureData(cEditorCreatureData& out) const
{
    // A stand-in creature set for the edit takes the edited creature's place wherever its data
    // is read.
    OV::cAsset* asset = mpCreatureAssetOverride ? mpCreatureAssetOverride : mpCreatureAsset;
    return asset && ReadCreatureDataOf(asset, out);
}

bool cAppModeEditor::ReadItemAssetData(const cLootItem& item, cLootItemAssetData& out) const
{
    return ReadGameItemAssetData(item.mpAsset, out);
}

uint64_t cAppModeEditor::GetPersonaId() const
{
    nOrvelNet::IOnlinePlatform* online = gNeighbourServices.mOnlinePlatform;
    return online ? online->GetLocalUserId() : 0;
}

bool cAppModeEditor::SendNewItemsSeen(const std::vector<std::pair<uint64_t, uint64_t>>& items)
{
    // Without a reporter nothing is sent and the result is false.
    NewItemsReporter reporter = GetNewItemsReporter();
    return reporter && reporter(items, std::string());
}

// After the base has stored validity, the statistics are refreshed, then the slot panels, the
// screen and the slot capacities. The budget is told last, even when there is no creature info, so
// its listeners see the finished state.
void cAppModeEditor::StoreValidity()
{
    cAppModeEditorBase::StoreValidity();
    RefreshStatistics();
    const cGameCreatureInfo* info = GetGameCreatureInfo();
    if (info && info->GetInventoryOwner())
    {
        // The slot panels show what the newest step wears.
        const std::vector<cLootPartRecord> records =
            mSnapshots.empty() ? std::vector<cLootPartRecord>{} : SnapshotLootRecords(mSnapshots.size() - 1);
        // Without a snapshot the records are empty, and the panels are synced with nothing worn.
        for (LootSlotPanel* panel : {mpPartsSlots, mpFlairSlots})
            if (panel)
                panel->Sync(records, GetLootInventory());
        if (mpGameScreen)
        {
            // The slot windows show what the panels now hold.
            const std::pair<LootSlotPanel*, uint32_t> shown[] = {{mpPartsSlots, kPartsSlotElement},
                                                                 {mpFlairSlots, kFlairSlotElement}};
            for (const auto& [panel, element] : shown)
                if (panel)
                {
                    panel->HighlightSlot(element);
                    panel->Bind(GetScreenElement(element));
                }
            std::vector<uint64_t> keys;
            for (const cLootPartRecord& record : records)
                if (record.mLootId)
                    keys.push_back(record.mLootId);
            float gear = 0.0f;
            float points = 0.0f;
            // Gear and points come from the same records the panels were synced with; the screen
            // is given the gear value.
            ComputeGearAndPoints(GetLootInventory(), keys, gear, points);
            ShowLootOnScreen(gear);
        }
        mbLootChanged = 0;
        RefreshSlotCapacities();
    }
    if (mpBudget)
        mpBudget->NotifyChanged(kCounterSpent);
}

// Takes the loot records as they are now, not from a snapshot as PreviewStatistics does. A change
// is the current value minus the base: 15 against a base of 12 gives 3. Every statistic is then
// marked as changed, including those whose value stayed the same.
void cAppModeEditor::RefreshStatistics()
{
    std::vector<uint64_t> keys;
    for (const cLootPartRecord& record : CollectLootRecords())
        if (record.mLootId)
            keys.push_back(record.mLootId);
    ComputeStatistics(keys, mCurrentStats, mCurrentWeaponDamage);
    for (int32_t i = 0; i < kStatCount; ++i)
        mStatChanges[i] = mCurrentStats[i] - mBaseStats[i];
    mChangedStats.set();
    ShowStatisticsOnScreen();
}

bool cAppModeEditor::ReadSlotContributions(uint32_t assetId, std::vector<std::pair<uint32_t, uint32_t>>& out) const
{
    // The contribution records of item assets are not in the asset catalog yet.
    (void)assetId;
    out.clear();
    return false;
}

void cAppModeEditor::RefreshSlotCapacities()
{
    cGameCreatureInfo* info = GetGameCreatureInfo();
    if (!info)
        return;
    // Each capacity goes back to 1 first, so a slot does not keep what a part that has since been
    // taken off gave it. This happens even without an inventory or model.
    std::fill(std::begin(info->mSlotCapacities), std::end(info->mSlotCapacities), 1u);
    LootInventory* inventory = GetLootInventory();
    if (!inventory || !mpModel)
        return;
    std::vector<std::pair<uint32_t, uint32_t>> pairs;
    for (const cEditorRigblock* part : mpModel->GetRigblocks())
    {
        const cLootTemplate* found = part->GetLootItemId() ? inventory->FindItemTemplate(part->GetLootItemId()) : nullptr;
        if (!found)
            continue;
        // The base asset, then the two modifier assets; a later pair or part wins.
        for (uint32_t assetId : found->mWords)
        {
            if (!assetId || !ReadSlotContributions(assetId, pairs))
                continue;
            // There is no early exit: if several slots share the id, each gets the capacity. A
            // value replaces the earlier one and is not added to it, so capacities 2 and then 3
            // for one slot leave 3.
            for (const auto& [slotId, capacity] : pairs)
                for (int32_t i = 0; i < cGameCreatureInfo::kSlotCount; ++i)
                    if (info->mSlotIds[i] == slotId)
                        info->mSlotCapacities[i] = capacity;
        }
    }
}

void cAppModeEditor::RefreshLiveBakeSet()
{
    IEditorSaveServices* services = GetSaveServices();
    // The set is invalidated only if it exists. Adding a part, making a twin and turning the wheel
    // on a part all come here, so that a live bake made before the change is not used as current.
    if (services && services->HasBakeSet(EditorBakeSet::kLive))
        services->InvalidateBakeSet(EditorBakeSet::kLive);
}

bool cAppModeEditor::OnMouseWheelPart(cEditorRigblock* part, cEditorPartHandle* handle, int32_t delta)
{
    // A false from the base means the wheel was not handled; the live bake set is then kept.
    if (!cAppModeEditorBase::OnMouseWheelPart(part, handle, delta))
        return false;
    RefreshLiveBakeSet();
    return true;
}
