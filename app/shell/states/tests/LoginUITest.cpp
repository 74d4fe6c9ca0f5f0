// The sign-in screen against scripted neighbours: the movie's life, the remembered account in
// the preferences' store, account creation in the browser or in the registration window, the
// web windows' first rectangle, web API errors, the password's short life and the legal pages.

#include "app/resources/AppDatabases.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/resources/PropertyGroupStore.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/PropertyManager.h"
#include "app/kernel/StringTable.h"
#include "app/resources/ResourceManager.h"
#include "app/shell/AppFramework.h"
#include "app/shell/states/LoginUI.h"
#include "app/shell/TrundleMode.h"
#include "app/script/modes/AppModeManager.h"
#include "app/script/modes/IAppMode.h"
#include "app/shell/states/tests/support/FakeNeighbours.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/text/TextEncoding.h"
#include "Core/AxlKernel/text/ZoVariant.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using Texts = std::vector<std::u16string>;
// The movie's name, which also prefixes its callbacks and methods, as in
// "HarloLoginScreen.InitData".
const std::string kMovie = "HarloLoginScreen";

// Serves the screen's string tables.
class cTextTables final : public ResourceManager
{
public:
    // The two error texts differ, so a test can tell from the text on screen which string the
    // login screen chose.
    cTextTables()
    {
        Add(cLoginUI::kInitTextTable, {{cLoginUI::kInitTextString, u"Welcome"}});
        Add(cLoginUI::kWebErrorTable,
            {{cLoginUI::kWebErrorUnavailableString, u"Service down"}, {cLoginUI::kWebErrorString, u"Web error"}});
    }
    ~cTextTables() override
    {
        for (auto& table : mTables)
            table.second->Release();
    }
    bool GetResource(const Zo::ResourceKey& key, IResourceObject** object, void*, IDatabase*, IResourceFactory*,
                     const Zo::ResourceKey*) override
    {
        // Tables are found by the instance id alone; the type is checked next and the group is
        // ignored. On failure the caller's pointer is left as it was.
        auto found = mTables.find(key.mInstance);
        if (key.mType != cStringTable::kTypeId || found == mTables.end())
            return false;
        // The caller gets a reference of its own, apart from the one this class releases in its
        // destructor.
        found->second->AddRef();
        *object = found->second;
        return true;
    }

private:
    void Add(uint32_t id, std::initializer_list<std::pair<uint32_t, const char16_t*>> strings)
    {
        auto* table = new cStringTable;
        for (const auto& entry : strings)
            table->SetString(entry.first, entry.second);
        table->SetResourceKey({id, cStringTable::kTypeId, cStringTable::kGroupId});
        mTables[id] = table;
    }
    std::map<uint32_t, cStringTable*> mTables;
};

// The preferences' backing store in memory: the entries of each written list by name.
class cMemoryGroupStore final : public IPropertyGroupStore
{
public:
    bool WriteList(cPropertyList& list, const char16_t* name) override
    {
        // Replaces what was kept under the name, so entries missing from the new list do not
        // linger. The copy outlives the list, as a file would.
        mLists[ConvertToString8(name)] = list.GetEntries();
        return true;
    }
    bool RemoveList(const char16_t* name) override
    {
        // Counts calls, also those that find no such list. The return value tells whether
        // something was removed.
        ++mRemoves;
        return mLists.erase(ConvertToString8(name)) == 1;
    }
    std::map<std::string, std::vector<PropertyEntry>> mLists;
    int mRemoves = 0;
};

