// The telemetry's level and session statistics: what the events tell about the level and the
// session, reported as derived events at level end and game exit, plus AFK periods, screen
// times and the path and pace samples of the per-frame update.
#include "web/telemetry/TelemetrySystem.h"

#include "web/shared/RandomRange.h"

#include "ai/IDebugTextDrawer.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/NeighbourServices.h"
#include "app/kernel/assets/RandomHelpers.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/messaging/MessageBasicRC.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool Is(const char* name, const char* other)
{
    return std::strcmp(name, other) == 0;
}

// The text after the first "=", or all of it when there is none.
std::string AfterEquals(const char* data)
{
    const std::string text = data ? data : "";
    const size_t at = text.find('=');
    return at == std::string::npos ? text : text.substr(at + 1);
}

int32_t Integer(const char* text)
{
    return text ? int32_t(std::strtol(text, nullptr, 10)) : 0;
}

float Real(const char* text)
{
    return text ? std::strtof(text, nullptr) : 0.0f;
}

float Squared(const float (&a)[3], float x, float y, float z)
{
    const float dx = a[0] - x;
    const float dy = a[1] - y;
    const float dz = a[2] - z;
    return dx * dx + dy * dy + dz * dz;
}

} // namespace

void cTelemetrySystem::ResetLevelContext()
{
    mThreat = "0-0";
    mLevelName = "empty";
    mPlayers = "0";
    mGameType = "-1";
    mDeckScore = "0";
    mChainProgression = 0;
    mAvatarLevel = "0";
}

void cTelemetrySystem::ResetStatistics()
{
    ResetLevelContext();
    mPendingThreat = "empty";
    mSimDifficulty = 0;
    mAffix = "empty";
    mMarkerSet = "empty";
    mVideoCard = "empty";
    mPcDeaths = mObelisks = mLootPickups = mEnvironmentDamage = 0;
    // Starts at -1 because the first creature request of a level also adds one: one request gives
    // 0 swaps, three give 2.
    mCreatureSwaps = -1;
    mDnaGenerated = 0.0f;
    mAbilityUses.clear();
    mDamage.clear();
    mLevelStart = 0;
    mLevelsStarted = 0;
    mLevelInProgress = false;
    mSurveyTriggerSent = false;
    mDnaEarned = mDnaSpent = mDnaFlair = 0.0f;
    mStartXp = mStartLevel = mEndXp = mEndLevel = 0;
    mChainActive = false;
    mChainLength = 0;
    mScreenTimers.clear();
    mCurrentScreen = "empty";
    mFpsEvents = 0;
    mLastFps = 0.0f;
    mFpsSamples.clear();
    mCreatureActive = false;
    mCreatureName = "uninitialized";
    mCreatureStart = 0;
    mLastActivity = 0;
    mInAfk = false;
    mTotalAfk = mLevelAfk = mCreatureAfk = 0;
    mPathReported = false;
    mPacePositionKnown = false;
    mPaceMoveThreshold = 100;
    mPaceIndex = 0;
    mLastPaceTime = 0;
    float draw = ProgramRandomFloat() * 20.0f;
    draw = draw < 0.0f ? 0.0f : (draw > 20.0f ? 20.0f : draw);
    // The cut to a whole number happens before squaring: a draw of 7.9 gives 7 and a threshold of
    // 49, so the next path sample needs a move of more than 7 units.
    const auto n = int32_t(draw);
    mPathThreshold = n * n;
}

