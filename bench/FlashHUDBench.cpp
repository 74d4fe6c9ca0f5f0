// One frame of the in-level HUD: the gameplay UI with its six widgets on the headless kit and a
// scripted local player whose creature carries 16 modifiers.
//  - nothing changed since the last frame (no invoke but the per-frame swap cooldowns);
//  - every value changed (health, mana, stacks, membership, slot states, the active creature);
//  - against a plain loop that reads the same values from the same player, and against the
//    frame's job done plainly: the same reads and the same calls on the kit for what changed.
#include "compat/flashkit/MovieStore.h"
#include "ui/flash/UIState.h"
#include "ui/flash/host/FlashUI.h"
#include "ui/flash/hud/Buffs.h"
#include "ui/flash/hud/GameplayUI.h"
#include "ui/flash/hud/HUDElement.h"
#include "ui/flash/hud/tests/support/HudFakes.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace {

// The number of modifiers the scripted player carries. ChangeEverything replaces the key of one
// and the stack count of all of them.
constexpr uint32_t kModifiers = 16;

// The HUD under test with all it depends on. The services hand the HUD pointers to the members
// beside it, so the struct must stay in place while the HUD lives.
struct cHudBench
{
    cHudBench()
    {
        for (const char* file : {"HUD_Base.swf", "HUD_ActionBar.swf", "HUD_Modifiers.swf", "HUD_NPCBar.swf",
                                 "HUD_PlayerDeck.swf", "HUD_SwapCreatures.swf"})
        {
            // Movies are registered before the UI is initialised on the kit, and the HUD is
            // created after both.
            FlashKit::cMovieFixture movie;
            movie.mFile = file;
            kit.RegisterMovie(movie);
        }
        ui.Init(kit);
        // Slots 4 and 5 are left without an ability here; the plain HUD walks the same seven
        // slots. Ability ids are the slot plus one, so slot 6 holds ability 7.
        for (int32_t slot : {0, 1, 2, 3, 6, 7, 8})
            game.SetSlotAbility(slot, uint32_t(slot + 1));
        for (uint32_t i = 0; i < kModifiers; ++i)
        {
            cHudModifier modifier;
            // Keys run from 1 to 16 and tell the modifiers apart; all of them share one
            // definition.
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
        // Plays the part of the movies reporting that they have loaded, ahead of the first update.
        for (const char* loaded : {"HarloActionBar.OnAbilitiesLoaded", "HarloPlayerDeck.OnCreatureCardsLoaded"})
            kit.CallFromMovie(loaded, {});
        // The first frame sends the starting values, so later frames send what has changed since.
        hud->Update();
    }
    // Destroy takes the HUD over through release, so the unique_ptr does not delete it a second
    // time. The UI is shut down afterwards, because the widgets were built on it.
    ~cHudBench()
    {
        cGameplayUI::Destroy(hud.release());
        ui.Shutdown();
    }
    // Every value the widgets send differs from the last frame's.
    void ChangeEverything(int64_t frame)
    {
        // Each value differs from that of the frame before, which is all the HUD compares with:
        // health wraps from 99 to 0, the active creature cycles through 0, 1 and 2, and the two
        // flags flip each time.
        game.mHealth = double(frame % 100);
        game.mMana = double((frame + 7) % 50);
        game.mActive = int32_t(frame % 3);
        game.mCanSwap = (frame & 1) != 0;
        game.mCanAct = (frame & 1) != 0;
        for (cHudModifier& modifier : game.mModifiers)
            modifier.mStackCount = int32_t(frame % 5) + 1;
        // A new key on one modifier makes a membership change: the record under the old key has to
        // go and another be added. Numbering from 1000 keeps the new key clear of the other
        // modifiers' 2 to 16.
        game.mModifiers[0].mKey = uint32_t(1000 + frame);
        // Runs before the HUD's update in the same frame, so the calls that TimeFrames counts for
        // that frame are still in the log afterwards.
        kit.ClearLog();
    }

    FlashKit::cMovieStore kit;
    cFlashUI ui;
    cUIState state;
    cRecordingHudWorld world;
    cScriptedHudGame game;
    std::unique_ptr<cGameplayUI> hud;
};

// The kit calls of one frame are counted with the kit's log on; the timed frames run with it
// off, as the program runs the kit.
template <class tFrame>
void TimeFrames(benchmark::State& state, cHudBench& bench, tFrame frame)
{
    int64_t number = 0;
    bench.kit.ClearLog();
    // Frame 1 is run for its call count and the timed loop goes on from frame 2, so the numbers
    // given to ChangeEverything never repeat.
    frame(++number);
    // Read before the log is cleared and recording is switched off, since neither the log nor new
    // entries are available afterwards.
    const size_t calls = bench.kit.Log().size();
    bench.kit.ClearLog();
    bench.kit.SetRecording(false);
    for (auto _ : state)
        frame(++number);
    state.counters["kit_calls"] = double(calls);
}

void BM_HudFrameUnchanged(benchmark::State& state)
{
    cHudBench bench;
    // The frame number is not needed, because nothing in the game changes between updates.
    TimeFrames(state, bench, [&](int64_t) { bench.hud->Update(); });
}
BENCHMARK(BM_HudFrameUnchanged);

void BM_HudFrameEverythingChanged(benchmark::State& state)
{
    cHudBench bench;
    // The time to change the game's values is included. PlainFrames includes the same step, so the
    // two can be compared.
    TimeFrames(state, bench, [&](int64_t frame) {
        bench.ChangeEverything(frame);
        bench.hud->Update();
    });
}
BENCHMARK(BM_HudFrameEverythingChanged);

// The frame's job done plainly on the same kit: the same reads, each value kept as last sent,
// and for each that differs the call the widgets make, its arguments put straight into
// FlashValues on the widgets' movie objects: the action bar's vitals, ability data,
// cooldowns and slot states; the buffs' records by key, a changed stack sent alone and a
// changed membership as a new array of objects; the target bar hidden; the deck's index,
// cards and swap cooldowns.
class cPlainHud
{
public:
    // Borrows the movie objects that the HUD's widgets already opened, so both versions call the
    // same targets. The bench has to outlive this object, as the game and the kit are held by
    // reference.
    explicit cPlainHud(cHudBench& bench) : mGame(bench.game), mKit(bench.kit)
    {
        for (cHUDElement* widget : bench.hud->GetWidgets())
        {
            const std::string name = widget->GetMovieName();
            if (name == "HarloActionBar")
                mActionBar = widget->GetMovieObject();
            else if (name == cBuffs::kMovieName)
                mBuffs = widget->GetMovieObject();
            else if (name == "HarloNPCBar")
                mTargetClip = widget->GetMovieClip();
            else if (name == "HarloPlayerDeck")
                mDeck = widget->GetMovieObject();
        }
    }
    // All four movies have to be found. PlainFrames checks this first and skips with an error, as
    // timing calls on an empty value would mean nothing.
    bool Ready() const { return mActionBar.IsManaged() && mBuffs.IsManaged() && mTargetClip.IsManaged() && mDeck.IsManaged(); }

