#pragma once
// The Flash screens' test bench: the front end's fake neighbours, the headless Flash kit with
// the four screen movies registered, the real Flash UI object on it, and a recording game UI
// manager published for the screens. Every test fails on a misuse of the kit.

#include "app/kernel/FrontEndText.h"
#include "app/shell/states/tests/support/FakeNeighbours.h"
#include "compat/flashkit/MovieStore.h"
#include "simulator/core/SimPlayer.h"
#include "ui/flash/FlashScreenServices.h"
#include "ui/flash/IFlashScreen.h"
#include "ui/flash/IGameUIManager.h"
#include "ui/flash/host/FlashUI.h"

#include <gtest/gtest.h>

#include <algorithm>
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
        mScreens.erase(std::remove(mScreens.begin(), mScreens.end(), screen), mScreens.end());
    }
    ITriggerSets* GetTriggerSets() override { return mpTriggers; }
    void ShowWebPanel(int32_t panel) override { mWebPanels.push_back(panel); }

    cFlashUI* mpUI = nullptr;
    ITriggerSets* mpTriggers = nullptr;
    std::vector<IFlashScreen*> mScreens;
    std::vector<int32_t> mWebPanels;
};

// Texts of the string tables as "<table>:<id>" with their tokens, e.g. "9d08139f:0b2f2a45 ~gearScore~".
// The chat command table holds lower-case command words.
inline bool FixtureTexts(uint32_t tableId, uint32_t stringId, std::u16string& text)
{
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
    std::snprintf(buffer, sizeof buffer, "%08x:%08x", tableId, stringId);
    const std::string key = buffer;
    static const std::map<std::string, std::string> kTokens = {
        {"9d08139f:0b2f2a45", " ~gearScore~"},
        {"6b77251e:0ae92e40", " ~avatarLevel~"},
        {"6b77251e:0ae93732", " ~difficultyName~ ~minorLevel~"},
        {"d50570e7:0aea2fbc", " ~playerName~"},
    };
    const auto found = kTokens.find(key);
    const std::string full = key + (found == kTokens.end() ? "" : found->second);
    text.assign(full.begin(), full.end());
    return true;
}

class cScreenFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetFrontEndTextSource(&FixtureTexts);
        for (const char* file : {"PvPMatchmaking.swf", "PvPResults.swf", "Chat.swf", "Chain4.swf"})
        {
            FlashKit::cMovieFixture movie;
            movie.mFile = file;
            mMovies[file] = movie;
        }
        FlashKit::cMovieFixture& results = mMovies["PvPResults.swf"];
        for (const char* clip : {"victoryLossHdr", "txtRoundNum", "txtWinRecord", "btnFilterTab2", "btnFilterTab3"})
            results.mClips.push_back({clip});
        FlashKit::cMovieFixture& chat = mMovies["Chat.swf"];
        chat.mClips = {{"chatMC", FlashKit::kValueDisplayObject, 40.0, 500.0}, {"gData", FlashKit::kValueObject}};
        RegisterMovies();
        ASSERT_TRUE(mUI.Init(mKit));
        mManager.mpUI = &mUI;
        mSavedServices = gFlashScreenServices;
        gFlashScreenServices.mGameUI = &mManager;
    }
    void TearDown() override
    {
        gFlashScreenServices = mSavedServices;
        SetFrontEndTextSource(nullptr);
        for (const std::string& misuse : mKit.Misuses())
            ADD_FAILURE() << misuse;
    }
    void RegisterMovies()
    {
        for (const auto& [file, movie] : mMovies)
            mKit.RegisterMovie(movie);
    }
    // The local player of the given team.
    void SetLocalTeam(uint8_t team)
    {
        mLocal.mTeam = team;
        mNeighbours.mClient.mpLocalPlayer = &mLocal;
    }
    // A simulator player.
    void AddPlayer(uint8_t index, uint64_t userId, uint8_t team, const char* name, uint32_t deckScore = 0,
                   uint8_t status = 0)
    {
        cFakeClientSimulator::Player player;
        player.mIndex = index;
        player.mUserId = userId;
        player.mTeam = team;
        player.mDeckScore = deckScore;
        player.mStatusByte = status;
        mNeighbours.mSimulator.mPlayers.push_back(player);
        if (name)
            mNeighbours.mPlatform.AddUser(userId, name);
    }
    std::vector<std::string> Invokes(const std::string& function) const { return mKit.LogTextsOf(function); }

    cFakeNeighbours mNeighbours;
    std::map<std::string, FlashKit::cMovieFixture> mMovies;
    FlashKit::cMovieStore mKit;
    cFlashUI mUI;
    cRecordingGameUIManager mManager;
    cSimPlayer mLocal;
    cFlashScreenServices mSavedServices;
};
