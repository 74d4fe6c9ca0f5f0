#pragma once
// cEditorHost: the game's editor host. On top of the editor system it fills the game's entries
// of the editor callback table (part costs from the loot inventory, loot palette items, palette
// entry visibility, the lineage of creations, the editor screen and the loot-slot connection
// test), and while it runs it hands every creation saved for publication to the web service's
// creature update. Everything else is the editor system's own. What the game holds of the edit
// in progress (the creature information, the active mode, the game UI) comes through
// EditorHostGame(); a null entry gives the callback its neutral answer. Main thread only.

#include "editor/ui/EditorSystem.h"

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>
#include <vector>

class cEditorCreationRecord;
class cEditorModel;
class cEditorRigblock;
class LootInventory;
class LootSlotPanel;
struct cLootTemplate;
namespace Gameplay {
struct cLootItemInfo;
}
namespace OV {
class cAsset;
}

// The loot palette item types the game makes palette items for.
inline constexpr uint32_t kLootPaletteItemType = 0xA2E50993u;
inline constexpr uint32_t kLootCardItemType = 0xC9DB779Bu;
// The connection kind the loot slots answer.
inline constexpr uint32_t kLootSlotConnection = 43;

// What the game's creation save record adds for the upload.
struct sCreationUpload
{
    const OV::cAsset* mpCreatureAsset = nullptr;
    int32_t mSpentBudget = 0; // the record's callback word
};

struct sEditorHostGame
{
    // The loot inventory of the creature information the editor state holds; null: none. While
    // unset, the game client's inventory (the one the editor set-up hands to the editor).
    LootInventory* (*mInventory)() = nullptr;
    // The 32-bit id of the creature asset the editor was opened for; false without creature
    // information or creature asset.
    bool (*mEditedCreatureAssetId)(uint32_t* assetId) = nullptr;
    // The base id stored with a model (0 when none).
    uint64_t (*mStoredBaseId)(const cEditorModel* model) = nullptr;
    // The active editor mode's parts (false) or flair (true) slot panel; null without an active
    // mode, while its asymmetric-press byte is clear, or without that panel.
    const LootSlotPanel* (*mConnectSlotPanel)(bool flair) = nullptr;
    // Shows a game UI panel and hides the others (the game UI's own while unset).
    void (*mShowPanel)(int32_t panel) = nullptr;
    // The game's fields of a creation save record; false when the record is not the game's.
    bool (*mReadCreationUpload)(const cEditorCreationRecord& record, sCreationUpload* out) = nullptr;
    // The loot keys of the part records of the model being edited, in order (0 for a part that
    // is no loot part); empty without one.
    std::vector<uint64_t> (*mPartLootKeys)() = nullptr;
    // The web service's creature update (last saved key, model key, creature asset, spent
    // budget); while unset, SendCreatureUpdate over the content-sharing catalog and the web API.
    bool (*mSendCreatureUpdate)(const Zo::ResourceKey& lastSaved, const Zo::ResourceKey& modelKey,
                                const OV::cAsset* creatureAsset, int32_t spentBudget) = nullptr;
    // Fills the game's model-type, translucency and material slots of the callback table.
    void (*mInstallGameCallbacks)() = nullptr;
    // Builds an item template's description (the template's loot data when null).
    bool (*mBuildLootInfo)(const cLootTemplate& record, Gameplay::cLootItemInfo& info) = nullptr;
    // A new loot palette item of the type, or null; while unset, a new loot card item (count 0)
    // as a cPaletteSwatchItem*.
    void* (*mMakeLootPaletteItem)(uint32_t itemTypeId) = nullptr;
};

// The process-wide entries (never null).
sEditorHostGame& EditorHostGame();

// The loot inventory the editor's game callbacks and screens read; null when none.
LootInventory* EditorLootInventory();

// Stores the host's six callbacks (part cost, palette item, entry visibility, creation base id,
// editor screen, part connection) into the callback table and nothing else. The game's editor
// mode calls it each time it is entered, since another editor mode may have replaced them.
void InstallEditorCostCallbacks();

// The six callbacks as the table holds them.
namespace EditorHostCallbacks {
int32_t GetPartCost(uint32_t keyLow, uint32_t keyHigh);
void* CreatePaletteItem(uint32_t itemTypeId);
bool IsPaletteEntryVisible(const uint32_t* entryWords);
uint64_t GetCreationBaseId(const cEditorModel* model);
bool ShowEditorScreen();
bool CanPartsConnect(const cEditorRigblock* a, const cEditorRigblock* b, uint32_t kind);
} // namespace EditorHostCallbacks

class cEditorHost final : public cEditorSystem
{
public:
    explicit cEditorHost(const sEditorSystemNeighbours& neighbours = {},
                         Zo::Messaging::MessageServer* server = nullptr);

    // Hands a creation saved for publication to the creature update; never consumes.
    bool HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message) override;
    // Fills the callbacks, listens for saved creations, then starts the editor system.
    bool Initialize() override;
    // An edit still running at quit ends first (the App's mode manager leaves the Editors
    // mode), while the services its end uses still run; then the editor system's own step.
    bool PreShutdown() override;
    // Stops listening, then shuts the editor system down.
    bool Shutdown() override;

    bool IsListening() const { return mpListeningServer != nullptr; }

private:
    ~cEditorHost() override;
    Zo::Messaging::MessageServer* Server() const;

    Zo::Messaging::MessageServer* mpServer;
    Zo::Messaging::MessageServer* mpListeningServer = nullptr;
};

// A new host over the neighbours, with one reference.
IEditorHost* MakeEditorHost(const sEditorSystemNeighbours& neighbours);
