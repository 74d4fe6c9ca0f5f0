/*
 * Lets the web UI classes run without a game by replacing what surrounds them and writing down
 * what they call. The fixture's SetUp points process-wide service pointers at its own members, and
 * the code under test reaches the fakes through them. The fakes share one cCallLog, so a test can
 * check the text of a call and also its order against calls to another fake. Scripted values go
 * the other way, through cScriptedSources. TearDown has to clear the pointers before the members
 * they point to are destroyed.
 */
#pragma once
// Recording neighbours of the web UI tests: UI windows, layouts, the window manager with its
// material pool, the game UI's browser-panel screens, and the fixture that starts the headless
// web engine with the program's message server and registered web hosts.

#include "app/kernel/AppDirectories.h"
#include "app/kernel/assets/WebAddressRegistry.h"
#include "app/kernel/NeighbourServices.h"
#include "app/shell/states/tests/support/CallLog.h"
#include "app/shell/states/tests/support/FakeFlashUI.h"
#include "app/shell/states/tests/support/FakeTransport.h"
#include "client/game/ClientNeighbours.h"
#include "compat/webengine/HeadlessWebEngine.h"
#include "ui/flash/IWebBrowserScreens.h"
#include "ui/windows/IUILayouts.h"
#include "ui/windows/IUIWindow.h"
#include "ui/windows/IUIWindowManager.h"
#include "web/api/WebAddresses.h"
#include "web/ui/WebBrowserUI.h"
#include "web/ui/UIWebWindow.h"
#include "web/ui/WebPageSources.h"
#include "app/kernel/SystemInfo.h"
#include "web/webkit/WebKitHost.h"
#include "web/webkit/WebKitViewNotification.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/messaging/MessageServer.h"
#include "Core/AxlKernel/time/ClockSource.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"
#include "testing/paths/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

// Script values as a page passes them to its window's functions.
namespace WebPageValues {

// type says which member counts, so each of these helpers sets the two together.
inline ZoWebKit::WebJSValue Num(double value)
{
    ZoWebKit::WebJSValue v;
    v.type = ZoWebKit::WebJSType::kNumber;
    v.number = value;
    return v;
}

inline ZoWebKit::WebJSValue Str(const std::u16string& text)
{
    ZoWebKit::WebJSValue v;
    v.type = ZoWebKit::WebJSType::kString;
    v.string.text = text;
    return v;
}

inline ZoWebKit::WebJSValue Bool(bool value)
{
    ZoWebKit::WebJSValue v;
    v.type = ZoWebKit::WebJSType::kBool;
    v.boolean = value;
    return v;
}

} // namespace WebPageValues

// Counts references but never deletes itself, since the fixture holds it as a member. The fields
// are public so that tests can read them directly.
class cFakeUIWindow final : public IUIWindow
{
public:
    cFakeUIWindow(cCallLog& log, std::string name) : mLog(log), mName(std::move(name)) {}
    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override { return --mRefCount; }
    void GetArea(float area[4]) override { std::copy(mArea, mArea + 4, area); }
    void SetArea(const float area[4]) override { std::copy(area, area + 4, mArea); }
    // Keeps the left and top edges and moves the others: from left 10, a width of 400 gives a
    // right edge of 410.
    void SetSize(float width, float height) override
    {
        mArea[2] = mArea[0] + width;
        mArea[3] = mArea[1] + height;
    }
    // Touches just the bits in flag: 64 switched on from 0 gives 64, and switching it off leaves
    // the others as they were.
    void SetFlag(uint32_t flag, bool on) override { mFlags = on ? mFlags | flag : mFlags & ~flag; }
    void SetCaption(const std::u16string& text) override { mCaption = text; }
    void SetMaterial(IUIMaterial*) override {}
    void SetEventOwner(IUIWindowEvents* owner) override { mOwner = owner; }
    bool AddChild(IUIWindow* child) override
    {
        mLog.Add(mName + ".addChild");
        // Stored without a reference, so an entry is valid only as long as the child's owner keeps
        // it.
        mChildren.push_back(child);
        return true;
    }
    bool RemoveChild(IUIWindow* child) override
    {
        mLog.Add(mName + ".removeChild");
        // Takes out each entry equal to child; one that is not there changes nothing and still
        // gives true.
        mChildren.erase(std::remove(mChildren.begin(), mChildren.end(), child), mChildren.end());
        return true;
    }
    void RequestRedraw() override {}

