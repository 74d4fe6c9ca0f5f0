#pragma once
// The UI root as the App drives it: made by the factory the program installs
// (App::SetUIRootFactory), given its options, the back-buffer size and the mode manager, set up
// once, updated every frame, shut down at exit. The App does not link the UI: it knows only
// this view.

#include "app/shell/IFrameObject.h"

#include <cstdint>

class AppModeManager;

class IUIRoot : public IFrameObject
{
public:
    // Bit 0 shows the title screen, bit 1 makes the movie record UI (the App passes 3).
    virtual void SetOptions(uint32_t options) = 0;
    // The renderer's back buffer, the UI's screen size (0 x 0: the main window's client size).
    virtual void SetScreenSize(uint32_t width, uint32_t height) = 0;
    // The set-up; true, also on a second call, which does nothing.
    virtual bool Initialize() = 0;
    virtual void SetModeManager(AppModeManager* modes) = 0;
    // The seconds of UI activity so far (gaps of at most 14 s between window messages).
    virtual uint64_t GetActiveSeconds() const = 0;
};
