#pragma once
// cGamePartBudget: the game's part budget. Every counter operation is the editor's; in front of
// the two part checks it puts the game's ownership rules: a loot item the player does not own,
// has already fitted, may not take in its category or has excluded is refused with a text of
// the "editor" string table; while ownership is not checked, a part the inventory lists with
// no free copies is refused. App bool 0x99233441 chooses between the two rules; without the
// player's inventory both are skipped.

#include "editor/mode/game/LootItemKey.h"
#include "editor/tools/PartBudget.h"

#include <cstdint>
#include <string>

class ILootBudgetOwner;
class LootInventory;
namespace OV {
class cAsset;
}

// The App bool that turns the loot-item ownership rule on (and the part-count rule off).
inline constexpr uint32_t kAppLootOwnershipRule = 0x99233441;
// The refusal message of the ownership rules.
inline constexpr uint32_t kMsgLootPartRefused = 0x22C4855F;
// Texts of the "editor" string table.
inline constexpr uint32_t kLootTextNotAvailable = 259;
inline constexpr uint32_t kLootTextOffense = 261;
inline constexpr uint32_t kLootTextDefense = 262;
inline constexpr uint32_t kLootTextUtility = 263;
inline constexpr uint32_t kLootTextFlair = 264;
inline constexpr uint32_t kLootTextExcluded = 0x0B319CD7;

// The category text of a lower-cased category name's FNV-1 hash: "flair" 264, "offense" 261,
// "defense" 262, "utility" 263, any other 0.
uint32_t LootCategoryTextId(const std::string& categoryName);
// The category name of a loot part asset ("" when it has none or cannot be read).
std::string ReadLootCategoryName(OV::cAsset* asset);
// The 64-bit part id of a part key: instance in the high half, group in the low.
uint64_t LootPartIdOfKey(const Zo::ResourceKey& key);

class cGamePartBudget : public cPartBudget
{
public:
    // Where the player's inventory comes from (null: none to be had).
    using InventorySource = LootInventory* (*)();
    using CategoryReader = std::string (*)(OV::cAsset* asset);

    // The inventory comes from the game client (when null), categories from the part assets.
    explicit cGamePartBudget(InventorySource inventory = nullptr, CategoryReader categories = nullptr);

    // Holds a reference on the owner; null lets it go.
    void SetOwner(ILootBudgetOwner* owner);
    ILootBudgetOwner* GetOwner() const { return mpOwner; }

    // The ownership rule of a loot item (with the App bool set), then CheckPart.
    int32_t CheckLootItem(const cLootItemKey& item, cPartRefusal* refusal);
    // A palette item without loot details has only its part key.
    int32_t CheckPaletteItem(const Zo::ResourceKey& itemPartKey, cPartRefusal* refusal) override;
    // The part-count rule (with the App bool clear), then the editor's check.
    int32_t CheckPart(const Zo::ResourceKey& partKey, cPartRefusal* refusal) override;
    // The part-count rule alone: kCheckRefused, with the refusal filled, for a part the
    // inventory lists with no copies left; kCheckFits otherwise.
    int32_t CheckOwnership(const Zo::ResourceKey& partKey, cPartRefusal* refusal);

protected:
    ~cGamePartBudget() override;

private:
    LootInventory* Inventory() const;
    static void Refuse(cPartRefusal* refusal, uint32_t textId);

    ILootBudgetOwner* mpOwner = nullptr;
    InventorySource mInventory;
    CategoryReader mCategories;
};
