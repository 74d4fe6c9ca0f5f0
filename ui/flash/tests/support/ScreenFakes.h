#pragma once
// The recording neighbours of the Flash screens' tests and fuzz targets: the game UI manager,
// the loot texts, the experience table, the string tables' texts and the record fixtures.

#include "compat/flashkit/MovieStore.h"
#include "gameplay/IGameplayData.h"
#include "ui/flash/IFlashScreen.h"
#include "ui/flash/IGameUIManager.h"
#include "ui/flash/ILootTexts.h"
#include "ui/flash/host/FlashUI.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

// The game UI manager as a recorder: its screens in order, the web panels asked for.
class cRecordingGameUIManager final : public IGameUIManager
{
public:
    cFlashUI* GetFlashUI() override { return mpUI; }
    void AddScreen(IFlashScreen* screen) override { mScreens.push_back(screen); }
    void RemoveScreen(IFlashScreen* screen) override
    {
        // Removes every occurrence of the screen and keeps the order of the rest; a screen that
        // was not added changes nothing.
        mScreens.erase(std::remove(mScreens.begin(), mScreens.end(), screen), mScreens.end());
    }
    ITriggerSets* GetTriggerSets() override { return mpTriggers; }
    void ShowWebPanel(int32_t panel) override { mWebPanels.push_back(panel); }
    void PushModalScreen() override { ++mModalCount; }
    // There is no floor at 0, so a pop without a matching push shows up as a negative count.
    void PopModalScreen() override { --mModalCount; }
    int32_t GetModalScreenCount() override { return mModalCount; }
    void DisplayScreenAndHideOthers(int32_t screenId) override { mDisplayed.push_back(screenId); }
    cDialogBoxUI* GetDialogBox() override { return mpDialog; }
    cInventoryUI* GetInventoryUI() override { return mpInventory; }

    cFlashUI* mpUI = nullptr;
    ITriggerSets* mpTriggers = nullptr;
    cDialogBoxUI* mpDialog = nullptr;
    cInventoryUI* mpInventory = nullptr;
    std::vector<IFlashScreen*> mScreens;
    std::vector<int32_t> mWebPanels;
    int32_t mModalCount = 0;
    std::vector<int32_t> mDisplayed;
};

// The loot texts as a recorder: image keys "img<asset>", tooltips {asset, rarity} made on the
// Flash UI, names "Item<asset>" except for the assets in mNameless.
class cRecordingLootTexts final : public ILootTexts
{
public:
    bool BuildLootTooltip(const cLootItemDescription& item, FlashValue& out) override
    {
        // Logged before the checks below, so a request that fails is recorded too. The second
        // number is the first parameter, whereas the built object carries mRarity.
        mCalls.push_back("tooltip " + std::to_string(item.mAssetId) + " " + std::to_string(item.mParameters[0]));
        // The object has to exist before members can be set on it; with no Flash UI the tooltip
        // fails.
        if (!mpUI || !mpUI->CreateObject(out))
            return false;
        out.SetMember("asset", FlashValue(double(item.mAssetId)));
        out.SetMember("rarity", FlashValue(double(item.mRarity)));
        return true;
    }
    bool GetLootImageKey(const cLootItemDescription& item, std::string& key) override
    {
        mCalls.push_back("image " + std::to_string(item.mAssetId));
        key = "img" + std::to_string(item.mAssetId);
        return true;
    }
    bool BuildLootItemName(const cLootItemDescription& item, std::u16string& name) override
    {
        mCalls.push_back("name " + std::to_string(item.mAssetId));
        // Lets a test choose assets whose name cannot be built; the caller's name then stays
        // unchanged, though the request is already in mCalls.
        if (std::find(mNameless.begin(), mNameless.end(), item.mAssetId) != mNameless.end())
            return false;
        const std::string text = "Item" + std::to_string(item.mAssetId);
        // Widens char by char, which is correct because the text is plain ASCII.
        name.assign(text.begin(), text.end());
        return true;
    }
    cFlashUI* mpUI = nullptr;
    std::vector<uint32_t> mNameless;
    std::vector<std::string> mCalls;
};

// The gameplay data's experience table and nothing else.
class cExperienceTable final : public IGameplayData
{
public:
    float RatingToLevel(float) override { return 0.0f; }
    uint32_t GetLevelsPerChainStep() override { return kDefaultLevelsPerChainStep; }
    bool BuildLootItemInfo(const cLootDescription&, cLootItemInfo&) override { return false; }
    int32_t GetExperienceLevel(int32_t experience) override
    {
        // Each entry is the last experience value of its level, so the list must be in ascending
        // order. With {100, 250}, 100 is level 1, while 101 and 250 are level 2.
        for (size_t i = 0; i < mEntries.size(); ++i)
            if (mEntries[i] >= experience)
                return int32_t(i) + 1;
        // Also the answer for an empty table and for experience above the last entry: with {100,
        // 250}, 251 gives 1.
        return 1;
    }
    // A level starts one point after the previous level ends. With {100, 250}, level 2 starts at
    // 100 + 1 = 101 and level 3 at 251; level 1 and below start at 0.
    int32_t GetLevelFirstExperience(int32_t level) override { return level < 2 ? 0 : Entry(level - 2) + 1; }
    int32_t GetLevelLastExperience(int32_t level) override { return Entry(level - 1); }
    std::vector<int32_t> mEntries;

private:
    int32_t Entry(int32_t index) const
    {
        // The sign is tested before the cast, since a negative index would become a huge size_t.
        // Levels outside the table read as 0.
        return index >= 0 && size_t(index) < mEntries.size() ? mEntries[size_t(index)] : 0;
    }
};

