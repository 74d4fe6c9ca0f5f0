// The match widgets, the game-over screen and the overhead bars on the movies of the data
// folder's UI package: the Flash UI started on the headless kit reads the container and every
// widget's movie from the package, and each widget reports loaded with the clips it reaches into.

#include "ui/flash/UIState.h"
#include "ui/flash/host/FlashUI.h"
#include "ui/flash/host/tests/support/PackageFlashUIFixture.h"
#include "ui/flash/hud/ActionBar.h"
#include "ui/flash/hud/ArenaWidgets.h"
#include "ui/flash/hud/Catalysts.h"
#include "ui/flash/hud/GameOverUI.h"
#include "ui/flash/hud/GameplayUI.h"
#include "ui/flash/hud/HUDElement.h"
#include "ui/flash/hud/HealthBars.h"
#include "ui/flash/hud/StatusWidgets.h"
#include "ui/flash/hud/tests/support/HudFakes.h"
#include "ui/flash/hud/tests/support/HudMatchFakes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using FlashKit::cLoggedValue;

class cHudSampleMoviesTest : public cPackageFlashUIFixture
{
protected:
    cUIState mState;
    cScriptedHudGame mGame;
    cScriptedHudMatch mMatch;
};

TEST_F(cHudSampleMoviesTest, EveryMatchWidgetLoadsItsMovieFromThePackage)
{
    std::vector<std::unique_ptr<cHUDElement>> widgets;
    widgets.push_back(std::make_unique<cOverdrive>(mUI, mState, &mGame, &mMatch));
    widgets.push_back(std::make_unique<cXPBar>(mUI, &mMatch));
    widgets.push_back(std::make_unique<cTimer>(mUI, &mMatch));
    widgets.push_back(std::make_unique<cWarningMessage>(mUI, &mGame, &mMatch));
    widgets.push_back(std::make_unique<cBeamOut>(mUI, &mMatch));
    widgets.push_back(std::make_unique<cCatalysts>(mUI, mState, &mMatch));
    widgets.push_back(std::make_unique<cScoreboard>(mUI, mState, &mMatch));
    widgets.push_back(std::make_unique<cCountdown>(mUI, mState, &mMatch));
    widgets.push_back(std::make_unique<cVictoryDefeat>(mUI, &mMatch));
    widgets.push_back(std::make_unique<cToaster>(mUI, mState));
    for (size_t i = 0; i < widgets.size(); ++i)
    {
        widgets[i]->Load(150 + int32_t(i));
        EXPECT_TRUE(mKit.IsMovieLoaded(widgets[i]->GetMovieName())) << widgets[i]->GetMovieName();
        EXPECT_TRUE(widgets[i]->GetMovieObject().IsObject()) << widgets[i]->GetMovieName();
    }
    // The scoreboard is loaded once its movie reports its cards drawn.
    ASSERT_EQ(widgets[6]->GetMovieName(), std::string("HarloScoreboard"));
    EXPECT_FALSE(widgets[6]->IsLoaded());
    mKit.CallFromMovie("HarloScoreboard.OnCreatureCardsLoaded", {});
    for (const auto& widget : widgets)
        EXPECT_TRUE(widget->IsLoaded()) << widget->GetMovieName();

    // The clips the XP bar and the clock write their texts into.
    mMatch.mLocal.mLevel = 4;
    mMatch.mGameMode = 3;
    mMatch.mMatchSeconds = 300;
    mMatch.mElapsedMs = 299500;
    for (const auto& widget : widgets)
        widget->Update();
    EXPECT_EQ(mKit.ReadMember("HarloHUDXPBar/xpNum1", "text").Text(), "\"4\"");
    EXPECT_EQ(mKit.ReadMember("HarloHUDTimer/timerMC", "text").Text(), "u\"00:01\"");

    for (const auto& widget : widgets)
    {
        widget->Unload();
        EXPECT_FALSE(mKit.IsMovieLoaded(widget->GetMovieName())) << widget->GetMovieName();
    }
}

TEST_F(cHudSampleMoviesTest, TheGameOverScreenLoadsItsMovieFromThePackage)
{
    cGameOverUI* screen = cGameOverUI::Create(&mUI, nullptr, &mMatch);
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->IsLoaded());
    EXPECT_TRUE(mKit.IsMovieLoaded("HarloGameOver"));
    mKit.CallFromMovie("HarloGameOver.OnExitClicked", {});
    EXPECT_EQ(mKit.FramesPlayed("HarloGameOver"), std::vector<std::string>{"outro"});
    cGameOverUI::Destroy(screen);
    EXPECT_FALSE(mKit.IsMovieLoaded("HarloGameOver"));
}

