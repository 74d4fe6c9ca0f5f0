/*
 * Shows the results of a level in a Flash movie and reports them as telemetry. SetResults stores
 * the server's record, logs the local player's figures and looks up the account of each slot; it
 * draws nothing. Load registers the callbacks and starts the movie, which asks for its contents
 * through RequestLevelResults, and FillResults then writes the stored record into it. A click on
 * continue only sets a flag, which UpdateContinue later turns into an unload. Objectives and
 * player names come through two replaceable function pointers.
 */
#include "ui/flash/screens/LevelResultsUI.h"

#include "app/kernel/AppLog.h"
#include "app/kernel/FrontEndText.h"
#include "app/kernel/NeighbourServices.h"
#include "app/shell/states/ObjectiveTracker.h"
#include "client/IClientSimulator.h"
#include "client/IGameClient.h"
#include "data/descriptors/tables/GlobalDefinitions.h"
#include "gameplay/IGameplayData.h"
#include "simulator/core/GameSimulator.h"
#include "simulator/core/SimPlayer.h"
#include "simulator/globaldata/TarnGlobalData.h"
#include "src/online/IOnlinePlatform.h"
#include "ui/flash/FlashScreenServices.h"
#include "ui/flash/host/FlashScreenSupport.h"
#include "ui/flash/host/FlashUI.h"
#include "ui/flash/host/FlashValueHelpers.h"
#include "web/IWebServices.h"

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <string>

namespace {

// Names without handlers, as needed for unregistering. Load takes its names from here by position,
// so both lists stay the same and the order matters.
const FlashCallbackEntry kCallbackNames[] = {{nullptr, "RequestLevelResults"}, {nullptr, "OnContinueClicked"}};

// The game's objectives in id order, with their definitions.
std::vector<cLevelResultsUI::cObjective> GameObjectives()
{
    std::vector<cLevelResultsUI::cObjective> objectives;
    IGameClient* client = gNeighbourServices.mGameClient;
    cObjectiveTracker* tracker = client ? client->GetObjectiveTracker() : nullptr;
    if (!tracker)
        return objectives;
    // An objective without a definition is still added, but with no name or text; WalkObjectives
    // passes over it.
    tracker->ForEachObjective([&](const cTrackedObjective& entry) {
        cLevelResultsUI::cObjective objective;
        objective.mId = entry.mId;
        std::copy(std::begin(entry.mStates), std::end(entry.mStates), objective.mStates);
        if (const OV::objective* definition = OV::TarnGlobalData::FindObjective(entry.mId))
        {
            objective.mDefined = true;
            objective.mShared = definition->mGroupObjective;
            // A required objective (the exit, the boss) is the level's own and stays out of the
            // results, as it does out of the planet summary's counts.
            objective.mHidden = definition->mRequiredObjective;
            // The length is bounded by the array, since a name that fills it has no terminator.
            objective.mName.assign(definition->mNamespace,
                                   strnlen(definition->mNamespace, sizeof definition->mNamespace));
            tracker->FormatObjectiveText(definition->mDescriptionText, 0, entry, objective.mText);
        }
        objectives.push_back(std::move(objective));
    });
    // WalkObjectives stops once it has enough objectives, so this order decides which ones are
    // shown.
    std::sort(objectives.begin(), objectives.end(), [](const auto& a, const auto& b) { return a.mId < b.mId; });
    return objectives;
}

// Never null, as SetObjectiveSource puts the default back when given null; it is therefore called
// without a check. gNameSource follows the same rule.
cLevelResultsUI::ObjectiveSource gObjectiveSource = &GameObjectives;

std::string PlatformName(uint64_t accountId)
{
    nOrvelNet::IOnlinePlatform* platform = gNeighbourServices.mOnlinePlatform;
    const char* name = platform ? platform->GetUserName(accountId) : nullptr;
    // A std::string can't be built from a null pointer, so an unknown name becomes an empty one.
    return name ? name : "";
}

cLevelResultsUI::NameSource gNameSource = &PlatformName;

// The local player's index, or -1 outside 0-3.
int32_t LocalIndex()
{
    IGameClient* client = gNeighbourServices.mGameClient;
    // Without a game client this is player 0, not -1. The index is unsigned, so a value such as
    // 0xFFFFFFFF also fails the range test below.
    const uint32_t index = client ? client->GetLocalTeamIndex() : 0;
    return index < kLevelResultsSlots ? int32_t(index) : -1;
}

// Drops the value when there are no web services or they have no telemetry.
void LogNumber(const char* name, int32_t value)
{
    IWebServices* web = gNeighbourServices.mWebServices;
    if (ITelemetry* telemetry = web ? web->GetTelemetry() : nullptr)
        telemetry->LogValue(name, value);
}

// The objectives shown and counted: at most three with a definition that is not hidden.
struct cObjectiveWalk
{
    std::vector<const cLevelResultsUI::cObjective*> mShown;
    std::vector<int32_t> mStates;
    // Indexed directly by state; only 2, 3 and 4 are ever counted, so the first two stay 0.
    int32_t mCounts[5] = {};
};

// Used by both SetResults and FillResults, so the log and the screen choose and count objectives
// by the same rules. mShown points into objectives, which must outlive the result. Shown states of
// 2, 4 and 1 give one count each for 2 and 4, and none for 1.
cObjectiveWalk WalkObjectives(const std::vector<cLevelResultsUI::cObjective>& objectives, int32_t local)
{
    cObjectiveWalk walk;
    for (const cLevelResultsUI::cObjective& objective : objectives)
    {
        if (walk.mShown.size() >= cLevelResultsUI::kShownObjectives)
            break;
        // Skipped before anything is stored, so such an objective doesn't use up one of the
        // places.
        if (!objective.mDefined || objective.mHidden)
            continue;
        // A shared objective has one state for the whole team, kept in slot 0; any other uses the
        // local player's own. With no valid local index, -1 must not reach the array, so the state
        // is 0.
        const int32_t state = objective.mShared ? objective.mStates[0] : local >= 0 ? objective.mStates[local] : 0;
        walk.mShown.push_back(&objective);
        walk.mStates.push_back(state);
        if (state >= 2 && state <= 4)
            ++walk.mCounts[state];
    }
    return walk;
}

} // namespace

