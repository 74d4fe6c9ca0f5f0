#pragma once
// The Flash screens' test bench: the front end's fake neighbours, the headless Flash kit with
// the four screen movies registered, the real Flash UI object on it, and a recording game UI
// manager published for the screens. Every test fails on a misuse of the kit.

#include "app/kernel/FrontEndText.h"
#include "app/shell/states/tests/support/FakeNeighbours.h"
#include "compat/flashkit/MovieStore.h"
#include "simulator/core/SimPlayer.h"
#include "ui/flash/FlashScreenServices.h"
#include "ui/flash/host/FlashUI.h"
#include "ui/flash/tests/support/ScreenFakes.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

class cScreenFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetFrontEndTextSource(&FixtureTexts);
        mMovies = ScreenMovies();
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