    void Frame()
    {
        const int32_t active = mGame.GetActiveDeckIndex();
        // Compared with the index of the last frame. mActive is not updated until the end of
        // Frame, because Deck makes the same comparison.
        const bool creatureChanged = active != mActive;
        double h = 0, mh = 0, m = 0, mm = 0;
        mGame.GetCreatureVitals(h, mh, m, mm);
        // Narrowed to float and widened again, so the value compared is exactly the value sent and
        // differences too small for a float cause no call.
        const double health = double(float(HudFraction(h, mh))), mana = double(float(HudFraction(m, mm)));
        if (health != mHealth)
            Call(mActionBar, "SetHealthPercent", {FlashValue(mHealth = health), FlashValue(creatureChanged)});
        if (mana != mMana)
            Call(mActionBar, "SetManaPercent", {FlashValue(mMana = mana), FlashValue(creatureChanged)});
        const bool canAct = mGame.CanAct();
        for (int32_t slot : {0, 1, 2, 3, 6, 7, 8})
        {
            cHudAbility ability;
            const uint32_t id = mGame.GetAbilityId(slot);
            if (!mGame.GetAbility(id, ability))
                continue;
            // The icon and text belong to the creature, so they are sent when it changes; slot 1
            // is left out.
            if (creatureChanged && slot != 1)
            {
                const std::string icon = mGame.GetIconKeyText(ability.mIconId);
                Call(mActionBar, "SetAbilityData",
                     {FlashValue(icon.c_str()), FlashValue(ability.mTextId.c_str()), FlashValue(double(slot))});
            }
            // A cooldown goes out when its ability record changed, or for slots 6 and up when the
            // creature changed. The last argument of the call is true in the second case alone.
            const bool changedRecord = mGame.TakeAbilityChanged(id);
            if (changedRecord || (creatureChanged && slot >= 6))
            {
                const double remaining = mGame.GetCooldownRemainingMs(id), total = mGame.GetCooldownTotalMs(id);
                Call(mActionBar, "SetAbilityCooldownPercent",
                     {FlashValue(double(slot)), FlashValue(total > 0.0 ? 1.0 - remaining / total : 0.0),
                      FlashValue(remaining), FlashValue(!changedRecord)});
            }
            // A slot counts as enabled when the creature can act and the slot itself is available;
            // if it cannot act, the slot is not asked.
            const bool visible = mGame.GetSlotState(slot), enabled = canAct && mGame.IsSlotAvailable(slot);
            if (visible != mSlotVisible[slot])
                Call(mActionBar, "SetAbilityVisibility", {FlashValue(double(slot)), FlashValue(mSlotVisible[slot] = visible)});
            if (enabled != mSlotEnabled[slot])
                Call(mActionBar, "SetAbilityEnabled", {FlashValue(double(slot)), FlashValue(mSlotEnabled[slot] = enabled)});
        }
        // Comes after the loop, once all slots have read their cooldown changes for this frame.
        mGame.ClearCooldownsChanged();
        Buffs();
        // Sent on each frame without comparing, so it counts among the calls of an unchanged
        // frame.
        FlashKit::cDisplayInfo hidden;
        hidden.mVisible = false;
        mTargetClip.SetDisplayInfo(hidden);
        Deck(active);
        // Stored last, so that everything above, Deck included, has seen the old index.
        mActive = active;
    }

private:
    // The arguments live in the initializer list until the call returns, so passing a pointer to
    // its first element is enough. The result is dropped.
    void Call(const FlashValue& object, const char* name, std::initializer_list<FlashValue> arguments)
    {
        FlashValue result;
        object.Invoke(name, &result, arguments.begin(), uint32_t(arguments.size()));
    }

