/*
 * Resolves one text token to the display name of an NPC known by handle, and answers two questions
 * about a game object. Translate looks the handle up through the UI texts world and passes the
 * live object to GetObjectDisplayName. The registered translator is a plain pointer: replacing it
 * neither adds nor releases a reference.
 */
#include "ui/flash/manager/texts/NpcNameTranslator.h"

#include "app/kernel/LocalizedAssetString.h"
#include "data/descriptors/tables/ClassRecords.h"
#include "gameplay/rules/CharacterClasses.h"
#include "simulator/assets/AssetReader.h"
#include "simulator/components/NpcAffixHelpers.h"
#include "simulator/core/GameObject.h"
#include "ui/flash/manager/texts/UITextHelpers.h"
#include "ui/flash/manager/texts/UITextsWorld.h"

#include <new>

namespace {
cNpcNameTranslator* sProgramTranslator = nullptr;
constexpr int32_t kNpcKindSeven = 7;
}

cNpcNameTranslator* cNpcNameTranslator::Create() { return new (std::nothrow) cNpcNameTranslator(); }

bool cNpcNameTranslator::Translate(const std::u16string& token, std::u16string& out)
{
    if (TokenId(token) != kNpcNameToken)
        return false;
    IUITextsWorld* world = GetUITextsWorld();
    cGameObject* npc = mNpc && world ? world->FindObject(mNpc) : nullptr;
    // With no handle, world or live object the token still counts as answered, so DetokenizeWith
    // drops it instead of keeping its tildes.
    out = npc ? GetObjectDisplayName(*npc) : std::u16string();
    return true;
}

std::u16string GetObjectDisplayName(const cGameObject& object)
{
    cLocalizedAssetString name;
    if (!Gameplay::GetObjectClassDisplayName(object, name, Gameplay::kClassFullName))
        return {};
    const char16_t* text = name.GetText();
    return text ? std::u16string(text) : std::u16string();
}

bool HasEliteModifier(cGameObject* object)
{
    if (!object || !object->mAbilityDataContainer)
        return false;
    return HasEliteAffix(object);
}

bool IsNpcKind7(cGameObject* object)
{
    // An object without a class has no asset to read and fails the test.
    if (!object || !object->mNpcClass)
        return false;
    OV::tAssetReader<OV::NonPlayerClass> npc(object->mNpcClass);
    return npc.Get() && npc.Get()->mNPCType == kNpcKindSeven;
}

cNpcNameTranslator* GetNpcNameTranslator() { return sProgramTranslator; }

void SetNpcNameTranslator(cNpcNameTranslator* translator) { sProgramTranslator = translator; }