// A record written by tests/data/make_records.py.
inline std::vector<uint8_t> RecordFixture(const char* name)
{
    // When the variable is not set, the record is looked for in the current directory.
    const char* folder = std::getenv("QM_TEST_DATA");
    std::ifstream file(std::string(folder ? folder : ".") + "/" + name, std::ios::binary);
    // Stream buffer iterators copy every byte, including those that look like white space. A file
    // that cannot be opened gives an empty vector, not an error.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
}

// Writes a little-endian word into a record.
inline void PutU32(std::vector<uint8_t>& record, size_t offset, uint32_t value)
{
    // The lowest byte goes first: 0x12345678 is stored as 78 56 34 12. The record is neither grown
    // nor checked, so offset + 4 must not exceed its size.
    for (int32_t i = 0; i < 4; ++i)
        record[offset + size_t(i)] = uint8_t(value >> (8 * i));
}

// Texts of the string tables as "<table>:<id>" with their tokens, e.g. "9d08139f:0b2f2a45 ~gearScore~".
// The chat command table holds lower-case command words.
inline bool FixtureTexts(uint32_t tableId, uint32_t stringId, std::u16string& text)
{
    // This is the one table where a lookup can fail: an id not listed returns false and leaves
    // text alone. Any other table and id succeed.
    if (tableId == 0x8c5e4928)
    {
        static const std::map<uint32_t, std::u16string> kCommands = {
            {0x0b849e48, u"profanity"}, {0x8c5e4929, u"whisper"}, {0x8c5e492a, u"party"},   {0x8c5e492b, u"game"},
            {0x8c5e492c, u"lobby"},     {0x8c5e492d, u"invite"},  {0x8c5e4930, u"friend"},  {0x8c5e4931, u"unfriend"},
            {0x8c5e4932, u"block"},     {0x8c5e4933, u"unblock"}, {0x8c5e4934, u"Reply"},   {0x8c5e493e, u"kick"},
            {0x8c5e493f, u"leave"},
        };
        const auto command = kCommands.find(stringId);
        if (command == kCommands.end())
            return false;
        text = command->second;
        return true;
    }
    char buffer[64];
    // Both ids are padded to eight lower-case hex digits, so the keys below must be written the
    // same way: 0x0b2f2a45 becomes "0b2f2a45". The result is 17 characters and fits the buffer.
    std::snprintf(buffer, sizeof buffer, "%08x:%08x", tableId, stringId);
    const std::string key = buffer;
    static const std::map<std::string, std::string> kTokens = {
        {"9d08139f:0b2f2a45", " ~gearScore~"},
        {"6b77251e:0ae92e40", " ~avatarLevel~"},
        {"6b77251e:0ae93732", " ~difficultyName~ ~minorLevel~"},
        {"d50570e7:0aea2fbc", " ~playerName~"},
        {"4d666259:09bb55cc", " ~majorDifficulty~ ~minorDifficulty~"},
        {"d50570e7:0b5d3eb0", " ~unknown~"},
        {"bd61f72b:0a792c32", " ~level~"},
        {"d50570e7:0aea2fbd", " ~heroName~"},
        {"d50570e7:0b5d3eb2", " ~unknown~"},
        {"d50570e7:0b5d3eb1", " ~unknown~"},
        {"4d666259:08d9bc7b", " ~time~"},
        {"4d666259:08d9bc7f", " ~dnaAmount~"},
        {"f85f1248:09e832b0", " ~playerName~"},
        {"f85f1248:09e832b1", " ~playerName~"},
        {"f85f1248:09e94915", " ~rarityChance~"},
        {"f85f1248:09e832b3", " ~dnaAmount~"},
        {"f85f1248:09e95945", " ~xpAmount~"},
        {"f85f1248:0b7b3adb", " ~generic0~"},
        {"f85f1248:0b7b3adc", " ~generic0~"},
        {"f85f1248:0b7b3add", " ~generic0~"},
        {"f85f1248:0b7d2ece", " ~generic0~ ~generic1~"},
        {"f85f1248:0b7d2ecf", " ~generic0~ ~generic1~"},
        {"f85f1248:0b7d2ed0", " ~generic0~ ~generic1~"},
    };
    const auto found = kTokens.find(key);
    // Each token string starts with a space that separates it from the key. An id pair without
    // tokens gives the bare key, so a test can still tell which text was asked for.
    const std::string full = key + (found == kTokens.end() ? "" : found->second);
    text.assign(full.begin(), full.end());
    return true;
}

// The four screens' movies: the results' text clips and tabs, the chat's "chatMC" at (40, 500)
// and its "gData" object.
inline std::map<std::string, FlashKit::cMovieFixture> ScreenMovies()
{
    std::map<std::string, FlashKit::cMovieFixture> movies;
    // Each movie is stored under its own file name. The matchmaking and chain movies get nothing
    // more than that name; the clips below go to the other two.
    for (const char* file : {"PvPMatchmaking.swf", "PvPResults.swf", "Chat.swf", "Chain4.swf"})
        movies[file].mFile = file;
    for (const char* clip : {"victoryLossHdr", "txtRoundNum", "txtWinRecord", "btnFilterTab2", "btnFilterTab3"})
        movies["PvPResults.swf"].mClips.push_back({clip});
    movies["Chat.swf"].mClips = {{"chatMC", FlashKit::kValueDisplayObject, 40.0, 500.0},
                                 {"gData", FlashKit::kValueObject}};
    return movies;
}
