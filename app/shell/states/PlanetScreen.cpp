/*
 * Runs the Flash movie shown before the first level of a chain and between later ones, and sends
 * the player's choice back to the game server. Create parses two byte records and starts loading
 * the movie; the load callback only marks the screen loaded, the next Update fills the movie once,
 * and later Updates just keep it placed in the 3D scene. Calls into the movie pass through Invoke,
 * which drops them until loading is done. Chain position 0 selects the short first-planet form;
 * other positions add loot, objectives and the cash-out choice. Callbacks hold a raw screen
 * pointer, so a screen must end through Destroy.
 */
#include "app/shell/states/PlanetScreen.h"

#include "app/kernel/AppLog.h"
#include "app/kernel/FrontEndText.h"
#include "app/shell/states/MovieNumber.h"
#include "app/kernel/NeighbourServices.h"
#include "app/shell/states/NewPlayerFlow.h"
#include "app/shell/states/NewPlayerSteps.h"
#include "app/shell/states/ObjectiveTracker.h"
#include "app/shell/states/StateServices.h"
#include "client/IClientSimulator.h"
#include "client/IGameClient.h"
#include "client/account/TarnAccountCatalogs.h"
#include "data/descriptors/tables/ClassRecords.h"
#include "data/descriptors/tables/DifficultyTuning.h"
#include "data/descriptors/tables/LevelMarkers.h"
#include "data/descriptors/tables/SpaceshipTuning.h"
#include "data/descriptors/tables/StartupNames.h"
#include "gameplay/ILootRules.h"
#include "simulator/assets/AssetCatalog.h"
#include "simulator/assets/AssetReader.h"
#include "simulator/globaldata/TarnGlobalData.h"
#include "src/online/IOrvelOnline.h"
#include "ui/flash/IGameUI.h"
#include "web/IWebServices.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/resources/ResourceKey.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr uint32_t kTextTable = 0x9D08139F;
constexpr uint32_t kTitleText = 0x0B2F2A3D;
constexpr uint32_t kRangeText = 0x0B2F2A40;
constexpr uint32_t kLootText = 0x0B2F2A43;
constexpr uint32_t kSquadScoreText = 0x0B2F2A45;
constexpr uint32_t kThumbnailType = 0x2F7D0004;
constexpr uint32_t kLevelNameTable = 0xD28E4282;
constexpr int32_t kLootTier = 4;
// Caps only the number put into the loot text; the chain position passed to the loot rules is not
// capped.
constexpr int32_t kLootNumCap = 4;
// An account value of exactly 5 lifts the chain limit instead of meaning five positions.
constexpr int32_t kFuelTanksUnlimited = 5;
constexpr uint32_t kCueMapUnlockSeen = 0x7699970E;
constexpr uint32_t kCueChainExplained = 0x64E9E6C5;
constexpr int32_t kTipCashOut = 6;
// The objective states counted for the movie, in the order it takes them.
constexpr int32_t kCountedStates[3] = {4, 3, 2};

// Little-endian and byte by byte, so unaligned offsets such as 21 are fine. Bytes 01 02 00 00 give
// 513. The caller checks the size.
uint32_t ReadU32(const uint8_t* bytes, size_t offset)
{
    return uint32_t(bytes[offset]) | uint32_t(bytes[offset + 1]) << 8 | uint32_t(bytes[offset + 2]) << 16 |
           uint32_t(bytes[offset + 3]) << 24;
}

IFlashUI* FlashUI()
{
    IGameUI* ui = gNeighbourServices.mGameUI;
    return ui ? ui->GetFlashUI() : nullptr;
}

cTarnAccountCatalogs* Catalogs()
{
    IGameClient* client = gNeighbourServices.mGameClient;
    return client ? client->GetItemCatalogs() : nullptr;
}

// Widens byte by byte without decoding UTF-8, so it suits ASCII text. The pointer must not be
// null.
std::u16string Text16(const char* text)
{
    return std::u16string(text, text + std::strlen(text));
}