// Feeds one event into the statistics and tells LogEventFull whether to record it: false means the
// event ends here. It may log derived events, which come back through LogEventFull into this
// method and are queued ahead of the event being handled.
bool cTelemetrySystem::ProcessEvent(const char* name, const char* data, const char* extra)
{
    // Chains of levels.
    if (Is(name, "TARN_CONTINUE_FIGHT") || Is(name, "TARN_CASHOUT"))
        mChainLength += 1;
    // The closing TARN_CASHOUT was counted just above, so two TARN_CONTINUE_FIGHT and one
    // TARN_CASHOUT report a length of 3. A quit, an exit or a death adds nothing itself.
    if (mChainActive && (Is(name, "TARN_CASHOUT") || Is(name, "TARN_USER_QUIT_LEVEL") || Is(name, "TARN_GAMEEXIT") ||
                         Is(name, "TARN_ALL_PCS_DIED"))) {
        const int32_t length = mChainLength;
        mChainLength = 0;
        mChainActive = false;
        LogFormatted("TARN_CHAIN_LENGTH", "stop=%s&leng=%d", name, length);
    }
    // The survey trigger is taken once per level: 0 all player creatures died, 1 the tutorial
    // completed, 2 a level ended at a threat with "-4".
    if (!mSurveyTriggerSent) {
        const int32_t trigger = Is(name, "TARN_ALL_PCS_DIED")        ? 0
                                : Is(name, "TARN_TUTORIAL_COMPLETE") ? 1
                                : (Is(name, "TARN_LEVEL_END") && mThreat.find("-4") != std::string::npos) ? 2
                                                                                                           : -1;
        if (trigger >= 0) {
            // Set even when no sink is installed, and cleared by LevelStart: after a trigger 0, a
            // later TARN_LEVEL_END in the same level does not send a 2.
            mSurveyTriggerSent = true;
            if (SurveyTriggerSink sink = GetSurveyTriggerSink())
                sink(trigger);
        }
    }

    // Events that only feed the statistics.
    if (Is(name, "TARN_BOT_RUN")) {
        ApplyEnableRule(false);
        return false;
    }
    if (Is(name, "TARN_local_LEVEL_DIFFICULTY")) {
        // Held back until TARN_LEVEL_DIFFICULTY copies it to mThreat, so this event has to come
        // first; "diff=2-4" is kept as "2-4".
        mPendingThreat = AfterEquals(data);
        return false;
    }
    struct cTextSlot
    {
        const char* mName;
        std::string cTelemetrySystem::*mSlot;
    };
    // These texts are kept whole, without AfterEquals. mAffix, mMarkerSet and mVideoCard are later
    // put into event data as they stand, so a "key=value" text becomes a field of its own.
    static const cTextSlot kTexts[] = {
        {"TARN_local_MARKERSET_HASH", &cTelemetrySystem::mMarkerSet},
        {"TARN_local_AFFIX", &cTelemetrySystem::mAffix},
        {"TARN_local_DECKSCORE", &cTelemetrySystem::mDeckScore},
        {"TARN_local_AVATAR_LEVEL", &cTelemetrySystem::mAvatarLevel},
        {"TARN_local_VID_CARD_MINI", &cTelemetrySystem::mVideoCard},
    };
    for (const cTextSlot& slot : kTexts) {
        if (Is(name, slot.mName)) {
            this->*slot.mSlot = data ? data : "";
            return false;
        }
    }
    if (Is(name, "TARN_local_CHAIN_PROGRESSION")) {
        mChainProgression = Integer(data);
        return false;
    }
    if (Is(name, "TARN_local_SIM_DIFFICULTY")) {
        mSimDifficulty = Integer(data);
        return false;
    }
    if (Is(name, "TARN_local_DNA_SPENT") || Is(name, "TARN_local_DNA_EARNED") || Is(name, "TARN_local_DNA_FLAIR_CONVERT")) {
        float& sum = Is(name, "TARN_local_DNA_SPENT") ? mDnaSpent : Is(name, "TARN_local_DNA_EARNED") ? mDnaEarned : mDnaFlair;
        sum += Real(data);
        return false;
    }
    if (Is(name, "TARN_local_FPS_INFO")) {
        // Takes one reading in 61: the counter has to pass 60, then starts again at 0.
        if (++mFpsEvents > 60) {
            mLastFps = Real(data);
            mFpsSamples.push_back(double(mLastFps));
            mFpsEvents = 0;
        }
        return false;
    }
    if (Is(name, "TARN_local_UI_TIME_START") || Is(name, "TARN_local_UI_TIME_STOP")) {
        ScreenTimer(Is(name, "TARN_local_UI_TIME_START"), data);
        return false;
    }
    if (Is(name, "TARN_local_USE_ABILITY")) {
        mAbilityUses[data ? data : ""] += 1;
        return false;
    }
    if (Is(name, "TARN_local_DIRECTOR_MOBDEATH") || Is(name, "TARN_local_DIRECTOR_MOBSPAWNING"))
        return false;
    if (Is(name, "TARN_local_PC_DAMAGE")) {
        cDamage& damage = mDamage[data ? data : ""];
        damage.mCount += 1;
        // data is the key and extra the amount: amounts of 10 and 20 under one key are reported as
        // an average of 15.00 at level end.
        damage.mSum += Integer(extra);
        return false;
    }

    if (Is(name, "TARN_LEVEL_START"))
        LevelStart(data);
    // Must happen before LogEventFull goes on, because it builds the event's "diff=" text from
    // mThreat.
    if (Is(name, "TARN_LEVEL_DIFFICULTY"))
        mThreat = mPendingThreat;
    if (Is(name, "TARN_PC_KILLED"))
        mPcDeaths += 1;
    if (Is(name, "TARN_GAME_TYPE")) {
        mGameType = AfterEquals(data);
        mChainActive = true;
        mChainLength = 0;
    }
    if (Is(name, "TARN_NUM_PLAYERS"))
        mPlayers = AfterEquals(data);

    if (Is(name, "TARN_ACTIVATE_OBELISK")) {
        mObelisks += 1;
    } else if (Is(name, "TARN_LOOT_PICKUP")) {
        mLootPickups += 1;
    } else if (Is(name, "TARN_local_ADD_DNA_VALUE")) {
        mDnaGenerated += Real(data);
        return false;
    } else if (Is(name, "TARN_local_PC_DAMAGE_ENVIRONMENT")) {
        mEnvironmentDamage += Integer(data);
        return false;
    } else if (Is(name, "TARN_PLAYERS_STARTSESSION_XP")) {
        // The end value starts equal to the start value, so a session without an end event reports
        // a difference of 0; 1200 at the start and 1500 at the end report 300.
        mStartXp = mEndXp = Integer(AfterEquals(data).c_str());
    } else if (Is(name, "TARN_PLAYERS_STARTSESSION_LEVEL")) {
        mStartLevel = mEndLevel = Integer(AfterEquals(data).c_str());
    } else if (Is(name, "TARN_local_PLAYERS_ENDSESSION_XP")) {
        mEndXp = Integer(data);
        return false;
    } else if (Is(name, "TARN_local_PLAYERS_ENDSESSION_LEVEL")) {
        mEndLevel = Integer(data);
        return false;
    } else if (Is(name, "TARN_REQ_CREATURE")) {
        mCreatureActive = true;
        // The outgoing creature is reported first, while its name and start time are still in
        // place. "uninitialized" marks that there is none yet in this level.
        if (mCreatureName != "uninitialized")
            ReportCreaturePlayTime();
        std::string creature = AfterEquals(data);
        creature = creature.substr(0, creature.find('&'));
        mCreatureName = creature;
        mCreatureSwaps += 1;
        mCreatureStart = Now();
    } else if (Is(name, "TARN_LEVEL_END") || Is(name, "TARN_USER_QUIT_LEVEL")) {
        // Runs before the clearing below, which would leave it nothing to report. Its events also
        // still carry "levc", as mLevelInProgress is cleared only at the end of this block; the
        // ending event itself gets its context later and goes without.
        LevelEndReports();
        mAbilityUses.clear();
        mDamage.clear();
        mCreatureActive = false;
        mCreatureName = "uninitialized";
        mFpsSamples.clear();
        mPathReported = false;
        mLevelInProgress = false;
    }
    return true;
}