void cLevelResultsUI::SetObjectiveSource(ObjectiveSource source) { gObjectiveSource = source ? source : &GameObjectives; }

void cLevelResultsUI::SetNameSource(NameSource source) { gNameSource = source ? source : &PlatformName; }

std::string cLevelResultsUI::PlayerName(uint64_t accountId) { return gNameSource(accountId); }

cLevelResultsUI* cLevelResultsUI::Create() { return CreateGameUIScreen<cLevelResultsUI>(); }

// Unloads while the screen is still registered with the game UI. The destructor calls Unload
// again, which returns at once because mRequested is already false.
void cLevelResultsUI::Destroy(cLevelResultsUI* screen)
{
    if (!screen)
        return;
    screen->Unload();
    RemoveScreenFromGameUI(screen);
    delete screen;
}

cLevelResultsUI::~cLevelResultsUI() { Unload(); }

// Goes by mRequested and not mLoaded, so a repeated call does nothing, even while the movie is
// still loading.
void cLevelResultsUI::SetVisible(bool show)
{
    if (show && !mRequested)
        Load();
    else if (!show && mRequested)
        Unload();
}

// The callbacks are registered before the movie is loaded, so they are in place when its script
// first calls them.
void cLevelResultsUI::Load()
{
    const FlashCallbackEntry entries[] = {{&OnRequestResults, kCallbackNames[0].mName},
                                          {&OnContinueClicked, kCallbackNames[1].mName}};
    mUI.RegisterCallbacks(this, entries, 2);
    mRequested = true;
    mFilled = false;
    mUI.LoadMovie(kMovieFile, kMovieName, kDepth, &OnLoadComplete, this);
}

void cLevelResultsUI::Unload()
{
    if (!mRequested)
        return;
    // Cleared first, so that a second Unload returns early and FillResults refuses to draw.
    mRequested = false;
    mLoaded = false;
    mFilled = false;
    mUI.UnregisterCallbacks(kCallbackNames, 2);
    // Both values refer to objects of the movie, so they are let go before it is unloaded.
    mMovieClip.SetNull();
    mMovieObject.SetNull();
    mUI.UnloadMovie(kMovieName);
}

// Ends the load begun in Load. The first argument is the clip whose text fields SetClipText
// writes, the second the object on which FillResults calls the script's functions.
void cLevelResultsUI::OnLoadComplete(void* handler, const char*, const FlashValue* arguments, uint32_t count)
{
    auto* screen = static_cast<cLevelResultsUI*>(handler);
    screen->mMovieClip = FlashArgument(arguments, count, 0);
    screen->mMovieObject = FlashArgument(arguments, count, 1);
    screen->mLoaded = true;
}

void cLevelResultsUI::OnRequestResults(void* handler, const char*, const FlashValue*, uint32_t)
{
    static_cast<cLevelResultsUI*>(handler)->FillResults();
}

