/*
 * Shows the rewards of a finished chain in a Flash movie placed in the 3D scene. Create registers
 * the callbacks and starts the load. The server's record and the loaded movie can arrive in either
 * order, and whichever comes second triggers PushData, which computes all texts, levels and lists
 * and writes them to the clip. Afterwards the movie asks for loot images, tooltips, names and
 * colours one roll at a time, and these are answered from the stored mData. UpdatePlacement
 * positions the clip and does nothing until it is loaded.
 */
#include "ui/flash/cashout/CashOutUI.h"

#include "app/kernel/FrontEndText.h"
#include "app/kernel/ResourceKeyText.h"
#include "app/kernel/NeighbourServices.h"
#include "app/shell/states/StateMachine.h"
#include "client/IClientSimulator.h"
#include "client/IGameClient.h"
#include "client/account/TarnAccountCatalogs.h"
#include "data/descriptors/tables/SpaceshipTuning.h"
#include "data/descriptors/tables/StartupNames.h"
#include "gameplay/IGameplayData.h"
#include "simulator/assets/AssetCatalog.h"
#include "simulator/assets/AssetReader.h"
#include "simulator/assets/LootHelpers.h"
#include "ui/flash/FlashScreenServices.h"
#include "ui/flash/ILootTexts.h"
#include "ui/flash/host/FlashScreenSupport.h"
#include "ui/flash/host/FlashUI.h"
#include "ui/flash/host/FlashValueHelpers.h"
#include "ui/flash/screens/LevelResultsUI.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/messaging/MessageServer.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kTextTable = 0xf85f1248;
constexpr uint32_t kHeaderText = 0x09e832b0;
constexpr uint32_t kButtonText = 0x09e832b1;
constexpr uint32_t kRarityText = 0x09e94915;
constexpr uint32_t kDnaText = 0x09e832b3;
constexpr uint32_t kXpText = 0x09e95945;
constexpr uint32_t kRangeTexts[3] = {0x0b7b3adb, 0x0b7b3adc, 0x0b7b3add};
constexpr uint32_t kMedalTexts[3] = {0x0b7d2ece, 0x0b7d2ecf, 0x0b7d2ed0}; // bronze, silver, gold
// Points for one medal, in the same bronze, silver, gold order as kMedalTexts. PushData's counts
// must keep that order too, since one index reads all three.
constexpr int32_t kMedalWorth[3] = {3, 6, 12};
constexpr uint32_t kImageType = 0x2f7d0004;
constexpr uint32_t kEpicRarity = 6;
constexpr int32_t kMaxUnlocks = 3;
constexpr int32_t kSpaceshipState = 2;
constexpr uint32_t kSpaceshipOpening = 3;

// Holds names only, for unregistering. Create pairs them by index with the handlers, so the order
// here and there must agree.
const FlashCallbackEntry kCallbacks[] = {
    {nullptr, "CashOut.OnBackToSpaceshipClicked"}, {nullptr, "CashOut.GetLootImageForPlayer"},
    {nullptr, "CashOut.BuildLootTooltip"},         {nullptr, "CashOut.GetItemName"},
    {nullptr, "CashOut.GetItemNameColor"},
};
constexpr uint32_t kCallbackCount = 5;

// Widens each char to one UTF-16 unit without decoding, so it suits ASCII only, such as the number
// texts and resource keys it is given here.
std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }


// For texts with a named token, while ArgumentText fills the numbered ones.
std::u16string TokenText(uint32_t stringId, const char* token, const std::u16string& value)
{
    return FrontEndTextWithTokens(kTextTable, stringId, {{token, value}});
}

// The positional arguments of the locale's texts.
std::u16string ArgumentText(uint32_t stringId, const std::u16string& first, const std::u16string& second = {})
{
    return FrontEndTextWithTokens(kTextTable, stringId, {{"generic0", first}, {"generic1", second}});
}

// "%.1f" when the fraction exceeds 2^-16, else "%d".
std::u16string Ratio(float value)
{
    char text[64];
    // Three medals over two planets give "1.5", four over two give "2". The small margin keeps
    // float noise just above a whole number from showing as a decimal.
    if (value - std::floor(value) > 1.0f / 65536.0f)
        std::snprintf(text, sizeof text, "%.1f", double(value));
    else
        std::snprintf(text, sizeof text, "%d", FlashNumberToInt(double(value), eFlashRounding::kTruncate));
    return Wide(text);
}

