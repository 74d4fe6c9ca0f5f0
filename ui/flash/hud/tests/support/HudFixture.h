/*
 * SetUp starts the base bench, then gives the HUD movies their file names, clips and members and
 * registers them with the kit. A test then scripts the state block, world, game and match below,
 * drives a widget, and reads what reached a movie through TakeInvokes.
 */
#pragma once
// The HUD's test bench: the Flash screens' bench (headless kit, real Flash UI, recording game
// UI manager) with the HUD widgets' movies registered, a UI state block, a recording world and
// a scripted local player.

#include "ui/flash/UIState.h"
#include "ui/flash/hud/tests/support/HudFakes.h"
#include "ui/flash/hud/tests/support/HudMatchFakes.h"
#include "ui/flash/tests/support/ScreenFixture.h"

#include <array>
#include <map>
#include <set>
#include <string>
#include <vector>

class cHudFixture : public cScreenFixture
{
protected:
    void SetUp() override
    {
        // Must come first, because the loops below work on mKit and mMovies, which come from the
        // base bench.
        cScreenFixture::SetUp();
        for (const char* file : {"HUD_Base.swf", "HUD_ActionBar.swf", "HUD_Modifiers.swf", "HUD_NPCBar.swf",
                                 "HUD_PlayerDeck.swf", "HUD_SwapCreatures.swf", "letterbox.swf"})
        {
            mMovies[file].mFile = file;
            mKit.RegisterMovie(mMovies[file]);
        }
        // The match widgets' movies, with the members the widgets reach into.
        for (const char* file : {"HUD_OverDrive.swf", "HUD_XP.swf", "HUD_BeamOut.swf", "HUD_Timer.swf",
                                 "HUD_Crystals.swf", "HUD_Warning.swf", "teamStatusToggle.swf", "PvP_HUD_countdown.swf",
                                 "PvP_HUD_victoryDefeat.swf", "HUD_Toaster.swf", "HUD_Death.swf", "HUD_PlayerBar.swf",
                                 "HUD_HeadOverlay_NPCBar.swf"})
            mMovies[file].mFile = file;
        // Clips and members are filled in before the loop below registers these movies, so the kit
        // is handed complete descriptions.
        mMovies["HUD_XP.swf"].mClips = {{"xpNum1"}};
        mMovies["HUD_Timer.swf"].mClips = {{"timerMC"}};
        mMovies["HUD_PlayerBar.swf"].mMembers = {
            {"playerNameMC", FlashKit::cLoggedValue::Object({{"playerName", FlashKit::cLoggedValue::Object({})}})}};
        for (const char* file : {"HUD_OverDrive.swf", "HUD_XP.swf", "HUD_BeamOut.swf", "HUD_Timer.swf",
                                 "HUD_Crystals.swf", "HUD_Warning.swf", "teamStatusToggle.swf", "PvP_HUD_countdown.swf",
                                 "PvP_HUD_victoryDefeat.swf", "HUD_Toaster.swf", "HUD_Death.swf", "HUD_PlayerBar.swf",
                                 "HUD_HeadOverlay_NPCBar.swf"})
            mKit.RegisterMovie(mMovies[file]);
    }

    // Returns one movie's logged calls in order with the prefix cut off: "HUD_XP.swf#movie.foo"
    // gives "foo", the 7 being the length of "#movie.". The whole log is cleared, other movies'
    // lines included, so read one movie's calls before causing those of the next.
    std::vector<std::string> TakeInvokes(const std::string& movie)
    {
        std::vector<std::string> out;
        for (const std::string& line : mKit.LogTexts())
            if (line.rfind(movie + "#movie.", 0) == 0)
                out.push_back(line.substr(movie.size() + 7));
        mKit.ClearLog();
        return out;
    }

    cUIState mState;
    cRecordingHudWorld mWorld;
    cScriptedHudGame mGame;
    cScriptedHudMatch mMatch;
};