// Drives the sign-in screen directly, without a state machine: tests call the movie's callbacks,
// run platform frames and update the screen themselves.
class LoginUITest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The globals are installed before a screen exists. TearDown destroys the screen first and
        // then takes them away, so the screen can still save and unregister while it closes.
        SetResourceManager(&mTables);
        mServer.Init();
        mPreviousServer = Zo::Messaging::SetMessageServer(&mServer);
        NewPropertyManager();
        RegisterPropertyGroupStore(kAppDatabasePreferences, &mStore);
        SetAppFramework(&mFramework);
        // Each page has its own address, so the address a window or the browser receives shows
        // which page was asked for.
        mFakes.mWeb.mPages = {{cLoginUI::kPageRegister, "http://site/web/orveltarngame/register"},
                              {cLoginUI::kPagePersona, "http://site/web/orveltarngame/persona"},
                              {cLoginUI::kPageResetPassword, "http://site/web/orveltarn/resetpassword"},
                              {cLoginUI::kPageNews, "http://site/web/orveltarn/alerts"}};
        mFakes.mPlatform.mHasHub = true;
        // The platform starts out connected here, so a single platform frame is enough to make the
        // login service ready in OpenScreen.
        mFakes.mPlatform.mConnected = true;
    }
    void TearDown() override
    {
        // Accepts null, which matters for tests that open no screen or have destroyed theirs and
        // cleared the pointer.
        DestroyLoginScreen(mScreen);
        // Both properties live in the program-wide list and would otherwise carry over into the
        // next test.
        AppPropertyList().RemoveProperty(InGameRegistrationPropertyId());
        AppPropertyList().RemoveProperty(LegalSiteHostPropertyId());
        SetAppFramework(nullptr);
        RegisterPropertyGroupStore(kAppDatabasePreferences, nullptr);
        SetPropertyManager(nullptr);
        mProperties->Release();
        Zo::Messaging::SetMessageServer(mPreviousServer);
        SetResourceManager(nullptr);
    }
    void NewPropertyManager()
    {
        // A second call plays the next run of the program: the old manager goes with its lists,
        // while mStore keeps what was written.
        if (mProperties)
        {
            // Taken out of the global before the release, so that the global does not point to a
            // manager that may be gone.
            SetPropertyManager(nullptr);
            mProperties->Release();
        }
        mProperties = new cPropertyManager(); // one reference
        SetPropertyManager(mProperties);
    }
    // A screen whose movie has loaded with a valid screen object, the login service ready.
    void OpenScreen()
    {
        // The order matters: the movie's callbacks exist once the screen is created, the load
        // hands over the screen object, and only then can starting the login tell the movie that
        // it is ready. The platform frame at the end announces the service.
        mScreen = CreateLoginScreen();
        ASSERT_TRUE(Flash().CompleteLoad(kMovie, {u"loader", u"[object LoginScreen]"}));
        StartLoginOnScreen(mScreen);
        mFakes.mPlatform.Frame();
        ASSERT_EQ(mFakes.mPlatform.mpScreen, mScreen);
    }
    cFakeFlashUI& Flash() { return mFakes.mUI.Flash(); }
    bool Call(const std::string& callback, const Texts& arguments = {})
    {
        return Flash().CallCallback(kMovie + "." + callback, arguments);
    }
    Texts LastInvoke(const std::string& method)
    {
        const auto invokes = Flash().InvokesOf(kMovie + "." + method);
        // The marker keeps a method that was not invoked apart from one invoked without arguments,
        // which gives an empty list.
        return invokes.empty() ? Texts{u"<none>"} : invokes.back();
    }
    void Send(uint32_t id, OV::MessageBasicRC* message)
    {
        // Holding a reference around the send lets a test pass a message straight from new and
        // forget about it.
        message->AddRef();
        mServer.Send(id, message);
        message->Release();
    }

    cTextTables mTables;
    Zo::Messaging::MessageServer mServer;
    Zo::Messaging::MessageServer* mPreviousServer = nullptr;
    cPropertyManager* mProperties = nullptr;
    cMemoryGroupStore mStore;
    cAppFramework mFramework;
    cFakeNeighbours mFakes;
    // Destroyed by TearDown. A test that destroys the screen itself sets this to null or opens a
    // new one, or it would be destroyed twice.
    cLoginUI* mScreen = nullptr;
};

