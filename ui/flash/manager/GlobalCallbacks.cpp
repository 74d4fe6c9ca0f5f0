/*
 * Answers the calls that Flash movies make into the game by name. The table binds each name to a
 * handler, which reads its arguments by index, asks the game UI, game client or a neighbour
 * service, and gives any result back through SetCallbackResult on the Flash UI. These objects are
 * looked up anew at every call, so a part that is absent leads to an empty or default answer, or
 * to none. The only state kept here is two source pointers, which replace the local player as the
 * origin of crystal and ability data.
 */
#include "ui/flash/manager/GlobalCallbacks.h"

#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/FrontEndText.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/NeighbourServices.h"
#include "app/shell/states/PartyManager.h"
#include "client/IGameClient.h"
#include "client/account/TarnAccountCatalogs.h"
#include "client/audio/SoundCommands.h"
#include "client/game/GameClient.h"
#include "data/descriptors/tables/GlobalDefinitions.h"
#include "data/descriptors/tables/TarnRecords.h"
#include "simulator/components/CrystalGrid.h"
#include "simulator/core/SimPlayer.h"
#include "simulator/globaldata/TarnGlobalData.h"
#include "src/online/IOnlinePlatform.h"
#include "ui/flash/host/FlashValueHelpers.h"
#include "ui/flash/manager/GameUI.h"
#include "ui/flash/manager/GameUIWorld.h"
#include "ui/flash/manager/texts/CrystalInfo.h"
#include "ui/flash/manager/texts/LootTexts.h"
#include "ui/flash/screens/HostBrowser.h"
#include "web/IWebServices.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/resources/ResourceKey.h"
#include "Core/AxlKernel/text/TextEncoding.h"

#include <cmath>

