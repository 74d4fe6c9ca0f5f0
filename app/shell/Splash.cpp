/*
 * Chooses splash images by locale and keeps the single splash record that the show, progress and
 * destroy calls change and GetSplashState exposes. ShowSplash starts a record; progress changes
 * are dropped while none is shown, but SetSplashProgress still serves the thread's message queue.
 * DestroySplash puts the record back to its defaults.
 */
#include "app/shell/Splash.h"

#include "compat/win32/windows.h"

#include "Core/AxlKernel/time/ClockSource.h"

#include <cctype>

namespace {
cSplashState gSplash;
uint64_t gShownCounter = 0;

struct LocaleSplash
{
    const char* prefix;
    int32_t image;
    int32_t overlay;
};

constexpr LocaleSplash kLocaleSplashes[] = {
    {"de", 401, 501},
    {"fr", 403, 503},
    {"pl", 404, 504},
    {"ru", 405, 505},
};

// Matches just the first two letters, in either case, so "DE_at" finds the "de" row. Null or a
// name shorter than two characters finds none, which the callers turn into 402 and 502.
const LocaleSplash* FindLocale(const char* localeName)
{
    if (!localeName || !localeName[0] || !localeName[1])
        return nullptr;
    for (const LocaleSplash& entry : kLocaleSplashes) {
        if (std::tolower(static_cast<unsigned char>(localeName[0])) == entry.prefix[0] &&
            std::tolower(static_cast<unsigned char>(localeName[1])) == entry.prefix[1])
            return &entry;
    }
    return nullptr;
}
} // namespace

int32_t SplashImageForLocale(const char* localeName)
{
    const LocaleSplash* entry = FindLocale(localeName);
    return entry ? entry->image : 402;
}

int32_t SplashOverlayForLocale(const char* localeName, bool upgrading)
{
    if (!upgrading)
        return 0;
    const LocaleSplash* entry = FindLocale(localeName);
    return entry ? entry->overlay : 502;
}

void ShowSplash(int32_t iconId, int32_t imageId, int32_t overlayId)
{
    // A fresh record also drops the progress and bar visibility of an earlier splash.
    gSplash = cSplashState{};
    gSplash.mShown = true;
    gSplash.mIconId = iconId;
    gSplash.mImageId = imageId;
    gSplash.mOverlayId = overlayId;
    gShownCounter = Zo::Time::GetPerformanceCounter();
}

double GetSplashSeconds()
{
    if (!gSplash.mShown)
        return 0.0;
    uint64_t frequency = Zo::Time::Clock().PerformanceFrequency();
    return frequency ? double(Zo::Time::GetPerformanceCounter() - gShownCounter) / double(frequency) : 0.0;
}

void DestroySplash()
{
    gSplash = cSplashState{};
}

void ShowSplashProgress(bool show)
{
    if (gSplash.mShown)
        gSplash.mProgressVisible = show;
}

void SetSplashProgress(float fraction)
{
    if (gSplash.mShown) {
        // Written as a negation so that NaN, which fails the comparison, becomes 0 as well;
        // converting it to int32_t below would be undefined.
        if (!(fraction >= 0.0f))
            fraction = 0.0f;
        if (fraction > 1.0f)
            fraction = 1.0f;
        gSplash.mProgressPosition = int32_t(fraction * 1000.0f);
    }
    // A quit request stays queued for the main loop's pump.
    MSG message;
    if (PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE) && message.message != WM_QUIT &&
        PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    Zo::Time::Sleep(0);
}

const cSplashState& GetSplashState()
{
    return gSplash;
}