TEST_F(LoginUITest, LoadsTheMovieAndTellsItWhenTheLoginMayStart)
{
    // Overrides the connected platform of SetUp, so that finishing the load is not enough to
    // report the login as ready.
    mFakes.mPlatform.mConnected = false;
    mScreen = CreateLoginScreen();
    // Index 0 means that loading the movie is the very first thing the screen does with its
    // neighbours.
    EXPECT_EQ(mFakes.mLog.Index("flash.load LoginScreen.swf HarloLoginScreen 225"), 0);
    for (const char* name : {"OnLoginClicked", "OnRememberAccountChanged", "OnCreateAccountClicked",
                             "OnForgotPasswordClicked", "DisplayNewsWindow", "HideRegistrationWindow", "DisplayToS",
                             "DisplayPrivacyPolicy", "OnAcceptToS"})
        EXPECT_TRUE(Flash().HasCallback(kMovie + "." + name)) << name;

    ASSERT_TRUE(Flash().CompleteLoad(kMovie, {u"loader", u"[object LoginScreen]"}));
    EXPECT_EQ(LastInvoke("InitData"), Texts{u"Welcome"});
    EXPECT_TRUE(Flash().InvokesOf(kMovie + ".SetReadyForLogin").empty()); // not connected yet

    // This step makes the movie ready and not the load: SetReadyForLogin was not invoked before it
    // and arrives with "true" after it.
    StartLoginOnScreen(mScreen);
    EXPECT_EQ(mFakes.mLog.Count("platform.startLogin"), 1u);
    EXPECT_EQ(LastInvoke("SetReadyForLogin"), Texts{u"true"});

    DestroyLoginScreen(mScreen);
    mScreen = nullptr;
    // The callbacks must go with the screen, or the movie could still call into an object that is
    // destroyed.
    EXPECT_FALSE(Flash().HasCallback(kMovie + ".OnLoginClicked"));
    EXPECT_EQ(mFakes.mLog.Count("flash.unload HarloLoginScreen"), 1u);
    EXPECT_EQ(mFakes.mLog.Count("platform.endLogin"), 1u);
    EXPECT_EQ(mFakes.mWeb.mEvents.back(), "TARN_local_UI_TIME_STOP TARN_UI_TIME_LOGIN");
}

// A mode that does nothing but count.
class cPlainMode final : public IAppMode
{
public:
    int32_t AddRef() override { return ++mCount; }
    // Only counts and does not delete at zero, because the modes are locals of the tests.
    int32_t Release() override { return --mCount; }
    bool Initialize() override { return true; }
    bool PostInitialize(AppModeManager*) override { return true; }
    bool Shutdown() override { return true; }
    bool Enter() override { return true; }
    void Exit() override {}

private:
    int32_t mCount = 1;
};

// The sign-in screen belongs to the game's mode: switching to another one (the editor, from the
// console) hides its movie and its news window, which would cover that mode's view, and coming
// back shows them as they were.
TEST_F(LoginUITest, AnotherApplicationModeHidesTheScreenUntilTheGamesModeComesBack)
{
    constexpr uint32_t kEditorModeId = 0x00DBDBA1;
    cPlainMode game, editor;
    AppModeManager* modes = new AppModeManager; // one reference, the test's
    modes->AddMode(&game, kTrundleModeId, "Trundle");
    modes->AddMode(&editor, kEditorModeId, "Editors");
    ASSERT_TRUE(modes->SetModeById(kTrundleModeId));
    OpenScreen();
    EXPECT_TRUE(Call("DisplayNewsWindow", {u"10", u"20", u"310", u"220"}));
    ASSERT_EQ(mFakes.mUI.mWebWindows.size(), 1u);
    const cFakeWebWindow& news = *mFakes.mUI.mWebWindows[0];
    ASSERT_TRUE(news.mVisible);

    ASSERT_TRUE(modes->SetModeById(kEditorModeId));
    EXPECT_FALSE(Flash().mVisible[cLoginUI::kMovieName]);
    EXPECT_FALSE(news.mVisible);
    // What the movie asks while hidden is kept for its return.
    EXPECT_TRUE(Call("HideRegistrationWindow"));
    // Hiding the registration normally brings the news back. Here the news window stays hidden, so
    // the current mode outweighs what the movie asks for.
    EXPECT_FALSE(news.mVisible);

    ASSERT_TRUE(modes->SetModeById(kTrundleModeId));
    EXPECT_TRUE(Flash().mVisible[cLoginUI::kMovieName]);
    // Visible again because the screen kept the wish for the news window apart from what was
    // actually shown.
    EXPECT_TRUE(news.mVisible);
    // Released while both modes are still in scope, as the manager was given pointers to them.
    modes->Release();
}