TEST_F(cHudSampleMoviesTest, ThePlayerAndNpcBarsLoadTheirMoviesFromThePackage)
{
    mMatch.mLocal.mTeam = 1;
    for (const char* name : {"ShowMyHealthAndManaBars", "ShowAllyHealthAndManaBars", "ShowDamagedNPCHealthBars",
                             "ShowEnemyNames", "ShowMyName", "ShowAllyNames"})
        mMatch.mSettings[name] = 1;
    auto object = [this](uint32_t handle, bool playerControlled) {
        cHudBarObject& made = mMatch.mObjects[handle];
        made.mHasGraphics = made.mQualifies = made.mCombatantByte = true;
        made.mTeam = 2;
        made.mPlayerControlled = made.mHasPlayerRecord = playerControlled;
        made.mOnlineId = handle * 10;
        made.mHealth = 50;
        made.mMaxHealth = 100;
    };
    object(1, true);
    mMatch.mNames[10] = "rival";
    object(2, false);
    cHealthBars bars(mUI, &mMatch);
    const uint32_t player = bars.Add(1), npc = bars.Add(2);
    ASSERT_NE(player, 0u);
    ASSERT_NE(npc, 0u);
    EXPECT_TRUE(mKit.IsMovieLoaded("0_HealthBar"));
    EXPECT_TRUE(mKit.IsMovieLoaded("1_HealthBar"));
    EXPECT_TRUE(bars.Find(player)->mMovieObject.IsObject());
    EXPECT_TRUE(bars.Find(npc)->mMovieObject.IsObject());
    // The player's movie holds the name plate: the name goes into it.
    EXPECT_EQ(mKit.ReadMember("0_HealthBar/playerNameMC/playerName", "text").Text(), "\"rival\"");
    EXPECT_EQ(mKit.LogTextsOf("SetPlayerControlled"),
              std::vector<std::string>{"0_HealthBar#movie.SetPlayerControlled(true, true)"});
    EXPECT_EQ(mKit.LogTextsOf("SetBarSize"), std::vector<std::string>{"1_HealthBar#movie.SetBarSize(0)"});

    // Each movie hands over its two bars and its size once drawn (64 x 10 and 48 x 8 here).
    mKit.CallFromMovie("0_HealthBar.OnHealthAndManaLoaded", {cLoggedValue::Object({}), cLoggedValue::Object({}),
                                                             cLoggedValue::Number(64), cLoggedValue::Number(10)});
    mKit.CallFromMovie("1_HealthBar.OnHealthAndManaLoaded", {cLoggedValue::Object({}), cLoggedValue::Object({}),
                                                             cLoggedValue::Number(48), cLoggedValue::Number(8)});
    EXPECT_EQ(bars.Find(player)->mBarWidth, 64);
    EXPECT_EQ(bars.Find(player)->mBarHeight, 10);
    EXPECT_EQ(bars.Find(npc)->mBarWidth, 48);
    EXPECT_EQ(bars.Find(npc)->mBarHeight, 8);
    bars.RemoveAll();
    EXPECT_FALSE(mKit.IsMovieLoaded("0_HealthBar"));
}

// The inventory's movie holds every clip the screen reaches into: both grids with their slots
// and page controls, the slots-filled text, the vendor header and the three DNA counters.
TEST_F(cHudSampleMoviesTest, TheInventoryMovieHoldsBothGridsAndTheCounters)
{
    bool loaded = false;
    auto onLoaded = [](void* handler, const char*, const FlashValue*, uint32_t) { *static_cast<bool*>(handler) = true; };
    ASSERT_TRUE(mUI.LoadMovie("Inventory.swf", "HarloInventory", 60, onLoaded, &loaded));
    EXPECT_TRUE(loaded);
    const std::string content = "HarloInventory/inventoryContent";
    std::vector<std::string> paths;
    for (int32_t s = 0; s < 24; ++s)
        paths.push_back(content + "/inventoryMC/slot" + std::to_string(s));
    for (int32_t s = 0; s < 15; ++s)
        paths.push_back(content + "/vendorMC/slot" + std::to_string(s));
    for (const char* grid : {"inventoryMC", "vendorMC"})
        for (const char* control : {"textPaginateMC/pageNumbers", "arrowPaginateMC1", "arrowPaginateMC2"})
            paths.push_back(content + "/" + grid + "/" + control);
    paths.push_back(content + "/inventoryMC/slotsFilledMC");
    paths.push_back(content + "/vendorMC/vendorHeaderMC");
    for (int32_t i = 1; i <= 3; ++i)
        paths.push_back(content + "/dnaEmptyMC" + std::to_string(i) + "/dnaCounterMC");
    for (const std::string& path : paths)
        EXPECT_GE(mKit.References(path), 0) << path;
    EXPECT_LT(mKit.References(content + "/inventoryMC/slot24"), 0) << "24 slots only";
    EXPECT_LT(mKit.References(content + "/vendorMC/slot15"), 0) << "15 slots only";
    mUI.UnloadMovie("HarloInventory");
    EXPECT_FALSE(mKit.IsMovieLoaded("HarloInventory"));
}

