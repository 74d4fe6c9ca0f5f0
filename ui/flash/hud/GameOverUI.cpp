/*
 * Owns the game over movie from request to unload and records the player's exit press. Create and
 * Destroy frame its life: the caller holds the returned pointer and gives it back through Destroy,
 * since the destructor does not unload the movie. Two flags tell a requested movie from a loaded
 * one, so a repeated Load does nothing.
 */
#include "ui/flash/hud/GameOverUI.h"

#include "ui/flash/IGameUIManager.h"
#include "ui/flash/host/FlashUI.h"
#include "ui/flash/host/FlashValueHelpers.h"
#include "ui/flash/hud/HudMatch.h"

#include <new>

cGameOverUI* cGameOverUI::Create(cFlashUI* ui, IGameUIManager* manager, IHudMatch* match)
{
    if (!ui)
        return nullptr;
    auto* screen = new (std::nothrow) cGameOverUI(*ui, manager, match);
    if (!screen)
        return nullptr;
    if (manager)
        manager->AddScreen(screen);
    screen->Load();
    return screen;
}

void cGameOverUI::Destroy(cGameOverUI* screen)
{
    if (!screen)
        return;
    if (screen->mManager)
        screen->mManager->RemoveScreen(screen);
    // Must precede the delete, because the callback and the movie request both hold this object's
    // address.
    screen->Unload();
    delete screen;
}

cGameOverUI::~cGameOverUI()
{
    mMovieClip.SetNull();
    mMovieObject.SetNull();
}

void cGameOverUI::SetShown(bool shown)
{
    if (shown)
        Load();
    else
        Unload();
}

void cGameOverUI::Load()
{
    if (mLoaded || mMovieRequested)
        return;
    mUI.RegisterCallback(this, kExitClicked, &OnExitClicked);
    mMovieRequested = true;
    mUI.LoadMovie(kMovieFile, kMovieName, double(kDepth), &OnLoaded, this);
}

void cGameOverUI::Unload()
{
    // A movie still being loaded counts too, so hiding the screen early also withdraws the
    // request.
    if (!mLoaded && !mMovieRequested)
        return;
    mLoaded = false;
    mMovieRequested = false;
    mUI.UnregisterCallback(kExitClicked);
    mMovieClip.SetNull();
    mMovieObject.SetNull();
    mUI.UnloadMovie(kMovieName);
}

void cGameOverUI::OnLoaded(void* handler, const char*, const FlashValue* arguments, uint32_t count)
{
    auto* screen = static_cast<cGameOverUI*>(handler);
    screen->mMovieClip = FlashArgument(arguments, count, 0);
    screen->mMovieObject = FlashArgument(arguments, count, 1);
    // Set after both movie values are stored, so a loaded screen has them in place.
    screen->mLoaded = true;
}

void cGameOverUI::OnExitClicked(void* handler, const char*, const FlashValue*, uint32_t)
{
    auto* screen = static_cast<cGameOverUI*>(handler);
    screen->mMovieClip.GotoAndPlay("outro");
    if (screen->mMatch)
        screen->mMatch->StartFadeOut(kFadeSeconds);
    // Only records the press; whoever polls IsExitRequested decides when to leave.
    screen->mExitRequested = true;
}
