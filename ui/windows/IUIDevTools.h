#pragma once
// The developer tools as the UI root reaches them: the property editor, the debug console and
// the movie record overlay, which the root's set-up starts and its shutdown stops, and the
// name the overlay gives a new movie capture. The tools' library installs its object; without
// one the root skips them with one log line.

#include <string>

class IUIDevTools
{
public:
    // Each logs what it started (or why it could not).
    virtual void StartPropertyEditor() = 0;
    virtual void StartDebugConsole() = 0;
    virtual void StartMovieRecordUI() = 0;
    virtual void StopPropertyEditor() = 0;
    virtual void StopDebugConsole() = 0;
    virtual void StopMovieRecordUI() = 0;
    // The name of a new movie capture (its own date tokens filled in); false when the movie
    // record UI is not running.
    virtual bool NameMovie(std::u16string& name) = 0;

protected:
    ~IUIDevTools() = default;
};

inline IUIDevTools* gInstalledUIDevTools = nullptr;

// The installed tools (null: none); Set returns the previous ones.
inline IUIDevTools* SetUIDevTools(IUIDevTools* tools)
{
    IUIDevTools* previous = gInstalledUIDevTools;
    gInstalledUIDevTools = tools;
    return previous;
}
inline IUIDevTools* GetUIDevTools()
{
    return gInstalledUIDevTools;
}
