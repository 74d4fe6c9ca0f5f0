#pragma once
// The Flash UI side as fakes: a Flash UI that records its input and its invokes by name and
// calls registered callbacks by name, the game UI manager that holds it and records text
// alerts, a trigger-set pool with scripted keys, and a script UI input hook that takes the
// keys it is told to. Movies load when the test completes them; web windows record what
// they were told.

#include "app/shell/states/tests/support/CallLog.h"
#include "app/shell/states/tests/support/FakePvpScreens.h"
#include "client/input/ITriggerSets.h"
#include "graphics/renderers/IScriptUIInputHook.h"
#include "ui/flash/IGameUI.h"
#include "ui/flash/IUIPanel.h"
#include "web/IWebWindow.h"

#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

// "<who>.<kind> <code>" for input events.
std::string DescribeInput(const char* who, const cInputEvent& event);

class cFakeFlashUI final : public IFlashUI
{
public:
    explicit cFakeFlashUI(cCallLog& log) : mLog(log) {}
    bool OnInput(const cInputEvent& event) override;
    bool RegisterCallback(void* target, const char* fullName, FlashCallback fn) override;
    bool UnregisterCallback(const char* fullName) override;
    bool Invoke(const char* movie, const char* method, const std::vector<std::u16string>& arguments) override;

    // Calls the callback registered under the name; false when there is none.
    bool CallCallback(const std::string& fullName, const std::vector<std::u16string>& arguments);

    std::vector<std::pair<std::string, std::vector<std::u16string>>> mInvokes;
    bool mHandles = false;

    void SetMovieVisible(const char* instance, bool visible) override { mVisible[instance] = visible; }
    void SetCallbackResult(bool value) override { mResults.push_back(value); }
    void PlaceMovie3D(const char* instance, const float position[3], const float rotation[3], float scale) override
    {
        char text[256];
        std::snprintf(text, sizeof text, "flash.place %s %g %g %g / %g %g %g / %g", instance, double(position[0]),
                      double(position[1]), double(position[2]), double(rotation[0]), double(rotation[1]),
                      double(rotation[2]), double(scale));
        mLog.Add(text);
    }
    // The results callbacks returned to the movie, in order.
    std::vector<bool> mResults;
    std::map<std::string, bool> mVisible;


    // The map room: the array arguments of the next callbacks by index (set by the test) and
    // the texts returned to the movie.
    bool GetCallbackArray(size_t index, std::vector<std::u16string>& elements) override
    {
        auto found = mArrayArguments.find(index);
        if (found == mArrayArguments.end())
            return false;
        elements = found->second;
        return true;
    }
    void SetCallbackResultText(const std::u16string& value) override { mTextResults.push_back(value); }
    std::map<size_t, std::vector<std::u16string>> mArrayArguments;
    std::vector<std::u16string> mTextResults;

private:
    cCallLog& mLog;
    std::map<std::string, std::pair<void*, FlashCallback>> mCallbacks;

public:
    bool LoadMovie(const char* file, const char* instance, int32_t depth, FlashCallback onLoaded,
                   void* target) override;
    void UnloadMovie(const char* instance) override;
    // Records the invoke and answers the members from mNumbers (0 for those it lacks).
    bool InvokeForNumbers(const char* movie, const char* method, const std::vector<const char*>& members,
                          std::vector<double>& values) override;
    // Calls the load-complete callback of a loaded movie with the two values; false when the
    // movie is not loading.
    bool CompleteLoad(const std::string& instance, const std::vector<std::u16string>& values);
    // The invokes of one method ("Movie.Method"), in order.
    std::vector<std::vector<std::u16string>> InvokesOf(const std::string& name) const;
    bool HasCallback(const std::string& fullName) const { return mCallbacks.count(fullName) != 0; }

    std::map<std::string, double> mNumbers;
};

class cFakeTriggerSets final : public ITriggerSets
{
public:
    explicit cFakeTriggerSets(cCallLog& log) : mLog(log) {}
    bool OnInput(const cInputEvent& event) override
    {
        mLog.Add(DescribeInput("triggers", event));
        return mHandles;
    }
    bool KeyWentDown(uint32_t key) override { return mKeysDown.count(key) != 0; }
    void Update() override { mLog.Add("triggers.update"); }

    std::set<uint32_t> mKeysDown;
    bool mHandles = false;

