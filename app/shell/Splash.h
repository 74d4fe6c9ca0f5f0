#pragma once
// The splash: headless, it records the images it was given, whether its progress bar is shown
// and the progress, and when it appeared; it draws nothing.

#include <cstdint>

struct cSplashState
{
    bool mShown = false;
    int32_t mIconId = 0;
    int32_t mImageId = 0;
    int32_t mOverlayId = 0;
    bool mProgressVisible = false;
    int32_t mProgressPosition = 0; // 0 to 1000
};

// The splash image for a locale name ("de-de" gives 401; anything else 402) and its overlay
// (501 to 505 when upgrading, else 0).
int32_t SplashImageForLocale(const char* localeName);
int32_t SplashOverlayForLocale(const char* localeName, bool upgrading);

void ShowSplash(int32_t iconId, int32_t imageId, int32_t overlayId);
// Seconds since ShowSplash; 0 when there is no splash.
double GetSplashSeconds();
void DestroySplash();
void ShowSplashProgress(bool show);
// Clamps to [0, 1] and stores fraction * 1000 truncated, when the splash exists; then takes,
// translates and dispatches one pending window message of the thread.
void SetSplashProgress(float fraction);
const cSplashState& GetSplashState();
