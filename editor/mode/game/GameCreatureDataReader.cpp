/*
 * Copies fields out of catalog records into the editor's own structures. The readers of a noun or
 * a loot part check the asset's type through IsAssetOfType before they interpret it, while the
 * class data starts from the asset that CreatureClassAsset answers. The bool readers do every
 * check that can fail before they write, so a false answer leaves the caller's structure as it
 * was.
 */
#include "editor/mode/game/GameCreatureDataReader.h"

#include "editor/mode/game/EditorThumbnailJob.h"
#include "editor/mode/game/LootCreatureStats.h"

#include "data/descriptors/tables/CatalogRecords.h"
#include "data/descriptors/tables/ClassRecords.h"
#include "data/descriptors/tables/DifficultyTuning.h"
#include "data/descriptors/tables/LootParts.h"
#include "simulator/assets/Asset.h"
#include "simulator/assets/AssetCatalog.h"
#include "simulator/assets/AssetReader.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <iterator>

bool IsAssetOfType(const OV::cAsset* asset, const char* typeName)
{
    // Types are compared by a case-insensitive name hash, so "Noun" and "noun" are the same type;
    // a null asset is of no type.
    return asset && asset->mType == Zo::StdC::FNV1HashString8NoCase(typeName);
}

uint64_t ReadGameCreatureSharedAssetId(OV::cAsset* creature)
{
    if (!IsAssetOfType(creature, "Noun"))
        return 0;
    OV::tAssetReader<OV::Noun> noun(creature);
    return noun.Get() ? noun.Get()->mAssetId : 0;
}

bool ReadGameCreatureData(OV::cAsset* creature, cEditorCreatureData& out)
{
    OV::cAsset* classAsset = CreatureClassAsset(creature);
    if (!classAsset)
        return false;
    OV::tAssetReader<OV::PlayerClass> record(classAsset);
    const OV::PlayerClass* type = record.Get();
    if (!type)
        return false;
    out = cEditorCreatureData{};
    out.mKind = type->mCreatureType;
    out.mClass = type->mCreatureClass;
    // The id is the creature asset's own, although the fields around it come from the class
    // record.
    out.mAssetId = creature->mId;
    const OV::cKeyAsset* parts = type->mEditableCharacterPart.Get();
    // A null part array ends the loop before its first step, even when the count is not zero.
    for (uint32_t i = 0; parts && i < type->mEditableCharacterPartCount; ++i)
        out.mEditableParts.push_back(parts[i].mKeyKey);
    out.mFootKey = type->mOriginalFootBlockKey;
    out.mGrasperKey = type->mOriginalHandBlockKey;
    out.mWeaponKey = type->mOriginalWeaponBlockKey;
    return true;
}

bool ReadGameCreatureThumbnailCamera(OV::cAsset* creature, sThumbnailCamera& out)
{
    // The record is copied as raw bytes below, so both structures must agree in layout. The
    // asserts catch a changed size or a member that can't be copied bytewise, but not two swapped
    // fields of equal size.
    static_assert(sizeof(OV::cThumbnailCaptureParameters) == sizeof(sThumbnailCamera));
    if (!IsAssetOfType(creature, "Noun"))
        return false;
    OV::tAssetReader<OV::Noun> noun(creature);
    const OV::cThumbnailCaptureParameters* parameters = noun.Get() ? noun.Get()->mCreatureThumbnailData.Get() : nullptr;
    if (!parameters)
        return false;
    static_assert(std::is_trivially_copyable_v<sThumbnailCamera>);
    std::memcpy(static_cast<void*>(&out), parameters, sizeof out);
    return true;
}

bool ReadGameItemAssetData(OV::cAsset* item, cLootItemAssetData& out)
{
    if (!IsAssetOfType(item, "LootRigblock"))
        return false;
    OV::tAssetReader<OV::LootRigblock> part(item);
    if (!part.Get())
        return false;
    out = cLootItemAssetData{};
    out.mAllowedClasses = part.Get()->mClassMask;
    out.mAllowedKinds = part.Get()->mScienceMask;
    out.mbRestricted = part.Get()->mHasPlayerCharacters;
    std::copy(std::begin(part.Get()->mPlayerCharacterIds), std::end(part.Get()->mPlayerCharacterIds),
              out.mAllowedCreatures);
    return true;
}