// (experience - first) / (last - first) x 100; a level without span is full.
double FillPercent(IGameplayData& gameplay, int32_t level, int32_t experience)
{
    // For a level running from 100 to 200, an experience of 150 gives 50. The result is not
    // clamped, so experience outside the level gives less than 0 or more than 100.
    const double first = gameplay.GetLevelFirstExperience(level);
    const double span = double(gameplay.GetLevelLastExperience(level)) - first;
    return span == 0.0 ? 100.0 : (double(experience) - first) / span * 100.0;
}

// Repacks a roll into the form the loot text service takes. The asset is looked up on each call,
// as the record carries only its id.
cLootItemDescription Describe(const cCashOutRoll& roll)
{
    cLootItemDescription item;
    item.mAsset = OV::AssetCatalog::FindAsset(roll.mAssetId);
    item.mAssetId = roll.mAssetId;
    // The size comes from the destination, so its parameter array must not be larger than the
    // roll's four words.
    std::memcpy(item.mParameters, roll.mParameters, sizeof item.mParameters);
    item.mRarity = int32_t(roll.mRarity);
    return item;
}

} // namespace

cCashOutUI* cCashOutUI::Create()
{
    cFlashUI* ui = GetScreenFlashUI();
    if (!ui)
        return nullptr;
    auto* screen = new cCashOutUI(*ui);
    IGameClient* client = gNeighbourServices.mGameClient;
    // The anchor is read once, here. Without a simulator it keeps its initial value, and
    // UpdatePlacement adds the tuning offset to that.
    if (IClientSimulator* simulator = client ? client->GetClientSimulator() : nullptr)
        simulator->FindLastObjectPosition(OV::gPlanetScreenSpawnPointRef.Id(), screen->mAnchor);
    const FlashCallbackEntry entries[kCallbackCount] = {
        {&OnBackToSpaceship, kCallbacks[0].mName}, {&OnLootImage, kCallbacks[1].mName},
        {&OnLootTooltip, kCallbacks[2].mName},     {&OnItemName, kCallbacks[3].mName},
        {&OnItemNameColor, kCallbacks[4].mName},
    };
    ui->RegisterCallbacks(screen, entries, kCallbackCount);
    // The screen is returned without waiting for the movie, so the other methods check mLoaded
    // before they touch the clip.
    ui->LoadMovie(kMovieFile, kMovieName, kDepth, &OnLoadComplete, screen);
    return screen;
}

void cCashOutUI::Destroy(cCashOutUI* screen) { delete screen; }

cCashOutUI::~cCashOutUI() { Unload(); }

void cCashOutUI::Unload()
{
    // Runs once per screen: nothing here clears mUnloaded, so a later call, such as the
    // destructor's, returns at once.
    if (mUnloaded)
        return;
    mUnloaded = true;
    mLoaded = false;
    mUI.UnregisterCallbacks(kCallbacks, kCallbackCount);
    mClip.SetNull();
    mMovie.SetNull();
    mUI.UnloadMovie(kMovieName);
}

void cCashOutUI::SetData(cCashOutUI* screen, const uint8_t* record, size_t size)
{
    // A refused record leaves the earlier data, the raw copy and the received flag as they were.
    if (!screen || !ReadCashOutData(record, size, screen->mData))
        return;
    // Copying the full length is allowed only because ReadCashOutData has just accepted the size.
    std::memcpy(screen->mRecord, record, kCashOutRecordBytes);
    screen->mDataReceived = true;
    // Before the load completes the data just waits, and OnLoadComplete pushes it. A new record
    // for a loaded movie is pushed again in full.
    if (screen->mLoaded)
        screen->PushData();
}