// The game's states run under the editor's frames too, so the screen may be made while the
// editor's mode is current: it starts hidden then.
TEST_F(LoginUITest, AScreenMadeUnderAnotherModeStartsHidden)
{
    constexpr uint32_t kEditorModeId = 0x00DBDBA1;
    cPlainMode game, editor;
    AppModeManager* modes = new AppModeManager; // one reference, the test's
    modes->AddMode(&game, kTrundleModeId, "Trundle");
    modes->AddMode(&editor, kEditorModeId, "Editors");
    ASSERT_TRUE(modes->SetModeById(kEditorModeId));
    // The mode was switched before the screen existed, so the screen cannot learn of it from the
    // switch. The installed manager is where it can look up the current mode.
    SetModeManager(modes);
    OpenScreen();
    EXPECT_FALSE(Flash().mVisible[cLoginUI::kMovieName]);
    ASSERT_TRUE(modes->SetModeById(kTrundleModeId));
    EXPECT_TRUE(Flash().mVisible[cLoginUI::kMovieName]);
    // The global is cleared before the release, so that it does not point to a manager that may be
    // gone.
    SetModeManager(nullptr);
    modes->Release();
}

TEST_F(LoginUITest, WithoutAScreenObjectNothingIsInvoked)
{
    mScreen = CreateLoginScreen();
    // The second argument stands for the movie's screen object. With "undefined" the movie counts
    // as loaded, but there is nothing to call methods on, so even InitData is left out.
    ASSERT_TRUE(Flash().CompleteLoad(kMovie, {u"loader", u"undefined"}));
    StartLoginOnScreen(mScreen);
    mFakes.mPlatform.Frame();
    EXPECT_TRUE(mScreen->IsMovieLoaded());
    EXPECT_TRUE(Flash().mInvokes.empty());
}

TEST_F(LoginUITest, DestroyingNoScreenStillStopsTheScreenTime)
{
    // With null there is no movie to unload, yet the stop event is still sent, and it is the only
    // one.
    DestroyLoginScreen(nullptr);
    EXPECT_EQ(mFakes.mWeb.mEvents, std::vector<std::string>{"TARN_local_UI_TIME_STOP TARN_UI_TIME_LOGIN"});
}

TEST_F(LoginUITest, ARememberedAccountKeepsOnlyTheNameAndFillsItOnTheNextStart)
{
    OpenScreen();
    EXPECT_EQ(mFakes.mWeb.mEvents.back(), "TARN_local_UI_TIME_START TARN_UI_TIME_LOGIN");
    // The screen fills the fields even with nothing remembered, using an empty name and password.
    EXPECT_EQ(LastInvoke("FillSavedLoginCredentials"), (Texts{u"", u""})); // nothing remembered yet
    EXPECT_TRUE(Call("OnRememberAccountChanged", {u"true"}));
    EXPECT_TRUE(Call("OnLoginClicked", {u"wren@example.org", u"s3cret"}));
    EXPECT_EQ(mFakes.mPlatform.mPasswords, std::vector<std::string>{"s3cret"});

    // A reference into the store's map, which stays valid while "login" is not erased. It is read
    // again below to build the next run's list.
    const auto& stored = mStore.mLists["login"];
    // One entry means the name alone: neither the password nor the ticked box is written.
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].mId, 0x040512EFu);
    EXPECT_EQ(stored[0].mValue.GetType(), kVariantTypeString8);
    // The cast only gives access to GetString8Ptr; the stored value is not changed.
    EXPECT_EQ(*const_cast<ZoVariant&>(stored[0].mValue).GetString8Ptr(), "wren@example.org");
    DestroyLoginScreen(mScreen);
    mScreen = nullptr;

    // The next run: the property manager finds the list the store kept.
    NewPropertyManager();
    auto* list = new cPropertyList;
    list->AddRef();
    for (const PropertyEntry& entry : stored)
        list->SetProperty(entry.mId, entry.mValue);
    mProperties->SetPropertyList(list, PropertyListInstanceOfName(u"login"), kAppDatabasePreferences);
    // Drops the test's own reference; from here on the manager's reference keeps the list alive.
    list->Release();
    // Both records are cleared, so that invokes from the first screen cannot satisfy the checks on
    // the second.
    Flash().mInvokes.clear();
    mFakes.mLog.Clear();
    OpenScreen();
    EXPECT_TRUE(mScreen->GetRememberAccount());
    const int check = mFakes.mLog.Index("flash.invoke HarloLoginScreen.CheckRememberAccount");
    const int fill = mFakes.mLog.Index("flash.invoke HarloLoginScreen.FillSavedLoginCredentials");
    ASSERT_GE(check, 0);
    // The box is ticked before the name is filled in. Since check is at least 0, this also proves
    // that the second invoke was logged at all.
    EXPECT_LT(check, fill);
    EXPECT_EQ(LastInvoke("FillSavedLoginCredentials"), (Texts{u"wren@example.org", u""}));
}

