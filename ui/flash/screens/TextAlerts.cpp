/*
 * Sends short HUD texts to a Flash movie and works out death announcements from health readings.
 * The constructor requests the movie and the load callback stores its object; a message that comes
 * earlier is dropped, not queued. The frame update compares the health of other players' creatures
 * with remembered dead flags, so a death is announced when it happens and not again on every
 * frame.
 */
#include "ui/flash/screens/TextAlerts.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/FrontEndText.h"
#include "app/kernel/PropertyList.h"
#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "ui/flash/host/FlashScreenSupport.h"
#include "ui/flash/host/FlashUI.h"
#include "ui/flash/host/FlashValueHelpers.h"

#include <new>

bool AreTextAlertsSwitchedOff()
{
    static const uint32_t kProperty = Zo::StdC::FNV1HashString8NoCase("noTextAlerts");
    bool off = false;
    // Both the lookup and the value must be true, so a failed lookup leaves the alerts on.
    return cPropertyList::GetBool(gAppServiceTable.mAppPropertyList, kProperty, off) && off;
}

cTextAlerts* cTextAlerts::Create()
{
    cFlashUI* ui = GetScreenFlashUI();
    return ui ? new (std::nothrow) cTextAlerts(*ui) : nullptr;
}

void cTextAlerts::Destroy(cTextAlerts* alerts) { delete alerts; }

cTextAlerts::cTextAlerts(cFlashUI& ui) : mUI(ui)
{
    // The load callback gets this pointer back as its handler, so the object must stay at one
    // address until the movie is unloaded.
    mUI.LoadMovie(kMovieFile, kMovieName, kDepth, &OnLoadComplete, this);
}

cTextAlerts::~cTextAlerts()
{
    // The movie values go before the movie itself.
    mMovieClip.SetNull();
    mMovieObject.SetNull();
    mUI.UnloadMovie(kMovieName);
}

void cTextAlerts::OnLoadComplete(void* handler, const char*, const FlashValue* arguments, uint32_t count)
{
    auto* alerts = static_cast<cTextAlerts*>(handler);
    alerts->mMovieClip = FlashArgument(arguments, count, 0);
    alerts->mMovieObject = FlashArgument(arguments, count, 1);
    alerts->mLoaded = true;
}

void cTextAlerts::DisplayMessage(const std::u16string& text, int32_t kind)
{
    if (!mLoaded || AreTextAlertsSwitchedOff())
        return;
    cFlashArguments arguments;
    arguments.TextW(text).Number(double(kind));
    arguments.InvokeOn(mMovieObject, "DisplayMessage");
}

void cTextAlerts::UpdateDeathAlerts(ITextAlertWorld* world)
{
    if (!world || !world->IsConnectedToGame())
        return;
    uint32_t count = world->GetPlayerCount();
    if (count > uint32_t(kPlayers))
        count = uint32_t(kPlayers);
    for (uint32_t i = 0; i < count; ++i)
    {
        cAlertPlayer player;
        if (!world->GetPlayer(i, player) || player.mLocal || player.mAccountId == 0)
            continue;
        bool all = true;
        bool changed = false;
        std::u16string name;
        bool named = false;
        for (int32_t j = 0; j < kDeckSlots; ++j)
        {
            // The negated test makes a NaN health count as dead, as zero and negative values do.
            const bool dead = !(player.mHealth[j] > 0.0f);
            if (dead != mCreatureDead[i][j])
            {
                changed = true;
                // A revival clears the flag without a message, so the next death is announced
                // again.
                mCreatureDead[i][j] = dead;
                if (dead)
                {
                    // An unknown name is empty, so a flag and not the text records that the lookup
                    // was made.
                    if (!named)
                        name = world->GetPlayerName(player.mAccountId), named = true;
                    DisplayMessage(FrontEndTextWithTokens(kStringTable, kCreatureDiedText,
                                                          {{"playerName", name}, {"heroName", player.mCreatureName[j]}}),
                                   0);
                }
            }
            all = all && dead;
        }
        // With flags {dead, alive, alive} and health {0, 0, 0}, two creature messages go out, then
        // this one. In the next frame nothing has changed, so it is not repeated.
        if (all && changed)
        {
            if (!named)
                name = world->GetPlayerName(player.mAccountId);
            DisplayMessage(FrontEndTextWithTokens(kStringTable, kAllDeadText, {{"playerName", name}}), 0);
        }
    }
}

void DisplayTextAlert(cTextAlerts* alerts, const std::u16string& text, int32_t kind)
{
    if (alerts)
        alerts->DisplayMessage(text, kind);
}

void UpdateDeathAlerts(cTextAlerts* alerts, ITextAlertWorld* world)
{
    if (alerts)
        alerts->UpdateDeathAlerts(world);
}