// The screens the front end loads at start load from the package; the chat's window clip,
// which the chat's calls go to, is in its movie.
TEST_F(cHudSampleMoviesTest, TheFrontEndsStartingMoviesLoadAndTheChatHoldsItsWindowClip)
{
    auto onLoaded = [](void*, const char*, const FlashValue*, uint32_t) {};
    const std::pair<const char*, const char*> movies[] = {{"HUD_Messages.swf", "HarloTextAlerts"},
                                                          {"Chat.swf", "HarloChat"},
                                                          {"Party.swf", "HarloParty"},
                                                          {"LoginScreen.swf", "HarloLoginScreen"}};
    for (const auto& [file, name] : movies)
    {
        ASSERT_TRUE(mUI.LoadMovie(file, name, 40, onLoaded, nullptr)) << file;
        EXPECT_TRUE(mKit.IsMovieLoaded(name)) << name;
    }
    EXPECT_GE(mKit.References("HarloChat/chatMC"), 0);
    for (const auto& [file, name] : movies)
        mUI.UnloadMovie(name);
}

} // namespace

namespace {

// Ten simulated minutes of the HUD at 30 frames a second on the package's movies, the kit not
// recording (as in the program): the kit's nodes, its log and the movies' script memory stay as
// they were after the first second.
TEST_F(cHudSampleMoviesTest, TenMinutesOfTheHudKeepTheKitsMemoryFlat)
{
    mKit.SetRecording(false);
    cActionBar bar(mUI, mState, &mGame);
    cXPBar xp(mUI, &mMatch);
    cTimer timer(mUI, &mMatch);
    for (const int32_t slot : {0, 2, 3, 6, 7, 8})
        mGame.SetSlotAbility(slot, uint32_t(10 + slot));
    bar.Load(151);
    xp.Load(152);
    timer.Load(153);
    ASSERT_TRUE(bar.IsLoaded() && xp.IsLoaded() && timer.IsLoaded());
    mMatch.mGameMode = 3;
    mMatch.mMatchSeconds = 900;
    size_t nodes = 0, scriptBytes = 0;
    for (int32_t frame = 0; frame < 30 * 600; ++frame)
    {
        // The first 2 s of every 20 s, and the last second, the scoreboard's key is held and the
        // player's creature is down (so the swap window is up): their movies come and go.
        const bool spell = frame % 600 < 60 || frame + 30 >= 30 * 600;
        mState.mScoreboardHeld = spell ? 1 : 0;
        mGame.mHealth = spell ? 0 : 100 - frame % 100;
        mGame.mMana = 50 - frame % 50;
        mGame.mRemainingMs = double(frame % 90) * 10.0;
        mGame.mTotalMs = 900;
        mGame.mCooldownsChanged = true;
        mMatch.mLocal.mXPFraction = double(frame % 300) / 300.0;
        mMatch.mLocal.mLevel = uint32_t(1 + frame / 1800);
        mMatch.mElapsedMs = int64_t(frame) * 1000 / 30;
        for (cHUDElement* widget : std::initializer_list<cHUDElement*>{&bar, &xp, &timer})
            widget->Update();
        mKit.AdvancePlayers(1.0f / 30.0f);
        mRenderer.BeginDisplay(0, FlashKit::cDisplayTarget{1024, 768, true}, FlashKit::cRenderRect{0, 0, 1024, 768});
        mKit.DrawPlayers(mRenderer, 1024, 768);
        mRenderer.EndDisplay();
        if (frame == 30)
        {
            nodes = mKit.NodeCount();
            scriptBytes = mKit.FindPlayer("HarloActionBar")->Script().BytesInUse();
        }
    }
    EXPECT_EQ(mKit.NodeCount(), nodes);
    EXPECT_TRUE(mKit.Log().empty());
    // The script's garbage comes and goes; it never holds more than twice what it held at first.
    EXPECT_LE(mKit.FindPlayer("HarloActionBar")->Script().BytesInUse(), 2 * scriptBytes + 64 * 1024);
    EXPECT_EQ(mKit.FindPlayer("HarloActionBar")->Script().BudgetStops(), 0u);
    // The last frame is 599.97 s in: 900 - 599 = 301 seconds left.
    EXPECT_EQ(mKit.FindPlayer("HarloHUDTimer")->Text("timerMC"), "05:01");
    bar.Unload();
    xp.Unload();
    timer.Unload();
}

// Ten simulated minutes of the whole in-level HUD (every widget a level makes, and two overhead
// bars) on the package's movies, with the deck's vitals, the modifiers, the crystals, the NPC bar's
// target and the bars' objects changing every frame, and the scoreboard and the swap window
// coming and going: the kit's nodes and its log stay as they were
// after the first second, and no movie's script memory grows past twice what it held then.
TEST_F(cHudSampleMoviesTest, TenMinutesOfTheWholeHudKeepTheKitsMemoryFlat)
{
    mKit.SetRecording(false);
    cRecordingHudWorld world;
    cGameplayUI::cServices services;
    services.mpUI = &mUI;
    services.mpState = &mState;
    services.mpWorld = &world;
    services.mpGame = &mGame;
    services.mpMatch = &mMatch;
    services.mEnableHealthBars = true;
    for (const int32_t slot : {0, 2, 3, 6, 7, 8})
        mGame.SetSlotAbility(slot, uint32_t(10 + slot));
    mGame.mTargets[5].mCombatant = true;
    mGame.mTargets[5].mMaxHealth = 200;
    mGame.mTargets[5].mDisplayName = u"Gnarl";
    mMatch.mGameMode = 3;
    mMatch.mMatchSeconds = 900;
    mMatch.mUnlocked = 4;
    mMatch.AddPlayer(0, 1, 10);
    mMatch.AddPlayer(1, 2, 20);
    mMatch.mLocal.mTeam = 1;
    for (const uint32_t handle : {5u, 6u})
    {
        cHudBarObject& object = mMatch.mObjects[handle];
        object.mHasGraphics = object.mQualifies = object.mCombatantByte = true;
        object.mTeam = uint8_t(handle == 5 ? 2 : 1);
        object.mPlayerControlled = object.mHasPlayerRecord = handle == 6;
        object.mMaxHealth = 100;
        object.mOverheadPoint[1] = 10.0f;
    }
    // Destroyed however the test ends.
    std::unique_ptr<cGameplayUI, void (*)(cGameplayUI*)> made(cGameplayUI::Create(services), &cGameplayUI::Destroy);
    cGameplayUI* hud = made.get();
    ASSERT_NE(hud, nullptr);
    ASSERT_EQ(hud->GetWidgets().size(), 16u);
    ASSERT_NE(hud->AddHealthBar(5), 0u);
    ASSERT_NE(hud->AddHealthBar(6), 0u);
    // Every movie the HUD shows: its widgets' and the two bars'.
    std::vector<std::string> movies;
    for (cHUDElement* widget : hud->GetWidgets())
        movies.emplace_back(widget->GetMovieName());
    movies.emplace_back("0_HealthBar");
    movies.emplace_back("1_HealthBar");
    size_t nodes = 0;
    std::vector<size_t> scriptBytes;
    for (int32_t frame = 0; frame < 30 * 600; ++frame)
    {
        // The first 2 s of every 20 s, and the last second, the scoreboard's key is held and the
        // player's creature is down (so the swap window is up): their movies come and go.
        const bool spell = frame % 600 < 60 || frame + 30 >= 30 * 600;
        mState.mScoreboardHeld = spell ? 1 : 0;
        mGame.mHealth = spell ? 0 : 100 - frame % 100;
        mGame.mMana = 50 - frame % 50;
        mGame.mActive = frame / 900 % 3;
        mGame.mRemainingMs = double(frame % 90) * 10.0;
        mGame.mTotalMs = 900;
        mGame.mCooldownsChanged = true;
        mGame.mNowMs = double(frame) * 1000.0 / 30.0;
        mGame.mFrameSeconds = 1.0 / 30.0;
        // A modifier comes every four seconds and lasts two.
        mGame.mModifiers.clear();
        if (frame % 120 < 60)
            mGame.mModifiers.push_back({uint32_t(1 + frame / 120 % 5), 7, int32_t(frame / 120 * 4000), 0, 2000, 1});
        mGame.mTargets[5].mHealth = double(200 - frame % 200);
        mMatch.mLocal.mXPFraction = double(frame % 300) / 300.0;
        mMatch.mLocal.mLevel = uint32_t(1 + frame / 1800);
        mMatch.mLocal.mOverdrive = double(frame % 100);
        mMatch.mElapsedMs = int64_t(frame) * 1000 / 30;
        mMatch.mFrameSeconds = 1.0 / 30.0;
        mMatch.mCrystalSlots[frame % 4] = double(frame % 7);
        mMatch.mObjects[5].mHealth = double(100 - frame % 100);
        mMatch.mObjects[6].mManaFraction = double(frame % 10) / 10.0;
        world.mFrameSeconds = 1.0f / 30.0f;
        hud->SetHoverObject(frame % 60 < 30 ? 5 : 0);
        hud->Update();
        world.mCalls.clear();
        mKit.AdvancePlayers(1.0f / 30.0f);
        mRenderer.BeginDisplay(0, FlashKit::cDisplayTarget{1024, 768, true}, FlashKit::cRenderRect{0, 0, 1024, 768});
        mKit.DrawPlayers(mRenderer, 1024, 768);
        mRenderer.EndDisplay();
        if (frame == 30)
        {
            nodes = mKit.NodeCount();
            for (const std::string& movie : movies)
            {
                FlashKit::cMoviePlayer* player = mKit.FindPlayer(movie);
                ASSERT_NE(player, nullptr) << movie;
                scriptBytes.push_back(player->Script().BytesInUse());
            }
        }
    }
    EXPECT_EQ(mKit.NodeCount(), nodes);
    EXPECT_TRUE(mKit.Log().empty());
    for (size_t i = 0; i < movies.size(); ++i)
    {
        FlashKit::cMoviePlayer* player = mKit.FindPlayer(movies[i]);
        ASSERT_NE(player, nullptr) << movies[i];
        EXPECT_LE(player->Script().BytesInUse(), 2 * scriptBytes[i] + 64 * 1024) << movies[i];
        EXPECT_EQ(player->Script().BudgetStops(), 0u) << movies[i];
    }
    made.reset();
    for (const std::string& movie : movies)
        EXPECT_FALSE(mKit.IsMovieLoaded(movie)) << movie;
}

} // namespace

