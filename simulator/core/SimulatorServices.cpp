// The simulator's clock glue and its services: difficulty, random numbers, the period mask,
// orb-message stamps, spawn points, the first-loot flag, outgoing events and event listeners.

#include "simulator/core/GameSimulator.h"

#include "ai/replay/IReplayState.h"

#include "Core/AxlKernel/memory/IRefCount.h"
#include "src/Message.h"
#include "gameplay/GameplayTuning.h"
#include "gameplay/SimClock.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/SimPlayer.h"

#include <algorithm>
#include <cmath>

namespace {

// UpdateTickPeriods reports entry i in bit 4 + i of the period mask, so 100 ms is bit 4 and 5000
// ms is bit 8.
constexpr uint64_t kPeriodsMs[5] = {100, 200, 500, 1000, 5000};
// Bits 0 and 3, which are set in every mask UpdateTickPeriods builds, however short the frame.
constexpr uint32_t kPeriodMaskAlways = 0x9;
// Start value for the search for the lowest progression. It comes back unchanged when no player is
// counted.
constexpr uint32_t kLowestChainStart = 1000000;
// The game type whose difficulty comes from each player's chain progression instead of the
// simulator's level.
constexpr uint32_t kChainGame = 2;

float UnitFrom(uint32_t r)
{
    // The signed reading scales to -0.5..0.5 and is then shifted up, so a draw of 0 gives 0.5 and
    // 0x80000000 gives 0. Draws near 0x7FFFFFFF round up to exactly 1.0 as floats; these are
    // folded to 0 to keep the result below 1.
    const float u = float(int32_t(r)) * (1.0f / 4294967296.0f) + 0.5f;
    return u >= 1.0f ? 0.0f : u;
}

Gameplay::cSimClock* CurrentClock()
{
    // SyncClock, SetServerTime and ConvertServerTime go through here and so act on the current
    // simulator's clock, while the getters below read the clock of the object they are called on.
    cGameSimulator* simulator = cGameSimulator::GetCurrent();
    return simulator ? simulator->GetClock() : nullptr;
}

} // namespace

// Clock.

void cGameSimulator::CreateClock()
{
    // Calling this again replaces the clock; deleting null on the first call does nothing.
    delete mClock;
    mClock = new Gameplay::cSimClock();
}

void cGameSimulator::DestroyClock()
{
    delete mClock;
    // The null makes the getters fall back to zero and a second DestroyClock harmless.
    mClock = nullptr;
}

void cGameSimulator::UpdateClock()
{
    if (mClock)
        mClock->Update();
}

void cGameSimulator::SyncClock()
{
    if (Gameplay::cSimClock* clock = CurrentClock())
        clock->Sync();
}

void cGameSimulator::SetServerTime(uint64_t serverTimeMs)
{
    if (Gameplay::cSimClock* clock = CurrentClock())
        clock->SetServerTime(serverTimeMs);
}

int64_t cGameSimulator::ConvertServerTime(int64_t serverTimeMs)
{
    Gameplay::cSimClock* clock = CurrentClock();
    // Without a current simulator or clock the server time is returned unconverted.
    return clock ? int64_t(clock->ServerToLocal(uint64_t(serverTimeMs))) : serverTimeMs;
}

uint64_t cGameSimulator::GetTimeMs64() const
{
    return mClock ? mClock->GetTimeMs() : 0;
}

uint64_t cGameSimulator::GetFrameCount64() const
{
    return mClock ? mClock->GetFrameCount() : 0;
}

uint32_t cGameSimulator::GetFrameMs() const
{
    return mClock ? mClock->GetFrameMs() : 0;
}

float cGameSimulator::GetTimeSeconds() const
{
    return mClock ? mClock->GetTimeSeconds() : 0.0f;
}

bool cGameSimulator::IsPaused() const
{
    return mClock && mClock->IsPaused();
}

// Difficulty.

uint32_t cGameSimulator::StepsPerMajor()
{
    // A tuning value of 0 would divide by zero; one step per major level instead.
    return std::max<uint32_t>(Gameplay::GetGameplayTuning().mDifficultyStepsPerMajor, 1);
}

void cGameSimulator::SplitDifficultyLevel(uint32_t level, uint32_t* outMajor, uint32_t* outMinor)
{
    const uint32_t n = StepsPerMajor();
    // Minor steps run from 1 to n, not from 0. With n = 4, level 5 gives major 2, minor 1; level 4
    // first gives major 2, minor 0 and is moved back to major 1, minor 4. Level 0 ends as major 0,
    // minor 4.
    uint32_t major = level / n + 1;
    uint32_t minor = level % n;
    if (minor == 0) {
        --major;
        minor = n;
    }
    *outMajor = major;
    *outMinor = minor;
}