std::u16string Number(int64_t value)
{
    return Text16(std::to_string(value).c_str());
}

// %g drops trailing zeros and keeps six significant digits: 30.0 becomes "30", 12.5 stays "12.5".
std::u16string Seconds(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", double(value));
    return Text16(text);
}

std::u16string Bool(bool value)
{
    return value ? u"true" : u"false";
}

// The format must hold exactly one floating-point conversion, because the value is passed as a
// double; "%.0f" turns 12.6 into "13". The name is hashed without regard to case.
cStringDetokenizer::Override Token(const char* name, const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return {Zo::StdC::FNV1HashString8NoCase(name), Text16(text)};
}

cStringDetokenizer::Override Token(const char* name, uint32_t value)
{
    return {Zo::StdC::FNV1HashString8NoCase(name), Number(value)};
}

// Empty when the string id is not found, so the movie receives an empty argument and the ones
// after it keep their places.
std::u16string TokenText(uint32_t stringId, const std::vector<cStringDetokenizer::Override>& tokens)
{
    std::u16string text;
    std::u16string out;
    if (LoadFrontEndText(kTextTable, stringId, text))
        DetokenizeFrontEndText(text, tokens, out);
    return out;
}

std::u16string LevelName(const OV::Level& level)
{
    return FrontEndText(kLevelNameTable, level.mName);
}

// The thumbnail of a creature as key text; empty when the content-sharing cache does not
// know the creature.
std::u16string ThumbnailKeyText(IGameClient& client, uint64_t creatureId)
{
    Zo::ResourceKey key;
    if (!client.LookupSharedAssetKey(creatureId, key))
        return {};
    char text[40];
    // Group, instance and type as fixed-width hex: 32 characters and the terminator, which fit the
    // 40 bytes. The type is always the thumbnail type, whatever type the looked-up key carries.
    std::snprintf(text, sizeof text, "0x%08x!0x%08x.0x%08x", key.mGroup, key.mInstance, kThumbnailType);
    return Text16(text);
}

// A localized record text: the string its key names (table in the group, string id in the
// instance) when that is found, else the text written in the record.
std::u16string SlotText(const OV::cLocalizedAssetStringSlot& slot)
{
    std::u16string text;
    // A key of all zeros means no localized string and skips the lookup.
    if ((slot.mKey.mGroup != 0 || slot.mKey.mInstance != 0) &&
        LoadFrontEndText(slot.mKey.mGroup, slot.mKey.mInstance, text))
        return text;
    const char* literal = slot.mText.Get();
    return literal ? Text16(literal) : std::u16string();
}

// The account's creature behind a squad slot (which holds the creature key); 0 when the
// catalogs do not hold the key.
uint64_t SquadCreatureId(const cTarnAccountCatalogs& catalogs, uint32_t nounId)
{
    auto found = catalogs.mHeroes.find(nounId);
    return found == catalogs.mHeroes.end() ? 0 : found->second.mCreatureId;
}

int32_t LootCount(int32_t levelIndex, int32_t chainPosition)
{
    // Without the loot tuning every level gives one reward.
    ILootRules* loot = gNeighbourServices.mLootRules;
    return loot ? loot->GetLootCount(levelIndex, kLootTier, false, chainPosition) : 1;
}

} // namespace

// The fields keep their old values when the record is null or short, since the size is checked
// before the first write.
bool cPlanetLevelInfo::Read(const uint8_t* bytes, size_t size)
{
    if (!bytes || size < kSize)
        return false;
    mLevelId = ReadU32(bytes, 0);
    mPlanet = ReadU32(bytes, 4);
    mLevel = ReadU32(bytes, 8);
    mTier = ReadU32(bytes, 12);
    // The seconds travel as the raw bits of a float; memcpy reinterprets them without converting
    // the integer's value.
    const uint32_t voteBits = ReadU32(bytes, 16);
    std::memcpy(&mVoteSeconds, &voteBits, sizeof mVoteSeconds);
    mChainPosition = bytes[20];
    // Six packed ids at offsets 21, 25 and so on to 41, directly after the single chain-position
    // byte and therefore unaligned. Bytes 45 to 76 are not read.
    for (size_t i = 0; i < 6; ++i)
        mCreatureNouns[i] = ReadU32(bytes, 21 + 4 * i);
    mCashOutOnly = bytes[77];
    return true;
}

