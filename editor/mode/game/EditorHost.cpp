/*
 * Answers the editor's questions about loot and relays saved creations to the content-sharing and
 * web services. The free callbacks hold no state of their own: each reads the hooks in
 * EditorHostGame() and the inventory from EditorLootInventory() afresh on every call, so hooks may
 * be set or changed after the callbacks are installed. Initialize puts them into the shared
 * callback table and registers the host for the saved-creation message. HandleMessage then acts on
 * that message until Shutdown, or failing that the destructor, removes the registration.
 */
#include "editor/mode/game/EditorHost.h"
#include "editor/mode/game/EditorHostUpload.h"

#include "app/kernel/AppLog.h"
#include "app/kernel/AppServiceTables.h"
#include "app/script/modes/AppModeManager.h"
#include "editor/mode/IEditorServices.h"
#include "app/kernel/NeighbourServices.h"
#include "client/IGameClient.h"
#include "ui/flash/GameScreenIds.h"
#include "ui/flash/IGameUI.h"
#include "editor/mode/EditorCreatureInfo.h"
#include "editor/mode/game/LootCardItem.h"
#include "editor/mode/game/LootPaletteItem.h"
#include "editor/mode/game/LootInventory.h"
#include "editor/mode/game/LootSlotPanel.h"
#include "editor/mode/game/LootStatSums.h"
#include "editor/model/EditorCallbackTable.h"
#include "editor/parts/EditorRigblock.h"

#include "gameplay/rules/LootGeneration.h"

#include <algorithm>
#include <vector>

namespace {

// A loot part's key: the inventory item it stands for (0: no loot part).
uint64_t PartKey(const cEditorRigblock* part)
{
    return part->GetLootItemId();
}

} // namespace

LootInventory* EditorLootInventory()
{
    // Once the hook is set its answer is final: a null from it means no inventory and does not
    // fall back to the game client's.
    if (EditorHostGame().mInventory)
        return EditorHostGame().mInventory();
    IGameClient* client = gNeighbourServices.mGameClient;
    ILootInventory* inventory = client ? client->GetLootInventory() : nullptr;
    return inventory ? static_cast<LootInventory*>(inventory->QueryInterface(kLootInventoryInterfaceId)) : nullptr;
}

sEditorHostGame& EditorHostGame()
{
    // Built on first use with the hooks at their null defaults. Callers get a reference to this
    // one object, so an assignment through it is seen by every later callback.
    static sEditorHostGame game;
    return game;
}

namespace EditorHostCallbacks {

// The price of a loot part, or 0 when there is no inventory, item, template or built description.
// Items with mChanged or mFlair set also cost 0, before their template is looked up.
int32_t GetPartCost(uint32_t keyLow, uint32_t keyHigh)
{
    const LootInventory* inventory = EditorLootInventory();
    if (!inventory)
        return 0;
    // The shift binds tighter than the or, and the cast to 64 bits must come first: low 5 and high
    // 1 give 0x100000005.
    const uint64_t key = uint64_t(keyLow) | uint64_t(keyHigh) << 32;
    const cLootItem* item = inventory->FindItem(key);
    if (!item || item->mChanged || item->mFlair)
        return 0;
    const cLootTemplate* record = inventory->FindItemTemplate(key);
    if (!record)
        return 0;
    Gameplay::cLootItemInfo info;
    const LootInfoBuilder build =
        EditorHostGame().mBuildLootInfo ? EditorHostGame().mBuildLootInfo : &BuildTemplateLootInfo;
    return build(*record, info) ? info.mPrice : 0;
}

void* CreatePaletteItem(uint32_t itemTypeId)
{
    // The type is tested before the hook is asked, so a replacement maker is called only for these
    // two types.
    if (itemTypeId != kLootPaletteItemType && itemTypeId != kLootCardItemType)
        return nullptr;
    if (EditorHostGame().mMakeLootPaletteItem)
        return EditorHostGame().mMakeLootPaletteItem(itemTypeId);
    return MakeLootPaletteItem(itemTypeId);
}

// Hides an entry only when the inventory knows the part and holds none of it: a known part with
// count 0 is hidden, with count 1 shown. Without an inventory, or for a part it does not know, the
// entry stays visible.
bool IsPaletteEntryVisible(const uint32_t* entryWords)
{
    const LootInventory* inventory = EditorLootInventory();
    if (!inventory || !entryWords)
        return true;
    // The id's low half is word 0 and its high half word 2; word 1 is not read.
    const uint64_t id = uint64_t(entryWords[0]) | uint64_t(entryWords[2]) << 32;
    if (!inventory->HasPart(id))
        return true;
    return inventory->GetPartCount(id) > 0;
}

uint64_t GetCreationBaseId(const cEditorModel* model)
{
    // Both 0 and all ones count as no stored id, so either one falls through to the creature
    // asset's id.
    if (model && EditorHostGame().mStoredBaseId)
        if (const uint64_t stored = EditorHostGame().mStoredBaseId(model); stored != 0 && stored != ~uint64_t(0))
            return stored;
    uint32_t assetId = 0;
    // The 32-bit id is sign-extended, not zero-extended: 0x80000001 becomes 0xFFFFFFFF80000001,
    // while 0x00000005 stays 5. All ones is the answer when there is no id at all.
    if (EditorHostGame().mEditedCreatureAssetId && EditorHostGame().mEditedCreatureAssetId(&assetId))
        return uint64_t(int64_t(int32_t(assetId)));
    return ~uint64_t(0);
}

// The editor's screen request shows the game's settings screen (the one screen of its id).
bool ShowEditorScreen()
{
    if (EditorHostGame().mShowPanel)
        EditorHostGame().mShowPanel(kScreenSettings);
    else if (IGameUI* ui = gNeighbourServices.mGameUI)
        ui->ShowGamePanel(kScreenSettings);
    // True even when there was neither a hook nor a game UI to show the screen.
    return true;
}

// The test is not symmetric: a's item picks the slot panel, flair or parts, and b must be among
// the items that panel highlights. Swapping the two can change the answer.
bool CanPartsConnect(const cEditorRigblock* a, const cEditorRigblock* b, uint32_t kind)
{
    // Key 0 marks a part that is no loot part, so such a part is turned away before any lookup.
    if (!a || !b || PartKey(a) == 0 || PartKey(b) == 0 || kind != kLootSlotConnection)
        return false;
    const LootInventory* inventory = EditorLootInventory();
    if (!inventory || !EditorHostGame().mConnectSlotPanel)
        return false;
    const cLootItem* item = inventory->FindItem(PartKey(a));
    if (!item)
        return false;
    const LootSlotPanel* panel = EditorHostGame().mConnectSlotPanel(item->mFlair != 0);
    if (!panel)
        return false;
    std::vector<uint64_t> items;
    panel->GetHighlightedItems(items);
    return std::find(items.begin(), items.end(), PartKey(b)) != items.end();
}

} // namespace EditorHostCallbacks