uint32_t cGameSimulator::GetDifficulty(uint32_t* outMajor, uint32_t* outMinor) const
{
    SplitDifficultyLevel(mDifficultyLevel, outMajor, outMinor);
    return mDifficultyLevel;
}

uint32_t cGameSimulator::JoinDifficultyLevel(uint32_t major, uint32_t minor)
{
    const uint32_t n = StepsPerMajor();
    // The inverse of SplitDifficultyLevel: with n = 4, major 2 and minor 1 give 1 + 1 * 4 = 5.
    // Major 0 with minor n still gives 0, since the unsigned arithmetic wraps around and back.
    return minor + (major - 1) * n;
}

void cGameSimulator::SetDifficultyLevel(uint32_t level)
{
    mDifficultyLevel = std::min(level, kMaxDifficultyLevel);
}

void cGameSimulator::GetDifficultyLevels(const cSimPlayer* player, uint32_t* outOwn, uint32_t* outLowest) const
{
    // Without per-player progression both results are the same level, so a ratio built from them
    // compares a value with itself.
    if (mGameType != kChainGame || !player) {
        *outOwn = *outLowest = mDifficultyLevel;
        return;
    }
    // The lowest is taken over the counted players only. A player who is not counted can therefore
    // have an own progression below the lowest.
    uint32_t lowest = kLowestChainStart;
    for (const auto& [index, other] : mPlayers)
        if (!(other->mStatus & cSimPlayer::kStatusNotCounted))
            lowest = std::min(lowest, other->mChainProgression);
    *outOwn = player->mChainProgression;
    *outLowest = lowest;
}

void cGameSimulator::GetDifficultyCodes(const cSimPlayer* player, uint32_t* outOwn, uint32_t* outLowest) const
{
    uint32_t major;
    uint32_t minor;
    if (mGameType != kChainGame || !player) {
        SplitDifficultyLevel(mDifficultyLevel, &major, &minor);
        *outOwn = *outLowest = minor + 10 * major;
        return;
    }
    uint32_t own;
    uint32_t lowest;
    GetDifficultyLevels(player, &own, &lowest);
    const uint32_t n = StepsPerMajor();
    // Unlike SplitDifficultyLevel, major starts at 0 here. With n = 4, progression 3 gives 3, 4
    // gives 4 (major 0, minor 4) and 5 gives 11 (major 1, minor 1).
    auto code = [n](uint32_t progression) {
        uint32_t major = progression / n;
        uint32_t minor = progression % n;
        // Progression 0 has to stay at code 0; lowering its major would wrap the unsigned value.
        if (minor == 0 && major != 0) {
            --major;
            minor = n;
        }
        return minor + 10 * major;
    };
    *outOwn = code(own);
    *outLowest = code(lowest);
}

bool cGameSimulator::IsGameSidekicking() const
{
    if (mGameType != kChainGame)
        return false;
    bool seen = false;
    uint32_t first = 0;
    for (const auto& [index, player] : mPlayers) {
        if (player->mStatus & cSimPlayer::kStatusNotCounted)
            continue;
        if (!seen) {
            seen = true;
            first = player->mChainProgression;
        } else if (player->mChainProgression != first) {
            // One difference between two counted players settles it, so the walk stops here.
            return true;
        }
    }
    return !seen;
}

float cGameSimulator::GetDifficultyTableRatio(const float* table, uint32_t count, const cSimPlayer* player) const
{
    uint32_t own;
    uint32_t lowest;
    GetDifficultyLevels(player, &own, &lowest);
    // The table is indexed by level or progression directly, not by the codes below. Anything that
    // can't be looked up or divided gives the neutral ratio 1. For a table {1, 2, 4} with own 2
    // and lowest 1 the result is 2 / 4 = 0.5.
    if (!table || own >= count || lowest >= count || table[own] == 0.0f)
        return 1.0f;
    return table[lowest] / table[own];
}

float cGameSimulator::GetScaledDifficultyRatio(DifficultyCurveFn curve, const void* curveData, float scale,
                                               const cSimPlayer* player) const
{
    if (!curve)
        return 1.0f;
    uint32_t own;
    uint32_t lowest;
    GetDifficultyCodes(player, &own, &lowest);
    auto rounded = [&](uint32_t code) {
        // The value is clamped before the cast because converting a float outside the uint32_t
        // range is undefined in C++.
        const float value = std::round(curve(curveData, code) * scale);
        return value <= 0.0f ? 0u : value >= 4294967295.0f ? 0xFFFFFFFFu : uint32_t(value);
    };
    const uint32_t a = rounded(own);
    const uint32_t b = rounded(lowest);
    return a == 0 ? 1.0f : float(b / a);
}

// Random numbers.