// Numbers levels from 1, four to a planet and forty to a tier: tier 0, planet 1, level 1 gives 1;
// tier 1, planet 3, level 2 gives 40 + 12 + 2 - 4 = 50. Odd input can yield zero or a negative
// result, so check the range before indexing with it.
int32_t cPlanetLevelInfo::LevelIndex() const
{
    // The numbers come from the server: the sum wraps as 32-bit unsigned arithmetic.
    return int32_t(mTier * 40u + mPlanet * 4u + mLevel - 4u);
}

bool cPlanetChainInfo::Read(const uint8_t* bytes, size_t size)
{
    if (!bytes || size < kSize)
        return false;
    mNextLevelId = ReadU32(bytes, kNextLevelOffset);
    return true;
}

// The caller owns the result and hands it to Destroy. Null comes back only for short records;
// without a Flash UI or movie the screen still exists but stays unloaded, and Update does nothing.
cPlanetScreen* cPlanetScreen::Create(const uint8_t* levelRecord, size_t levelSize, const uint8_t* chainRecord,
                                     size_t chainSize)
{
    cPlanetLevelInfo level;
    cPlanetChainInfo chain;
    if (!level.Read(levelRecord, levelSize) || !chain.Read(chainRecord, chainSize))
    {
        AppLog("planet screen: a level or chain record is short (%zu, %zu bytes), no screen", levelSize, chainSize);
        return nullptr;
    }
    auto* screen = new cPlanetScreen();
    screen->mLevelInfo = level;
    screen->mChainInfo = chain;
    IGameClient* client = gNeighbourServices.mGameClient;
    if (IClientSimulator* simulator = client ? client->GetClientSimulator() : nullptr)
        simulator->FindLastObjectPosition(OV::gPlanetScreenSpawnPointRef.Id(), screen->mSpawnOffset);
    if (IFlashUI* flash = FlashUI())
    {
        // Registered ahead of LoadMovie, so the movie's buttons have their handlers by the time it
        // runs.
        flash->RegisterCallback(screen, kCashOutCallback, &OnCashOut);
        flash->RegisterCallback(screen, kAcceptCallback, &OnAcceptMission);
        if (!flash->LoadMovie(kMovieFile, kMovieName, kMovieDepth, &OnLoadComplete, screen))
            AppLog("planet screen: %s could not be loaded", kMovieFile);
    }
    else
    {
        AppLog("planet screen: no Flash UI, the screen is not shown");
    }
    // A position other than 0 means a level of the chain has been won. Destroy stops the timer
    // under the same condition, so start and stop stay paired.
    if (level.mChainPosition != 0)
    {
        LogTelemetryEvent("TARN_LEVEL_WON", nullptr);
        LogTelemetryEvent("TARN_local_UI_TIME_START", "TARN_UI_TIME_RESULTS");
    }
    return screen;
}

void cPlanetScreen::Destroy(cPlanetScreen* screen)
{
    if (!screen)
        return;
    // Shutdown has to go out while mLoaded is still true, because Invoke discards calls once it is
    // cleared.
    if (screen->mLoaded)
        screen->Invoke("Shutdown");
    screen->mLoaded = false;
    // The callbacks were registered with this screen as their target, so they are removed before
    // the delete; otherwise a late click would reach freed memory.
    if (IFlashUI* flash = FlashUI())
    {
        flash->UnregisterCallback(kCashOutCallback);
        flash->UnregisterCallback(kAcceptCallback);
        flash->UnloadMovie(kMovieName);
    }
    if (screen->mLevelInfo.mChainPosition != 0)
        LogTelemetryEvent("TARN_local_UI_TIME_STOP", nullptr);
    delete screen;
}