TEST_F(LoginUITest, UntickingRememberAccountRemovesTheList)
{
    auto* list = new cPropertyList;
    list->AddRef();
    mProperties->SetPropertyList(list, PropertyListInstanceOfName(u"login"), kAppDatabasePreferences);
    list->Release();
    // Puts a matching list into the store, so that the removal has something to erase.
    mStore.mLists["login"] = {};
    OpenScreen();
    // The list is empty, yet the account counts as remembered: the presence of the list is the
    // sign and not its content.
    ASSERT_TRUE(mScreen->GetRememberAccount());
    EXPECT_TRUE(Call("OnRememberAccountChanged", {u"false"}));
    EXPECT_TRUE(Call("OnLoginClicked", {u"wren", u"pw"}));
    // Checked after the login click, the point at which the screen saves or removes the remembered
    // account.
    EXPECT_EQ(mStore.mRemoves, 1);
    EXPECT_EQ(mStore.mLists.count("login"), 0u);
    DestroyLoginScreen(mScreen);
    OpenScreen();
    // The new screen uses the same property manager, so the list must have gone from there as well
    // as from the store.
    EXPECT_FALSE(mScreen->GetRememberAccount());
}

TEST_F(LoginUITest, ALoginClickBeforeTheServiceIsReadyDoesNothing)
{
    // Set before OpenScreen, whose platform frame would otherwise make the service ready.
    mFakes.mPlatform.mAnnounceService = false;
    OpenScreen();
    // True only says that the movie's callback was found and called. That the click had no effect
    // is shown by the two checks below.
    EXPECT_TRUE(Call("OnLoginClicked", {u"wren", u"pw"}));
    EXPECT_TRUE(mFakes.mPlatform.mPasswords.empty());
    EXPECT_FALSE(mScreen->HoldsPassword());
}

TEST_F(LoginUITest, ThePasswordIsWipedOnceTheSignInIsHandedOn)
{
    OpenScreen();
    EXPECT_TRUE(Call("OnLoginClicked", {u"wren", u"pw"}));
    // The password has to be kept past the click, because it is handed on with the name only after
    // the service has logged the player in.
    EXPECT_TRUE(mScreen->HoldsPassword());
    UpdateLoginScreen(mScreen); // not logged in yet
    EXPECT_TRUE(mScreen->HoldsPassword());
    mFakes.mPlatform.Frame(); // the service logs the player in
    UpdateLoginScreen(mScreen);
    // The second update shows that the hand-over happens once: one account pair and one
    // OnLoginSuccessful, although the player is still logged in.
    UpdateLoginScreen(mScreen);
    EXPECT_EQ(mFakes.mSharing.mAccounts, (std::vector<std::pair<std::string, std::string>>{{"wren", "pw"}}));
    EXPECT_FALSE(mScreen->HoldsPassword());
    EXPECT_TRUE(mScreen->IsLoginAnnounced());
    EXPECT_EQ(Flash().InvokesOf(kMovie + ".OnLoginSuccessful").size(), 1u);
}

TEST_F(LoginUITest, ShutdownWipesAPasswordNeverHandedOn)
{
    OpenScreen();
    EXPECT_TRUE(Call("OnLoginClicked", {u"wren", u"pw"}));
    ASSERT_TRUE(mScreen->HoldsPassword());
    // Called directly and not through DestroyLoginScreen, so that the screen still exists and can
    // be asked about the password.
    mScreen->Shutdown();
    EXPECT_FALSE(mScreen->HoldsPassword());
}

