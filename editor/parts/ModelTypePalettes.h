#pragma once
// Model-type palettes: every model type offers a parts palette and a paint palette, named by
// the key properties 0xf5cbe065 and 0x7a926123 of its configuration list (the palette number
// is the low byte of the key's instance). A palette is a set of pages, the property lists of
// the resource group 0x406b7000 + number; a page lists part keys (0x053878d0) with one integer
// for all of them (0x1b8716d6) and names sub-palettes by number (0x0769eeee).
//
// At editor start-up the palettes of every model type are loaded into two process-wide maps
// (palette key instance to entries). For the developer command "dumpPalettes" the builder
// gathers, per model type, every resource its palettes reach and registers the lists as new
// palette pages.

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>
#include <map>
#include <vector>

struct PaletteEntry
{
    Zo::ResourceKey mKey;
    uint32_t mValue = 0;

    bool operator==(const PaletteEntry&) const = default;
};
using PaletteEntries = std::vector<PaletteEntry>;
using PaletteMap = std::map<uint32_t, PaletteEntries>;

namespace PaletteProperty {
inline constexpr uint32_t kPageGroupBase = 0x406b7000;
inline constexpr uint32_t kPageValue = 0x1b8716d6;
inline constexpr uint32_t kPageEntries = 0x053878d0;
inline constexpr uint32_t kPageSubPalettes = 0x0769eeee;
inline constexpr uint32_t kPartsPaletteKey = 0xf5cbe065;
inline constexpr uint32_t kPaintPaletteKey = 0x7a926123;
// Overrides of the palette builder: no cell parts or paints, and the cell and animal paints.
inline constexpr uint32_t kOverrideWithoutCell = 0x5bf8f774;
inline constexpr uint32_t kOverrideCellPaints = 0xe46c381e;
inline constexpr uint32_t kExtraListA = 0xe46c381e;
inline constexpr uint32_t kExtraListB = 0xef18a560;
// The package the builder writes its lists into.
inline constexpr uint32_t kPalettePackage = 0x011AC19E;
} // namespace PaletteProperty

// The loaded palettes (filled at start-up, kept for the process).
PaletteMap& GetPartPalettes();
PaletteMap& GetPaintPalettes();

// The 27 model types in the builder's order; count through the out argument.
const uint32_t* GetModelTypeOrder(int32_t& count);
// The type whose palettes a type's palettes include (0: none).
uint32_t GetPaletteTypePredecessor(uint32_t modelType);

// Appends the entries of palette number n: each page's keys with the page's integer, then the
// entries of its sub-palettes that out does not hold yet. A palette already being loaded on
// the way to it is skipped.
void LoadPaletteEntries(uint32_t number, PaletteEntries& out);
// Loads the two palettes of the configuration list (instance, group 0x40600100) into the maps.
void LoadTypePalettes(uint32_t instance);
// Start-up: the configuration lists the editor callback table names, else those of every
// model type of the builder's order and the two extra lists.
void LoadAllTypePalettes();

// Appends the key property of the type's list after those of its predecessors (override, when
// not 0, is the instance of the list read instead).
void CollectTypeKeys(uint32_t modelType, uint32_t property, std::vector<Zo::ResourceKey>& out, uint32_t override);
// The parts and paint lists of the type, sorted by (instance, group, type) without repeats.
void GatherTypePaletteParts(uint32_t modelType, uint32_t override, std::vector<Zo::ResourceKey>& out);
void GatherTypePalettePaints(uint32_t modelType, uint32_t override, std::vector<Zo::ResourceKey>& out);
// Registers the two lists as pages (instance, 0x406b7000 + palette number) and writes them into
// the palette package when one is registered. False when the type's list names no palettes.
bool BuildTypePalettes(uint32_t modelType, uint32_t instance, uint32_t override);
// BuildTypePalettes for every type of the order, then for the animal with both overrides.
void DumpPalettes();
