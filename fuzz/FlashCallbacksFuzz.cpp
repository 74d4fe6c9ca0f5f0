// Fuzz target of the game UI's callbacks: the real game UI on the headless kit, then a sequence
// of movie calls, each naming a callback the game UI's screens register (or any text) with a
// random argument array of every value kind, through the Flash host's dispatch. Dialogs are
// opened between calls so their callbacks are live. No call may crash, misuse the kit or leave
// a reference behind when the game UI goes. The gameplay HUD (on a scripted local player) and
// the letterbox are made and destroyed between calls, and the settings, level results and
// rewards screens shown.
#include "fuzz/FlashScreenBench.h"
#include "ui/flash/hud/tests/support/HudFakes.h"
#include "ui/flash/manager/GameUI.h"
#include "ui/flash/manager/tests/support/GameUIFakes.h"
#include "ui/flash/screens/DialogBoxUI.h"
#include "ui/flash/screens/RewardsUI.h"
#include "ui/flash/screens/TextAlerts.h"

namespace {

const char* const kCallbacks[] = {
    "HarloDialogBox.OnDialogResult", "HarloDialogBox.OnLoadComplete", "HarloTextAlerts.OnLoadComplete",
    "HarloChat.OnMessageEntered",    "HarloChat.OnTextChanged",       "HarloChat.ShowFriends",
    "HarloChat.GetChatSettings",     "HarloChat.SaveChatSettings",    "HarloChat.OnLoadComplete",
    "RequestArenaResults",           "OnContinueClicked",             "HarloArenaResults.OnLoadComplete",
    "TextInputFocus",
    "HarloActionBar.OnAbilityClicked", "HarloActionBar.OnAbilitiesLoaded", "Buffs.GetModifierTooltipInfo",
    "HarloPlayerDeck.OnCreatureCardsLoaded", "HarloPlayerDeck.OnCreatureClicked",
    "HarloCardSelect.OnCreatureCardsLoaded", "HarloCardSelect.OnCreatureCardClicked",
    "HarloHUDBase.OnLoadComplete", "HarloActionBar.OnLoadComplete", "HarloHUDBuffs.OnLoadComplete",
    "HarloNPCBar.OnLoadComplete", "HarloPlayerDeck.OnLoadComplete", "HarloCardSelect.OnLoadComplete",
    "HarloLetterbox.OnLoadComplete",
    "Options.Brightness",            "Options.VolumeChanged",         "Options.SpeakerModeChanged",
    "Options.SoundQualityChanged",   "Options.VadirVOToggled",        "Options.MuteAllToggled",
    "Options.GetGameSettings",       "Options.GetGraphicsSettings",   "Options.GetAudioSettings",
    "Options.SaveSettings",          "Options.Close",                 "HarloTarnSettings.OnLoadComplete",
    "RequestLevelResults",           "HarloLevelResults.OnLoadComplete", "Rewards.GetData",
    "Rewards.Closed",                "HarloRewardsUI.OnLoadComplete", "OptionsMM.ShouldEnableAbort",
    "OptionsMM.Closed",              "HarloOptionsUI.OnLoadComplete", "HarloParty.LeaveParty",
    "HarloPartyMember0.OnCreatureCardLoaded", "HarloPartyMember1.KickFromParty", "HarloParty.OnLoadComplete",
};
constexpr size_t kCallbackCount = sizeof kCallbacks / sizeof kCallbacks[0];
const char* const kMembers[] = {"text", "value", "id", "name"};

FlashKit::cLoggedValue Value(cFuzzBytes& bytes, int32_t depth)
{
    using FlashKit::cLoggedValue;
    switch (bytes.Byte() % 8)
    {
    case 1:
        return cLoggedValue::Null();
    case 2:
        return cLoggedValue::Boolean((bytes.Byte() & 1) != 0);
    case 3:
        return cLoggedValue::Number(bytes.Double());
    case 4:
        return cLoggedValue::String(bytes.Text(300));
    case 5:
        return cLoggedValue::StringW(bytes.Text(64));
    case 6:
    {
        std::vector<cLoggedValue> elements;
        for (uint8_t n = bytes.Byte() % 4; depth > 0 && n > 0; --n)
            elements.push_back(Value(bytes, depth - 1));
        return cLoggedValue::Array(elements);
    }
    case 7:
    {
        std::vector<std::pair<std::string, cLoggedValue>> members;
        for (uint8_t n = bytes.Byte() % 4; depth > 0 && n > 0; --n)
            members.emplace_back(kMembers[bytes.Byte() % 4], Value(bytes, depth - 1));
        return cLoggedValue::Object(members);
    }
    default:
        return cLoggedValue::Undefined();
    }
}

void Abort(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

void CheckKit(const FlashKit::cMovieStore& kit)
{
    for (const std::string& misuse : kit.Misuses())
        std::fprintf(stderr, "misuse of the Flash kit: %s\n", misuse.c_str());
    if (!kit.Misuses().empty())
        Abort("the game UI misused the kit");
}

void Answer(void* context, int32_t) { ++*static_cast<int32_t*>(context); }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 8192)
        return 0;
    cFakeNeighbours fakes;
    Zo::Messaging::MessageServer server;
    server.Init();
    Zo::Messaging::MessageServer* previousServer = Zo::Messaging::SetMessageServer(&server);
    auto* preferences = new cPropertyList;
    preferences->AddRef();
    SetPreferences(preferences);
    SetFrontEndTextSource(&FixtureTexts);
    {
        FlashKit::cMovieStore kit;
        for (const auto& [file, movie] : ScreenMovies())
            kit.RegisterMovie(movie);
        cFuzzBytes bytes(data, size);
        for (const char* file : {cDialogBoxUI::kMovieFile, cTextAlerts::kMovieFile, "Options.swf", "PlanetResults.swf",
                                 cRewardsUI::kMovieFile, "OptionsMM.swf",
                                 "Party.swf"})
        {
            FlashKit::cMovieFixture movie;
            movie.mFile = file;
            movie.mCompletion = (bytes.Byte() & 1) ? FlashKit::eLoadCompletion::kNextAdvance
                                                   : FlashKit::eLoadCompletion::kAtOnce;
            kit.RegisterMovie(movie);
        }
        for (const char* file : {"HUD_Base.swf", "HUD_ActionBar.swf", "HUD_Modifiers.swf", "HUD_NPCBar.swf",
                                 "HUD_PlayerDeck.swf", "HUD_SwapCreatures.swf", "letterbox.swf"})
        {
            FlashKit::cMovieFixture movie;
            movie.mFile = file;
            kit.RegisterMovie(movie);
        }
        cUILog log;
        cScriptedGameUIWorld world(log);
        cRecordingHudWorld hudWorld;
        cScriptedHudGame hudGame;
        hudGame.SetSlotAbility(2, 20, 3);
        hudGame.mCards[0].mImage = "card0";
        hudGame.mModifiers.push_back(cHudModifier{1, 1020, 0, 0, 1000, 1});
        cGameUIServices services;
        services.mpKit = &kit;
        services.mpWorld = &world;
        services.mpHudWorld = &hudWorld;
        services.mpHudGame = &hudGame;
        cGameUI* ui = cGameUI::Create(services);
        if (!ui)
            Abort("no game UI");
        int32_t answers = 0;
        for (int32_t call = 0; call < 24 && !bytes.Empty(); ++call)
        {
            const uint8_t step = bytes.Byte();
            if (step & 1)
                ui->ShowDialogBox(u"T", u"X", step % 4, false, (step & 2) != 0, (step & 4) ? &Answer : nullptr,
                                  &answers);
            if (step & 8)
                kit.Advance();
            if (step & 32)
                ui->EnsureGameplayScreen();
            if (step & 64)
                ui->ReleaseGameplayScreen();
            if (step & 128)
                ((step & 2) ? ui->CloseLetterbox() : ui->CreateLetterbox()), ui->UpdateHoverPanel(step & 4 ? 9 : 0);
            // The settings and the level results screens shown now and then, so their
            // callbacks are live.
            // Party members come and go, so cards and their names change hands.
            if ((step & 6) == 6)
                ui->PartyUIAddMember(step % 5, u"member");
            else if ((step & 6) == 2)
                ui->PartyUIRemoveMember(step % 5);
            if ((step & 48) == 48)
                ui->ToggleGameMenu();
            else if (step & 32)
                ui->DisplayScreenAndHideOthers((step & 64)    ? kScreenSettings
                                               : (step & 128) ? kScreenRewards
                                                              : kScreenLevelResults);
            const std::string name = (step & 16) ? bytes.Text(40) : kCallbacks[bytes.Byte() % kCallbackCount];
            std::vector<FlashKit::cLoggedValue> arguments;
            for (uint8_t n = bytes.Byte() % 6; n > 0; --n)
                arguments.push_back(Value(bytes, 2));
            kit.CallFromMovie(name, arguments);
            ui->Update();
            CheckKit(kit);
        }
        cGameUI::Destroy(ui);
        CheckKit(kit);
        // The game UI's Flash UI held the container too: nothing is left.
        if (kit.TotalReferences() != 0)
        {
            std::fprintf(stderr, "left behind: %d references\n", kit.TotalReferences());
            std::abort();
        }
    }
    SetFrontEndTextSource(nullptr);
    SetPreferences(nullptr);
    preferences->Release();
    Zo::Messaging::SetMessageServer(previousServer);
    return 0;
}