void cTelemetrySystem::LevelStart(const char* data)
{
    mAbilityUses.clear();
    mDamage.clear();
    const int64_t now = Now();
    mLevelStart = now;
    std::string level = AfterEquals(data);
    mLevelName = level.substr(0, level.find('&'));
    mSurveyTriggerSent = false;
    mDnaGenerated = 0.0f;
    mObelisks = mLootPickups = mPcDeaths = mEnvironmentDamage = 0;
    mCreatureSwaps = -1;
    mCreatureName = "uninitialized";
    mAffix = "empty";
    // mChainLength is left as it is, so the count runs on through the levels of one chain.
    mChainActive = true;
    if (mInAfk) {
        mInAfk = false;
        const std::string bare = std::to_string(now - mLastActivity);
        LogEventFull("TARN_AFK_END", bare.c_str(), nullptr, nullptr);
    }
    mLevelAfk = mLastActivity = mCreatureAfk = 0;
    mFpsEvents = 0;
    mLastFps = 0.0f;
    mFpsSamples.clear();
    mLevelsStarted += 1;
    mPaceIndex = 0;
    mPathReported = false;
    mPacePositionKnown = false;
    mLevelInProgress = true;
}

// ftim is the whole time since the creature was requested, ptim the same without the time away.
// Requested at 10000, now 70000 and 15000 away give ftim=60000 and ptim=45000. If the time away is
// not smaller than ftim, ptim is just ftim.
void cTelemetrySystem::ReportCreaturePlayTime()
{
    const int64_t now = Now();
    int64_t afk = mCreatureAfk;
    if (mInAfk)
        afk += now - mLastActivity;
    const int64_t ftim = now - mCreatureStart;
    const int64_t ptim = ftim > afk ? ftim - afk : ftim;
    LogFormatted("TARN_CREATURE_PLAYTIME", "cnam=%s&ptim=%" PRId64 "&ftim=%" PRId64,
                 EscapeTelemetryText(mCreatureName).c_str(), ptim, ftim);
    mCreatureAfk = 0;
}

