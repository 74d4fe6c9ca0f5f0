#pragma once
// cOptionsUI: the small in-game menu (movie "HarloOptionsUI" from "OptionsMM.swf" at depth
// 250) with the settings screen, signing out, quitting and leaving the level. The movie asks
// whether leaving is allowed in the current game state ("OptionsMM.ShouldEnableAbort"), plays
// its closing and reports the choice with "OptionsMM.Closed"; the game carries it out and
// unloads the movie. A hide is a handshake: the first invokes "BeginClose", the second (or the
// choice) unloads. The modal count goes up on the first load and down on the handshake's
// unload. Main thread only.

#include "compat/flashkit/FlashValue.h"
#include "ui/flash/IFlashScreen.h"

#include <cstdint>

class cFlashUI;

class cOptionsUI final : public IFlashScreen
{
public:
    static constexpr const char* kAllocationTag = "OV_UI/cOptionsUI";
    static constexpr const char* kMovieName = "HarloOptionsUI";
    static constexpr const char* kMovieFile = "OptionsMM.swf";
    static constexpr double kDepth = 250.0;
    static constexpr uint32_t kMsgLeaveLevel = 0x09115020;
    static constexpr uint32_t kMsgQuit = 0x0153C326;
    // The movie's choices.
    enum : int32_t
    {
        kChoiceSettings = 1,
        kChoiceSignOut = 2,
        kChoiceQuit = 3,
        kChoiceLeaveLevel = 4,
    };

    static cOptionsUI* Create();
    // Unloads without the handshake, unregisters and deletes; nothing for null.
    static void Destroy(cOptionsUI* screen);
    static bool IsLoaded(const cOptionsUI* screen) { return screen && screen->mLoaded; }
    // Whether leaving the level is offered in the state of the type.
    static bool IsAbortAllowed(int32_t stateType);
    // The current state type (by default the game state machine's current state; -1 without
    // one); a test may put its own in place (null: the default).
    using StateTypeSource = int32_t (*)();
    static void SetStateTypeSource(StateTypeSource source);

    explicit cOptionsUI(cFlashUI& ui) : mUI(ui) {}
    ~cOptionsUI();
    cOptionsUI(const cOptionsUI&) = delete;
    cOptionsUI& operator=(const cOptionsUI&) = delete;

    bool IsVisible() override { return mRequested; }
    void SetVisible(bool show) override;
    const char* GetMovieName() override { return kMovieName; }
    bool IsClosing() const { return mClosing; }

private:
    static void OnLoadComplete(void* handler, const char* name, const FlashValue* arguments, uint32_t count);
    static void OnShouldEnableAbort(void* handler, const char* name, const FlashValue* arguments, uint32_t count);
    static void OnClosed(void* handler, const char* name, const FlashValue* arguments, uint32_t count);
    void TakeChoice(int32_t choice);
    void Unload();

    cFlashUI& mUI;
    FlashValue mMovieClip;
    FlashValue mMovieObject;
    bool mRequested = false;
    bool mLoaded = false;
    bool mClosing = false;
};
