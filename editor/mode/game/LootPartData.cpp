/*
 * Copies a loot part's keys and palette category out of its asset record, leaving the output
 * untouched when the asset gives no such record.
 */
#include "editor/mode/game/LootPartData.h"

#include "data/descriptors/tables/LootParts.h"
#include "simulator/assets/AssetReader.h"

bool ReadLootPartData(OV::cAsset* asset, cLootPartData& out)
{
    OV::tAssetReader<OV::LootRigblock> part(asset);
    if (!part.Get())
        return false;
    out.mPartKey = part.Get()->mRigblockPropKeyKey;
    out.mPictureKey = part.Get()->mRigblockPngKeyKey;
    out.mCategoryId = part.Get()->mRigblockCategoryKeyKey.mInstance;
    // A missing name becomes an empty string, because a std::string must not be assigned a null
    // pointer.
    const char* category = part.Get()->mRigblockCategoryKey ? part.Get()->mRigblockCategoryKey.Get() : nullptr;
    out.mCategoryName = category ? category : "";
    return true;
}