    uint32_t CreateSet() override
    {
        mLog.Add("triggers.create " + std::to_string(mNextSet));
        return mNextSet++;
    }
    bool LoadTriggerFile(uint32_t setId, const char* name) override
    {
        mLog.Add("triggers.load " + std::to_string(setId) + " " + name);
        return true;
    }
    void ReleaseSet(uint32_t& setId) override
    {
        mLog.Add("triggers.release " + std::to_string(setId));
        setId = 0;
    }
    uint32_t mNextSet = 1;

    // Trigger sets and the keys, buttons and triggers the test sets for the frame.
    void BindKey(uint32_t setId, uint32_t keyCode, uint32_t triggerId) override
    {
        mBindings[keyCode] = triggerId;
        char text[64];
        std::snprintf(text, sizeof text, "triggers.bind %u %u %08x", setId, keyCode, triggerId);
        mLog.Add(text);
    }
    bool TriggerFired(uint32_t triggerId) override { return mFired.count(triggerId) != 0; }
    bool TriggerHeld(uint32_t triggerId) override { return mHeld.count(triggerId) != 0; }
    bool IsKeyDown(uint32_t keyCode) override { return mKeysHeld.count(keyCode) != 0; }
    bool IsButtonDown(uint32_t buttonId) override { return mButtonsHeld.count(buttonId) != 0; }
    float GetMouseWheelDelta() const override { return mWheelDelta; }
    float mWheelDelta = 0.0f;

    std::set<uint32_t> mFired;
    std::set<uint32_t> mHeld;
    std::set<uint32_t> mKeysHeld;
    std::set<uint32_t> mButtonsHeld;
    std::map<uint32_t, uint32_t> mBindings;

private:
    cCallLog& mLog;
};

class cFakeScriptUIInput final : public IScriptUIInputHook
{
public:
    explicit cFakeScriptUIInput(cCallLog& log) : mLog(log) {}
    bool OnInput(const cInputEvent& event) override
    {
        mLog.Add(DescribeInput("scriptui", event));
        return mHandledKeys.count(event.mCode) != 0;
    }

    std::set<uint32_t> mHandledKeys;

private:
    cCallLog& mLog;
};

// A web window: "web<n>.<what>" lines in the log, n counting the windows from 1.
class cFakeWebWindow final : public IWebWindow
{
public:
    cFakeWebWindow(cCallLog& log, int32_t number, int32_t width, int32_t height)
        : mName("web" + std::to_string(number)), mWidth(width), mHeight(height), mLog(log)
    {
    }
    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override
    {
        mLog.Add(mName + ".release");
        return --mRefCount;
    }
    void SetVisible(bool visible) override
    {
        mVisible = visible;
        mLog.Add(mName + (visible ? ".show" : ".hide"));
    }
    void SetPosition(float left, float top) override
    {
        mLeft = left;
        mTop = top;
    }
    void Navigate(const char* address) override
    {
        mAddresses.push_back(address);
        mLog.Add(mName + ".navigate " + address);
    }
    void Update() override { ++mUpdates; }
    void RemoveFromRoot() override { mLog.Add(mName + ".remove"); }

    std::string mName;
    int32_t mWidth;
    int32_t mHeight;
    float mLeft = 0.0f;
    float mTop = 0.0f;
    bool mVisible = false;
    int32_t mRefCount = 1;
    int mUpdates = 0;
    std::vector<std::string> mAddresses;

private:
    cCallLog& mLog;
};

class cFakeChatUI final : public IChatUI
{
public:
    explicit cFakeChatUI(cCallLog& log) : mLog(log) {}
    void SetLayout(int32_t layout) override { mLog.Add("chat.layout " + std::to_string(layout)); }
    void RestoreLayout() override { mLog.Add("chat.restore"); }


    void SetChatMode(int32_t context) override { mLog.Add("chat.mode " + std::to_string(context)); }

private:
    cCallLog& mLog;
};