void cCashOutUI::UpdatePlacement(cCashOutUI* screen)
{
    if (!screen || !screen->mLoaded)
        return;
    // The tuning is read on each call, so the offset, rotation and scale follow its current
    // values. Without it the clip keeps its last transform.
    OV::tAssetReader<OV::SpaceshipTuning> tuning(OV::gPlanetScreenTuningRef);
    if (!tuning.Get())
        return;
    const OV::SpaceshipTuning& t = *tuning.Get();
    const float position[3] = {screen->mAnchor[0] + t.mPlanet_screen_ui_offset.x,
                               screen->mAnchor[1] + t.mPlanet_screen_ui_offset.y,
                               screen->mAnchor[2] + t.mPlanet_screen_ui_offset.z};
    const float rotation[3] = {t.mPlanet_screen_ui_rotation.x, t.mPlanet_screen_ui_rotation.y,
                               t.mPlanet_screen_ui_rotation.z};
    FlashSet3DTransform(screen->mClip, position, rotation, t.mPlanet_screen_ui_scale);
}

void cCashOutUI::OnLoadComplete(void* handler, const char*, const FlashValue* arguments, uint32_t count)
{
    auto* screen = static_cast<cCashOutUI*>(handler);
    screen->mClip = FlashArgument(arguments, count, 0);
    screen->mMovie = FlashArgument(arguments, count, 1);
    screen->mLoaded = true;
    // Covers a record that arrived before the movie. Otherwise SetData pushes when the record
    // comes.
    if (screen->mDataReceived)
        screen->PushData();
    LogScreenTelemetry("TARN_local_UI_TIME_START", "TARN_UI_TIME_RESULTS");
}

// Gets the clip's own array to refill, or makes a new one when the member is missing or not an
// array. A new array is not yet part of the clip, so callers must hand it back through WriteArray.
FlashValue cCashOutUI::ArrayMember(const char* member)
{
    FlashValue array;
    if (!mClip.GetMember(member, &array) || array.GetKind() != FlashKit::kValueArray)
        mUI.CreateArray(array);
    return array;
}

void cCashOutUI::WriteArray(const char* member, const FlashValue& array) { mClip.SetMember(member, array); }