// TARN_USE_ABILITY and TARN_PC_DAMAGE lack the "local_" part of the events that were counted, so
// ProcessEvent lets them pass to the queue and does not count them again.
void cTelemetrySystem::LevelEndReports()
{
    if (mCreatureActive)
        ReportCreaturePlayTime();
    // Copies: the reports re-enter LogEvent.
    const auto abilities = mAbilityUses;
    for (const auto& [ability, count] : abilities)
        LogFormatted("TARN_USE_ABILITY", "name=%s&count=%d", EscapeTelemetryText(ability).c_str(), count);
    const auto damage = mDamage;
    for (const auto& [source, entry] : damage)
        LogFormatted("TARN_PC_DAMAGE", "name=%s&average=%2.2f", EscapeTelemetryText(source).c_str(),
                     double(entry.mSum) / double(entry.mCount));
    double sum = 0.0;
    int32_t count = 0;
    for (double sample : mFpsSamples) {
        // Readings of 0 or less and of 100 or more are left out: 0, 30, 60 and 250 average 45.00.
        // With no reading left there is no event, which also avoids a division by zero.
        if (sample > 0.0 && sample < 100.0) {
            sum += sample;
            count += 1;
        }
    }
    if (count > 0)
        LogFormatted("TARN_FPS_AVG", "data=%2.2f&%s", sum / count, mVideoCard.c_str());
}

// Called by LogEventFull for TARN_LEVEL_END, so these events stand ahead of it in the queue. The
// counters are cleared by the next LevelStart, not here.
void cTelemetrySystem::LevelTotals()
{
    LogFormatted("TARN_TOTAL_DNA_GENERATED", "data=%d", int32_t(mDnaGenerated));
    LogFormatted("TARN_TOTAL_OBELISKS", "data=%d", mObelisks);
    LogFormatted("TARN_LOOT_COUNT", "data=%d", mLootPickups);
    LogFormatted("TARN_CREATURE_SWAP_COUNT", "data=%d", mCreatureSwaps);
    LogFormatted("TARN_CREATURE_DEATH_COUNT", "data=%d", mPcDeaths);
    LogFormatted("TARN_PC_DAMAGE_ENVIRONMENT", "data=%d", mEnvironmentDamage);
}