TEST_F(LoginUITest, ALoginErrorIsShownAndTheServiceStartsOver)
{
    // The scripted error is reported in the platform frame after the click, in place of a login.
    mFakes.mPlatform.mErrors = {u"00150001 : Wrong password"};
    OpenScreen();
    EXPECT_TRUE(Call("OnLoginClicked", {u"wren", u"bad"}));
    mFakes.mPlatform.Frame();
    EXPECT_EQ(LastInvoke("DisplayError"), Texts{u"00150001 : Wrong password"});
    // The service is started anew after the error, so that the player can try again.
    EXPECT_EQ(mFakes.mLog.Count("login.restart"), 1u);
    EXPECT_FALSE(mFakes.mPlatform.mLoggedIn);
}

TEST_F(LoginUITest, WithoutInGameRegistrationCreatingAnAccountOpensTheBrowser)
{
    OpenScreen();
    EXPECT_TRUE(Call("DisplayNewsWindow", {u"10", u"20", u"310", u"220"}));
    EXPECT_TRUE(Call("OnCreateAccountClicked", {u"0", u"0", u"400", u"300"}));
    // The in-game registration property is not set here, and without it the address goes to the
    // framework's queue for the browser.
    EXPECT_EQ(mFramework.GetUrlQueue(), std::vector<std::u16string>{u"http://site/web/orveltarngame/register"});
    ASSERT_EQ(mFakes.mUI.mWebWindows.size(), 1u); // the news window only
    EXPECT_TRUE(mFakes.mUI.mWebWindows[0]->mVisible);
}

TEST_F(LoginUITest, WithInGameRegistrationTheRegistrationWindowReplacesTheNews)
{
    AppPropertyList().SetProperty(InGameRegistrationPropertyId(), ZoVariant(true));
    OpenScreen();
    EXPECT_TRUE(Call("DisplayNewsWindow", {u"10", u"20", u"310", u"220"}));
    // The movie passes left, top, right and bottom as text. Only the difference is rounded: 405.6
    // - 5.4 = 400.2 gives 400, while rounding the edges first would give 406 - 5 = 401. The
    // position keeps its fraction.
    EXPECT_TRUE(Call("OnCreateAccountClicked", {u"5.4", u"6", u"405.6", u"306.5"}));
    EXPECT_TRUE(mFramework.GetUrlQueue().empty());
    ASSERT_EQ(mFakes.mUI.mWebWindows.size(), 2u);
    const cFakeWebWindow& registration = *mFakes.mUI.mWebWindows[1];
    EXPECT_EQ(registration.mWidth, 400); // round(405.6 - 5.4)
    EXPECT_EQ(registration.mHeight, 301); // round(306.5 - 6)
    EXPECT_FLOAT_EQ(registration.mLeft, 5.4f);
    EXPECT_TRUE(registration.mVisible);
    EXPECT_EQ(registration.mAddresses, std::vector<std::string>{"http://site/web/orveltarngame/register"});
    // Windows are listed in the order they were made, so index 0 is the news window, hidden while
    // the registration is open.
    EXPECT_FALSE(mFakes.mUI.mWebWindows[0]->mVisible);

    // The movie's hide: registration away, news back, the login in progress cancelled.
    EXPECT_TRUE(Call("HideRegistrationWindow"));
    EXPECT_FALSE(registration.mVisible);
    EXPECT_TRUE(mFakes.mUI.mWebWindows[0]->mVisible);
    EXPECT_EQ(mFakes.mLog.Count("platform.cancelLogin"), 1u);
}