    cCallLog& mLog;
    std::string mName;
    int32_t mRefCount = 1;
    float mArea[4] = {};
    uint32_t mFlags = 0;
    std::u16string mCaption;
    IUIWindowEvents* mOwner = nullptr;
    std::vector<IUIWindow*> mChildren;
};

// Answers from mLoads and mWindows, which a test changes to make a load or a lookup fail.
class cFakeLayout final : public IUILayout
{
public:
    explicit cFakeLayout(cCallLog& log) : mLog(log) {}
    bool Load(uint32_t key, uint32_t type, uint32_t group, bool visible, uint32_t parentId) override
    {
        // The longest line has 49 characters and a terminator, so it fits. It is logged before the
        // result is given, so a failed load is seen too.
        char line[96];
        std::snprintf(line, sizeof line, "layout.load %08x %08x %08x %d %08x", key, type, group, int(visible), parentId);
        mLog.Add(line);
        return mLoads;
    }
    void Unload() override { mLog.Add("layout.unload"); }
    void SetVisible(bool visible) override { mLog.Add("layout.visible " + std::to_string(visible)); }
    IWindowControl* FindControl(uint32_t) override { return nullptr; }
    void AddWindowProcedure(IWindowProcedure*) override {}
    void RemoveWindowProcedure(IWindowProcedure*) override {}
    void Release() override { mLog.Add("layout.release"); }
    // parent is logged as 1 or 0 for given or null, and parentId in decimal, unlike the hex of
    // Load.
    bool AttachToParent(IUIWindow* parent, bool mainWindow, uint32_t parentId) override
    {
        mLog.Add("layout.attach " + std::to_string(parent != nullptr) + " " + std::to_string(mainWindow) + " " +
                 std::to_string(parentId));
        return true;
    }
    IUIWindow* FindWindowByID(uint32_t id, bool) override
    {
        // An id missing from the map gives null, which stands for a layout without that window.
        auto found = mWindows.find(id);
        return found == mWindows.end() ? nullptr : found->second;
    }

    cCallLog& mLog;
    bool mLoads = true;
    std::map<uint32_t, IUIWindow*> mWindows;
};

class cFakeLayouts final : public IUILayouts
{
public:
    explicit cFakeLayouts(cFakeLayout& layout) : mLayout(layout) {}
    // Hands out the same layout for each call, so two panels open at once would share it.
    IUILayout* CreateLayout(const char*) override { return &mLayout; }
    IUIWindow* FindMainWindowDescendant(uint32_t controlId) override
    {
        auto found = mDescendants.find(controlId);
        return found == mDescendants.end() ? nullptr : found->second;
    }
    cFakeLayout& mLayout;
    std::map<uint32_t, IUIWindow*> mDescendants;
};

class cFakeMaterial final : public IUIMaterial
{
public:
    explicit cFakeMaterial(cCallLog& log) : mLog(log) {}
    void SetPass(int32_t pass) override { mLog.Add("material.pass " + std::to_string(pass)); }
    void SetMaterial(const char* name) override { mLog.Add(std::string("material.name ") + name); }
    // Logs the slot but not the texture; the drawing test compares the texture through the
    // drawable instead.
    void SetTexture(int32_t slot, cTexture*) override { mLog.Add("material.texture " + std::to_string(slot)); }
    void AddRef() override { ++mRefCount; }
    void Release() override { --mRefCount; }
    cCallLog& mLog;
    int32_t mRefCount = 1;
};