// Writes the whole screen from mData in one pass: medal counts, texts for the four slots, details
// for the valid slots, then the arrays over all slots and the final signal. It needs a loaded
// clip, which both callers make sure of.
void cCashOutUI::PushData()
{
    const cCashOutData& data = mData;
    const int32_t planets = data.mPlanets;
    IGameClient* client = gNeighbourServices.mGameClient;
    IClientSimulator* simulator = client ? client->GetClientSimulator() : nullptr;
    IGameplayData* gameplay = gFlashScreenServices.mGameplay;
    // Without a client this is -1, which matches no slot, so no creature unlocks are worked out.
    const int32_t local = client ? client->GetLocalTeamIndex() : -1;

    mClip.SetMember("currentPlayerIdx", FlashValue(double(local)));
    mClip.SetMember("numPlanetsCompleted", FlashValue(double(planets)));
    const struct
    {
        const char* mMember;
        const int32_t* mCounts;
    } kMedals[] = {{"numGoldMedals", data.mGold}, {"numSilverMedals", data.mSilver}, {"numBronzeMedals", data.mBronze}};
    for (const auto& medal : kMedals)
    {
        FlashValue array = ArrayMember(medal.mMember);
        FlashSetIntArray(array, medal.mCounts, kCashOutPlayers);
        WriteArray(medal.mMember, array);
    }

    // Headers and buttons name the slot's player when the simulator has it and its name is known.
    std::vector<std::u16string> headers;
    std::vector<std::u16string> buttons;
    std::vector<std::u16string> rarities;
    std::vector<std::u16string> dna;
    std::vector<std::u16string> experience;
    // Tells whether the simulator knows the slot's player. This is separate from IsValid, which
    // looks at the loot in the record, and the levels below need both.
    bool present[kCashOutPlayers] = {};
    for (int32_t p = 0; p < kCashOutPlayers; ++p)
    {
        IClientSimulator::cLobbyPlayer player;
        present[p] = simulator && simulator->GetLobbyPlayer(uint8_t(p), player);
        // The name the level results show the player by (the online platform's unless the game
        // UI names players as its HUD does).
        const std::string name = present[p] ? cLevelResultsUI::PlayerName(player.mUserId) : std::string();
        // One entry is added per slot even when it is empty, so the movie can index the lists by
        // slot.
        headers.push_back(!name.empty() ? FrontEndText(kTextTable, kHeaderText, name.c_str()) : std::u16string());
        buttons.push_back(!name.empty() ? FrontEndText(kTextTable, kButtonText, name.c_str()) : std::u16string());
        rarities.push_back(TokenText(kRarityText, "rarityChance", FlashDecimalText(data.mFirstThreshold[p])));
        dna.push_back(TokenText(kDnaText, "dnaAmount", FlashDecimalText(data.mDna[p])));
        // The text shows the gain, not the total: from 1200 to 1500 it is 300. The subtraction is
        // done in 64 bits so that it cannot overflow.
        experience.push_back(
            TokenText(kXpText, "xpAmount", FlashDecimalText(int64_t(data.mEndExperience[p]) - data.mStartExperience[p])));
    }
    const struct
    {
        const char* mMember;
        const std::vector<std::u16string>* mTexts;
    } kTexts[] = {{"headerText", &headers}, {"otherPlayerButtonText", &buttons}, {"rarityText", &rarities},
                  {"dnaText", &dna},        {"xpText", &experience}};
    for (const auto& texts : kTexts)
    {
        FlashValue array = ArrayMember(texts.mMember);
        FlashSetStringArray(array, *texts.mTexts);
        WriteArray(texts.mMember, array);
    }

    // Slots that are skipped below keep false and 0 in these arrays, which are still sent with all
    // four entries.
    bool valid[kCashOutPlayers] = {};
    double startLevels[kCashOutPlayers] = {};
    double endLevels[kCashOutPlayers] = {};
    double startFills[kCashOutPlayers] = {};
    double endFills[kCashOutPlayers] = {};
    for (int32_t p = 0; p < kCashOutPlayers; ++p)
    {
        // An invalid slot gets none of the player%d members in this push.
        if (!data.IsValid(p))
            continue;
        valid[p] = true;
        char member[64];
        int32_t rolls[kCashOutRolls];
        bool epic[kCashOutRolls];
        for (int32_t r = 0; r < kCashOutRolls; ++r)
        {
            rolls[r] = data.mRolls[p][r].mRoll;
            epic[r] = data.mRolls[p][r].mRarity == kEpicRarity;
        }
        // Member names count players from 1, slots from 0: slot 0 is written to "player1Rolls".
        std::snprintf(member, sizeof member, "player%dRolls", p + 1);
        FlashValue array = ArrayMember(member);
        FlashSetIntArray(array, rolls, kCashOutRolls);
        WriteArray(member, array);
        std::snprintf(member, sizeof member, "player%dEpicLoot", p + 1);
        array = ArrayMember(member);
        FlashSetBoolArray(array, epic, kCashOutRolls);
        WriteArray(member, array);

        // Both stay 0 when the player or the gameplay data is missing, and the unlock test below
        // then lets nothing through.
        int32_t startLevel = 0;
        int32_t endLevel = 0;
        if (present[p] && gameplay)
        {
            startLevel = gameplay->GetExperienceLevel(data.mStartExperience[p]);
            endLevel = gameplay->GetExperienceLevel(data.mEndExperience[p]);
            startLevels[p] = startLevel;
            endLevels[p] = endLevel;
            startFills[p] = FillPercent(*gameplay, startLevel, data.mStartExperience[p]);
            endFills[p] = FillPercent(*gameplay, endLevel, data.mEndExperience[p]);
        }

        // Unlocks are listed for the local player only, and the creatureUnlock members therefore
        // carry no player number.
        if (present[p] && p == local && client)
        {
            // The creatures the level-up unlocked, at most three, in catalogue order.
            std::vector<std::u16string> names;
            std::vector<int32_t> types;
            std::vector<int32_t> classes;
            std::vector<std::u16string> images;
            if (cTarnAccountCatalogs* catalogs = client->GetItemCatalogs())
                for (uint32_t key : catalogs->mHeroList)
                {
                    if (int32_t(names.size()) == kMaxUnlocks)
                        break;
                    const AccountCreature& creature = client->FindCachedEntry(key);
                    // Keeps creatures whose mSortKey is above the start level and up to the end
                    // level. Going from 3 to 5 keeps 4 and 5 but not 3 or 6, and without a
                    // level-up nothing passes.
                    if (creature.mSortKey <= startLevel || creature.mSortKey > endLevel)
                        continue;
                    names.push_back(creature.mDisplayName);
                    types.push_back(creature.mCreatureType);
                    classes.push_back(creature.mCreatureClass);
                    Zo::ResourceKey image;
                    if (client->LookupSharedAssetInfo(creature.mCreatureId) &&
                        client->LookupSharedAssetKey(creature.mCreatureId, image))
                    {
                        // The creature's own key is kept and only its type is changed, so the text
                        // names the image resource.
                        image.mType = kImageType;
                        std::string text;
                        ResourceKeyToString(image, text);
                        images.push_back(Wide(text));
                    }
                }
            FlashValue list = ArrayMember("creatureUnlockText");
            if (list.SetArraySize(uint32_t(names.size())))
                for (uint32_t i = 0; i < names.size(); ++i)
                    list.SetElement(i, FlashValue(names[i].c_str()));
            WriteArray("creatureUnlockText", list);
            list = ArrayMember("creatureUnlockTypes");
            FlashSetIntArray(list, types.data(), uint32_t(types.size()));
            WriteArray("creatureUnlockTypes", list);
            list = ArrayMember("creatureUnlockClasses");
            FlashSetIntArray(list, classes.data(), uint32_t(classes.size()));
            WriteArray("creatureUnlockClasses", list);
            list = ArrayMember("creatureUnlockImages");
            FlashSetStringArray(list, images);
            WriteArray("creatureUnlockImages", list);
            // Also written when nothing was unlocked, so a count from an earlier push does not
            // stay.
            mClip.SetMember("numCreatureUnlocks", FlashValue(double(names.size())));
        }

        // The thresholds are chances counted from the top of a 1 to 100 roll. With a = 40 and b =
        // 10 the ranges read "1-60", "61-90" and "91-100". The 64-bit arithmetic keeps odd record
        // values from overflowing.
        const int32_t a = data.mFirstThreshold[p];
        const int32_t b = data.mSecondThreshold[p];
        const std::vector<std::u16string> ranges = {
            ArgumentText(kRangeTexts[0], Wide("1-" + std::to_string(100 - int64_t(a)))),
            ArgumentText(kRangeTexts[1], Wide(std::to_string(101 - int64_t(a)) + "-" + std::to_string(100 - int64_t(b)))),
            ArgumentText(kRangeTexts[2], Wide(std::to_string(101 - int64_t(b)) + "-100")),
        };
        std::snprintf(member, sizeof member, "player%dRarityChances", p + 1);
        array = ArrayMember(member);
        FlashSetStringArray(array, ranges);
        WriteArray(member, array);

        // Bronze first, to match kMedalTexts and kMedalWorth.
        const int32_t counts[3] = {data.mBronze[p], data.mSilver[p], data.mGold[p]};
        std::vector<std::u16string> tooltips;
        for (int32_t m = 0; m < 3; ++m)
        {
            // With no planets completed both figures are 0, which avoids dividing by zero.
            const float ratio = planets != 0 ? float(counts[m]) / float(planets) : 0.0f;
            // Multiplies before dividing, so only the final result is cut to a whole number: 5
            // silver medals over 4 planets give 30 / 4 = 7 points.
            const int64_t points = planets != 0 ? int64_t(counts[m]) * kMedalWorth[m] / planets : 0;
            tooltips.push_back(ArgumentText(kMedalTexts[m], Ratio(ratio), FlashDecimalText(points)));
        }
        std::snprintf(member, sizeof member, "player%dMedalTooltips", p + 1);
        array = ArrayMember(member);
        FlashSetStringArray(array, tooltips);
        WriteArray(member, array);
    }

    // Sent after the loop, once the flags and levels of all slots are settled.
    FlashValue array = ArrayMember("validPlayers");
    FlashSetBoolArray(array, valid, kCashOutPlayers);
    WriteArray("validPlayers", array);
    const struct
    {
        const char* mMember;
        const double* mValues;
    } kLevels[] = {{"playerLevel", endLevels},
                   {"xpPercentFill", endFills},
                   {"startingPlayerLevel", startLevels},
                   {"startingXpPercentFill", startFills}};
    for (const auto& level : kLevels)
    {
        array = ArrayMember(level.mMember);
        FlashSetNumberArray(array, level.mValues, kCashOutPlayers);
        WriteArray(level.mMember, array);
    }
    // Must come last: it tells the movie that the data is there, so the members have to be in the
    // clip by then.
    cFlashArguments().InvokeOn(mMovie, "OnGameDataLoaded");
}

