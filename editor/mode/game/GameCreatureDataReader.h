#pragma once
// Where the game's editor reads its creature data and its loot items' asset data: the class
// record (PlayerClass) that a creature's noun names (CreatureClassAsset), the noun's thumbnail
// camera, and the loot part record (LootRigblock) of an item's asset, all through the asset
// catalog. Main thread only.

#include "editor/mode/game/EditorCreatureData.h"

#include <cstdint>

struct sThumbnailCamera;
namespace OV {
class cAsset;
}

// Whether the asset is of the named record type: records are read only from assets of their
// own type.
bool IsAssetOfType(const OV::cAsset* asset, const char* typeName);

// The 64-bit shared-asset id the creature asset's noun records (0: none, or no noun record).
uint64_t ReadGameCreatureSharedAssetId(OV::cAsset* creature);

// The creature data of the creature asset: its science type as the kind, its class, the
// editable parts and the original foot, hand and weapon blocks; false without the asset, its
// noun record or a class record. The layout flags and the animation stay 0.
bool ReadGameCreatureData(OV::cAsset* creature, cEditorCreatureData& out);

// The creature's thumbnail camera record: the capture parameters its noun carries (27 words,
// copied as they stand); false without the asset, its noun record or the parameters.
bool ReadGameCreatureThumbnailCamera(OV::cAsset* creature, sThumbnailCamera& out);

// The allowed classes and science types of the loot part record, and the creatures it is
// restricted to; false without the asset or its record.
bool ReadGameItemAssetData(OV::cAsset* item, cLootItemAssetData& out);
