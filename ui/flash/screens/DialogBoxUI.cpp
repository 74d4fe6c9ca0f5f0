/*
 * Shows a pop-up by loading its Flash movie, hands it the texts once it has loaded, and passes the
 * player's answer back to the caller. A request stores its values, registers the result callback
 * and starts the load; the load callback then sends the stored values to the movie. The answer
 * comes in through the registered callback, which closes the dialog before it calls the caller's
 * function. Both callbacks are static and get the dialog back from the handler pointer, so the
 * object has to outlive its registration and its movie.
 */
#include "ui/flash/screens/DialogBoxUI.h"

#include "ui/flash/host/FlashScreenSupport.h"
#include "ui/flash/host/FlashUI.h"
#include "ui/flash/host/FlashValueHelpers.h"

#include <new>

namespace {

// Used for unregistering only, by name. The handler is a private member that cannot be named out
// here, so Load builds its own entry with it.
const FlashCallbackEntry kCallbackNames[] = {{nullptr, cDialogBoxUI::kResultCallback}};

} // namespace

cDialogBoxUI* cDialogBoxUI::Create()
{
    cFlashUI* ui = GetScreenFlashUI();
    return ui ? new (std::nothrow) cDialogBoxUI(*ui) : nullptr;
}

void cDialogBoxUI::Destroy(cDialogBoxUI* dialog)
{
    if (!dialog)
        return;
    dialog->Close();
    delete dialog;
}

cDialogBoxUI::~cDialogBoxUI()
{
    // After Destroy the dialog is already closed, so this acts only when an open one is deleted
    // directly.
    if (mShown)
        Close();
}

void cDialogBoxUI::ShowDialog(const std::u16string& title, const std::u16string& text, int32_t buttons, bool flagA,
                              bool flagB, ResultFunction fn, void* userData)
{
    if (mShown)
        return;
    // Set before Load, because a refused movie makes Load call Close, which clears it again. Set
    // afterwards, it would leave a dialog marked as open that has no movie.
    mShown = true;
    mTitle = title;
    mText = text;
    mButtons = buttons;
    mFlagA = flagA;
    mFlagB = flagB;
    mResultFn = fn;
    mUserData = userData;
    Load();
}

void cDialogBoxUI::Load()
{
    const FlashCallbackEntry entries[] = {{&OnDialogResult, kResultCallback}};
    mUI.RegisterCallbacks(this, entries, 1);
    // A movie the container refuses opens no dialog: the next request is not dropped.
    if (!mUI.LoadMovie(kMovieFile, kMovieName, kDepth, &OnLoadComplete, this))
    {
        mResultFn = nullptr;
        mUserData = nullptr;
        Close();
    }
}

// Leaves the result function and its user data as they are: with the callback unregistered nothing
// calls them, and the next ShowDialog overwrites them.
void cDialogBoxUI::Close()
{
    mLoaded = false;
    mShown = false;
    mUI.UnregisterCallbacks(kCallbackNames, 1);
    // The references into the movie are dropped before the movie itself is unloaded.
    mMovieClip.SetNull();
    mMovieObject.SetNull();
    mUI.UnloadMovie(kMovieName);
}

void cDialogBoxUI::OnLoadComplete(void* handler, const char*, const FlashValue* arguments, uint32_t count)
{
    auto* dialog = static_cast<cDialogBoxUI*>(handler);
    dialog->mMovieClip = FlashArgument(arguments, count, 0);
    dialog->mMovieObject = FlashArgument(arguments, count, 1);
    dialog->mLoaded = true;
    cFlashArguments setup;
    // The order of the chain is the order of the arguments SetupDialog receives.
    setup.TextW(dialog->mTitle)
        .TextW(dialog->mText)
        .Number(double(dialog->mButtons))
        .Bool(dialog->mFlagA)
        .Bool(dialog->mFlagB);
    setup.InvokeOn(dialog->mMovieObject, "SetupDialog");
}

void cDialogBoxUI::OnDialogResult(void* handler, const char*, const FlashValue* arguments, uint32_t count)
{
    auto* dialog = static_cast<cDialogBoxUI*>(handler);
    // Truncation goes toward zero: 2.9 gives 2 and -1.5 gives -1.
    const int32_t result = FlashArgumentInt(arguments, count, 0, eFlashRounding::kTruncate);
    // Taken and closed before the call: the function may open the next dialog.
    const ResultFunction fn = dialog->mResultFn;
    void* const userData = dialog->mUserData;
    dialog->mResultFn = nullptr;
    dialog->mUserData = nullptr;
    dialog->Close();
    if (fn)
        fn(userData, result);
}

void ShowDialog(cDialogBoxUI* dialog, const std::u16string& title, const std::u16string& text, int32_t buttons,
                bool flagA, bool flagB, cDialogBoxUI::ResultFunction fn, void* userData)
{
    if (dialog)
        dialog->ShowDialog(title, text, buttons, flagA, flagB, fn, userData);
}

bool IsDialogShown(const cDialogBoxUI* dialog) { return dialog && dialog->IsShown(); }

void CloseDialog(cDialogBoxUI* dialog)
{
    if (dialog)
        dialog->Close();
}