void cTelemetrySystem::SessionEndReports()
{
    // Stops the TARN_UI_TIME_ARSENAL timer through the normal event path, so a visit still open is
    // added to its total before the list is built. Other timers still running count with their
    // finished time only.
    LogEventFull("TARN_local_UI_TIME_STOP", "TARN_UI_TIME_ARSENAL", nullptr, nullptr);
    LogFormatted("TARN_PLAYERS_ENDSESSION_XP_DIFF", "data=%d", mEndXp - mStartXp);
    LogFormatted("TARN_PLAYERS_ENDSESSION_LEVEL_DIFF", "data=%d", mEndLevel - mStartLevel);
    LogFormatted("TARN_ENDGAME_DNA_INFO", "earn=%2.2f&spnt=%2.2f&potn=%2.2f", double(mDnaEarned), double(mDnaSpent),
                 double(mDnaFlair));
    if (mScreenTimers.empty())
        return;
    std::string list = "data=";
    bool first = true;
    for (const auto& [screen, timer] : mScreenTimers) {
        // Drops the 13 characters of "TARN_UI_TIME_": "TARN_UI_TIME_ARSENAL" with 5000 ms becomes
        // "ARSENAL_5000", and entries are joined by "+".
        std::string shortName = screen.size() > 13 ? screen.substr(13, 128) : std::string();
        list += (first ? "" : "+") + EscapeTelemetryText(shortName) + "_" + std::to_string(int32_t(timer.mTotal));
        first = false;
    }
    // Logged directly, as LogFormatted would cut a long list at 1023 characters.
    LogEventFull("TARN_SCREEN_TIME", list.c_str(), nullptr, nullptr);
}

// A timer with mStart 0 is stopped. Started at 1000 and stopped at 4000 it gains 3000, and a
// second stop changes nothing. Names are cut to 63 characters on start and stop alike, so that a
// long one finds its own timer.
void cTelemetrySystem::ScreenTimer(bool start, const char* screen)
{
    const int64_t now = Now();
    if (start) {
        if (screen == nullptr)
            return;
        std::string name(screen, strnlen(screen, 63));
        mScreenTimers[name].mStart = now;
        // This screen does not become the current one, so a stop without a name still ends the
        // screen started before it.
        if (name != "TARN_UI_TIME_ARSENAL")
            mCurrentScreen = name;
        return;
    }
    const std::string name = screen ? std::string(screen, strnlen(screen, 63)) : mCurrentScreen;
    auto found = mScreenTimers.find(name);
    if (found == mScreenTimers.end() || found->second.mStart == 0)
        return;
    found->second.mTotal += now - found->second.mStart;
    found->second.mStart = 0;
}

void cTelemetrySystem::Update()
{
    const int64_t now = Now();
    // 0 stands for activity noted since the last update; the wait for AFK starts over from now.
    if (mLastActivity == 0)
        mLastActivity = now;
    if (now > mLastActivity + mAfkThreshold && !mInAfk) {
        // mLastActivity stays as it is, so the absence later reported includes the threshold
        // itself.
        mInAfk = true;
        LogEventFull("TARN_AFK_START", "data=0", nullptr, nullptr);
    }
    if (TelemetryAppProperties().GetBool(Zo::StdC::FNV1HashString8NoCase("TelemetryDebugAFK")))
        DrawDebugOverlay(now);
    ITelemetryGameQueries* queries = Queries();
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    if (queries->GetPlayerPosition(x, y, z)) {
        if (!mPathReported || Squared(mPathPosition, x, y, z) > float(mPathThreshold)) {
            LogFormatted("TARN_PATH", "data=%2.2f,%2.2f,%2.2f", double(x), double(y), double(z));
            mPathPosition[0] = x;
            mPathPosition[1] = y;
            mPathPosition[2] = z;
            if (!mPathReported) {
                mPathReported = true;
            } else {
                const auto n = int32_t(RandomRange(0.0f, 20.0f));
                mPathThreshold = n * n;
            }
        }
    }
    // At most one pace sample in 30 seconds. mLastPaceTime moves on even when the queries give no
    // answer, so the next try also waits.
    if (now > mLastPaceTime + 30000) {
        int32_t challenge = 0;
        if (queries->GetPlayerPosition(x, y, z) && queries->GetHostileChallenge(challenge)) {
            // 0 gives pace 1, 1 to 18 gives 2, 19 to 50 gives 3 and anything higher 4; health
            // below half then overrides these with 5. A challenge of 30 in good health is pace 3.
            int32_t pace = challenge == 0 ? 1 : challenge <= 18 ? 2 : challenge <= 50 ? 3 : 4;
            if (queries->IsPlayerHealthBelowHalf())
                pace = 5;
            int32_t move = 0;
            // Measured from the last position that counted as a move, not from the last sample, so
            // slow progress adds up: 6 units away gives 36 and move=0, 12 units away gives 144 and
            // move=1.
            if (!mPacePositionKnown || Squared(mPacePosition, x, y, z) > float(mPaceMoveThreshold)) {
                move = 1;
                mPacePosition[0] = x;
                mPacePosition[1] = y;
                mPacePosition[2] = z;
                mPacePositionKnown = true;
            }
            LogFormatted("TARN_PACE", "pace=%d&chal=%d&posn=%2.2f,%2.2f,%2.2f&move=%d&indx=%d&%s", pace, challenge,
                         double(x), double(y), double(z), move, mPaceIndex, mMarkerSet.c_str());
            mPaceIndex += 1;
        }
        mLastPaceTime = now;
    }
}