class cFakeWindowManager final : public IUIWindowManager
{
public:
    explicit cFakeWindowManager(cCallLog& log) : mLog(log), mMaterial(log) {}
    void GetMainWindowArea(float area[4]) override { std::copy(mArea, mArea + 4, area); }
    void GetCursorPosition(float& x, float& y) override { x = y = 0; }
    bool IsFocusOnRootWindow() override { return true; }
    IUIWindow* GetMainWindow() override { return mMainWindow; }
    void CaptureMouse(IUIWindow*, bool capture) override { mLog.Add("windows.capture " + std::to_string(capture)); }
    // Adds a reference for the taker, whose Release balances it. It is the same material each
    // time, so a test can compare its address.
    IUIMaterial* TakeMaterial() override
    {
        mMaterial.AddRef();
        return &mMaterial;
    }
    cCallLog& mLog;
    cFakeMaterial mMaterial;
    float mArea[4] = {0, 0, 1023, 767};
    IUIWindow* mMainWindow = nullptr;
};

class cFakeBrowserScreens final : public IWebBrowserScreens
{
public:
    explicit cFakeBrowserScreens(cCallLog& log) : mLog(log) {}
    // A null address is logged as (null), since appending a null pointer to a string is undefined.
    // A caption adds only the word caption, not its text.
    void ShowAndNavigate(cWebBrowserUI& panel, const char* url, const char16_t* caption) override
    {
        mLog.Add(Name(panel) + ".show " + (url ? url : "(null)") + (caption ? " caption" : ""));
    }
    void Hide(cWebBrowserUI& panel) override { mLog.Add(Name(panel) + ".hide"); }
    void Close(cWebBrowserUI& panel) override { mLog.Add(Name(panel) + ".close"); }
    static std::string Name(cWebBrowserUI& panel)
    {
        char text[16];
        std::snprintf(text, sizeof text, "%08x", panel.GetLayoutInstance());
        return std::string("panel ") + text;
    }
    cCallLog& mLog;
};

// The game, telemetry and machine as a test scripts them.
class cScriptedSources final : public IWebPageSources
{
public:
    bool IsOnlineBusy() override { return mBusy; }
    int32_t GetStateIndex() override { return mState; }
    int32_t GetPlayerLevel() override { return mLevel; }
    int64_t GetAccountId() override { return mAccountId; }
    // Writes the position even when it returns false, so a caller must go by the result and not by
    // the numbers.
    bool GetLocalPlayerPosition(float& x, float& y, float& z) override
    {
        x = mPosition[0], y = mPosition[1], z = mPosition[2];
        return mHasPlayer;
    }
    bool GetSimulatorLevelName(std::string& name) override
    {
        name = mSimulatorLevel;
        return mHasSimulator;
    }
    std::string GetLevelName() override { return mLevelName; }
    std::string GetThreat() override { return mThreat; }
    std::string GetBuildVersion() override { return mVersion; }
    void SetTelemetryBuildVersion(const std::string& version) override { mTelemetryVersion = version; }
    std::string GetCountryCode() override { return mCountry; }
    void GetSystemInfo(cSystemInfo& info) override { info = mSystem; }
    std::string GetAdapterDescription() override { return mAdapter; }

    bool mBusy = false;
    int32_t mState = 0;
    int32_t mLevel = 0;
    int64_t mAccountId = 77;
    bool mHasPlayer = false;
    float mPosition[3] = {};
    bool mHasSimulator = false;
    std::string mSimulatorLevel;
    std::string mLevelName = "Arena";
    std::string mThreat = "3-4";
    std::string mVersion = "5.2.0.44";
    std::string mTelemetryVersion;
    std::string mCountry = "US";
    cSystemInfo mSystem;
    std::string mAdapter = "Headless Adapter";
};

// The test process's user data folder, in its scratch folder (made when first asked for and
// removed when the process ends).
inline const std::string& WebUiRoot()
{
    // A function-local static is made once, so the folder stays the same for all tests of the
    // process.
    static const std::string root = Zo::Test::ProcessScratchDirectory() / "webui";
    return root;
}