// Finds the roll that a movie callback asks about, with the player and the roll both counted from
// 0. The indices come from the movie and are checked before use. Null means an index out of range
// or a roll without an item.
const cCashOutRoll* cCashOutUI::RollOf(const FlashValue* arguments, uint32_t count) const
{
    const int32_t player = FlashArgumentInt(arguments, count, 0, eFlashRounding::kTruncate);
    const int32_t roll = FlashArgumentInt(arguments, count, 1, eFlashRounding::kTruncate);
    if (player < 0 || player >= kCashOutPlayers || roll < 0 || roll >= kCashOutRolls)
        return nullptr;
    const cCashOutRoll& entry = mData.mRolls[player][roll];
    return entry.mAssetId != 0 ? &entry : nullptr;
}

void cCashOutUI::OnBackToSpaceship(void*, const char*, const FlashValue* arguments, uint32_t count)
{
    // A false first argument means no action: no message, no state change and no telemetry.
    if (!FlashArgument(arguments, count, 0).GetBool())
        return;
    if (Zo::Messaging::MessageServer* server = Zo::Messaging::GetMessageServer())
    {
        auto* message = new OV::MessageBasicRC(kMsgCashOutBackToSpaceship, 3);
        // Holds a reference of its own across Send and gives it back afterwards, so the message
        // stays alive for the whole call.
        message->AddRef();
        message->SetUInt32(0, kSpaceshipOpening);
        message->SetUInt32(2, kMsgCashOutBackToSpaceship);
        server->Send(kMsgCashOutBackToSpaceship, message);
        message->Release();
    }
    // Requested even when there is no message server.
    IGameClient* client = gNeighbourServices.mGameClient;
    if (cStateMachine* machine = client ? client->GetStateMachine() : nullptr)
        machine->RequestState(kSpaceshipState);
    // Ends the timing that OnLoadComplete started under the same label.
    LogScreenTelemetry("TARN_local_UI_TIME_STOP", "TARN_UI_TIME_RESULTS");
}

