/*
 * Carries the movie life cycle the HUD widgets share. LoadMovie passes the element itself as
 * handler, the load callback stores the clip and script object, and Invoke reaches that object
 * until UnloadCommon releases both and drops the movie.
 */
#include "ui/flash/hud/HUDElement.h"

#include "ui/flash/host/FlashScreenSupport.h"
#include "ui/flash/host/FlashUI.h"
#include "ui/flash/host/FlashValueHelpers.h"

#include <cmath>

cHUDElement::~cHUDElement()
{
    mMovieClip.SetNull();
    mMovieObject.SetNull();
}

void cHUDElement::SetShown(bool shown)
{
    if (shown == mShown)
        return;
    mShown = shown;
    // Uses the depth kept by the last LoadMovie, so the owner's first Load has to come before any
    // hide and show.
    if (shown)
        Load(mDepth);
    else
        Unload();
}

void cHUDElement::OnMovieLoaded(void* handler, const char* name, const FlashValue* arguments, uint32_t count)
{
    StoreMovieValues(handler, name, arguments, count);
    static_cast<cHUDElement*>(handler)->mLoaded = true;
}

void cHUDElement::StoreMovieValues(void* handler, const char*, const FlashValue* arguments, uint32_t count)
{
    auto* element = static_cast<cHUDElement*>(handler);
    element->mMovieClip = FlashArgument(arguments, count, 0);
    element->mMovieObject = FlashArgument(arguments, count, 1);
}

void cHUDElement::LoadMovie(const char* file, int32_t depth,
                            void (*onLoaded)(void*, const char*, const FlashValue*, uint32_t))
{
    mUI.LoadMovie(file, GetMovieName(), double(depth), onLoaded, this);
    mDepth = depth;
}

void cHUDElement::UnloadCommon()
{
    mLoaded = false;
    // Sent directly, because Invoke would drop it now that mLoaded is false.
    if (!mMovieObject.IsUndefined() && !mMovieObject.IsNull())
        cFlashArguments().InvokeOn(mMovieObject, "Shutdown");
    // The movie values go before the movie: a reference released after the unload would
    // touch nodes the container has already freed.
    mMovieClip.SetNull();
    mMovieObject.SetNull();
    mUI.UnloadMovie(GetMovieName());
}

void cHUDElement::Invoke(const char* function, const cFlashArguments& arguments)
{
    if (mLoaded)
        arguments.InvokeOn(mMovieObject, function);
}

void cHUDElement::Invoke(const char* function) { Invoke(function, cFlashArguments()); }

double HudFraction(double value, double maximum)
{
    // Written as a negation so that a NaN maximum also gives 0. The result is not clamped: 150 of
    // 100 gives 1.5, and callers limit it where they need to.
    if (!(maximum > 0.0))
        return 0.0;
    const double fraction = value / maximum;
    return std::isfinite(fraction) ? fraction : 0.0;
}
