/*
 * Answers the JavaScript calls that the main web view's page makes by name. Call first checks the
 * page's address, then offers the name to the dispatcher shared with the web windows, and only
 * compares it with the main view's own names when that dispatcher declines it. The Retrieve and
 * Get helpers parse the page's string arguments and set a result only after their lookups have
 * succeeded, so a failed call leaves the result as it came in. The constructor registers the view
 * together with RunOnMainView, which is how script gets run in this page from outside the bridge.
 */
#include "ui/flash/manager/MainWebViewBridge.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/FrontEndText.h"
#include "app/kernel/LocaleManager.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/NeighbourServices.h"
#include "data/descriptors/tables/GlobalDefinitions.h"
#include "editor/mode/IInventoryManager.h"
#include "simulator/globaldata/TarnGlobalData.h"
#include "src/online/IOnlinePlatform.h"
#include "ui/flash/host/FlashScreenSupport.h"
#include "ui/flash/manager/UITimeTelemetry.h"
#include "ui/flash/manager/texts/LootTexts.h"
#include "web/WebPageMessages.h"
#include "web/api/WebApiMessages.h"
#include "web/ui/WebPageAccess.h"
#include "web/ui/WebWindowPage.h"
#include "web/webkit/MainWebView.h"
#include "web/webkit/WebJSValueNode.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/resources/ResourceKey.h"
#include "Core/AxlKernel/text/TextEncoding.h"

#include <cstdio>
#include <strings.h>

namespace {

// The target must be the cMainWebView the constructor registered, since the cast from the untyped
// pointer is unchecked. While that view holds no web view, the statement is dropped, not queued.
void RunOnMainView(void* target, const std::u16string& statement)
{
    auto* view = static_cast<cMainWebView*>(target);
    if (cWebView* web = view->GetView())
        web->ExecuteScript(statement.c_str());
}

// Tries the property as 16-bit text first and falls back to its 8-bit form, converted. If neither
// read succeeds, the getOnApiHost and getWebHost branches of Call still set a result from the text
// as it stands.
std::u16string PropertyText(uint32_t id)
{
    std::u16string text;
    if (!cPropertyList::GetString16(&AppPropertyList(), id, text))
    {
        std::string narrow;
        if (cPropertyList::GetString8(&AppPropertyList(), id, narrow))
            text = ConvertToString16(narrow.c_str());
    }
    return text;
}

// A decimal string argument within 32 bits (unsigned).
bool DecimalArgument32(const std::vector<WebJSValueNode>& arguments, size_t index, uint32_t& out)
{
    // Parsed into a signed 64-bit value so that the range can be checked before narrowing:
    // "4294967295" is accepted, while "4294967296" and "-1" are refused and leave out untouched.
    int64_t value = 0;
    if (!IsPageString(arguments, index) || !ParsePageDecimal(PageText(arguments[index]), value) || value < 0 ||
        value > int64_t(UINT32_MAX))
        return false;
    out = uint32_t(value);
    return true;
}

// The first argument is a resource key as text, the optional second a decimal number that picks
// the form: non-zero gives the stored text, 0 or nothing gives it with its tokens replaced.
void RetrieveLocaleString(const std::vector<WebJSValueNode>& arguments, WebJSValueNode& result)
{
    if (!IsPageString(arguments, 0))
        return;
    Zo::ResourceKey key;
    const std::u16string text = ConvertToString16(PageText(arguments[0]).c_str());
    // Only the group and instance of the key are used afterwards: the group picks the string
    // table, the instance the text in it.
    if (!ResourceKeyFromString(key, text.c_str(), cMainWebViewBridge::kLocaleKeyType, 0))
        return;
    int64_t raw = 0;
    // A second argument that does not parse counts as 0, so "abc" gives the same answer as leaving
    // it out.
    if (arguments.size() >= 2 && IsPageString(arguments, 1) && !ParsePageDecimal(PageText(arguments[1]), raw))
        raw = 0;
    std::u16string stored;
    if (!LoadFrontEndText(key.mGroup, key.mInstance, stored))
        return;
    if (raw != 0)
    {
        // The text as the table stores it, tokens left in.
        SetPageResultText(result, stored);
        return;
    }
    std::u16string localized;
    DetokenizeFrontEndText(stored, {}, localized);
    SetPageResultText(result, localized);
}

// A definition's own text, as its string table stores it (the ability text table when the
// definition names none).
void RetrieveAttributeString(const std::vector<WebJSValueNode>& arguments, WebJSValueNode& result)
{
    uint32_t definitionId = 0;
    if (!DecimalArgument32(arguments, 0, definitionId))
        return;
    const OV::ability* definition = OV::TarnGlobalData::FindAbility(definitionId);
    // A name id of 0 means the definition has no text, so the page gets no result.
    if (!definition || definition->mLocalizedName == 0)
        return;
    const uint32_t table = definition->mLocalizedGroup ? definition->mLocalizedGroup : cMainWebViewBridge::kAttributeTable;
    std::u16string text;
    // An empty text also counts as none here, unlike in RetrieveLocaleString, which passes on
    // whatever was loaded.
    if (LoadFrontEndText(table, definition->mLocalizedName, text) && !text.empty())
        SetPageResultText(result, text);
}

// Writes the ability's icon as key text in the form group!instance.type, with the icon id as the
// instance. An unknown ability gives no result.
void RetrieveAbilityPngKey(const std::vector<WebJSValueNode>& arguments, WebJSValueNode& result)
{
    uint32_t abilityId = 0;
    if (!DecimalArgument32(arguments, 0, abilityId))
        return;
    const OV::ability* ability = OV::TarnGlobalData::FindAbility(abilityId);
    if (!ability)
        return;
    int64_t variant = 0;
    // The alternative group needs exactly two arguments with the second equal to 2. A second
    // argument of "1", or a third argument, falls back to the ordinary group without failing the
    // call.
    const bool alternative = arguments.size() == 2 && IsPageString(arguments, 1) &&
                             ParsePageDecimal(PageText(arguments[1]), variant) && variant == 2;
    // Three hex numbers of ten characters, two separators and the terminator take 33 of the 40
    // bytes.
    char text[40];
    std::snprintf(text, sizeof text, "0x%08x!0x%08x.0x%08x",
                  alternative ? cMainWebViewBridge::kAbilityIconAltGroup : cMainWebViewBridge::kAbilityIconGroup,
                  ability->mIcon, cMainWebViewBridge::kAbilityIconType);
    SetPageResultText(result, ConvertToString16(text));
}

// Takes exactly six strings, in order: part asset, first modifier, level, rarity, loot id and
// flag. All are parsed before the name is composed, so one bad argument means no result at all.
void GetLootName(const std::vector<WebJSValueNode>& arguments, WebJSValueNode& result)
{
    if (arguments.size() != 6)
        return;
    cLootRecord loot;
    uint32_t first = 0, level = 0, rarity = 0;
    int64_t lootId = 0, flag = 0;
    if (!DecimalArgument32(arguments, 0, loot.mPartAssetId) || !DecimalArgument32(arguments, 1, first) ||
        !DecimalArgument32(arguments, 2, level) || !DecimalArgument32(arguments, 3, rarity) ||
        !IsPageString(arguments, 4) || !ParsePageDecimal(PageText(arguments[4]), lootId) ||
        !IsPageString(arguments, 5) || !ParsePageDecimal(PageText(arguments[5]), flag))
        return;
    loot.mModifierAssetIds[0] = first;
    loot.mLevel = int32_t(level);
    loot.mRarity = int32_t(rarity);
    loot.mLootId = uint64_t(lootId);
    std::u16string name;
    if (ComposeLootName(name, loot, flag != 0, false))
        SetPageResultText(result, name);
}

} // namespace