namespace {

// The game-over movie's exit button (x 432-592, y 560-600 of the 1024 x 768 stage) takes a
// click: the screen asks to leave and plays its outro.
TEST_F(cHudSampleMoviesTest, TheGameOverScreensExitButtonTakesAClickAndPlaysTheOutro)
{
    cGameOverUI* screen = cGameOverUI::Create(&mUI, nullptr, &mMatch);
    ASSERT_NE(screen, nullptr);
    FlashKit::cMoviePlayer* player = mKit.FindPlayer("HarloGameOver");
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->CurrentFrame(""), 1u) << "stopped at its intro";
    EXPECT_FALSE(mUI.OnMouseDown(0, 300, 580, 0)) << "off the button";
    EXPECT_TRUE(mUI.OnMouseMove(0, 500, 580, 0));
    EXPECT_EQ(player->ButtonState("exitButton"), FlashKit::cMoviePlayer::eButtonState::kOver);
    EXPECT_TRUE(mUI.OnMouseDown(0, 500, 580, 0));
    EXPECT_TRUE(mUI.OnMouseUp(0, 500, 580, 0));
    EXPECT_TRUE(screen->IsExitRequested());
    EXPECT_EQ(player->CurrentFrame(""), 2u) << "the outro's first frame";
    mKit.AdvancePlayers(1.0f);
    EXPECT_EQ(player->CurrentFrame(""), 10u) << "eight frames a call at most";
    cGameOverUI::Destroy(screen);
}

} // namespace