void cPlanetScreen::Update(cPlanetScreen* screen)
{
    if (!screen || !screen->mLoaded)
        return;
    // Filling waits for the first Update after loading instead of running inside the load
    // callback. The flag is set first, so Populate runs once per screen.
    if (!screen->mPopulated)
    {
        screen->mPopulated = true;
        screen->Populate();
    }
    screen->Place();
}

// The value is stored even before the movie has loaded; Populate then passes the new seconds with
// its init call, so an early reset is not lost.
void cPlanetScreen::ResetTimer(float seconds)
{
    mLevelInfo.mVoteSeconds = seconds;
    if (mLoaded)
        Invoke("ResetTimer", {Seconds(seconds)});
}

void cPlanetScreen::OnLoadComplete(void* target, const std::vector<std::u16string>&)
{
    static_cast<cPlanetScreen*>(target)->LoadComplete();
}

// Needs nothing from the screen, so the target is ignored. The screen stays open; closing it is
// left to its owner.
void cPlanetScreen::OnCashOut(void*, const std::vector<std::u16string>&)
{
    LogTelemetryEvent("TARN_CASHOUT", nullptr);
    SendPlayerMessage(kChainPlayerFamily, kSubCashOut);
}

void cPlanetScreen::OnAcceptMission(void* target, const std::vector<std::u16string>& arguments)
{
    static_cast<cPlanetScreen*>(target)->AcceptMission(arguments);
}

void cPlanetScreen::LoadComplete()
{
    mLoaded = true;
    IGameClient* client = gNeighbourServices.mGameClient;
    // Each loaded movie advances the flow by one step at most: 6500 goes to 6800 on one screen,
    // and 6800 to 8000 on a later one. The step moves on even without a client to take the
    // feedback event.
    const int32_t step = GetNewPlayerStep();
    if (step == 6500 || step == 6800)
    {
        if (client)
            client->PostClientFeedbackEvent(step == 6500 ? kCueMapUnlockSeen : kCueChainExplained, 0, 0);
        SetNewPlayerStep(step == 6500 ? 6800 : 8000);
    }
}

// The movie passes a squad number counted from 1. A missing or unreadable number becomes 0, which
// matches no squad, and the message then carries deck id 0.
void cPlanetScreen::AcceptMission(const std::vector<std::u16string>& arguments)
{
    int32_t squad = 0;
    if (arguments.empty() || !MovieNumberToInt(arguments[0], squad))
        squad = 0;
    uint32_t squadId = 0;
    cTarnAccountCatalogs* catalogs = Catalogs();
    // Squad 3 reads mPveSquads[2]; the bounds check comes first because the number comes from the
    // movie.
    if (catalogs && squad >= 1 && size_t(squad) <= catalogs->mPveSquads.size())
    {
        squadId = uint32_t(catalogs->mPveSquads[size_t(squad) - 1].mDeckId);
        // Remembered as the account's default, so the next SendSquadList preselects this squad.
        // This happens before the connection check and so also when nothing can be sent.
        catalogs->mAccount.mDefaultDeckPveId = int32_t(squadId);
    }
    if (mLevelInfo.mChainPosition != 0)
        LogTelemetryEvent("TARN_CONTINUE_FIGHT", nullptr);
    IOrvelOnline* online = gNeighbourServices.mOnline;
    if (!online || !IsGameServerConnected())
        return;
    // Seven bytes: the sub-message, the local player index, a fixed 1, then the deck id with its
    // low byte first, so 0x01020304 goes out as 04 03 02 01.
    const uint8_t bytes[7] = {kSubContinue,          online->GetLocalPlayerIndex(), 1,
                              uint8_t(squadId),      uint8_t(squadId >> 8),         uint8_t(squadId >> 16),
                              uint8_t(squadId >> 24)};
    SendFamilyMessage(kChainPlayerFamily, bytes, sizeof bytes);
}

