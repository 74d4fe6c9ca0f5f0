#pragma once
// cHUDElement: the base of every HUD widget. A widget is one small movie in the container,
// loaded at a depth under its movie name; the movie's load-complete call hands over its clip
// and its script object, and every invoke of the widget goes to that object while the widget
// is loaded. Hiding a widget unloads its movie completely; showing it again loads it at the
// same depth, so each widget's Load resets the values it caches and sends them again.
//
// A widget is made shown and not loaded; its owner calls Load once, registers it with the
// game UI manager's screens, and on destruction unregisters it, calls Unload and deletes it.

#include "compat/flashkit/FlashValue.h"
#include "ui/flash/IFlashScreen.h"

#include <cstdint>

class cFlashUI;
class cFlashArguments;

class cHUDElement : public IFlashScreen
{
public:
    explicit cHUDElement(cFlashUI& ui) : mUI(ui) {}
    virtual ~cHUDElement();
    cHUDElement(const cHUDElement&) = delete;
    cHUDElement& operator=(const cHUDElement&) = delete;

    virtual bool IsShown() const { return mShown; }
    // Nothing when the flag is the current one; else kept, and the movie loaded at the last
    // depth (true) or unloaded (false).
    virtual void SetShown(bool shown);
    const char* GetMovieName() override = 0;
    // Registers the widget's callbacks, resets its caches and loads its movie at the depth.
    virtual void Load(int32_t depth) = 0;
    virtual void Unload() = 0;
    // Once a frame, from the gameplay UI.
    virtual void Update() = 0;

    // The screen view of the manager's list.
    bool IsVisible() override { return IsShown(); }
    void SetVisible(bool show) override { SetShown(show); }

    bool IsLoaded() const { return mLoaded; }
    int32_t GetDepth() const { return mDepth; }
    const FlashValue& GetMovieClip() const { return mMovieClip; }
    const FlashValue& GetMovieObject() const { return mMovieObject; }

    // The load-complete handlers: the clip and the script object kept and the widget loaded,
    // or (for widgets whose movie reports readiness through a callback of its own) only kept.
    static void OnMovieLoaded(void* handler, const char* name, const FlashValue* arguments, uint32_t count);
    static void StoreMovieValues(void* handler, const char* name, const FlashValue* arguments, uint32_t count);

protected:
    // The shape every Load shares: the movie file under the movie name at the depth, with the
    // handler; then the depth kept.
    void LoadMovie(const char* file, int32_t depth,
                   void (*onLoaded)(void*, const char*, const FlashValue*, uint32_t));
    // The common unload: not loaded, "Shutdown" on a real script object, both movie values
    // released and the movie unloaded.
    void UnloadCommon();
    // Invokes the function on the script object; nothing while not loaded.
    void Invoke(const char* function, const cFlashArguments& arguments);
    void Invoke(const char* function);
    void SetLoaded(bool loaded) { mLoaded = loaded; }
    cFlashUI& UI() { return mUI; }

    cFlashUI& mUI;
    FlashValue mMovieClip;
    FlashValue mMovieObject;
    bool mLoaded = false;
    bool mShown = true;
    int32_t mDepth = 0;
};

// A fraction for the HUD: value / maximum, or 0 when the maximum is not above 0 or the result
// is not finite, so a bar without a maximum shows empty instead of a value never equal to
// itself.
double HudFraction(double value, double maximum);