// The bridge keeps only a reference to the view, so the view must outlive it.
cMainWebViewBridge::cMainWebViewBridge(cMainWebView& view) : mView(view) { RegisterLivePageTarget(&mView, &RunOnMainView); }

// The counterpart of the constructor's call: the same address, now with a null function.
cMainWebViewBridge::~cMainWebViewBridge() { RegisterLivePageTarget(&mView, nullptr); }

bool cMainWebViewBridge::IsTrustedPage() const { return IsTrustedPageAddress(mView.GetPageAddress()); }

bool cMainWebViewBridge::RunScript(const char* script) { return mView.Run(script); }

bool cMainWebViewBridge::RunScript(const char* script, WebJSValueNode& result) { return mView.Run(script, result); }

void cMainWebViewBridge::Call(const std::string& name, const std::vector<WebJSValueNode>& arguments,
                              WebJSValueNode& result)
{
    // The player's session and the game's functions are for the game's and the web service's
    // own pages only.
    if (!IsTrustedPage())
        return;
    // The shared dispatcher comes first, so a name it answers never reaches the comparisons below.
    if (DispatchSharedPageCall(name, arguments, result))
        return;
    // Names match without regard to case: "CLOSEWINDOW" works like "closeWindow".
    auto is = [&name](const char* candidate) { return strcasecmp(name.c_str(), candidate) == 0; };
    nOrvelNet::IOnlinePlatform* platform = gNeighbourServices.mOnlinePlatform;
    if (is("callOrvelNet"))
        SendPageCall(&mView, arguments);
    else if (is("closeWindow"))
    {
        // The view is told to hide before kMsgMainWebViewHidden is sent, so keep this order for
        // receivers that look at the view's state.
        mView.SetVisible(false);
        LogScreenTelemetry(kUITimeStopEvent, nullptr);
        SendWebApiMessage(new OV::MessageBasicRC(kMsgMainWebViewHidden, 0));
    }
    else if (is("inviteToGroup"))
    {
        if (!IsPageString(arguments, 0))
            return;
        // The page knows the player only by name, which goes in parameter 0; the 64-bit parameter
        // 1 is set to 0.
        auto* message = new OV::MessageBasicRC(kMsgWebInviteToGroup, 2);
        message->SetStringParam(0, PageText(arguments[0]).c_str());
        message->SetUInt64(1, 0);
        SendWebApiMessage(message);
    }
    else if (is("retrieveLocaleString"))
        RetrieveLocaleString(arguments, result);
    else if (is("retrieveAttributeString"))
        RetrieveAttributeString(arguments, result);
    else if (is("getPlayerOnlineId"))
    {
        // Without an online platform the page gets no result, which differs from an id of 0.
        if (platform)
            SetPageResultNumber(result, double(platform->GetLocalUserId()));
    }
    else if (is("getLocaleId"))
    {
        auto* locales = static_cast<cLocaleManager*>(GetLocaleManager());
        if (locales && locales->GetLocale())
            SetPageResultText(result, locales->GetLocale());
    }
    else if (is("getOnApiHost"))
        SetPageResultText(result, PropertyText(kWebApiHostProperty));
    else if (is("getWebHost"))
        SetPageResultText(result, PropertyText(kWebHostProperty));
    else if (is("retrieveAbilityPngKey"))
        RetrieveAbilityPngKey(arguments, result);
    else if (is("getLootName"))
        GetLootName(arguments, result);
    else if (is("openBrowser"))
    {
        if (IsPageString(arguments, 0))
            OpenPageAddressInBrowser(PageText(arguments[0]));
    }
}