// Gathers the values first and ends in one of two init calls. Missing assets or catalogs leave
// their texts empty and numbers at 0, so the init call still goes out with its full argument list.
void cPlanetScreen::Populate()
{
    const cPlanetLevelInfo& info = mLevelInfo;
    const int32_t levelIndex = info.LevelIndex();
    const int32_t position = info.mChainPosition;
    const cTarnAccountCatalogs* catalogs = Catalogs();

    // Both lists reach the movie ahead of the init call, which needs the selected squad number
    // that SendSquadList returns.
    SendCreatureList();
    const int32_t selectedSquad = SendSquadList();

    const std::u16string title =
        TokenText(kTitleText, {Token("majorLvl", info.mPlanet), Token("minorLvl", info.mLevel)});
    std::u16string nextDestination;
    if (OV::tAssetReader<OV::Level> next(OV::AssetCatalog::FindAsset(mChainInfo.mNextLevelId)); next.Get())
        nextDestination = LevelName(*next.Get());
    std::u16string rangeText;
    {
        OV::tAssetReader<OV::DifficultyTuning> difficulty(OV::gPlanetScreenDifficultyTuningRef);
        const OV::DifficultyTuning* tuning = difficulty.Get();
        const OV::cOVVector2* ranges = tuning ? tuning->mGearScoreRange.Get() : nullptr;
        // Level indices start at 1 and the array at 0, so index 1 reads ranges[0]. The lower bound
        // is tested before the subtraction, which keeps zero and negative indices out of the
        // unsigned comparison.
        if (ranges && levelIndex >= 1 && uint32_t(levelIndex - 1) < tuning->mGearScoreRangeCount)
        {
            const OV::cOVVector2& range = ranges[levelIndex - 1];
            rangeText = TokenText(kRangeText, {Token("gearScoreLow", "%.0f", double(range.x)),
                                               Token("gearScoreHigh", "%.0f", double(range.y))});
        }
    }
    const int32_t fuelTanks = catalogs ? catalogs->mAccount.mUnlockFuelTanks : 0;
    // With 3 tanks, position 2 may continue and position 3 may only cash out; with 5 there is no
    // limit. Without catalogs the tank count is 0, so continuing is refused. The record's flag
    // forces cash-out regardless of tanks.
    const bool cashOutOnly = (position >= fuelTanks && fuelTanks != kFuelTanksUnlimited) || info.mCashOutOnly != 0;

    std::u16string levelName;
    int32_t primaryType = 0;
    int32_t secondaryType = 0;
    int32_t lootNow = 0;
    int32_t lootNext = 0;
    std::u16string lootNowText;
    std::u16string lootNextText;
    if (OV::tAssetReader<OV::Level> level(OV::AssetCatalog::FindAsset(info.mLevelId)); level.Get())
    {
        levelName = LevelName(*level.Get());
        primaryType = level.Get()->mPrimaryType;
        secondaryType = level.Get()->mSecondaryType;
        if (position != 0)
        {
            // The current reward uses the index one lower, the next one the level index and the
            // following position: index 7 at position 2 asks for (6, 2) and (7, 3). The unsigned
            // subtraction keeps an extreme server value from overflowing.
            lootNow = LootCount(int32_t(uint32_t(levelIndex) - 1u), position);
            lootNext = LootCount(levelIndex, position + 1);
            // At position 4 both texts say 4, since the next position, 5, is capped.
            lootNowText = TokenText(kLootText, {Token("lootNum", uint32_t(std::min(position, kLootNumCap)))});
            lootNextText = TokenText(kLootText, {Token("lootNum", uint32_t(std::min(position + 1, kLootNumCap)))});
        }
        char difficultyText[32];
        std::snprintf(difficultyText, sizeof difficultyText, "%d-%d", int32_t(info.mPlanet), int32_t(info.mLevel));
        LogTelemetryEvent("TARN_local_LEVEL_DIFFICULTY", difficultyText);
    }

    if (position == 0)
    {
        // The movie takes these by position, so their order and number must match its function.
        // Loot, objectives and the tip are skipped at position 0.
        Invoke("InitForFirstPlanet", {title, Number(info.mPlanet), Number(info.mLevel), levelName, Number(primaryType),
                                      Number(secondaryType), rangeText, Number(selectedSquad),
                                      Seconds(info.mVoteSeconds)});
        return;
    }
    // LoadComplete may have set step 8000 just before this, so the tip can appear on the same
    // screen. With fewer than 2 tanks the step stays at 8000 and a later screen tries again.
    if (GetNewPlayerStep() == 8000 && fuelTanks >= 2)
    {
        ShowNewPlayerTip(kTipCashOut);
        SetNewPlayerStep(kNewPlayerStepFinished);
    }
    int32_t counts[3] = {0, 0, 0};
    IGameClient* client = gNeighbourServices.mGameClient;
    if (cObjectiveTracker* objectives = client ? client->GetObjectiveTracker() : nullptr)
    {
        // Clamped to the last slot, so an unexpected team index cannot read past mStates.
        const uint32_t slot = std::min<uint32_t>(client->GetLocalTeamIndex(), cTrackedObjective::kSlotCount - 1);
        objectives->ForEachObjective([&](const cTrackedObjective& entry) {
            const OV::objective* definition = OV::TarnGlobalData::FindObjective(entry.mId);
            // The definition table keeps no hidden flag: every defined objective counts.
            if (!definition)
                return;
            // A group objective keeps its shared state in slot 0; others are read from the local
            // player's slot.
            const int32_t state = entry.mStates[definition->mGroupObjective ? 0 : slot];
            // counts[0] takes state 4, counts[1] state 3 and counts[2] state 2; other states are
            // not counted.
            for (int i = 0; i < 3; ++i)
                if (state == kCountedStates[i])
                    ++counts[i];
        });
    }
    // Also positional. The cash-out flag is inverted here: the movie is told whether continuing is
    // allowed.
    Invoke("InitForNewPlanet",
           {title, Number(info.mPlanet), Number(info.mLevel), nextDestination, levelName, Number(primaryType),
            Number(secondaryType), rangeText, Number(selectedSquad), Number(lootNow), Number(lootNext), lootNowText,
            lootNextText, Bool(!cashOutOnly), Number(counts[0]), Number(counts[1]), Number(counts[2]),
            Seconds(info.mVoteSeconds)});
}

