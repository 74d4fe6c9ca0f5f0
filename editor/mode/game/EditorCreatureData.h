#pragma once
// What the game's editor reads of the edited creature's data and of a loot item's asset: the
// creature's kind and class numbers, its two layout flags, its animation, the parts the player
// may edit and its default limb parts; an item's allowed classes and kinds and the creatures a
// restricted item is made for. The slot and palette layouts of a creature are chosen by its
// class and flags from keys of the editor configuration.

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>
#include <vector>

class cPropertyList;
struct cLootItem;

struct cEditorCreatureData
{
    int32_t mKind = 0;
    int32_t mClass = 0; // 0, 1 or 2
    uint8_t mbFlagA = 0;
    uint8_t mbFlagB = 0;
    uint32_t mAnimationId = 0;
    uint32_t mAssetId = 0;
    std::vector<Zo::ResourceKey> mEditableParts;
    // The default foot, grasper and weapon-holder parts.
    Zo::ResourceKey mFootKey;
    Zo::ResourceKey mGrasperKey;
    Zo::ResourceKey mWeaponKey;
};

struct cLootItemAssetData
{
    uint32_t mAllowedClasses = 0; // bit n allows class n
    uint32_t mAllowedKinds = 0;   // bit n allows kind n
    uint8_t mbRestricted = 0;
    uint32_t mAllowedCreatures[4] = {};
};

// Editor configuration keys of the creature layouts.
namespace CreatureLayoutKeys {
inline constexpr uint32_t kSlots = 0x0AF4F4D6u;
inline constexpr uint32_t kFlairSlots = 0x0AF4F4D7u;
inline constexpr uint32_t kPalette = 0xF5CBE065u;
inline constexpr uint32_t kFlairPalette = 0x0ABC7065u;
inline constexpr uint32_t kPaletteFlagA = 0x0B67BE1Eu;
inline constexpr uint32_t kPaletteFlagB = 0x0B67BE1Du;
} // namespace CreatureLayoutKeys

// The configuration property of the creature's slot layout.
uint32_t CreatureSlotKeyProperty(const cEditorCreatureData& data);
// The configuration property of the creature's parts palette.
uint32_t CreaturePaletteKeyProperty(const cEditorCreatureData& data);
// The key of the property in the configuration; false without data or without the key.
bool FindCreatureSlotKey(const cEditorCreatureData* data, const cPropertyList* config, Zo::ResourceKey& out);
bool FindCreaturePaletteKey(const cEditorCreatureData* data, const cPropertyList* config, Zo::ResourceKey& out);

// Whether the palette of the kind (flair or parts) offers the item to the player (persona) for
// the creature: the player's own item, not hidden (flags bit 0), free or fitted to this creature,
// and for parts an asset whose class and kind masks allow the creature and whose restriction, if
// any, names it. creatureAssetId 0: no creature asset (a restriction then allows every creature).
bool IsPaletteItemOffered(const cLootItem& item, bool flair, uint64_t persona, uint64_t creatureId,
                          const cLootItemAssetData* asset, int32_t creatureClass, int32_t creatureKind,
                          uint32_t creatureAssetId);