namespace {

// Read at each call, so a new source takes effect with the next crystal query; null selects
// LocalPlayerCrystal.
GlobalCrystalSlotSource gCrystalSource = nullptr;

// Letter case does not matter: "Click" and "click" give the same id. An empty name still hashes to
// the start value, so callers that need a real name must test for empty first.
uint32_t NameId(const std::string& name)
{
    return Zo::StdC::FNV1HashString8(name.c_str(), Zo::StdC::kFNV1OffsetBasis, Zo::StdC::kFNV1CaseLower);
}

std::string Text(const FlashValue* arguments, uint32_t count, uint32_t index)
{
    return FlashArgumentText(arguments, count, index);
}

// Null without a game UI or before it has a Flash UI; the Answer helpers then drop their answer
// silently.
cFlashUI* Flash()
{
    cGameUI* ui = cGameUI::Get();
    return ui ? ui->GetFlashUI() : nullptr;
}

void AnswerText(const std::u16string& text)
{
    if (cFlashUI* flash = Flash())
        flash->SetCallbackResult(FlashValue(text.c_str()));
}

void AnswerBool(bool value)
{
    if (cFlashUI* flash = Flash())
        flash->SetCallbackResult(FlashValue(value));
}

void AnswerNumber(double value)
{
    if (cFlashUI* flash = Flash())
        flash->SetCallbackResult(FlashValue(value));
}

// Looks up the ability named by the first argument. An empty name gives null without a lookup,
// because its hash would otherwise be searched for like any other id.
const OV::ability* AbilityNamed(const FlashValue* arguments, uint32_t count)
{
    const std::string name = Text(arguments, count, 0);
    return name.empty() ? nullptr : OV::TarnGlobalData::FindAbility(NameId(name));
}

void OnDisplayScreen(void*, const char*, const FlashValue* arguments, uint32_t count)
{
    // The screen number is cut, not rounded: 2.9 selects screen 2.
    if (cGameUI* ui = cGameUI::Get())
        ui->DisplayScreenAndHideOthers(FlashArgumentInt(arguments, count, 0, eFlashRounding::kTruncate));
}

void OnQuitGame(void*, const char*, const FlashValue*, uint32_t)
{
    cGameUI* ui = cGameUI::Get();
    if (IGameUIWorld* world = ui ? ui->GetWorld() : nullptr)
        world->QuitGame();
}

void OnAbilityName(void*, const char*, const FlashValue* arguments, uint32_t count)
{
    // The text starts empty and is answered whether or not the ability is found, so an unknown
    // name gives the movie an empty string. The other ability handlers follow the same pattern.
    std::u16string text;
    if (const OV::ability* ability = AbilityNamed(arguments, count))
        GetAbilityName(*ability, text);
    AnswerText(text);
}

void OnAbilityManaCost(void*, const char*, const FlashValue* arguments, uint32_t count)
{
    std::u16string text;
    if (const OV::ability* ability = AbilityNamed(arguments, count))
        FormatAbilityManaCost(*ability, 1, 0, text);
    AnswerText(text);
}

void OnAbilityRange(void*, const char*, const FlashValue* arguments, uint32_t count)
{
    std::u16string text;
    if (const OV::ability* ability = AbilityNamed(arguments, count))
        FormatAbilityRange(*ability, 1, text);
    AnswerText(text);
}

void OnAbilityCastTime(void*, const char*, const FlashValue* arguments, uint32_t count)
{
    std::u16string text;
    if (const OV::ability* ability = AbilityNamed(arguments, count))
        FormatAbilityCastTime(*ability, text);
    AnswerText(text);
}

void OnAbilityCooldown(void*, const char*, const FlashValue* arguments, uint32_t count)
{
    std::u16string text;
    if (const OV::ability* ability = AbilityNamed(arguments, count))
        FormatAbilityCooldown(*ability, 1, 0, text);
    AnswerText(text);
}

GlobalAbilityHolderSource gAbilityHolderSource = nullptr;

// Default holder source. A missing client, a missing player and an ability that is not held all
// end as rank 0 and return false with the outputs untouched. Past that test the player is known to
// exist, which the read of its creature relies on.
bool LocalPlayerAbilityHolder(uint32_t abilityId, int32_t& rank, uint32_t& creature)
{
    cGameClient* client = cGameClient::Get();
    const cSimPlayer* player = client ? client->GetLocalPlayer() : nullptr;
    const uint32_t held = player ? player->GetAbilityRankById(abilityId, -1) : 0;
    if (held == 0)
        return false;
    rank = int32_t(held);
    creature = player->mCurrentCreatureId;
    return true;
}

void OnAbilityDescription(void*, const char*, const FlashValue* arguments, uint32_t count)
{
    std::u16string text;
    cGameUI* ui = cGameUI::Get();
    cAbilityTokenTranslator* translator = ui ? ui->GetAbilityTokenTranslator() : nullptr;
    if (const OV::ability* ability = AbilityNamed(arguments, count); ability && translator)
    {
        // A rank the definition cannot have (or none) reads as rank 1 with no creature.
        int32_t rank = 1;
        uint32_t creature = 0;
        // The source's result and its rank are both checked, and both values are reset together,
        // since a source may have written a creature beside an unusable rank. The default source
        // converts an unsigned rank to a signed one, so a held value of 0xFFFFFFFF would arrive as
        // -1 and be written as rank 1 with creature 0.
        if (!(gAbilityHolderSource ? gAbilityHolderSource : &LocalPlayerAbilityHolder)(ability->mId, rank, creature) ||
            rank < 1)
        {
            rank = 1;
            creature = 0;
        }
        FormatAbilityTooltipDescription(*translator, *ability, rank, creature, -1, 0, text);
    }
    AnswerText(text);
}

void OnIsDemo(void*, const char*, const FlashValue*, uint32_t) { AnswerBool(false); }

void OnIsRelease(void*, const char*, const FlashValue*, uint32_t) { AnswerBool(true); }

// Default crystal source. The slot call can succeed and still leave the record null, so both are
// tested; the outputs are written only once a record is there.
bool LocalPlayerCrystal(int32_t slot, uint32_t& crystal, int32_t& level)
{
    cGameClient* client = cGameClient::Get();
    cSimPlayer* player = client ? client->GetLocalPlayer() : nullptr;
    const OV::tarnCrystal* record = nullptr;
    if (!player || !player->GetCrystalSlot(slot, &record) || !record)
        return false;
    crystal = CrystalModifier(record->mTarnCrystal_crystalNoun.Offset());
    level = record->mTarnCrystal_level;
    return true;
}

void OnCrystalInfo(void*, const char*, const FlashValue* arguments, uint32_t count)
{
    // The slot is rounded to the nearest whole number, unlike the screen number above: 2.9 means
    // slot 3.
    const int32_t slot = FlashArgumentInt(arguments, count, 0, eFlashRounding::kNearest);
    cGameUI* ui = cGameUI::Get();
    cFlashUI* flash = Flash();
    uint32_t crystal = 0;
    int32_t level = 0;
    // The range test comes first, so a source is only asked for slots 0 to 8. Any failure here
    // returns without setting a result, where the ability texts would answer an empty string.
    if (slot < 0 || slot > 8 || !flash || !ui || !ui->GetAbilityTokenTranslator() ||
        !(gCrystalSource ? gCrystalSource : &LocalPlayerCrystal)(slot, crystal, level))
        return;
    FlashValue object;
    if (BuildCrystalInfo(flash, *ui->GetAbilityTokenTranslator(), crystal, level, object))
        flash->SetCallbackResult(object);
}

void OnForceTranslate(void*, const char*, const FlashValue* arguments, uint32_t count)
{
    // Only a caret followed by at least one character is accepted; "^" alone has size 1 and is
    // refused. The rest is parsed as a resource key, whose group and instance select the text. If
    // the parsing or the loading fails, no result is set.
    const std::string key = Text(arguments, count, 0);
    if (key.size() < 2 || key[0] != '^')
        return;
    Zo::ResourceKey parsed;
    const std::u16string text = ConvertToString16(key.c_str() + 1);
    std::u16string out;
    if (ResourceKeyFromString(parsed, text.c_str(), 0, 0) && LoadFrontEndText(parsed.mGroup, parsed.mInstance, out))
        AnswerText(out);
}

void OnPlaySound(void*, const char*, const FlashValue* arguments, uint32_t count)
{
    // The movie's arguments are passed on in swapped order, the second name first. The first name
    // is hashed just as OnStopSound hashes its own first argument, so the same name gives the same
    // id in both calls.
    nAudio::StartSound(NameId(Text(arguments, count, 1)), NameId(Text(arguments, count, 0)));
}

void OnStopSound(void*, const char*, const FlashValue* arguments, uint32_t count)
{
    const FlashValue& immediate = FlashArgument(arguments, count, 1);
    nAudio::StopSound(NameId(Text(arguments, count, 0)), immediate.GetBool() ? 1 : 0);
}

void OnSetGlobalAudioProperty(void*, const char*, const FlashValue* arguments, uint32_t count)
{
    nAudio::SetGlobalProperty(NameId(Text(arguments, count, 0)), float(FlashArgument(arguments, count, 1).GetNumber()));
}

void OnNumPartyMembers(void*, const char*, const FlashValue*, uint32_t)
{
    // Without a party manager no number is answered, not even 0.
    if (PartyManager* party = gNeighbourServices.mPartyManager)
        AnswerNumber(party->GetPartySize());
}

// Fills the array argument with one value for the local player and one for each member, and
// answers it; a non-array argument comes back as it is.
template <class tLocal, class tMember>
void FillPartyArray(const FlashValue* arguments, uint32_t count, tLocal local, tMember member)
{
    // The local player takes element 0 and the members follow from 1. With a party size of 3, the
    // first two members land in elements 1 and 2. Without a party manager or a Flash UI the
    // argument is left untouched and nothing is answered.
    PartyManager* party = gNeighbourServices.mPartyManager;
    cFlashUI* flash = Flash();
    if (!party || !flash)
        return;
    const FlashValue& array = FlashArgument(arguments, count, 0);
    if (array.GetKind() != FlashKit::kValueArray)
    {
        flash->SetCallbackResult(array);
        return;
    }
    const auto size = uint32_t(party->GetPartySize());
    // The movie's own array argument is resized and filled, and that same value is then answered;
    // no new array is created.
    array.SetArraySize(size);
    array.SetElement(0, local());
    uint32_t index = 1;
    for (const auto& entry : party->Members())
    {
        // The member list is not assumed to match the party size: entries beyond the size are left
        // out, so nothing is written past the end of the array.
        if (index >= size)
            break;
        array.SetElement(index++, member(entry.second));
    }
    flash->SetCallbackResult(array);
}

void OnPartyMemberNames(void*, const char*, const FlashValue* arguments, uint32_t count)
{
    // Stays empty when there is no platform or it has no name for the user. Element 0 is still
    // written then, so the members keep their places.
    std::u16string localName;
    if (nOrvelNet::IOnlinePlatform* platform = gNeighbourServices.mOnlinePlatform)
        if (const char* name = platform->GetUserName(platform->GetLocalUserId()))
            localName = ConvertToString16(name);
    FillPartyArray(
        arguments, count, [&localName] { return FlashValue(localName.c_str()); },
        [](const PartyManager::cMember& member) { return FlashValue(member.mName.c_str()); });
}

// Walks the members in the same order as the names handler, so equal indexes in the two arrays
// mean the same player while the party does not change between the calls. The local value comes
// from the account's chain progression, or 0 without catalogs, while the members' values are their
// stored levels.
void OnPartyMemberProgressions(void*, const char*, const FlashValue* arguments, uint32_t count)
{
    IGameClient* client = gNeighbourServices.mGameClient;
    const cTarnAccountCatalogs* catalogs = client ? client->GetItemCatalogs() : nullptr;
    const double own = catalogs ? double(catalogs->mAccount.mChainProgression) : 0.0;
    FillPartyArray(
        arguments, count, [own] { return FlashValue(own); },
        [](const PartyManager::cMember& member) { return FlashValue(double(member.mLevel)); });
}

void OnUnlockAllCheat(void*, const char*, const FlashValue*, uint32_t)
{
    // Starts as false, which is the answer unless the property lookup changes it.
    bool on = false;
    cPropertyList::GetBool(&AppPropertyList(), kUnlockAllCheatProperty, on);
    AnswerBool(on);
}

void OnOpenDevMenu(void*, const char*, const FlashValue*, uint32_t)
{
    // Without a host browser the call does nothing at all, so the telemetry setting stays as it
    // was too.
    cGameUI* ui = cGameUI::Get();
    if (!ui || !ui->GetHostBrowser())
        return;
    ui->ShowCommunityPanel(true);
    // The telemetry keeps sending when it is forced on.
    IWebServices* web = gNeighbourServices.mWebServices;
    if (ITelemetry* telemetry = web ? web->GetTelemetry() : nullptr)
        telemetry->SetEnabled(false);
}

void OnShowRewards(void*, const char*, const FlashValue*, uint32_t)
{
    if (cGameUI* ui = cGameUI::Get())
        ui->ShowRewardsScreen();
}

} // namespace