class cFakeGameUI final : public IGameUI
{
public:
    explicit cFakeGameUI(cCallLog& log) : mLog(log), mFlash(log), mTriggers(log) {}
    void Update() override { mLog.Add("ui.update"); }
    // The recording Flash UI, or the one a test gives (a real one playing the movies).
    IFlashUI* GetFlashUI() override { return mpFlashUI ? mpFlashUI : &mFlash; }
    IFlashUI* mpFlashUI = nullptr;
    // The recording trigger sets and chat screen, or the ones a test gives (a real trigger-set
    // manager, a chat screen of its own).
    ITriggerSets* GetTriggerSets() override { return mpTriggerSets ? mpTriggerSets : &mTriggers; }
    ITriggerSets* mpTriggerSets = nullptr;
    void DisplayTextAlert(const std::u16string& text, int32_t kind) override { mAlerts.push_back({text, kind}); }
    void NotifyNewInventoryItem(uint32_t lootObject) override
    {
        mLog.Add("ui.newItem " + std::to_string(lootObject));
    }
    IChatUI* GetChatUI() override { return mpChat ? mpChat : &mChat; }
    IChatUI* mpChat = nullptr;
    void ShowGamePanel(int32_t page) override { mLog.Add("ui.panel " + std::to_string(page)); }
    void ShowScreen(int32_t screen) override { mLog.Add("ui.screen " + std::to_string(screen)); }
    void HideWebHost() override { mLog.Add("ui.hideWebHost"); }
    void ReleaseHudEntry(uint32_t entry) override
    {
        mLog.Add("ui.releaseHudEntry " + std::to_string(entry));
        mLiveHudEntries.erase(entry);
    }
    // The overhead plates: the objects that want one, and the entries handed out (numbered
    // from 1) that live.
    bool WantsHudEntry(uint32_t objectHandle) override { return mWantsHudEntry.count(objectHandle) > 0; }
    uint32_t AddHudEntry(uint32_t objectHandle) override
    {
        mLog.Add("ui.addHudEntry " + std::to_string(objectHandle));
        mLiveHudEntries.insert(++mLastHudEntry);
        return mLastHudEntry;
    }
    bool HasHudEntry(uint32_t entry) override { return mLiveHudEntries.count(entry) > 0; }
    std::set<uint32_t> mWantsHudEntry, mLiveHudEntries;
    uint32_t mLastHudEntry = 0;
    // The blink flags, until a test takes them away.
    cUIBlinkFlags* GetBlinkFlags() override { return mHasBlinkFlags ? &mBlinks : nullptr; }
    cUIBlinkFlags mBlinks;
    bool mHasBlinkFlags = true;
    // The web browser panels' screens and the web window factory, as a test sets them.
    IWebBrowserScreens* GetWebBrowserScreens() override { return mpWebBrowserScreens; }
    cUIWebWindowFactory* GetWebWindowFactory() override { return mpWebWindowFactory; }
    IWebBrowserScreens* mpWebBrowserScreens = nullptr;
    cUIWebWindowFactory* mpWebWindowFactory = nullptr;

    cFakeFlashUI& Flash() { return mFlash; }
    cFakeTriggerSets& Triggers() { return mTriggers; }
    std::vector<std::pair<std::u16string, int32_t>> mAlerts;

    // The dialog box keeps the open dialog and its answer, which the test presses; the party
    // screen's calls are recorded.
    struct Dialog
    {
        std::u16string mTitle;
        std::u16string mText;
        int32_t mButtonSet;
        bool mInformational;
    };
    bool ShowDialogBox(const std::u16string& title, const std::u16string& text, int32_t buttonSet, bool,
                       bool informational, DialogAnswer answer, void* context) override
    {
        if (mDialogOpen)
            return false;
        mDialogOpen = true;
        mDialogs.push_back({title, text, buttonSet, informational});
        mAnswer = answer;
        mAnswerContext = context;
        mLog.Add("ui.dialog");
        return true;
    }
    void CloseDialogBox() override
    {
        mDialogOpen = false;
        mAnswer = nullptr;
        mLog.Add("ui.closeDialog");
    }
    cNewPlayerFlow* GetNewPlayerFlow() override { return mpNewPlayerFlow; }
    void PartyUIAddMember(uint64_t userId, const std::u16string&) override
    {
        mLog.Add("party.add " + std::to_string(userId));
    }
    void PartyUIRemoveMember(uint64_t userId) override { mLog.Add("party.remove " + std::to_string(userId)); }
    void PartyUIRemoveAllMembers() override { mLog.Add("party.removeAll"); }
    void ShowPartyUI(bool shown) override { mLog.Add(shown ? "party.show" : "party.hide"); }
    // Presses a button of the open dialog: it closes, then its answer runs.
    void Press(int32_t button)
    {
        DialogAnswer answer = mAnswer;
        void* context = mAnswerContext;
        mDialogOpen = false;
        mAnswer = nullptr;
        if (answer)
            answer(context, button);
    }