// Sends one flat list. Each creature gives thumbnail, type, name, a line count and that many
// description lines, so the movie needs the count to find where the next creature starts.
void cPlanetScreen::SendCreatureList()
{
    IGameClient* client = gNeighbourServices.mGameClient;
    if (!client)
        return;
    std::vector<std::u16string> list;
    for (uint32_t nounId : mLevelInfo.mCreatureNouns)
    {
        OV::tAssetReader<OV::Noun> noun(OV::AssetCatalog::FindAsset(nounId));
        if (!noun.Get())
            continue;
        OV::tAssetReader<OV::NonPlayerClass> classReader(static_cast<OV::cAsset*>(noun.Get()->mNpcClassData.Get()));
        const OV::NonPlayerClass* npcClass = classReader.Get();
        if (!npcClass)
            continue;
        // The last check that can skip a creature, made before anything is pushed, so no partial
        // entry shifts the rest of the list.
        std::u16string thumbnail = ThumbnailKeyText(*client, noun.Get()->mAssetId);
        if (thumbnail.empty())
            continue;
        list.push_back(std::move(thumbnail));
        list.push_back(Number(npcClass->mCreatureType));
        list.push_back(SlotText(npcClass->mName));
        const OV::cLongDescription* lines = npcClass->mLongDescription.Get();
        // Without long description lines the short description goes out as a single line, with a
        // count of 1.
        if (!lines || npcClass->mLongDescriptionCount == 0)
        {
            list.push_back(Number(1));
            list.push_back(SlotText(npcClass->mDescription));
            continue;
        }
        list.push_back(Number(npcClass->mLongDescriptionCount));
        for (uint32_t i = 0; i < npcClass->mLongDescriptionCount; ++i)
            list.push_back(SlotText(lines[i].mDescription));
    }
    Invoke("SetNPCData", list);
}

