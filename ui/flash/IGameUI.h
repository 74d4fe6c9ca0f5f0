#pragma once
// What the front end needs of the game UI manager and its Flash UI: the per-frame update,
// the Flash UI as an input consumer with its callbacks and invokes by name, the trigger-set
// pool, and HUD text alerts. Published in the neighbour table once the Flash UI exists.

#include "app/shell/GameAppMode.h"

#include <cstdint>
#include <string>
#include <vector>

class ITriggerSets;
class IGameHudControls;
class IWebWindow;
class cNewPlayerFlow;
class IUIPanel;
struct cInventoryEntry;
struct cLootRecord;

// A chat-window system text: an OV::MessageBasicRC with the kind in slot 0 and the 8-bit text
// (a string parameter) in slot 2.
inline constexpr uint32_t kMessageChatSystemText = 0x089AAB4F;
inline constexpr int32_t kChatTextInformation = 14;
inline constexpr int32_t kChatTextError = 15;

// The dialog box's answer: (context, the id of the button pressed).
using DialogAnswer = void (*)(void* context, int32_t button);

// A callback of a Flash movie: (target, the arguments as texts).
using FlashCallback = void (*)(void* target, const std::vector<std::u16string>& arguments);

class IFlashUI : public IInputConsumer
{
public:
    // Registers fn under the full name ("Screen.OnSomething"); false when taken.
    virtual bool RegisterCallback(void* target, const char* fullName, FlashCallback fn) = 0;
    virtual bool UnregisterCallback(const char* fullName) = 0;
    // Calls a function on the root of the movie by name; false when it could not be called.
    virtual bool Invoke(const char* movie, const char* method, const std::vector<std::u16string>& arguments) = 0;

    // Loads a movie at a depth under its instance name; when it has loaded, onLoaded is called
    // (as "<instance>.OnLoadComplete") with the loader value and the movie's screen object.
    virtual bool LoadMovie(const char* file, const char* instance, int32_t depth, FlashCallback onLoaded,
                           void* target) = 0;
    virtual void UnloadMovie(const char* instance) = 0;
    // Invokes a method that returns an object and reads its number members by name into
    // values (0 for a member the object lacks); false when it could not be called.
    virtual bool InvokeForNumbers(const char* movie, const char* method, const std::vector<const char*>& members,
                                  std::vector<double>& values) = 0;
    virtual void SetMovieVisible(const char* instance, bool visible) = 0;
    // The bool the running callback returns to the movie.
    virtual void SetCallbackResult(bool value) = 0;

    // Places the movie in the 3D scene: position, rotation in degrees, scale.
    virtual void PlaceMovie3D(const char* instance, const float position[3], const float rotation[3], float scale) = 0;

    // The map room: array arguments and text results.
    // The elements of the running callback's argument at index; false when it is no array.
    virtual bool GetCallbackArray(size_t index, std::vector<std::u16string>& elements) = 0;
    // The text the running callback returns to the movie.
    virtual void SetCallbackResultText(const std::u16string& value) = 0;

protected:
    ~IFlashUI() = default;
};

// The chat screen: its layout is set while the spaceship is shown and restored after.
class IChatUI
{
public:
    virtual void SetLayout(int32_t layout) = 0;
    virtual void RestoreLayout() = 0;


    // The spaceship's chat context: 0 hub, 1 elsewhere in the front end, 2 in a level.
    virtual void SetChatMode(int32_t context) = 0;
    // A chat trigger that fired this frame (open the chat line, reply and the like).
    virtual void HandleChatTrigger(uint32_t triggerId) { (void)triggerId; }

protected:
    ~IChatUI() = default;
};

// The blink flags of the UI state block: one byte each for health, mana and overdrive, then
// one byte per ability slot for blink and blink-stop, and one per creature slot.
struct cUIBlinkFlags
{
    static constexpr int32_t kAbilitySlots = 9;
    static constexpr int32_t kCreatureSlots = 3;
    uint8_t mHealthBlink = 0;
    uint8_t mManaBlink = 0;
    uint8_t mOverdriveBlink = 0;
    uint8_t mAbilityBlink[kAbilitySlots] = {};
    uint8_t mAbilityBlinkStop[kAbilitySlots] = {};
    uint8_t mCreatureBlink[kCreatureSlots] = {};
};

class IGameUI
{
public:
    virtual void Update() = 0;
    // Null before it exists.
    virtual IFlashUI* GetFlashUI() = 0;
    virtual ITriggerSets* GetTriggerSets() = 0;
    // A HUD text alert of the kind.
    virtual void DisplayTextAlert(const std::u16string& text, int32_t kind) = 0;
    // The inventory screen's notice of a newly picked-up item (the loot object's handle).
    virtual void NotifyNewInventoryItem(uint32_t lootObject) { (void)lootObject; }

    // The screens that need a signed-in player (main web view, survey and bug-report
    // windows, inventory, host browser, level select).
    virtual void CreateSignedInScreens() = 0;
    virtual void DestroySignedInScreens() = 0;
    // A web window of the class on the game UI's web engine, added to the root window (one
    // reference, the caller's); null without a web engine.
    virtual IWebWindow* CreateWebWindow(const char* className, int32_t width, int32_t height) = 0;
    // The dialog box: does nothing (false) while a dialog is open. answer may be null.
    virtual bool ShowDialogBox(const std::u16string& title, const std::u16string& text, int32_t buttonSet,
                               bool flag, bool informational, DialogAnswer answer, void* context) = 0;
    virtual void CloseDialogBox() = 0;
    // The new-player flow object, null before it is set up.
    virtual cNewPlayerFlow* GetNewPlayerFlow() = 0;
    // The party screen; each does nothing without one.
    virtual void PartyUIAddMember(uint64_t userId, const std::u16string& name) = 0;
    virtual void PartyUIRemoveMember(uint64_t userId) = 0;
    virtual void PartyUIRemoveAllMembers() = 0;
    // Shows or hides the party panel's movie; it stays loaded and keeps its members.
    virtual void ShowPartyUI(bool shown) = 0;