void InstallEditorCostCallbacks()
{
    cEditorCallbackTable* table = GetEditorCallbackTable();
    table->mPartPrice = &EditorHostCallbacks::GetPartCost;
    table->mCreatePaletteItem = &EditorHostCallbacks::CreatePaletteItem;
    table->mIsPaletteEntryVisible = &EditorHostCallbacks::IsPaletteEntryVisible;
    table->mCreationBaseId = &EditorHostCallbacks::GetCreationBaseId;
    table->mShowEditorScreen = &EditorHostCallbacks::ShowEditorScreen;
    table->mRelatesTo = &EditorHostCallbacks::CanPartsConnect;
}

cEditorHost::cEditorHost(const sEditorSystemNeighbours& neighbours, Zo::Messaging::MessageServer* server)
    : cEditorSystem(neighbours), mpServer(server)
{
}

cEditorHost::~cEditorHost()
{
    // Covers a host destroyed without Shutdown, which would otherwise leave the server with a
    // pointer to a dead handler. After Shutdown the member is null and nothing is removed twice.
    if (mpListeningServer)
        mpListeningServer->RemoveHandler(static_cast<Zo::Messaging::IHandler*>(this), kMsgEditorCreationSaved,
                                         Zo::Messaging::kPriorityAny);
}

Zo::Messaging::MessageServer* cEditorHost::Server() const
{
    return mpServer ? mpServer : GetMessageManager();
}

bool cEditorHost::HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message)
{
    // The upload request goes out for any record that passes these tests; the creature update also
    // needs the game's hook to read the record and supply a creature asset. Neither result changes
    // what is returned, which is the editor system's own answer.
    if (messageId == kMsgEditorCreationSaved)
        if (const auto* record = dynamic_cast<const cEditorCreationRecord*>(message);
            record && !record->mbFromInformation && record->mbUpload)
        {
            RequestCreationUpload(Server(), record->mModelKey);
            sCreationUpload upload;
            const sEditorHostGame& game = EditorHostGame();
            const auto send = game.mSendCreatureUpdate ? game.mSendCreatureUpdate : &SendCreatureUpdate;
            if (game.mReadCreationUpload && game.mReadCreationUpload(*record, &upload) && upload.mpCreatureAsset)
                send(record->mLastSavedKey, record->mModelKey, upload.mpCreatureAsset, upload.mSpentBudget);
        }
    return cEditorSystem::HandleMessage(messageId, message);
}

bool cEditorHost::Initialize()
{
    if (EditorHostGame().mInstallGameCallbacks)
        EditorHostGame().mInstallGameCallbacks();
    else
        AppLog("editor host: game model-type and material callbacks: absent, skipped");
    // Runs after the game's own hook, so these six entries hold if both write the same slot.
    InstallEditorCostCallbacks();
    AppLog("editor host: game editor callbacks installed");
    // The member guards against a second registration when Initialize runs again. It also
    // remembers which server was used, because Server() looks the global one up on each call and
    // removal must go to the server that was registered with.
    if (Zo::Messaging::MessageServer* server = Server(); server && !mpListeningServer)
    {
        server->AddHandler(static_cast<Zo::Messaging::IHandler*>(this), kMsgEditorCreationSaved);
        mpListeningServer = server;
        AppLog("editor host: listening for saved creations");
    }
    return cEditorSystem::Initialize();
}

bool cEditorHost::PreShutdown()
{
    auto* modes = static_cast<AppModeManager*>(::GetModeManager());
    // The tests short-circuit: the mode is left only when it is the editor's. A refused exit just
    // skips the log line, and the shutdown step goes on.
    if (modes && modes->GetCurrentModeId() == kEditorAppModeId && modes->ExitCurrentMode())
        AppLog("editor host: the edit in progress ended before the editor's services stop");
    return cEditorSystem::PreShutdown();
}

bool cEditorHost::Shutdown()
{
    if (mpListeningServer)
    {
        mpListeningServer->RemoveHandler(static_cast<Zo::Messaging::IHandler*>(this), kMsgEditorCreationSaved,
                                         Zo::Messaging::kPriorityAny);
        mpListeningServer = nullptr;
        AppLog("editor host: stopped listening for saved creations");
    }
    return cEditorSystem::Shutdown();
}

IEditorHost* MakeEditorHost(const sEditorSystemNeighbours& neighbours)
{
    auto* host = new cEditorHost(neighbours);
    // This is the reference the caller receives and has to release.
    host->AddRef();
    return host;
}
