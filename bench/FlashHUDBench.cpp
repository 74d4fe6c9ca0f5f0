// One frame of the in-level HUD: the gameplay UI with its six widgets on the headless kit and a
// scripted local player whose creature carries 16 modifiers.
//  - nothing changed since the last frame (no invoke but the per-frame swap cooldowns);
//  - every value changed (health, mana, stacks, membership, slot states, the active creature);
//  - against a plain loop that reads the same values from the same player.
#include "compat/flashkit/MovieStore.h"
#include "ui/flash/UIState.h"
#include "ui/flash/host/FlashUI.h"
#include "ui/flash/hud/GameplayUI.h"
#include "ui/flash/hud/tests/support/HudFakes.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr uint32_t kModifiers = 16;

struct cHudBench
{
    cHudBench()
    {
        for (const char* file : {"HUD_Base.swf", "HUD_ActionBar.swf", "HUD_Modifiers.swf", "HUD_NPCBar.swf",
                                 "HUD_PlayerDeck.swf", "HUD_SwapCreatures.swf"})
        {
            FlashKit::cMovieFixture movie;
            movie.mFile = file;
            kit.RegisterMovie(movie);
        }
        ui.Init(kit);
        for (int32_t slot : {0, 1, 2, 3, 6, 7, 8})
            game.SetSlotAbility(slot, uint32_t(slot + 1));
        for (uint32_t i = 0; i < kModifiers; ++i)
        {
            cHudModifier modifier;
            modifier.mKey = i + 1;
            modifier.mDefinitionId = 1001;
            modifier.mDurationMs = 10000;
            modifier.mStackCount = 1;
            game.mModifiers.push_back(modifier);
        }
        cGameplayUI::cServices services;
        services.mpUI = &ui;
        services.mpState = &state;
        services.mpWorld = &world;
        services.mpGame = &game;
        hud.reset(cGameplayUI::Create(services));
        for (const char* loaded : {"HarloActionBar.OnAbilitiesLoaded", "HarloPlayerDeck.OnCreatureCardsLoaded"})
            kit.CallFromMovie(loaded, {});
        hud->Update();
    }
    ~cHudBench()
    {
        cGameplayUI::Destroy(hud.release());
        ui.Shutdown();
    }
    // Every value the widgets send differs from the last frame's.
    void ChangeEverything(int64_t frame)
    {
        game.mHealth = double(frame % 100);
        game.mMana = double((frame + 7) % 50);
        game.mActive = int32_t(frame % 3);
        game.mCanSwap = (frame & 1) != 0;
        game.mCanAct = (frame & 1) != 0;
        for (cHudModifier& modifier : game.mModifiers)
            modifier.mStackCount = int32_t(frame % 5) + 1;
        game.mModifiers[0].mKey = uint32_t(1000 + frame);
        kit.ClearLog();
    }

    FlashKit::cMovieStore kit;
    cFlashUI ui;
    cUIState state;
    cRecordingHudWorld world;
    cScriptedHudGame game;
    std::unique_ptr<cGameplayUI> hud;
};

void BM_HudFrameUnchanged(benchmark::State& state)
{
    cHudBench bench;
    size_t calls = 0;
    for (auto _ : state)
    {
        bench.hud->Update();
        calls = bench.kit.Log().size();
        bench.kit.ClearLog();
    }
    state.counters["kit_calls"] = double(calls);
}
BENCHMARK(BM_HudFrameUnchanged);

void BM_HudFrameEverythingChanged(benchmark::State& state)
{
    cHudBench bench;
    int64_t frame = 0;
    for (auto _ : state)
    {
        bench.ChangeEverything(++frame);
        bench.hud->Update();
    }
    state.counters["kit_calls"] = double(bench.kit.Log().size());
}
BENCHMARK(BM_HudFrameEverythingChanged);

// The same reads without the widgets: vitals, the slots' abilities and states, the deck's
// stored values and cooldowns, and the modifier table.
void BM_PlainReadLoop(benchmark::State& state)
{
    cHudBench bench;
    IHudGame& game = bench.game;
    for (auto _ : state)
    {
        double sum = 0.0, h = 0, mh = 0, m = 0, mm = 0;
        game.GetCreatureVitals(h, mh, m, mm);
        sum += h / mh + m / mm;
        for (int32_t slot = 0; slot < 9; ++slot)
        {
            cHudAbility ability;
            if (game.GetAbility(game.GetAbilityId(slot), ability))
                sum += double(ability.mIconId) + (game.GetSlotState(slot) ? 1 : 0) + game.GetCooldownRemainingMs(slot);
        }
        for (int32_t deck = 0; deck < 3; ++deck)
        {
            game.GetStoredVitals(deck, h, mh, m, mm);
            sum += h / mh + game.GetSwapCooldownEndMs(deck);
        }
        std::vector<cHudModifier> modifiers;
        if (game.GetModifiers(modifiers))
            for (const cHudModifier& modifier : modifiers)
                sum += double(modifier.mStackCount);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_PlainReadLoop);

} // namespace

BENCHMARK_MAIN();
