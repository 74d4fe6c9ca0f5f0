#pragma once
// cDialogBoxUI: the game's one modal pop-up: a title, a text, a button layout and two flags,
// and one result that goes back to the caller through its function. Movie "HarloDialogBox"
// from "popupDialogue.swf" at depth 750, loaded while a dialog is open. Only one dialog is
// open at a time; a request while one is open is dropped. The game UI manager owns the one
// instance.
//
// The movie's "HarloDialogBox.OnDialogResult" (a number) closes the dialog first and then
// calls the result function with the number truncated toward zero, so a result function may
// open the next dialog.

#include "compat/flashkit/FlashValue.h"

#include <cstdint>
#include <string>

class cFlashUI;

class cDialogBoxUI
{
public:
    using ResultFunction = void (*)(void* userData, int32_t result);
    static constexpr const char* kAllocationTag = "OV_UI/cDialogBoxUI";
    static constexpr const char* kMovieName = "HarloDialogBox";
    static constexpr const char* kMovieFile = "popupDialogue.swf";
    static constexpr double kDepth = 750.0;
    static constexpr const char* kResultCallback = "HarloDialogBox.OnDialogResult";

    // Closed; null without the Flash UI.
    static cDialogBoxUI* Create();
    // Close, then delete; nothing for null.
    static void Destroy(cDialogBoxUI* dialog);

    explicit cDialogBoxUI(cFlashUI& ui) : mUI(ui) {}
    virtual ~cDialogBoxUI();
    cDialogBoxUI(const cDialogBoxUI&) = delete;
    cDialogBoxUI& operator=(const cDialogBoxUI&) = delete;
    virtual const char* GetMovieName() const { return kMovieName; }

    // Nothing while a dialog is open; otherwise keeps the values and loads the movie, which
    // gets them ("SetupDialog") once it has loaded. fn may be null. When the container refuses
    // the movie no dialog is open afterwards (and fn is never called).
    void ShowDialog(const std::u16string& title, const std::u16string& text, int32_t buttons, bool flagA, bool flagB,
                    ResultFunction fn, void* userData);
    // Ends the dialog without calling its result function: the callback unregistered, the
    // movie values released and the movie unloaded (also while it is still loading).
    void Close();
    bool IsShown() const { return mShown; }
    bool IsLoaded() const { return mLoaded; }

private:
    static void OnLoadComplete(void* handler, const char* name, const FlashValue* arguments, uint32_t count);
    static void OnDialogResult(void* handler, const char* name, const FlashValue* arguments, uint32_t count);
    void Load();

    cFlashUI& mUI;
    FlashValue mMovieClip;
    FlashValue mMovieObject;
    bool mLoaded = false;
    bool mShown = false;
    std::u16string mTitle;
    std::u16string mText;
    int32_t mButtons = 0;
    bool mFlagA = false;
    bool mFlagB = false;
    ResultFunction mResultFn = nullptr;
    void* mUserData = nullptr;
};

// Null-safe forms.
void ShowDialog(cDialogBoxUI* dialog, const std::u16string& title, const std::u16string& text, int32_t buttons,
                bool flagA, bool flagB, cDialogBoxUI::ResultFunction fn, void* userData);
bool IsDialogShown(const cDialogBoxUI* dialog);
void CloseDialog(cDialogBoxUI* dialog);