    // Works in two passes: the first drops records whose modifier is gone, the second updates or
    // adds. A changed stack goes out as one small call, while a change of membership sends the
    // whole list again.
    void Buffs()
    {
        std::vector<cHudModifier> modifiers;
        // Without a modifier table the records stay as they are and nothing is sent.
        if (!mGame.GetModifiers(modifiers))
            return;
        const double now = mGame.GetSimTimeMs();
        bool changed = false;
        size_t kept = 0;
        // Compacts the records in place. kept never runs ahead of i, so no unread record is
        // overwritten. With keys 1, 2, 3 and key 1 gone, 2 moves to place 0 and 3 to place 1, and
        // the resize cuts off the old tail.
        for (size_t i = 0; i < mRecords.size(); ++i)
        {
            bool present = false;
            for (const cHudModifier& modifier : modifiers)
                present = present || modifier.mKey == mRecords[i].mModifierId;
            if (!present)
            {
                changed = true;
                continue;
            }
            mRecords[kept] = mRecords[i];
            // The movie addresses a modifier by its place in the list, so the index has to follow
            // the record when it moves.
            mRecords[kept].mIndex = int32_t(kept);
            ++kept;
        }
        mRecords.resize(kept);
        for (const cHudModifier& modifier : modifiers)
        {
            cHudAbility definition;
            // A modifier with no definition or no icon gets no record, so it does not appear in
            // the list and does not count as a change.
            if (!mGame.GetAbility(modifier.mDefinitionId, definition) || definition.mIconId == 0)
                continue;
            // Points into mRecords, which push_back may move. It is therefore used just in the
            // branch that ends with continue, before anything is added.
            cBuffs::cBuff* record = nullptr;
            for (cBuffs::cBuff& buff : mRecords)
                if (buff.mModifierId == modifier.mKey)
                    record = &buff;
            if (record)
            {
                if (record->mStackCount != modifier.mStackCount)
                {
                    record->mStackCount = modifier.mStackCount;
                    Call(mBuffs, "SetModifierCooldownPercent",
                         {FlashValue(double(record->mIndex)), FlashValue(double(record->mStackCount)),
                          FlashValue(cBuffs::Percent(*record, now)), FlashValue(cBuffs::Remaining(*record, now))});
                }
                continue;
            }
            // A new record goes to the end of the list. Its mIndex is filled in by the compaction
            // pass of the next call, ahead of the stack update that reads it.
            cBuffs::cBuff buff;
            buff.mModifierId = modifier.mKey;
            buff.mStackCount = modifier.mStackCount;
            buff.mDuration = modifier.mDurationMs;
            buff.mStartTime = modifier.mStartMs;
            buff.mIcon = mGame.GetIconKeyText(definition.mIconId);
            mRecords.push_back(buff);
            changed = true;
        }
        // Stops before any array or object is built, so a frame with the same membership costs no
        // allocation on the kit.
        if (!changed)
            return;
        FlashValue array;
        if (!mKit.CreateArray(array))
            return;
        array.SetArraySize(uint32_t(mRecords.size()));
        // Writes the objects in record order, so element i of the array is the place that later
        // stack updates name through mIndex.
        for (size_t i = 0; i < mRecords.size(); ++i)
        {
            FlashValue object;
            // If an object cannot be created its element is skipped and the rest keep their
            // places, so the indexes still match.
            if (!mKit.CreateObject(object))
                continue;
            object.SetMember("stackCount", FlashValue(double(mRecords[i].mStackCount)));
            object.SetMember("icon", FlashValue(mRecords[i].mIcon.c_str()));
            object.SetMember("cooldownPercent", FlashValue(cBuffs::Percent(mRecords[i], now)));
            object.SetMember("cooldownRemaining", FlashValue(cBuffs::Remaining(mRecords[i], now)));
            array.SetElement(uint32_t(i), object);
        }
        Call(mBuffs, "SetBuffData", {array});
    }