// Returns the default squad's number counted from 1, or 1 when no squad matches or the catalogs
// are unavailable. The list is flat here too.
int32_t cPlanetScreen::SendSquadList()
{
    IGameClient* client = gNeighbourServices.mGameClient;
    cTarnAccountCatalogs* catalogs = Catalogs();
    if (!client || !catalogs)
        return 1;
    int32_t selected = 0;
    std::vector<std::u16string> list;
    for (size_t i = 0; i < catalogs->mPveSquads.size(); ++i)
    {
        AccountDeck& squad = catalogs->mPveSquads[i];
        if (selected == 0 && squad.mDeckId == catalogs->mAccount.mDefaultDeckPveId)
            selected = int32_t(i) + 1;
        // An incomplete squad sends only "false". It still takes its place in the list, so the
        // movie's squad numbers keep matching mPveSquads when AcceptMission gets one back.
        const bool complete = IsDeckComplete(squad);
        list.push_back(Bool(complete));
        if (!complete)
            continue;
        const char16_t* name = squad.mName.GetText();
        list.push_back(name ? name : u"");
        list.push_back(
            FrontEndTextWithTokens(kTextTable, kSquadScoreText, {{"gearScore", Number(client->GetDeckScore(squad))}}));
        for (uint32_t nounId : squad.mCreatures)
        {
            // An unknown creature gives id 0, yet both its entries are still pushed, so thumbnails
            // and levels stay in pairs.
            const uint64_t creatureId = SquadCreatureId(*catalogs, nounId);
            list.push_back(ThumbnailKeyText(*client, creatureId));
            list.push_back(Number(client->GetCreatureLevel(creatureId)));
        }
    }
    Invoke("SetSquadData", list);
    return selected == 0 ? 1 : selected;
}

// Runs on each Update once loaded: the spawn point found in Create plus the tuning's offset gives
// the position, while rotation and scale come from the tuning alone.
void cPlanetScreen::Place()
{
    OV::tAssetReader<OV::SpaceshipTuning> tuning(OV::gPlanetScreenTuningRef);
    IFlashUI* flash = FlashUI();
    if (!tuning.Get() || !flash)
        return;
    const OV::SpaceshipTuning& t = *tuning.Get();
    const float position[3] = {mSpawnOffset[0] + t.mPlanet_screen_ui_offset.x, mSpawnOffset[1] + t.mPlanet_screen_ui_offset.y,
                               mSpawnOffset[2] + t.mPlanet_screen_ui_offset.z};
    const float rotation[3] = {t.mPlanet_screen_ui_rotation.x, t.mPlanet_screen_ui_rotation.y,
                               t.mPlanet_screen_ui_rotation.z};
    flash->PlaceMovie3D(kMovieName, position, rotation, t.mPlanet_screen_ui_scale);
}

// The single gate for calls into the movie. Calls made before loading are dropped, not queued, so
// state that must survive has to be stored, as ResetTimer does.
void cPlanetScreen::Invoke(const char* method, const std::vector<std::u16string>& arguments)
{
    if (!mLoaded)
        return;
    if (IFlashUI* flash = FlashUI())
        flash->Invoke(kMovieName, method, arguments);
}
