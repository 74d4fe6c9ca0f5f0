#pragma once
// cGameOverUI: the screen shown once every creature of the squad has died. It waits for the
// player's exit press, then plays the movie's outro while the game graphics fade the screen
// out; the all-dead state polls the press and, once the fade has finished, leaves for the
// spaceship. It is no HUD widget: it has no per-frame work of its own.

#include "compat/flashkit/FlashValue.h"
#include "ui/flash/IFlashScreen.h"

#include <cstdint>

class cFlashUI;
class IGameUIManager;
class IHudMatch;

class cGameOverUI final : public IFlashScreen
{
public:
    static constexpr const char* kAllocationTag = "OV_UI/cGameOverUI";
    static constexpr const char* kMovieName = "HarloGameOver";
    static constexpr const char* kMovieFile = "HUD_Death.swf";
    static constexpr const char* kExitClicked = "HarloGameOver.OnExitClicked";
    static constexpr int32_t kDepth = 198;
    static constexpr float kFadeSeconds = 1.0f;

    // Made, added to the manager's screens (when there is a manager) and loaded; null without
    // the Flash UI.
    static cGameOverUI* Create(cFlashUI* ui, IGameUIManager* manager, IHudMatch* match);
    // Taken off the manager's screens, unloaded and deleted; nothing for null.
    static void Destroy(cGameOverUI* screen);

    ~cGameOverUI();
    cGameOverUI(const cGameOverUI&) = delete;
    cGameOverUI& operator=(const cGameOverUI&) = delete;

    bool IsLoaded() const { return mLoaded; }
    // The exit has been pressed (the outro and the fade are running or done).
    bool IsExitRequested() const { return mExitRequested; }
    // True loads, false unloads.
    void SetShown(bool shown);
    bool IsVisible() override { return mLoaded; }
    void SetVisible(bool show) override { SetShown(show); }
    const char* GetMovieName() override { return kMovieName; }

private:
    cGameOverUI(cFlashUI& ui, IGameUIManager* manager, IHudMatch* match)
        : mUI(ui), mManager(manager), mMatch(match)
    {
    }
    void Load();
    void Unload();
    static void OnLoaded(void* handler, const char* name, const FlashValue* arguments, uint32_t count);
    static void OnExitClicked(void* handler, const char* name, const FlashValue* arguments, uint32_t count);

    cFlashUI& mUI;
    IGameUIManager* mManager;
    IHudMatch* mMatch;
    FlashValue mMovieClip;
    FlashValue mMovieObject;
    bool mLoaded = false;
    bool mExitRequested = false;
    // The movie has been asked for and not unloaded since.
    bool mMovieRequested = false;
};
