#pragma once
// What the Flash screens use of the game UI manager: its Flash UI object, its list of screens,
// its trigger-set pool and its web panels. The manager publishes itself in
// gFlashScreenServices (FlashScreenServices.h) once it exists.

#include <cstdint>

class cFlashUI;
class IFlashScreen;
class ITriggerSets;
class cDialogBoxUI;
class cInventoryUI;

class IGameUIManager
{
public:
    // Null before the UI exists.
    virtual cFlashUI* GetFlashUI() = 0;
    // Appends the screen to the manager's list; nothing before the UI exists.
    virtual void AddScreen(IFlashScreen* screen) = 0;
    // Removes the screen, keeping the order of the rest; a screen not in the list is ignored.
    virtual void RemoveScreen(IFlashScreen* screen) = 0;
    virtual ITriggerSets* GetTriggerSets() = 0;
    // Web panel n in the embedded web view (0 the friends list, 5 the store, 6 the player
    // profile, 10 the leaderboards, 11 the manual); any other n hides the web view.
    virtual void ShowWebPanel(int32_t panel) = 0;
    // The count of open modal screens (settings and options push and pop it); unbounded, a
    // count below 1 is no modal screen.
    virtual void PushModalScreen() {}
    virtual void PopModalScreen() {}
    virtual int32_t GetModalScreenCount() { return 0; }
    // Shows the screen of the id and hides the other full-screen screens (a manager without
    // the screen does nothing).
    virtual void DisplayScreenAndHideOthers(int32_t screenId) { (void)screenId; }
    // The dialog box and the inventory screen; null when there is none.
    virtual cDialogBoxUI* GetDialogBox() { return nullptr; }
    virtual cInventoryUI* GetInventoryUI() { return nullptr; }

protected:
    ~IGameUIManager() = default;
};
