// Fuzz target of the game UI's callbacks: the real game UI on the headless kit, then a sequence
// of movie calls, each naming a callback the game UI's screens register (or any text) with a
// random argument array of every value kind, through the Flash host's dispatch. Dialogs are
// opened between calls so their callbacks are live. No call may crash, misuse the kit or leave
// a reference behind when the game UI goes. The gameplay HUD (on a scripted local player) and
// the letterbox are made and destroyed between calls (the HUD with overhead bars and the
// match widgets on a scripted match, the game-over screen now and then), and the settings, level results and
// rewards screens shown. The global functions of every movie are called too.
#include "fuzz/FlashScreenBench.h"
#include "app/kernel/DirectPropertyList.h"
#include "ui/flash/hud/GameplayUI.h"
#include "ui/flash/hud/tests/support/HudFakes.h"
#include "ui/flash/hud/tests/support/HudMatchFakes.h"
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
    "HarloOverdrive.OnOverdriveClicked", "HarloOverdrive.GetOverdriveTitle", "HarloBeamOut.OnBeamOutClicked",
    "HarloHUDCatalysts.OnDragCatalystIntoSlot", "HarloHUDCatalysts.OnDragCatalystIntoWorld",
    "HarloScoreboard.OnCreatureCardsLoaded", "HarloGameOver.OnExitClicked", "0_HealthBar.OnHealthAndManaLoaded",
    "0_HealthBar.OnLoadComplete", "1_HealthBar.OnHealthAndManaLoaded", "HarloHUDTimer.OnLoadComplete",
    "HarloHUDCatalysts.OnLoadComplete", "HarloScoreboard.OnLoadComplete", "HarloGameOver.OnLoadComplete",
    // The inventory's callbacks carry no movie prefix.
    "OnCloseInventoryClicked", "OnNextPageClicked", "OnPrevPageClicked", "OnFilterTabClicked",
    "OnSubFilterTabClicked", "OnEquipToggleClicked", "OnSellClicked", "OnBuyClicked", "OnItemDoubleClick",
    "OnItemSelect", "RefreshScreen", "GetLootImage", "BuildLootTooltip", "GetEquipFilter", "OnInventoryTabClicked",
    "OnVendorTabClicked", "OnUpgradeTabClicked", "OnWeaponTabClicked", "OnStripPartsClicked", "OnSortSelected",
    "OnSearchFilterChanged", "GetScienceFilter", "GetSlotFilter", "GetInventoryTab", "HarloInventory.OnLoadComplete",
    // The global functions every movie may call.
    "Global.DisplayScreenAndHideOthers",
    "Global.QuitGame",
    "Global.GetAbilityName",
    "Global.GetAbilityManaCost",
    "Global.GetAbilityRange",
    "Global.GetAbilityCastTime",
    "Global.GetAbilityCooldown",
    "Global.GetAbilityDescription",
    "Global.IsDemo",
    "Global.IsRelease",
    "Global.GetCrystalInfo",
    "Global.ForceTranslateString",
    "Global.PlaySound",
    "Global.StopSound",
    "Global.SetGlobalAudioProperty",
    "Global.GetNumPartyMembers",
    "Global.GetPartyMemberNames",
    "Global.GetPartyMemberProgressions",
    "Global.GetUnlockAllCheat",
    "Global.OpenDevMenu",
    "Global.ShowRewards",
};
constexpr size_t kCallbackCount = sizeof kCallbacks / sizeof kCallbacks[0];
// The callbacks' arguments: texts up to 300 bytes, objects of the members they read.
const char* const kMembers[] = {"text", "value", "id", "name"};
constexpr size_t kTextLimit = 300;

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
                                 "Party.swf", "Inventory.swf"})
        {
            FlashKit::cMovieFixture movie;
            movie.mFile = file;
            movie.mCompletion = (bytes.Byte() & 1) ? FlashKit::eLoadCompletion::kNextAdvance
                                                   : FlashKit::eLoadCompletion::kAtOnce;
            kit.RegisterMovie(movie);
        }
        for (const char* file : {"HUD_Base.swf", "HUD_ActionBar.swf", "HUD_Modifiers.swf", "HUD_NPCBar.swf",
                                 "HUD_PlayerDeck.swf", "HUD_SwapCreatures.swf", "letterbox.swf", "HUD_OverDrive.swf",
                                 "HUD_XP.swf", "HUD_BeamOut.swf", "HUD_Timer.swf", "HUD_Crystals.swf", "HUD_Warning.swf",
                                 "teamStatusToggle.swf", "PvP_HUD_countdown.swf", "PvP_HUD_victoryDefeat.swf",
                                 "HUD_Toaster.swf", "HUD_Death.swf", "HUD_PlayerBar.swf", "HUD_HeadOverlay_NPCBar.swf"})
        {
            FlashKit::cMovieFixture movie;
            movie.mFile = file;
            if (std::strcmp(file, "HUD_Timer.swf") == 0)
                movie.mClips = {{"timerMC"}};
            kit.RegisterMovie(movie);
        }
        // The match widgets' game: a player in the arena with a crystal, another player, an
        // NPC and an ally under overhead bars, every display setting on.
        cScriptedHudMatch hudMatch;
        hudMatch.mLocal.mTeam = 1;
        hudMatch.mCrystalSlots = {{0, 2.0}};
        hudMatch.AddPlayer(0, 1, 100);
        hudMatch.AddPlayer(1, 2, 101);
        for (const char* setting : {"ShowMyHealthAndManaBars", "ShowAllyHealthAndManaBars", "ShowDamagedNPCHealthBars",
                                    "ShowEnemyNames", "ShowMyName", "ShowAllyNames"})
            hudMatch.mSettings[setting] = 1;
        for (uint32_t handle : {5u, 6u})
        {
            cHudBarObject object;
            object.mHasGraphics = object.mQualifies = object.mCombatantByte = true;
            object.mTeam = uint8_t(handle == 5 ? 2 : 1);
            object.mPlayerControlled = handle == 6;
            object.mHealth = 40;
            object.mMaxHealth = 100;
            object.mOverheadPoint[1] = 10.0f;
            hudMatch.mObjects[handle] = object;
        }
        AppPropertyList().SetBool(0x2BD37B54, true);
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
        services.mpHudMatch = &hudMatch;
        cGameUI* ui = cGameUI::Create(services);
        if (!ui)
            Abort("no game UI");
        // The signed-in screens: the inventory, shown and hidden with its key.
        ui->CreateSignedInScreens();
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
            {
                ui->EnsureGameplayScreen();
                if (cGameplayUI* hud = ui->GetGameplayUI())
                    hud->AddHealthBar(5 + (step & 1));
                ui->GetUIState()->mScoreboardHeld = (step >> 1) & 1;
            }
            // The game-over screen comes and goes.
            if ((step & 0x41) == 0x41)
                ui->CreateGameOverScreen();
            else if ((step & 0x81) == 0x80)
                ui->CloseGameOverScreen();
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
            if ((step & 0x4A) == 0x0A)
                ui->ToggleInventory();
            if ((step & 48) == 48)
                ui->ToggleGameMenu();
            else if (step & 32)
                ui->DisplayScreenAndHideOthers((step & 64)    ? kScreenSettings
                                               : (step & 128) ? kScreenRewards
                                                              : kScreenLevelResults);
            const std::string name = (step & 16) ? bytes.Text(40) : kCallbacks[bytes.Byte() % kCallbackCount];
            std::vector<FlashKit::cLoggedValue> arguments;
            for (uint8_t n = bytes.Byte() % 6; n > 0; --n)
                arguments.push_back(FuzzValue(bytes, 2, kMembers, kTextLimit));
            kit.CallFromMovie(name, arguments);
            ui->Update();
            CheckKit(kit);
        }
        cGameUI::Destroy(ui);
        AppPropertyList().SetBool(0x2BD37B54, false);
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
