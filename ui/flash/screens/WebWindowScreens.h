#pragma once
// The web windows' show, hide, close and close button (the game UI's IWebBrowserScreens), and
// the render rule that goes with them: while at least one shown web window hides the game
// scene, the renderer draws only the user interface (the material manager's "Tarn" set,
// switch "RenderUIOnly"). One process-wide count of those windows is kept; every show that
// raised it is matched by the hide that lowers it, and closing a shown window hides it first.
//
// Main thread only.

#include "ui/flash/IWebBrowserScreens.h"

#include <cstdint>

// The close button of a web window, and the survey page's close message.
inline constexpr uint32_t kWebWindowCloseButton = 0x08AFA345;
inline constexpr uint32_t kMsgSurveyPageClosed = 0x0A299EE2;

// With true the count goes up and, from 0, the switch is set; with false it goes down and, from
// 1, the switch is cleared. Nothing reaches the switch when the material manager or its set is
// missing; the count is kept all the same. The count never goes below 0.
void SetRenderUIOnly(bool on);
uint16_t GetRenderUIOnlyCount();

class cWebWindowScreens final : public IWebBrowserScreens
{
public:
    // Nothing without a layout. Takes the caption when given; a hidden window is shown (counted
    // unless it keeps the scene); then its web window opens the page when one is given.
    void ShowAndNavigate(cWebBrowserUI& panel, const char* url, const char16_t* caption) override;
    // A shown window is hidden (uncounted unless it keeps the scene).
    void Hide(cWebBrowserUI& panel) override;
    // Hides a shown window, then releases its windows and unloads its layout.
    void Close(cWebBrowserUI& panel) override;
    // The close button hides a shown window and records the screen-time stop; the survey page
    // then tells its system it was closed (the layout's type and group as the data). Never
    // consumed.
    bool HandleEvent(cWebBrowserUI& panel, uint32_t messageClass, uint32_t control) override;
};