uint32_t cGameSimulator::RandomInt(cGameSimulator* simulator, uint32_t n)
{
    if (!simulator)
        return 0;
    // The upper half of the 64-bit product maps the draw onto 0..n-1 without a division: for n = 6
    // a draw of 0x80000000 gives 3. With n = 0 the result is 0, yet a number is still drawn, so
    // the sequence moves on.
    return uint32_t((uint64_t(n) * simulator->mRandom.RandomUint32()) >> 32);
}

uint32_t cGameSimulator::RandomIntCurrent(uint32_t n)
{
    return RandomInt(cGameSimulator::GetCurrent(), n);
}

float cGameSimulator::RandomFloat()
{
    cGameSimulator* simulator = cGameSimulator::GetCurrent();
    return simulator ? UnitFrom(simulator->mRandom.RandomUint32()) : 0.0f;
}

float cGameSimulator::RandomRange(cGameSimulator* simulator, float a, float b)
{
    if (!simulator)
        return 0.0f;
    // The factor stays below 1, so b is excluded apart from float rounding. With a above b the
    // range simply runs downwards, and equal bounds still use up a draw.
    return a + UnitFrom(simulator->mRandom.RandomUint32()) * (b - a);
}

float cGameSimulator::RandomRangeCurrent(float a, float b)
{
    return RandomRange(cGameSimulator::GetCurrent(), a, b);
}

Zo::StdC::RandomMersenneTwister* cGameSimulator::GetRandomGenerator()
{
    cGameSimulator* simulator = cGameSimulator::GetCurrent();
    // Numbers drawn through this pointer advance the same sequence as the helpers above. It must
    // not be kept beyond the simulator's life.
    return simulator ? &simulator->mRandom : nullptr;
}

// Period mask.

void cGameSimulator::UpdateTickPeriods()
{
    const uint64_t frame = GetFrameMs();
    uint32_t mask = kPeriodMaskAlways;
    for (int i = 0; i < 5; ++i) {
        cPeriodCounter& counter = mPeriods[i];
        counter.mTotalMs += frame;
        // In whole milliseconds this means the total has reached the period.
        counter.mElapsed = counter.mTotalMs > kPeriodsMs[i] - 1;
        if (counter.mElapsed) {
            // The overshoot is dropped, not carried over. With 30 ms frames the 100 ms period
            // elapses at 120 ms, so on every fourth update. A single 700 ms frame reports the 100,
            // 200 and 500 ms periods once each.
            counter.mTotalMs = 0;
            mask |= 1u << (4 + i);
        }
    }
    mPeriodMask = mask;
}

void cGameSimulator::ResetTickPeriods()
{
    for (cPeriodCounter& counter : mPeriods) {
        counter.mElapsed = true;
        counter.mTotalMs = 0;
    }
    // This mask holds until the next UpdateTickPeriods, which counts again from zero.
    mPeriodMask = kPeriodMaskAllDue;
}

uint32_t cGameSimulator::GetTickPeriodMask()
{
    cGameSimulator* simulator = cGameSimulator::GetCurrent();
    // Without a simulator even the two constant bits are missing, so no period is due.
    return simulator ? simulator->mPeriodMask : 0;
}

bool cGameSimulator::IsTickPeriodDue(uint32_t bit)
{
    // The remainder keeps the shift within the 32 bits of the mask: bit 36 tests bit 4.
    return (GetTickPeriodMask() >> (bit % 32)) & 1u;
}

// Orb-message stamps.

bool cGameSimulator::IsRecent(uint64_t stamp) const
{
    // The hold ends exactly at stamp + kOrbMessageHoldMs, which no longer counts as recent. A
    // stamp ahead of the clock does count.
    return int64_t(GetTimeMs64()) < int64_t(stamp + kOrbMessageHoldMs);
}

// Spawn points.

void cGameSimulator::AddSpawnPoint(const float position[3], const float orientation[4], uint32_t team)
{
    // An unknown team is dropped without a report.
    if (team >= kSpawnTeamCount)
        return;
    cSpawnPoint point;
    std::copy(position, position + 3, point.mPosition);
    std::copy(orientation, orientation + 4, point.mOrientation);
    mSpawnPoints[team].push_back(point);
}

void cGameSimulator::GetSpawnPoint(uint32_t team, uint32_t index, float outPosition[3], float outOrientation[4]) const
{
    // The outputs are written in every case: a team without points gets the origin and the
    // identity quaternion.
    if (team >= kSpawnTeamCount || mSpawnPoints[team].empty()) {
        std::fill(outPosition, outPosition + 3, 0.0f);
        outOrientation[0] = outOrientation[1] = outOrientation[2] = 0.0f;
        outOrientation[3] = 1.0f;
        return;
    }
    const std::vector<cSpawnPoint>& list = mSpawnPoints[team];
    // An index past the end selects the first point; it does not wrap. With three points, 3 and 4
    // both give point 0.
    const cSpawnPoint& point = list[index < list.size() ? index : 0];
    std::copy(point.mPosition, point.mPosition + 3, outPosition);
    std::copy(point.mOrientation, point.mOrientation + 4, outOrientation);
}