// Runs inside a call from the movie's own script, so it doesn't unload the movie here;
// UpdateContinue does that outside the callback.
void cLevelResultsUI::OnContinueClicked(void* handler, const char*, const FlashValue*, uint32_t)
{
    static_cast<cLevelResultsUI*>(handler)->mContinueClicked = true;
}

// False for a null screen or a record of the wrong size, in which case the earlier results stay as
// they were. On success it logs and fills mPlayerIds but doesn't redraw: the movie gets the data
// when FillResults next runs.
bool cLevelResultsUI::SetResults(cLevelResultsUI* screen, const uint8_t* record, size_t size)
{
    if (!screen || !ReadLevelResults(record, size, screen->mResults))
        return false;
    const cLevelResults& results = screen->mResults;
    const int32_t local = LocalIndex();
    char text[160];
    IGameClient* client = gNeighbourServices.mGameClient;
    // The player's own figures are logged only with a valid slot; the objectives and account ids
    // below are handled either way.
    if (local >= 0)
    {
        std::snprintf(text, sizeof text, "dnax=%d", results.mDna[local]);
        LogScreenTelemetry("TARN_DNA_AWARDED", text);
        LogNumber("TARN_local_DNA_EARNED", results.mDna[local]);
        if (const cSimPlayer* player = client ? client->GetLocalPlayer() : nullptr)
        {
            IGameplayData* gameplay = gFlashScreenServices.mGameplay;
            const int32_t level = int32_t(player->mAvatarLevel);
            std::snprintf(text, sizeof text, "xpad=%d&xptl=%d&xplr=%d&alvl=%d", results.mExperience[local],
                          player->GetAvatarXP(), gameplay ? gameplay->GetLevelFirstExperience(level) : 0, level);
            LogScreenTelemetry("TARN_PLAYER_XP_EARNED", text);
        }
        const cLevelResultsPlayer& block = results.mLevel[local];
        std::snprintf(text, sizeof text, "data=%2.2f", double(block.mDamageDealt));
        LogScreenTelemetry("TARN_PVE_DMGDEALT", text);
        std::snprintf(text, sizeof text, "data=%2.2f", double(block.mHealingDealt));
        LogScreenTelemetry("TARN_PVE_HEALDEALT", text);
        std::snprintf(text, sizeof text, "data=%2.2f", double(block.mDamageTaken));
        LogScreenTelemetry("TARN_PVE_DMGTAKEN", text);
        std::snprintf(text, sizeof text, "data=%d", block.mKills);
        LogScreenTelemetry("TARN_PVE_KILLS", text);
    }
    const std::vector<cObjective> objectives = gObjectiveSource();
    const cObjectiveWalk walk = WalkObjectives(objectives, local);
    std::string affix;
    for (size_t i = 0; i < walk.mShown.size(); ++i)
    {
        // State 1 is left out of the text, while state 0 is kept: a in state 2, b in state 1 and c
        // in state 0 give "a=2&c=0".
        if (walk.mStates[i] == 1)
            continue;
        affix += (affix.empty() ? "" : "&") + walk.mShown[i]->mName + "=" + std::to_string(walk.mStates[i]);
    }
    // Sent only if at least one shown objective is in state 2, 3 or 4; a text made of zeros alone
    // isn't worth an event.
    if (walk.mCounts[2] + walk.mCounts[3] + walk.mCounts[4] > 0)
        LogScreenTelemetry("TARN_local_AFFIX", affix.c_str());

    IClientSimulator* simulator = client ? client->GetClientSimulator() : nullptr;
    for (uint32_t slot = 0; slot < kLevelResultsSlots; ++slot)
    {
        IClientSimulator::cLobbyPlayer record;
        // The record names players by index, so the lobby supplies the account. An id of 0 marks a
        // slot without a player, and FillResults leaves it out.
        const bool found = simulator && simulator->GetLobbyPlayer(results.mLevel[slot].mIndex, record);
        screen->mPlayerIds[slot] = found ? record.mUserId : 0;
    }
    return true;
}

void cLevelResultsUI::UpdateContinue(cLevelResultsUI* screen)
{
    if (!screen || !screen->mLoaded || !screen->mContinueClicked)
        return;
    // The flag is cleared along with the unload, so one click closes the screen once and the time
    // events are logged once.
    screen->Unload();
    screen->mContinueClicked = false;
    LogScreenTelemetry("TARN_local_UI_TIME_STOP", nullptr);
    LogScreenTelemetry("TARN_local_UI_TIME_START", "TARN_UI_TIME_RESULTS");
}

// A child the clip doesn't have is passed over, so one missing text field doesn't stop the rest.
void cLevelResultsUI::SetClipText(const char* child, const std::u16string& text)
{
    FlashValue clip;
    if (mMovieClip.GetMember(child, &clip))
        clip.SetMember("text", FlashValue(text.c_str()));
}