// Draws nothing without a text drawer. The totals shown leave out running periods: mTotalAfk grows
// when an absence ends, and a screen's mTotal when its timer stops.
void cTelemetrySystem::DrawDebugOverlay(int64_t now)
{
    IDebugTextDrawer* drawer = gNeighbourServices.mDebugText;
    if (drawer == nullptr)
        return;
    char text[256];
    std::snprintf(text, sizeof text, "current AFK = %d", int32_t(mTotalAfk));
    drawer->DrawText(10.0f, 0.0f, text);
    const int64_t away = now - mLastActivity;
    if (mInAfk || away > 1000) {
        std::snprintf(text, sizeof text, mInAfk ? "in AFK = %d" : "AFK = %d", int32_t(away));
        drawer->DrawText(10.0f, 10.0f, text);
    }
    std::snprintf(text, sizeof text, "FPS = %2.2f", double(mLastFps));
    drawer->DrawText(10.0f, 20.0f, text);
    if (mCreatureActive) {
        const int64_t played = now - mCreatureStart;
        const double seconds = mCreatureAfk > played ? 0.0 : double(played - mCreatureAfk) / 1000.0;
        std::snprintf(text, sizeof text, "CharPlayTime = %2.2f", seconds);
        drawer->DrawText(10.0f, 30.0f, text);
    }
    std::string screens;
    for (const auto& [screen, timer] : mScreenTimers) {
        if (screen == "empty")
            continue;
        screens += (screen.size() > 13 ? screen.substr(13) : screen) + " " + std::to_string(timer.mTotal) + " - ";
    }
    drawer->DrawText(10.0f, 50.0f, screens.c_str());
    auto current = mScreenTimers.find(mCurrentScreen);
    if (current != mScreenTimers.end() && current->second.mStart != 0) {
        std::snprintf(text, sizeof text, "%s: %d", mCurrentScreen.c_str(),
                      int32_t(current->second.mTotal + now - current->second.mStart));
        drawer->DrawText(10.0f, 60.0f, text);
    }
}

// Ends an absence and adds it to the creature, session and level sums: last activity at 10000 and
// a call at 200000 give 190000. The level sum is what LogEventFull takes off to get a level's
// ptim.
void cTelemetrySystem::NoteActivity()
{
    if (mInAfk) {
        mInAfk = false;
        const int64_t away = Now() - mLastActivity;
        mCreatureAfk += away;
        mTotalAfk += away;
        mLevelAfk += away;
        LogFormatted("TARN_AFK_END", "data=%d", int32_t(away));
    }
    mLastActivity = 0;
}

// Turns an interaction message into TARN_ACTIVATE_OBELISK. mObelisks is not touched here, because
// ProcessEvent counts the logged event. Without a player position nothing is logged and the result
// is false.
bool cTelemetrySystem::HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message)
{
    if (messageId != kMsgTelemetryObjectInteraction)
        return false;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    if (!Queries()->GetPlayerPosition(x, y, z))
        return false;
    auto* basic = dynamic_cast<OV::MessageBasicRC*>(message);
    const uint32_t type = basic ? basic->GetUInt32(0) : 0;
    if (type == Zo::StdC::FNV1HashString8NoCase("InteractWithObelisk"))
        LogFormatted("TARN_ACTIVATE_OBELISK", "type=obelisk&posn=%2.2f,%2.2f,%2.2f", double(x), double(y), double(z));
    else if (type == Zo::StdC::FNV1HashString8NoCase("InteractHealthObelisk"))
        LogFormatted("TARN_ACTIVATE_OBELISK", "type=healthobelisk&posn=%2.2f,%2.2f,%2.2f", double(x), double(y),
                     double(z));
    return true;
}