bool cGameSimulator::TakeFirstLootPickedUp()
{
    // The result is the flag before this call, so false tells the caller that this is the first
    // pickup.
    const bool previous = mFirstLootPickedUp;
    mFirstLootPickedUp = true;
    return previous;
}

// Outgoing events.

void cGameSimulator::QueueObjectCreatedEvent(const cGameObject& object)
{
    if (mClient)
        return;
    mOutgoingEvents.push_back({kEventObjectCreated, object.mHandle, 0, nullptr});
}

void cGameSimulator::QueueObjectDestroyedEvent(const cGameObject& object)
{
    // Unlike creation, destruction is queued only for an object that has a network component.
    if (mClient || !object.mNetworkComponent)
        return;
    mOutgoingEvents.push_back({kEventObjectDestroyed, object.mHandle, 0, nullptr});
    // Counts events queued here, whether or not they are transmitted later.
    ++mDestroyedEventCount;
}

void cGameSimulator::QueueMessageEvent(nOrvelNet::cMessage* message, uint8_t byte)
{
    // The queue holds its own reference until FlushOutgoingEvents releases it, so the caller keeps
    // its own. A null message still queues an event, and clients may queue messages too.
    if (message)
        message->AddRef();
    mOutgoingEvents.push_back({kEventMessage, 0, byte, message});
}

void cGameSimulator::FlushOutgoingEvents()
{
    if (mOutgoingEvents.empty())
        return;
    // Transmitting and recording both come before the release below, because they read the
    // messages. The recording stores the id in one byte, so larger ids are left out of it.
    if (mTransmitter)
        mTransmitter->Transmit(mOutgoingEvents);
    // A server's recording keeps every message it sent, for whom and in order.
    if (!mClient && mReplayState)
        for (const cOutgoingEvent& event : mOutgoingEvents)
            if (event.mKind == kEventMessage && event.mMessage && event.mMessage->GetMessageId() <= 0xFF)
                mReplayState->RecordMessage(event.mByte, uint8_t(event.mMessage->GetMessageId()),
                                            event.mMessage->GetStart(), event.mMessage->GetLength());
    // References are given back even without a transmitter; the events are then discarded unsent.
    for (cOutgoingEvent& event : mOutgoingEvents)
        if (event.mMessage)
            event.mMessage->Release();
    mOutgoingEvents.clear();
}

// Event listeners.

void cGameSimulator::AddEventListener(void* listener, const uint32_t* eventIds, uint32_t count,
                                      EventListenerHandlerFn handler)
{
    // The handler gets i back, the position in the caller's list: with ids {50, 70}, event 70
    // calls it with entry 1. Registering twice adds a second entry, which is called as well.
    for (uint32_t i = 0; i < count; ++i)
        mEventListeners[eventIds[i]].push_back({listener, i, handler});
}

void cGameSimulator::RemoveEventListener(void* listener, const uint32_t* eventIds, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i) {
        auto it = mEventListeners.find(eventIds[i]);
        if (it == mEventListeners.end())
            continue;
        std::vector<cListenerEntry>& list = it->second;
        for (size_t at = 0; at < list.size();) {
            if (list[at].mListener == listener) {
                // The last entry fills the gap, and the position stays put so that the moved entry
                // is tested too. Removal can therefore change the order in which the remaining
                // listeners are called.
                list[at] = list.back();
                list.pop_back();
            } else {
                ++at;
            }
        }
    }
}

void cGameSimulator::DispatchEvent(uint32_t eventId, uint32_t argA, uint32_t argB)
{
    auto it = mEventListeners.find(eventId);
    if (it == mEventListeners.end())
        return;
    // A handler may add or remove listeners, also the one being walked: walk a copy, and call
    // a pair only while the live list still holds it (a removed listener may be freed).
    const std::vector<cListenerEntry> entries = it->second;
    // A listener added during the walk is not in the copy and first hears the next dispatch of
    // this event.
    for (const cListenerEntry& entry : entries) {
        if (!entry.mHandler || !IsListenerRegistered(eventId, entry.mListener, entry.mEntry))
            continue;
        entry.mHandler(entry.mListener, entry.mEntry, argA, argB);
    }
}

bool cGameSimulator::IsListenerRegistered(uint32_t eventId, const void* listener, uint32_t entry) const
{
    // Looked up afresh on each call, since a handler may have changed the map since the last one.
    auto it = mEventListeners.find(eventId);
    if (it == mEventListeners.end())
        return false;
    for (const cListenerEntry& live : it->second)
        if (live.mListener == listener && live.mEntry == entry)
            return true;
    return false;
}