    // The chat screen, null when there is none.
    virtual IChatUI* GetChatUI() = 0;
    // Shows a panel of the game screen (17 the rewards dialog).
    virtual void ShowGamePanel(int32_t page) = 0;
    // Switches the game UI to a screen by number (5 the quit confirmation).
    virtual void ShowScreen(int32_t screen) { (void)screen; }
    virtual void HideWebHost() = 0;

    // The screens of the player-versus-player modes; null before they exist.
    virtual class IPvpScreens* GetPvpScreens() = 0;
    // The replay's screens: the in-game menu toggled, the gameplay HUD made when missing and
    // destroyed, and the named panels the game UI shows and hides.
    virtual void ToggleGameMenu() = 0;
    // The state of the HUD's activity timer (3 while the creature editor is open).
    virtual void SetActivityTimerState(int32_t state) { (void)state; }
    virtual void EnsureGameplayHud() = 0;
    virtual void DestroyGameplayHud() = 0;
    virtual void RegisterPanel(IUIPanel* panel) = 0;
    virtual void UnregisterPanel(IUIPanel* panel) = 0;

    // The spaceship hub and the pre-dungeon stage.
    // The collection room screen (opaque here); Update and Destroy ignore null.
    virtual void* CreateCollectionRoomScreen() = 0;
    virtual void UpdateCollectionRoomScreen(void* screen) = 0;
    virtual void DestroyCollectionRoomScreen(void* screen) = 0;
    // The inventory screen rebuilds its contents unless it is open.
    virtual void RebuildInventoryUnlessOpen() = 0;
    // The shared UI state block: cleared, and the arena start countdown in seconds.
    virtual void ResetUIState() = 0;
    virtual void SetArenaCountdown(float seconds) = 0;


    // The chain states: the level results screen takes the chain record; the cash-out screen
    // (opaque here) takes its record, updates every frame and closes. Update, SetRecord and
    // Destroy ignore null.
    virtual void ShowLevelResults(const uint8_t* chainRecord, size_t size) = 0;
    // The level results screen is shown but its movie has not had its page yet (a run that
    // captures the end of a match waits for it).
    virtual bool IsLevelResultsComing() { return false; }
    // Likewise a cash-out screen this UI made: its record has come but its movie has not had
    // the record's data yet.
    virtual bool IsCashOutComing() { return false; }
    virtual void* CreateCashOutScreen() = 0;
    virtual void SetCashOutRecord(void* screen, const uint8_t* record, size_t size) = 0;
    virtual void UpdateCashOutScreen(void* screen) = 0;
    virtual void DestroyCashOutScreen(void* screen) = 0;

    // The HUD's camera controls and the in-game menu; null before they exist.
    virtual IGameHudControls* GetHudControls() { return nullptr; }
    // The overhead plate of a combatant (its health and name over its head), which the game
    // graphics keep in step with each drawn object: whether the object should carry one now, a
    // new plate for it (its entry, 0 when none could be made: asked again on a later frame) and
    // whether an entry still names a live plate (a HUD made again has none of the old ones).
    virtual bool WantsHudEntry(uint32_t objectHandle) { return (void)objectHandle, false; }
    virtual uint32_t AddHudEntry(uint32_t objectHandle) { return (void)objectHandle, 0u; }
    virtual bool HasHudEntry(uint32_t entry) { return (void)entry, false; }
    // Frees the HUD's entry of a combatant (the handle kept in its combat data) when the
    // combatant goes before the HUD released it.
    virtual void ReleaseHudEntry(uint32_t entry) { (void)entry; }
    // The UI state block's blink flags the HUD plays and clears; null before they exist.
    virtual cUIBlinkFlags* GetBlinkFlags() { return nullptr; }

    // The web browser panels' show, hide and close, and the game UI's web window factory;
    // null before they exist.
    virtual class IWebBrowserScreens* GetWebBrowserScreens() { return nullptr; }
    virtual class cUIWebWindowFactory* GetWebWindowFactory() { return nullptr; }

    // The editor's loot tooltips, each under its name: an item (its inventory entry) as the
    // loot record describes it, with the record it is compared with (or none), at a screen
    // point, with a label (or none) in its colour (0xAARRGGBB), showing the price when cost is
    // set; then its comparison beside it. next is the point after the shown tooltip, handed
    // from the one call to the other. False when nothing could be shown.
    virtual bool ShowEditorLootTooltip(const cInventoryEntry& item, const cLootRecord& loot,
                                       const cLootRecord* compare, const float anchor[2], const std::string& name,
                                       const std::u16string* label, uint32_t colour, bool cost, float (&next)[2])
    {
        (void)item, (void)loot, (void)compare, (void)anchor, (void)name, (void)label, (void)colour, (void)cost,
            (void)next;
        return false;
    }
    virtual bool ShowEditorComparisonLootTooltip(const cInventoryEntry& item, const cLootRecord& compare,
                                                 const std::string& name, float (&next)[2],
                                                 const std::u16string& label, uint32_t colour)
    {
        (void)item, (void)compare, (void)name, (void)next, (void)label, (void)colour;
        return false;
    }
    // Nothing when no tooltip of the name is shown.
    virtual void CloseLootTooltip(const std::string& name) { (void)name; }

protected:
    ~IGameUI() = default;
};
