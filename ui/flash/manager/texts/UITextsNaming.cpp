/*
 * Turns shop loot descriptions into names and fills Flash objects for scripts. Naming converts the
 * description to a loot record and lets ComposeLootName do the work, passing on its success or
 * failure. A script value needs MakeEmptyObject before its members are set.
 */
#include "ui/flash/manager/texts/UITextsNaming.h"

#include "editor/mode/IInventoryManager.h"
#include "gameplay/IGameplayData.h"
#include "simulator/assets/Asset.h"
#include "ui/flash/host/FlashUI.h"
#include "ui/flash/manager/texts/LootTexts.h"

cLootRecord LootRecordOf(const cLootDescription& loot)
{
    cLootRecord record;
    record.mLootId = loot.mId;
    // A description without a part gets asset id 0, for which no name can be composed.
    record.mPartAssetId = loot.mPart ? loot.mPart->mId : 0;
    record.mModifierAssetIds[0] = loot.mSuffixKey;
    record.mLevel = loot.mItemLevel;
    record.mRarity = loot.mKind;
    return record;
}

bool cUITextsNaming::NameLootItem(const cLootDescription& loot, std::u16string& name)
{
    return ComposeLootName(name, LootRecordOf(loot), false, false);
}

void cFlashScriptValue::MakeEmptyObject()
{
    // Cleared first, so an earlier object does not survive when there is no host.
    mValue = FlashValue();
    if (mFlash)
        mFlash->CreateObject(mValue);
}

void cFlashScriptValue::SetMember(const char* name, const std::u16string& text)
{
    FlashValue member;
    member.SetStringW(text.c_str());
    mValue.SetMember(name, member);
}

void cFlashScriptValue::SetMember(const char* name, double number)
{
    FlashValue member;
    member.SetNumber(number);
    mValue.SetMember(name, member);
}