// The names are what movies call, so renaming one breaks its callers. The array's size is fixed by
// kGlobalCallbackCount: an entry too many does not compile, but one too few leaves a null entry at
// the end that would still be registered. Change the list and the count together.
const FlashCallbackEntry kGlobalCallbacks[kGlobalCallbackCount] = {
    {&OnDisplayScreen, "Global.DisplayScreenAndHideOthers"},
    {&OnQuitGame, "Global.QuitGame"},
    {&OnAbilityName, "Global.GetAbilityName"},
    {&OnAbilityManaCost, "Global.GetAbilityManaCost"},
    {&OnAbilityRange, "Global.GetAbilityRange"},
    {&OnAbilityCastTime, "Global.GetAbilityCastTime"},
    {&OnAbilityCooldown, "Global.GetAbilityCooldown"},
    {&OnAbilityDescription, "Global.GetAbilityDescription"},
    {&OnIsDemo, "Global.IsDemo"},
    {&OnIsRelease, "Global.IsRelease"},
    {&OnCrystalInfo, "Global.GetCrystalInfo"},
    {&OnForceTranslate, "Global.ForceTranslateString"},
    {&OnPlaySound, "Global.PlaySound"},
    {&OnStopSound, "Global.StopSound"},
    {&OnSetGlobalAudioProperty, "Global.SetGlobalAudioProperty"},
    {&OnNumPartyMembers, "Global.GetNumPartyMembers"},
    {&OnPartyMemberNames, "Global.GetPartyMemberNames"},
    {&OnPartyMemberProgressions, "Global.GetPartyMemberProgressions"},
    {&OnUnlockAllCheat, "Global.GetUnlockAllCheat"},
    {&OnOpenDevMenu, "Global.OpenDevMenu"},
    {&OnShowRewards, "Global.ShowRewards"},
};

void SetGlobalCrystalSlotSource(GlobalCrystalSlotSource source) { gCrystalSource = source; }

void SetGlobalAbilityHolderSource(GlobalAbilityHolderSource source) { gAbilityHolderSource = source; }

// The null is the handler context, which every handler in the table ignores. Unregistering passes
// the same table and count.
void RegisterGlobalCallbacks(cFlashUI& flash) { flash.RegisterCallbacks(nullptr, kGlobalCallbacks, kGlobalCallbackCount); }

void UnregisterGlobalCallbacks(cFlashUI& flash) { flash.UnregisterCallbacks(kGlobalCallbacks, kGlobalCallbackCount); }