    // Takes the new index as a parameter and compares it with mActive, which still holds the last
    // frame's.
    void Deck(int32_t active)
    {
        if (active != mActive)
            Call(mDeck, "SetCurrentDeckIndex", {FlashValue(double(active))});
        const bool canSwap = mGame.CanSwap();
        const int32_t count = mGame.GetDeckCount();
        const double now = mGame.GetSimTimeMs(), length = mGame.GetSwapCooldownSeconds();
        for (int32_t i = 0; i < 3; ++i)
        {
            double h = 0, mh = 0, m = 0, mm = 0;
            // The active creature's values are read live and the other two from what is stored for
            // their places in the deck.
            if (i == active)
                mGame.GetCreatureVitals(h, mh, m, mm);
            else
                mGame.GetStoredVitals(i, h, mh, m, mm);
            const double health = HudFraction(h, mh), mana = HudFraction(m, mm);
            // A card is shown while its place is below the deck count: with two creatures, cards 0
            // and 1 are shown. Card 2 matches its initial false and causes no call.
            if ((i < count) != mCardVisible[i])
                Call(mDeck, "SetCreatureVisibility", {FlashValue(double(i)), FlashValue(mCardVisible[i] = i < count)});
            if (canSwap != mCardEnabled[i])
                Call(mDeck, "SetCreatureEnabled", {FlashValue(double(i)), FlashValue(mCardEnabled[i] = canSwap)});
            // The movie takes both values in one call, so a change in either sends both.
            if (health != mCardHealth[i] || mana != mCardMana[i])
                Call(mDeck, "SetCreatureHealthAndMana",
                     {FlashValue(double(i)), FlashValue(mCardHealth[i] = health), FlashValue(mCardMana[i] = mana)});
            // The time left is held at zero once the end has passed, then turned into a share of
            // the full length: 3,000 ms left of 6 seconds gives 3,000 * 0.001 / 6 = 0.5. It is
            // sent on each frame without comparing, and a length of zero sends 0.
            const double remaining = std::max(0.0, mGame.GetSwapCooldownEndMs(i) - now);
            Call(mDeck, "SetCreatureCooldownPercent",
                 {FlashValue(double(i)), FlashValue(length > 0.0 ? std::min(1.0, remaining * 0.001 / length) : 0.0)});
        }
    }