TEST_F(LoginUITest, ASecondNewsRectangleOnlyReloadsThePage)
{
    OpenScreen();
    EXPECT_TRUE(Call("DisplayNewsWindow", {u"10", u"20", u"310", u"220"}));
    EXPECT_TRUE(Call("DisplayNewsWindow", {u"50", u"60", u"90", u"100"}));
    ASSERT_EQ(mFakes.mUI.mWebWindows.size(), 1u);
    const cFakeWebWindow& news = *mFakes.mUI.mWebWindows[0];
    // The first rectangle stays: 310 - 10 = 300 wide and 220 - 20 = 200 high. The second one would
    // have given 40 by 40.
    EXPECT_EQ(news.mWidth, 300);
    EXPECT_EQ(news.mHeight, 200);
    EXPECT_FLOAT_EQ(news.mLeft, 10.0f);
    EXPECT_FLOAT_EQ(news.mTop, 20.0f);
    // The second call still loads the page and shows the window again, so it is more than a call
    // that is ignored.
    EXPECT_EQ(news.mAddresses.size(), 2u);
    EXPECT_EQ(mFakes.mLog.Count("web1.show"), 2u);
}

TEST_F(LoginUITest, WithoutAWebEngineNoWindowIsMade)
{
    mFakes.mUI.mHasWebEngine = false;
    OpenScreen();
    EXPECT_TRUE(Call("DisplayNewsWindow", {u"10", u"20", u"310", u"220"}));
    // With no web engine the news window stays null, so showing, hiding and updating all have to
    // cope with null.
    SetLoginNewsWindowVisible(false);
    UpdateLoginScreen(mScreen);
    EXPECT_EQ(mScreen->GetNewsWindow(), nullptr);
}

TEST_F(LoginUITest, ThePersonaPageCarriesThePercentEncodedToken)
{
    // No callback brings a rectangle in this test, so the screen reads the four edges from the
    // movie: 600 - 100 = 500 wide and 450 - 50 = 400 high.
    Flash().mNumbers = {{"left", 100}, {"top", 50}, {"right", 600}, {"bottom", 450}};
    OpenScreen();
    // The token holds characters with a meaning in a query. Unencoded, "&" would start a new
    // parameter and "+" could be read as a space; here they become %26 and %2B.
    mScreen->ShowPersonaPage("a+b/c=&d x");
    ASSERT_EQ(mFakes.mUI.mWebWindows.size(), 1u);
    const cFakeWebWindow& registration = *mFakes.mUI.mWebWindows[0];
    EXPECT_EQ(registration.mWidth, 500);
    EXPECT_EQ(registration.mHeight, 400);
    EXPECT_EQ(registration.mAddresses,
              std::vector<std::string>{"http://site/web/orveltarngame/persona?regAuthToken=a%2Bb%2Fc%3D%26d%20x"});
    // The finishing page of an unknown id keeps the window and loads the query alone.
    mScreen->ShowFinishPage("t");
    EXPECT_EQ(registration.mAddresses.back(), "?regAuthToken=t");
}

TEST_F(LoginUITest, WebApiErrorsShowTheirTextAndEndTheLoginOrTheSession)
{
    struct Case
    {
        int32_t mCode;
        bool mLoginInProgress;
        const char16_t* mText;
        const char* mAction;
    };
    // The code picks only the text: 102 has its own string, 101 and 0 share the general one. What
    // follows depends on whether a login is in progress: it is cancelled if so, otherwise the
    // session is signed out.
    const Case cases[] = {{102, true, u"Service down", "platform.cancelLogin"},
                          {101, true, u"Web error", "platform.cancelLogin"},
                          {0, false, u"Web error", "client.signOut"}};
    OpenScreen();
    for (const Case& c : cases)
    {
        // One screen serves all cases, so the log is cleared for each; otherwise the second cancel
        // would be counted as two.
        mFakes.mLog.Clear();
        mFakes.mPlatform.mLoginInProgress = c.mLoginInProgress;
        auto* message = new OV::MessageBasicRC(kMessageWebApiError);
        message->SetInt32(0, c.mCode);
        Send(kMessageWebApiError, message);
        EXPECT_EQ(LastInvoke("DisplayError"), Texts{c.mText}) << c.mCode;
        EXPECT_EQ(mFakes.mLog.Count(c.mAction), 1u) << c.mCode;
    }
}