// The headless engine, the message server, the registered hosts ("webapi.test" and
// "www.test"), virtual time and the recording neighbours.
class cWebUiFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each byte of the root becomes one char16_t, which is right for ASCII paths.
        SetAppDirectory(kAppDirUserData, std::u16string(WebUiRoot().begin(), WebUiRoot().end()).append(u"/User/").c_str());
        SetWebEngineLibraryPath(QmTest::TestPath("QM_WEB_ENGINE_LIBRARY"));
        WebKitHostServices services;
        services.notification = &GetWebKitViewNotification();
        // Pages of the test hosts are never fetched from the network.
        services.makeHttpHandler = [] { return std::unique_ptr<ZoWebKit::IWebTransportHandler>(); };
        SetWebKitHostServices(services);
        // The old server is kept so that TearDown can put it back.
        mPreviousServer = Zo::Messaging::SetMessageServer(&mServer);
        ASSERT_TRUE(SetWebHost(kWebApiHost, "webapi.test"));
        ASSERT_TRUE(SetWebHost(kWebPageHost, "www.test"));
        gNeighbourServices.mOnlinePlatform = &mPlatform;
        gNeighbourServices.mGameUI = &mGameUI;
        gNeighbourServices.mUILayouts = &mLayouts;
        gClientNeighbours.mUIWindows = &mWindows;
        mGameUI.mpWebBrowserScreens = &mScreens;
        // The three windows a panel looks up by id; a test copies this map and leaves one out to
        // make a lookup fail.
        mLayout.mWindows = {{kWebBrowserFrameId, &mFrame}, {kWebBrowserCaptionId, &mCaptionWindow},
                            {kWebBrowserContentId, &mContent}};
        SetWebPageSources(&mSources);
        const float content[4] = {10, 20, 409, 319};
        mContent.SetArea(content);
    }
    void TearDown() override
    {
        // A derived fixture shuts its system down or releases its window before it calls this,
        // while the services are still in place.
        SetWebPageSources(nullptr);
        gNeighbourServices = {};
        gClientNeighbours = {};
        Zo::Messaging::SetMessageServer(mPreviousServer);
        SetWebKitHostServices({});
        ClearWebAddresses();
        ClearAppDirectories();
    }
    ZoWebKit::HeadlessWebEngine& Engine()
    {
        // The cast holds because SetUp names the headless library as the engine. The engine is
        // dereferenced, so it must exist by then.
        return static_cast<ZoWebKit::HeadlessWebEngine&>(*GetWebKitHost().Engine());
    }
    // Sends a token message as the online platform does.
    void SendToken(const char* token)
    {
        // One parameter, the token text at index 0. The extra reference keeps the message alive
        // until after Send.
        auto* message = new OV::MessageBasicRC(0x08AEA025, 1);
        message->AddRef();
        message->SetStringParam(0, token);
        mServer.Send(0x08AEA025, message);
        message->Release();
    }
    // A request of the view, as its transport announces it; the headers it ends with.
    ZoWebKit::WebHeaderMap Request(cUIWebWindow& window, const std::u16string& url)
    {
        // Handlers change the job through the pointer in the message, and they have run when Send
        // returns, so its headers can be read right after.
        ZoWebKit::WebTransportJob job;
        job.uri.text = url;
        auto* message = new cWebViewNavigateMessage(window.GetView(), &job);
        message->AddRef();
        mServer.Send(kMsgWebViewRequestHeaders, message);
        message->Release();
        return job.requestHeaders;
    }

    Zo::Time::cManualClock mClock;
    // Puts mClock in place of the real clock while the fixture lives. It is declared after mClock
    // so that it is destroyed first.
    Zo::Time::cScopedClock mClockScope{mClock};
    Zo::Messaging::MessageServer mServer;
    Zo::Messaging::MessageServer* mPreviousServer = nullptr;
    // Must stay above the fakes: they take a reference to it when they are constructed, and
    // members are constructed in the order of declaration.
    cCallLog mLog;
    cFakeOnlinePlatform mPlatform{mLog};
    cFakeGameUI mGameUI{mLog};
    cFakeLayout mLayout{mLog};
    cFakeLayouts mLayouts{mLayout};
    cFakeWindowManager mWindows{mLog};
    cFakeBrowserScreens mScreens{mLog};
    cFakeUIWindow mFrame{mLog, "frame"};
    cFakeUIWindow mCaptionWindow{mLog, "caption"};
    cFakeUIWindow mContent{mLog, "content"};
    cScriptedSources mSources;
};