    IHudGame& mGame;
    FlashKit::cMovieStore& mKit;
    FlashValue mActionBar, mBuffs, mTargetClip, mDeck;
    // Matches no deck place and not even an index of -1, so the first frame counts as a change of
    // creature and sends the data tied to it.
    int32_t mActive = -2;
    double mHealth = -1, mMana = -1;
    // Nine entries because slots are used directly as indexes and run up to 8; those for 4 and 5
    // are not touched.
    bool mSlotVisible[9] = {}, mSlotEnabled[9] = {};
    // The modifiers in the order of the list last sent to the movie, carried from frame to frame.
    std::vector<cBuffs::cBuff> mRecords;
    bool mCardVisible[3] = {}, mCardEnabled[3] = {};
    double mCardHealth[3] = {-1, -1, -1}, mCardMana[3] = {-1, -1, -1};
};

// The plain frames after one untimed frame has sent every value once (as the HUD's first
// frame, made while the bench was built, has).
void PlainFrames(benchmark::State& state, bool changeEverything)
{
    // Declared before the plain HUD, which borrows from it and is therefore destroyed first.
    cHudBench bench;
    cPlainHud plain(bench);
    if (!plain.Ready())
    {
        state.SkipWithError("no movies");
        return;
    }
    // Starts from empty records and unset values, so this frame sends the full state. Without it,
    // the call count taken by TimeFrames would describe a first frame and not a steady one.
    plain.Frame();
    TimeFrames(state, bench, [&](int64_t frame) {
        if (changeEverything)
            bench.ChangeEverything(frame);
        plain.Frame();
    });
}

void BM_PlainHudFrameUnchanged(benchmark::State& state) { PlainFrames(state, false); }
BENCHMARK(BM_PlainHudFrameUnchanged);

void BM_PlainHudFrameEverythingChanged(benchmark::State& state) { PlainFrames(state, true); }
BENCHMARK(BM_PlainHudFrameEverythingChanged);

// The same reads without the widgets: vitals, the slots' abilities and states, the deck's
// stored values and cooldowns, and the modifier table.
void BM_PlainReadLoop(benchmark::State& state)
{
    cHudBench bench;
    IHudGame& game = bench.game;
    for (auto _ : state)
    {
        // All reads feed one sum that is handed to DoNotOptimize, so the compiler cannot drop any
        // of them as unused.
        double sum = 0.0, h = 0, mh = 0, m = 0, mm = 0;
        game.GetCreatureVitals(h, mh, m, mm);
        sum += h / mh + m / mm;
        // Goes over all nine slots, including 4 and 5, which hold no ability; a slot whose lookup
        // fails adds nothing.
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
        // A fresh vector in each iteration, as in cPlainHud::Buffs, so its allocation is part of
        // both measurements.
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