namespace {

void ChatEntered(void* handler, const char*, const FlashValue* arguments, uint32_t count)
{
    if (count >= 1 && arguments[0].GetString())
        static_cast<std::vector<std::string>*>(handler)->push_back(arguments[0].GetString());
}

// The chat's movie shows the lines the game gives it, and a line typed into its entry field
// (x 12-396, y 732-752 of the stage) goes to the game with return.
TEST_F(cHudSampleMoviesTest, TheChatShowsItsLinesAndSendsWhatIsTyped)
{
    std::vector<std::string> sent;
    mUI.RegisterCallback(&sent, "HarloChat.OnMessageEntered", &ChatEntered);
    FlashValue clip;
    auto onLoaded = [](void* handler, const char*, const FlashValue* arguments, uint32_t count) {
        if (count >= 1)
            *static_cast<FlashValue*>(handler) = arguments[0];
    };
    ASSERT_TRUE(mUI.LoadMovie("Chat.swf", "HarloChat", 40, onLoaded, &clip));
    FlashValue chat;
    ASSERT_TRUE(clip.GetMember("chatMC", &chat));
    const FlashValue line[3] = {FlashValue("hello"), FlashValue(0.0), FlashValue("ana")};
    ASSERT_TRUE(chat.Invoke("DisplayChatMessage", nullptr, line, 3));
    FlashKit::cMoviePlayer* player = mKit.FindPlayer("HarloChat");
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->Text("chatMC/chatLog/line7"), "ana: hello");
    EXPECT_EQ(player->Text("chatMC/chatLog/line6"), "");