// Writes the stored record into the movie: first the texts, then the objectives, then the player
// rows between BeginResetData and EndResetData. Does nothing until OnLoadComplete has supplied the
// movie's values.
void cLevelResultsUI::FillResults()
{
    if (!mLoaded)
        return;
    const int32_t local = LocalIndex();
    SetClipText("victoryLossHdr", FrontEndText(kTextTable, kHeaderText));

    uint32_t major = 0;
    uint32_t minor = 0;
    cGameSimulator::SplitDifficultyLevel(mResults.mDifficulty, &major, &minor);
    SetClipText("threatLvl", FrontEndTextWithTokens(kTextTable, kThreatText,
                                                    {{"majorDifficulty", FlashDecimalText(major)},
                                                     {"minorDifficulty", FlashDecimalText(minor)}}));

    const int32_t seconds = mResults.mSeconds;
    const int32_t minutes = seconds > 0 ? seconds / 60 : 0;
    char time[32];
    // Both parts are padded to two digits: 125 seconds become "02:05". Minutes aren't folded into
    // hours, so 6000 seconds read "100:00".
    std::snprintf(time, sizeof time, "%.2d:%.2d", minutes, seconds - (seconds / 60) * 60);
    const std::string timeText = time;
    // Widening char by char is enough here, as the text has only digits, a colon or a minus sign.
    SetClipText("timeCompleted", FrontEndTextWithTokens(kTextTable, kTimeText,
                                                        {{"time", std::u16string(timeText.begin(), timeText.end())}}));
    // Without a valid local slot the amount shown is 0.
    SetClipText("dnaCollected", FrontEndTextWithTokens(kTextTable, kDnaText,
                                                       {{"dnaAmount", FlashDecimalText(local >= 0 ? mResults.mDna[local] : 0)}}));

    const std::vector<cObjective> objectives = gObjectiveSource();
    const cObjectiveWalk walk = WalkObjectives(objectives, local);
    for (size_t i = 0; i < walk.mShown.size(); ++i)
        cFlashArguments()
            .Number(double(i))
            .Number(double(walk.mStates[i]))
            .TextW(walk.mShown[i]->mText)
            .InvokeOn(mMovieObject, "FillObjectiveData");

    cFlashArguments().InvokeOn(mMovieObject, "BeginResetData");
    std::string shown;
    for (uint32_t slot = 0; slot < kLevelResultsSlots; ++slot)
    {
        if (mPlayerIds[slot] == 0)
            continue;
        const std::string userName = gNameSource(mPlayerIds[slot]);
        const cLevelResultsPlayer& level = mResults.mLevel[slot];
        char figures[160];
        // A long name can cut this text short, which affects only the log line; the movie gets the
        // name whole.
        std::snprintf(figures, sizeof figures, "%s%s %.2f dealt, %.2f taken, %.2f healed", shown.empty() ? "" : "; ",
                      userName.c_str(), double(level.mDamageDealt), double(level.mDamageTaken),
                      double(level.mHealingDealt));
        shown += figures;
        // Each player gets two rows from the same code, the level's and the whole planet run's.
        // The blocks are held by reference, which is fine because mResults outlives the loop.
        const struct
        {
            const cLevelResultsPlayer& mBlock;
            const char* mFunction;
        } kRows[] = {{mResults.mLevel[slot], "FillPlayerResults"}, {mResults.mPlanet[slot], "FillPlanetResults"}};
        for (const auto& row : kRows)
        {
            FlashValue values;
            // A failed array costs only this row; the others are still sent.
            if (!mUI.CreateArray(values))
                continue;
            // The script reads these by position: the counts of states 4, 3 and 2, then four
            // figures from the block. States 2, 4 and 4 give 2, 0, 1. The counts come from the one
            // walk above, so they are the same in every player's rows.
            const double numbers[7] = {double(walk.mCounts[4]),          double(walk.mCounts[3]),
                                       double(walk.mCounts[2]),          double(row.mBlock.mDamageDealt),
                                       double(row.mBlock.mDamageTaken),  double(row.mBlock.mHealingDealt),
                                       double(row.mBlock.mFourthFigure)};
            FlashSetNumberArray(values, numbers, 7);
            cFlashArguments().Text(userName).Text(kPortraitKey).Value(values).InvokeOn(mMovieObject, row.mFunction);
        }
    }
    cFlashArguments().InvokeOn(mMovieObject, "EndResetData");
    AppLog("level results: this level's rows: %s", shown.empty() ? "none" : shown.c_str());
    mFilled = true;
}