TEST_F(LoginUITest, ARegistrationEmailFillsTheNameAndClosesTheRegistration)
{
    AppPropertyList().SetProperty(InGameRegistrationPropertyId(), ZoVariant(true));
    OpenScreen();
    EXPECT_TRUE(Call("OnCreateAccountClicked", {u"0", u"0", u"400", u"300"}));
    auto* message = new OV::MessageBasicRC(kMessageRegistrationEmail);
    message->SetStringParam(0, "new@example.org");
    Send(kMessageRegistrationEmail, message);
    // Unlike the fill at the start of the screen, this one passes a third argument, "true", along
    // with the empty password.
    EXPECT_EQ(LastInvoke("FillSavedLoginCredentials"), (Texts{u"new@example.org", u"", u"true"}));
    EXPECT_FALSE(mFakes.mUI.mWebWindows[0]->mVisible);
    // A message of another layout is not read, but still closes the window.
    mFakes.mUI.mWebWindows[0]->SetVisible(true);
    // This message has no string set, so there is no address to take from it. The window was shown
    // again by hand, so that hiding it can be observed a second time.
    Send(kMessageRegistrationEmail, new OV::MessageBasicRC(kMessageRegistrationEmail));
    EXPECT_FALSE(mFakes.mUI.mWebWindows[0]->mVisible);
}

TEST_F(LoginUITest, TermsOfServiceAreAcceptedOrTheLoginCancelled)
{
    OpenScreen();
    mScreen->ShowTermsOfService(1, 2);
    EXPECT_EQ(LastInvoke("ShowToSDialog"), Texts{});
    EXPECT_TRUE(Call("OnAcceptToS", {u"true"}));
    EXPECT_EQ(mFakes.mLog.Count("login.acceptToS"), 1u);
    // Declining cancels the login and does not count as accepting; the single acceptToS above came
    // from "true".
    EXPECT_TRUE(Call("OnAcceptToS", {u"false"}));
    EXPECT_EQ(mFakes.mLog.Count("platform.cancelLogin"), 1u);
}

TEST_F(LoginUITest, ExternalPagesGoThroughTheFramework)
{
    const std::string host = "legal.example";
    ZoVariant value;
    value.SetString8(&host);
    AppPropertyList().SetProperty(LegalSiteHostPropertyId(), value);
    OpenScreen();
    // This page comes whole from the web pages set up in SetUp, while the two legal pages are
    // built from the host property.
    EXPECT_TRUE(Call("OnForgotPasswordClicked"));
    EXPECT_TRUE(Call("DisplayToS"));
    EXPECT_TRUE(Call("DisplayPrivacyPolicy"));
    const auto& queue = mFramework.GetUrlQueue();
    ASSERT_EQ(queue.size(), 3u);
    EXPECT_EQ(queue[0], u"http://site/web/orveltarn/resetpassword");
    // rfind with position 0 tests whether the address starts with the text. The rest depends on
    // the locale, which the address test below covers.
    EXPECT_EQ(queue[1].rfind(u"http://legal.example/legalapp/WEBTERMS/", 0), 0u);
    EXPECT_EQ(queue[2].rfind(u"http://legal.example/legalapp/WEBPRIVACY/", 0), 0u);
}

TEST(LoginUIAddresses, LegalPagesNameCountryThenLanguage)
{
    struct Case
    {
        const char16_t* mLocale;
        const char16_t* mAddress;
    };
    // "en-gb" becomes gb/en, so the two parts change places. "fr" has no country and uses the
    // language for both, and "x", too short for a language, falls back to us/en.
    const Case cases[] = {{u"en-gb", u"http://h/legalapp/WEBTERMS/gb/en/PC/Quillmoor"},
                          {u"de-de", u"http://h/legalapp/WEBTERMS/de/de/PC/Quillmoor"},
                          {u"fr", u"http://h/legalapp/WEBTERMS/fr/fr/PC/Quillmoor"},
                          {u"x", u"http://h/legalapp/WEBTERMS/us/en/PC/Quillmoor"}};
    // The address is built by a static function from its arguments alone, so this test needs
    // neither a screen nor the fixture.
    for (const Case& c : cases)
        EXPECT_EQ(cLoginUI::LegalPageAddress(u"/legalapp/WEBTERMS/%s/%s/PC/Quillmoor", u"h", c.mLocale), c.mAddress);
}

} // namespace
