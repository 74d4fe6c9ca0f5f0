#pragma once
// The shop's naming and script values served by the UI texts: a loot description's display
// name is its composed loot name (full form), and a script value is a kit object made through
// the Flash host.

#include "compat/flashkit/FlashValue.h"
#include "ui/flash/IShopScreens.h"

class cFlashUI;
struct cLootRecord;
struct cLootDescription;

// The loot record of a loot description: its id, part asset, suffix (the first modifier),
// level and rarity (the description's kind).
cLootRecord LootRecordOf(const cLootDescription& loot);

class cUITextsNaming final : public IInventoryNaming
{
public:
    bool NameLootItem(const cLootDescription& loot, std::u16string& name) override;
};

// A script value that is a kit object of the host (undefined until MakeEmptyObject, and when
// the host cannot make one).
class cFlashScriptValue final : public IScriptValue
{
public:
    explicit cFlashScriptValue(cFlashUI* flash) : mFlash(flash) {}
    void MakeEmptyObject() override;
    void SetMember(const char* name, const std::u16string& text) override;
    void SetMember(const char* name, double number) override;
    FlashValue& GetValue() { return mValue; }

private:
    cFlashUI* mFlash;
    FlashValue mValue;
};