    std::vector<Dialog> mDialogs;
    bool mDialogOpen = false;
    DialogAnswer mAnswer = nullptr;
    void* mAnswerContext = nullptr;
    cNewPlayerFlow* mpNewPlayerFlow = nullptr;


    // The spaceship hub: the collection room screen and the inventory recorded; the pre-dungeon
    // stage's UI state block.
    void* CreateCollectionRoomScreen() override
    {
        mLog.Add("ui.collection.create");
        return &mCollectionRoom;
    }
    void UpdateCollectionRoomScreen(void* screen) override
    {
        if (screen)
            mLog.Add("ui.collection.update");
    }
    void DestroyCollectionRoomScreen(void* screen) override
    {
        if (screen)
            mLog.Add("ui.collection.destroy");
    }
    void RebuildInventoryUnlessOpen() override { mLog.Add("ui.inventory.rebuild"); }
    void ResetUIState() override
    {
        mArenaCountdown = 0.0f;
        mLog.Add("ui.state.reset");
    }
    void SetArenaCountdown(float seconds) override { mArenaCountdown = seconds; }
    int mCollectionRoom = 0;
    float mArenaCountdown = 0.0f;


    // The chain states: the level results' chain record and the cash-out screen recorded.
    void ShowLevelResults(const uint8_t* chainRecord, size_t size) override
    {
        mLevelResults.assign(chainRecord, chainRecord + size);
        mLog.Add("ui.levelResults " + std::to_string(size));
    }
    bool IsLevelResultsComing() override { return mLevelResultsComing; }
    bool mLevelResultsComing = false;
    bool IsCashOutComing() override { return mCashOutComing; }
    bool mCashOutComing = false;
    void* CreateCashOutScreen() override
    {
        mLog.Add("ui.cashOut.create");
        return &mCashOutScreen;
    }
    void SetCashOutRecord(void* screen, const uint8_t* record, size_t size) override
    {
        if (!screen)
            return;
        mCashOutRecords.emplace_back(record, record + size);
        mLog.Add("ui.cashOut.record " + std::to_string(size));
    }
    void UpdateCashOutScreen(void* screen) override
    {
        if (screen)
            mLog.Add("ui.cashOut.update");
    }
    void DestroyCashOutScreen(void* screen) override
    {
        if (screen)
            mLog.Add("ui.cashOut.destroy");
    }
    std::vector<uint8_t> mLevelResults;
    std::vector<std::vector<uint8_t>> mCashOutRecords;
    int mCashOutScreen = 0;

private:
    cCallLog& mLog;
    cFakeFlashUI mFlash;
    cFakeTriggerSets mTriggers;
    cFakeChatUI mChat{mLog};

public:
    void CreateSignedInScreens() override { mLog.Add("ui.createSignedIn"); }
    void DestroySignedInScreens() override { mLog.Add("ui.destroySignedIn"); }
    // Null while mHasWebEngine is false.
    IWebWindow* CreateWebWindow(const char* className, int32_t width, int32_t height) override
    {
        if (!mHasWebEngine)
            return nullptr;
        mWebWindows.push_back(std::make_unique<cFakeWebWindow>(mLog, int32_t(mWebWindows.size() + 1), width, height));
        mLog.Add(mWebWindows.back()->mName + ".create " + className);
        return mWebWindows.back().get();
    }

    bool mHasWebEngine = true;
    std::vector<std::unique_ptr<cFakeWebWindow>> mWebWindows;
    IPvpScreens* GetPvpScreens() override { return &mPvp; }
    cFakePvpScreens mPvp{mLog};

    // The replay's screens: the menu toggle and the HUD recorded, the panels kept by name.
    void ToggleGameMenu() override { mLog.Add("ui.gameMenu"); }
    void EnsureGameplayHud() override { mLog.Add("ui.hud"); }
    void DestroyGameplayHud() override { mLog.Add("ui.destroyHud"); }
    void RegisterPanel(IUIPanel* panel) override
    {
        mPanels[panel->GetPanelName()] = panel;
        mLog.Add(std::string("ui.panel ") + panel->GetPanelName());
    }
    void UnregisterPanel(IUIPanel* panel) override
    {
        mPanels.erase(panel->GetPanelName());
        mLog.Add(std::string("ui.unpanel ") + panel->GetPanelName());
    }

    std::map<std::string, IUIPanel*> mPanels;
};
