/*
 * Finds the class assets behind objects and nouns and reads attributes, names and description tags
 * from them. GetObjectClass decides which class an object counts as, and GetObjectClassAttributes
 * opens the asset as the matching record type. The display names and tags start from a noun
 * instead, so they do not depend on who controls an object. References between records are slots,
 * which AssetOfSlot turns into an asset or null.
 */
#include "gameplay/rules/CharacterClasses.h"

#include "app/kernel/LocalizedAssetString.h"
#include "data/descriptors/AssetRef.h"
#include "data/descriptors/tables/ClassRecords.h"
#include "data/descriptors/tables/DifficultyTuning.h"
#include "simulator/assets/AssetCatalog.h"
#include "simulator/assets/AssetReader.h"
#include "simulator/core/GameObject.h"

namespace Gameplay {

namespace {

constexpr uint32_t kTableNameString = 0x0b6a9b6au;
constexpr uint32_t kDescriptionTagTable = 0xae63d045u;
constexpr uint32_t kDescriptionTagBase = 0x0aca85f0u;

OV::cAsset* AssetOfSlot(const OV::AssetSlot& slot)
{
    return slot ? OV::AssetCatalog::AssetAt(slot.Offset()) : nullptr;
}

bool SetFromKey(cLocalizedAssetString& out, const Zo::ResourceKey& key)
{
    out.Set(key.mGroup, key.mInstance);
    return true;
}

} // namespace

cObjectClass GetObjectClass(const cGameObject* object)
{
    if (!object)
        return {};
    // Both conditions are needed: a player-controlled object without a player class falls through
    // to its NPC class, and a player class on an object that is not player-controlled is ignored.
    if (object->mbPlayerControlled && object->mPlayerClass)
        return {object->mPlayerClass, true};
    if (object->mNpcClass)
        return {object->mNpcClass, false};
    return {};
}

OV::cAsset* GetObjectClassAttributes(const cGameObject& object)
{
    const cObjectClass objectClass = GetObjectClass(&object);
    if (!objectClass.mAsset)
        return nullptr;
    // The flag tells which record type the asset is, so it must be checked before the asset is
    // read.
    if (objectClass.mPlayer) {
        OV::tAssetReader<OV::PlayerClass> record(objectClass.mAsset);
        return record.Get() ? AssetOfSlot(record.Get()->mpClassAttributes) : nullptr;
    }
    OV::tAssetReader<OV::NonPlayerClass> record(objectClass.mAsset);
    return record.Get() ? AssetOfSlot(record.Get()->mpClassAttributes) : nullptr;
}

bool GetClassDisplayName(OV::cAsset* noun, cLocalizedAssetString& out, uint32_t kind)
{
    OV::tAssetReader<OV::Noun> nounRecord(noun);
    if (!nounRecord.Get())
        return false;
    OV::tAssetReader<OV::NonPlayerClass> npc(AssetOfSlot(nounRecord.Get()->mNpcClassData));
    // The NPC class wins when a noun has both, and kind plays no part in that case.
    if (npc.Get())
        return SetFromKey(out, npc.Get()->mName.mKey);
    OV::tAssetReader<OV::PlayerClass> player(AssetOfSlot(nounRecord.Get()->mPlayerClassData));
    const OV::PlayerClass* playerClass = player.Get();
    if (!playerClass)
        return false;
    switch (kind) {
    case kClassNameFromTable:
        // Here the key's instance is the table id; its group is not used.
        out.Set(playerClass->mLocaleTableIDKey.mInstance, kTableNameString);
        return true;
    case kClassShortName:
        return SetFromKey(out, playerClass->mShortNameLocaleKeyKey);
    case kClassFullName:
        return SetFromKey(out, playerClass->mNameLocaleKeyKey);
    default:
        return false;
    }
}

bool GetObjectClassDisplayName(const cGameObject& object, cLocalizedAssetString& out, uint32_t kind)
{
    return GetClassDisplayName(object.mNoun, out, kind);
}

std::u16string LookUpLocalizedText(uint32_t table, uint32_t stringId)
{
    cLocalizedAssetString text;
    text.Set(table, stringId);
    const char16_t* shown = text.GetText();
    return shown ? std::u16string(shown) : std::u16string();
}

void FormatClassDescriptionTags(uint32_t nounId, std::u16string& text, const LocalizedTextFn& lookUp)
{
    OV::tAssetReader<OV::Noun> noun(OV::AssetCatalog::FindAsset(nounId));
    if (!noun.Get())
        return;
    OV::tAssetReader<OV::PlayerClass> player(AssetOfSlot(noun.Get()->mPlayerClassData));
    const OV::PlayerClass* playerClass = player.Get();
    const int32_t* tags = playerClass ? playerClass->mDescriptionTag.Get() : nullptr;
    // This also covers a missing player class, so the loop can use playerClass without a test.
    if (!tags)
        return;
    for (uint32_t i = 0; i < playerClass->mDescriptionTagCount; ++i) {
        // The addition is unsigned and wraps, so a tag of -1 gives 0x0aca85ef.
        const std::u16string tag = lookUp(kDescriptionTagTable, uint32_t(tags[i]) + kDescriptionTagBase);
        // Tested for each tag, so tags A and B turn an empty text into "A, B" and a text of "X"
        // into "X, A, B".
        if (!text.empty())
            text += u", ";
        text += tag;
    }
}

void ListPlayerCharacterNouns(std::vector<OV::cAsset*>& out)
{
    std::vector<OV::AssetCatalog::AssetQueryResult> found;
    OV::AssetCatalog::ListAssetsOfType(".Noun +#'pc'", found);
    // Results are added to what out already holds.
    for (const auto& result : found)
        out.push_back(result.mAsset);
}

OV::cAsset* GetCharacterTypeAsset(uint32_t kind)
{
    // The position in the array is the kind, so kind 2 is Life; the bound in the return below must
    // match the number of entries.
    static OV::cAssetRef sTypes[5] = {
        OV::cAssetRef("Technology.CharacterType"), OV::cAssetRef("Spacetime.CharacterType"),
        OV::cAssetRef("Life.CharacterType"),       OV::cAssetRef("Elements.CharacterType"),
        OV::cAssetRef("Supernatural.CharacterType"),
    };
    return kind < 5 ? OV::AssetCatalog::AssetOf(sTypes[kind]) : nullptr;
}

} // namespace Gameplay
