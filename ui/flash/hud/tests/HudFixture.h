/*
 * Gives the HUD tests a world they can script and read back: queries answer from plain public
 * fields, and actions only add a line of text to mCalls, so a test can compare whole sequences of
 * calls. The fixture adds this world and a state block to the base fixture's kit and movies.
 */
#pragma once
// The HUD's test bench: the Flash screens' bench (headless kit, real Flash UI, recording game
// UI manager) with the HUD widgets' movies registered, a UI state block and a recording world.

#include "ui/flash/UIState.h"
#include "ui/flash/hud/HudWorld.h"
#include "ui/flash/tests/support/ScreenFixture.h"

#include <string>
#include <vector>

class cRecordingHudWorld final : public IHudWorld
{
public:
    float GetFrameSeconds() override { return mFrameSeconds; }
    bool IsCursorInEdgeBand() override { return mInEdgeBand; }
    bool HasLootTooltip(uint32_t handle) override
    {
        for (uint32_t loot : mLoot)
            if (loot == handle)
                return true;
        return false;
    }
    bool IsLayoutShown() override { return mLayoutShown; }
    bool HasLocalPlayer() override { return mHasPlayer; }
    void HideLootTooltip() override { mCalls.push_back("Hide InGameLoot"); }
    void ShowLootTooltip(uint32_t handle) override { mCalls.push_back("Show " + std::to_string(handle)); }
    void SetGrayScale(bool on) override { mCalls.push_back(std::string("GrayScale ") + (on ? "on" : "off")); }
    void SetRedTinge(bool on) override { mCalls.push_back(std::string("RedTinge ") + (on ? "on" : "off")); }

    bool mLayoutShown = true;
    bool mHasPlayer = true;
    // Zero means that no time passes between frames unless a test sets it.
    float mFrameSeconds = 0.0f;
    bool mInEdgeBand = false;
    std::vector<uint32_t> mLoot;
    std::vector<std::string> mCalls;
};

class cHudFixture : public cScreenFixture
{
protected:
    void SetUp() override
    {
        // The base bench comes first, as the loop below registers movies with its kit.
        cScreenFixture::SetUp();
        for (const char* file : {"HUD_Base.swf", "HUD_ActionBar.swf", "HUD_Modifiers.swf", "HUD_NPCBar.swf",
                                 "HUD_PlayerDeck.swf", "HUD_SwapCreatures.swf", "letterbox.swf"})
        {
            // The entry stays in mMovies, so a test can change it and register it again.
            mMovies[file].mFile = file;
            mKit.RegisterMovie(mMovies[file]);
        }
    }

    cUIState mState;
    cRecordingHudWorld mWorld;
};
