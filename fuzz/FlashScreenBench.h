/*
 * Builds a headless world for the Flash screens in the constructor and takes it down in the
 * destructor, so a fuzz target needs only one local bench per input. The constructor points global
 * hooks (texts, screen services, message server, preferences) at fixtures and its own members
 * before it creates the screens. The destructor destroys the screens first, then looks for
 * leftovers, then restores or clears the hooks. Targets drive the screens through mKit and call
 * Check to turn recorded misuses into an abort.
 */
#pragma once
// The Flash screens' fuzz bench: the front end's recording neighbours, the headless Flash kit
// with the screens' movies, the real Flash UI object, the four screens made on it, and a
// message server and preferences for the chat. A misuse of the kit ends the run.

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/FrontEndText.h"
#include "app/kernel/PropertyList.h"
#include "app/shell/states/tests/support/FakeNeighbours.h"
#include "app/shell/states/tests/support/RequestRecordingMachine.h"
#include "simulator/core/SimPlayer.h"
#include "ui/flash/FlashScreenServices.h"
#include "ui/flash/arena/ArenaLobbyUI.h"
#include "ui/flash/arena/ArenaResultsUI.h"
#include "ui/flash/cashout/CashOutUI.h"
#include "ui/flash/chat/ChatUI.h"
#include "ui/flash/tests/support/ScreenFakes.h"
#include "fuzz/FlashFuzzValues.h"

#include "Core/AxlKernel/messaging/MessageServer.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

class cFlashScreenBench
{
public:
    cFlashScreenBench()
    {
        SetFrontEndTextSource(&FixtureTexts);
        for (const auto& [file, movie] : ScreenMovies())
            mKit.RegisterMovie(movie);
        mUI.Init(mKit);
        mManager.mpUI = &mUI;
        mManager.mpTriggers = &mTriggers;
        mLoot.mpUI = &mUI;
        mExperience.mEntries = {0, 101, 202, 203};
        // The new table holds addresses of this bench's members, so the earlier one is kept for
        // the destructor to put back.
        mSaved = gFlashScreenServices;
        gFlashScreenServices = {&mManager, &mLoot, &mExperience};
        mServer.Init();
        mPreviousServer = Zo::Messaging::SetMessageServer(&mServer);
        mPreferences = new cPropertyList;
        // The bench's own reference, given up in the destructor only after the global has been
        // cleared.
        mPreferences->AddRef();
        SetPreferences(mPreferences);
        mFakes.mClient.mpMachine = &mMachine;
        mFakes.mClient.mCatalogs.mAccount.mNewPlayerProgress = 6000;
        mFakes.mClient.SetSquads({{1, 2, 3}, {4, 0, 6}});
        mLocal.mTeam = 1;
        mFakes.mClient.mpLocalPlayer = &mLocal;
        for (uint8_t i = 0; i < 6; ++i)
        {
            cFakeClientSimulator::Player player;
            player.mIndex = i;
            player.mUserId = 100 + i;
            // Teams run 1, 2, 3, 1, 2, 3, so players 0 and 3 share the local player's team 1.
            player.mTeam = uint8_t(1 + i % 3);
            // The cast wraps: players 0 to 5 get 0x00, 0x40, 0x80, 0xC0, 0x00 and 0x40.
            player.mStatusByte = uint8_t(i * 0x40);
            mFakes.mSimulator.mPlayers.push_back(player);
            mFakes.mPlatform.AddUser(100 + i, "player" + std::to_string(i));
        }
        mFakes.mClient.mSharedKeys[1001] = Zo::ResourceKey{1001, 0, 0xCD};
        const uint8_t lobby[5] = {1, 0, 1, 0, 0};
        mLobby = cArenaLobbyUI::Create(lobby, 5);
        mResults = cArenaResultsUI::Create();
        mChat = cChatUI::Create();
        mCashOut = cCashOutUI::Create();
        cChatUI::ShowChat(mChat, 2);
    }
    ~cFlashScreenBench()
    {
        // Null here when a target has destroyed the lobby itself and cleared mLobby, as the
        // records target does.
        cArenaLobbyUI::Destroy(mLobby);
        cArenaResultsUI::Destroy(mResults);
        cChatUI::Destroy(mChat);
        cCashOutUI::Destroy(mCashOut);
        Check();
        // With the four screens gone, exactly one kit reference and no UI callback may remain.
        if (mKit.TotalReferences() != 1 || mUI.CallbackCount() != 0)
        {
            std::fprintf(stderr, "left behind: %d references, %zu callbacks\n", mKit.TotalReferences(),
                         mUI.CallbackCount());
            std::abort();
        }
        SetPreferences(nullptr);
        mPreferences->Release();
        Zo::Messaging::SetMessageServer(mPreviousServer);
        gFlashScreenServices = mSaved;
        SetFrontEndTextSource(nullptr);
    }
    cFlashScreenBench(const cFlashScreenBench&) = delete;
    cFlashScreenBench& operator=(const cFlashScreenBench&) = delete;

    // Any misuse of the kit is a fault.
    void Check() const
    {
        for (const std::string& misuse : mKit.Misuses())
            std::fprintf(stderr, "misuse of the Flash kit: %s\n", misuse.c_str());
        if (!mKit.Misuses().empty())
            std::abort();
    }

    // Must stay ahead of mTriggers and mMachine, which are given its mLog in their initialisers:
    // members are built in declaration order.
    cFakeNeighbours mFakes;
    FlashKit::cMovieStore mKit;
    cFlashUI mUI;
    cRecordingGameUIManager mManager;
    cFakeTriggerSets mTriggers{mFakes.mLog};
    cRecordingLootTexts mLoot;
    cExperienceTable mExperience;
    cRequestRecordingMachine mMachine{mFakes.mLog};
    cSimPlayer mLocal;
    Zo::Messaging::MessageServer mServer;
    Zo::Messaging::MessageServer* mPreviousServer = nullptr;
    cPropertyList* mPreferences = nullptr;
    cFlashScreenServices mSaved;
    cArenaLobbyUI* mLobby = nullptr;
    cArenaResultsUI* mResults = nullptr;
    cChatUI* mChat = nullptr;
    cCashOutUI* mCashOut = nullptr;
};