    EXPECT_FALSE(mUI.HasTextFocus());
    EXPECT_TRUE(mUI.OnMouseDown(0, 100, 742, 0));
    EXPECT_TRUE(mUI.HasTextFocus()) << "the movie told the game its field has the keyboard";
    for (const char16_t c : std::u16string(u"gg\r"))
        EXPECT_TRUE(mUI.OnChar(c));
    EXPECT_EQ(sent, std::vector<std::string>{"gg"});
    EXPECT_EQ(player->Text("chatMC/chatInput"), "") << "the field empties once sent";
    mUI.OnMouseDown(0, 700, 300, 0);
    EXPECT_FALSE(mUI.HasTextFocus());
    chat.Clear();
    clip.Clear();
    mUI.UnloadMovie("HarloChat");
    mUI.UnregisterCallback("HarloChat.OnMessageEntered");
}

} // namespace

namespace {

void LoginClicked(void* handler, const char*, const FlashValue* arguments, uint32_t count)
{
    auto& calls = *static_cast<std::vector<std::string>*>(handler);
    std::string line;
    for (uint32_t i = 0; i < count; ++i)
        line += std::string(i ? " " : "") + (arguments[i].GetString() ? arguments[i].GetString() : "?");
    calls.push_back(line);
}

// The sign-in movie (its panel at (312, 234) of the stage): the account and password typed into
// their fields, the button sends both, and the password leaves its field.
TEST_F(cHudSampleMoviesTest, TheSignInPanelSendsTheTypedAccountAndPassword)
{
    std::vector<std::string> calls;
    mUI.RegisterCallback(&calls, "HarloLoginScreen.OnLoginClicked", &LoginClicked);
    auto onLoaded = [](void*, const char*, const FlashValue*, uint32_t) {};
    ASSERT_TRUE(mUI.LoadMovie("LoginScreen.swf", "HarloLoginScreen", 40, onLoaded, nullptr));
    FlashKit::cMoviePlayer* player = mKit.FindPlayer("HarloLoginScreen");
    ASSERT_NE(player, nullptr);
    const auto type = [this](const char16_t* text) {
        for (const char16_t* c = text; *c; ++c)
            mUI.OnChar(*c);
    };
    // The account field at (356, 325)-(668, 347), the password's at (356, 385)-(668, 407).
    EXPECT_TRUE(mUI.OnMouseDown(0, 400, 335, 0));
    type(u"ana");
    EXPECT_TRUE(mUI.OnMouseDown(0, 400, 395, 0));
    type(u"s3cret");
    EXPECT_EQ(player->Text("loginPanel/account"), "ana");
    EXPECT_EQ(player->Text("loginPanel/password"), "s3cret");
    // The sign-in button at (462, 480)-(562, 512).
    mUI.OnMouseMove(0, 500, 495, 0);
    EXPECT_TRUE(mUI.OnMouseDown(0, 500, 495, 0));
    EXPECT_TRUE(mUI.OnMouseUp(0, 500, 495, 0));
    EXPECT_EQ(calls, std::vector<std::string>{"ana s3cret"});
    EXPECT_EQ(player->Text("loginPanel/password"), "");
    const FlashKit::cLoggedValue error[1] = {FlashKit::cLoggedValue::String("No such account")};
    EXPECT_TRUE(player->Invoke("DisplayError", {error[0]}));
    EXPECT_EQ(player->Text("loginPanel/error"), "No such account");
    mUI.UnloadMovie("HarloLoginScreen");
    mUI.UnregisterCallback("HarloLoginScreen.OnLoginClicked");
}

} // namespace