void cCashOutUI::OnLootImage(void* handler, const char*, const FlashValue* arguments, uint32_t count)
{
    auto* screen = static_cast<cCashOutUI*>(handler);
    const cCashOutRoll* roll = screen->RollOf(arguments, count);
    ILootTexts* texts = gFlashScreenServices.mLootTexts;
    std::string key;
    // Clears whatever a failed lookup may have left in key. The movie thus gets a result in every
    // case, an empty text when there is no image.
    if (!roll || !texts || !texts->GetLootImageKey(Describe(*roll), key))
        key.clear();
    screen->mUI.SetCallbackResult(FlashValue(key.c_str()));
}

void cCashOutUI::OnLootTooltip(void* handler, const char*, const FlashValue* arguments, uint32_t count)
{
    auto* screen = static_cast<cCashOutUI*>(handler);
    const cCashOutRoll* roll = screen->RollOf(arguments, count);
    ILootTexts* texts = gFlashScreenServices.mLootTexts;
    FlashValue tooltip;
    // Unlike OnLootImage, this sets no result when the roll, the text service or the tooltip is
    // missing.
    if (roll && texts && texts->BuildLootTooltip(Describe(*roll), tooltip))
        screen->mUI.SetCallbackResult(tooltip);
}

void cCashOutUI::OnItemName(void* handler, const char*, const FlashValue* arguments, uint32_t count)
{
    auto* screen = static_cast<cCashOutUI*>(handler);
    const cCashOutRoll* roll = screen->RollOf(arguments, count);
    ILootTexts* texts = gFlashScreenServices.mLootTexts;
    std::u16string name;
    // A result is set only when a name could be built, as with the tooltip.
    if (roll && texts && texts->BuildLootItemName(Describe(*roll), name))
        screen->mUI.SetCallbackResult(FlashValue(name.c_str()));
}

void cCashOutUI::OnItemNameColor(void* handler, const char*, const FlashValue* arguments, uint32_t count)
{
    auto* screen = static_cast<cCashOutUI*>(handler);
    // Needs only the roll's rarity, so it answers even without the loot text service. The colour
    // is passed as a number.
    if (const cCashOutRoll* roll = screen->RollOf(arguments, count))
        screen->mUI.SetCallbackResult(FlashValue(double(OV::GetLootRarityColor(roll->mRarity, false))));
}
