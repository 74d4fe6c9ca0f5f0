/*
 * Loads a stored replay into a cReplayState and plays it into the current simulator, answering
 * queries about it on the way. Open builds a fresh state and keeps it in mState only after every
 * check has passed; a refused replay leaves mState null and its reason in mRefusal. The other
 * methods forward to that state, and without one they answer zero, null or at end, so they may be
 * called before Open or after a refusal.
 */
#include "ai/replay/ReplayPlayback.h"

#include "ai/replay/ReplayPlayerData.h"
#include "ai/replay/ReplayState.h"
#include "Core/AxlKernel/io/IStream.h"
#include "simulator/core/GameSimulator.h"

#include <cstdint>
#include <limits>

namespace Navigation {

cReplayPlayback::cReplayPlayback(nOrvelNet::cTransportMessageCallback* receiver) : mReceiver(receiver) {}

cReplayPlayback::~cReplayPlayback()
{
    // The state's destructor is private, so Release is the way to free it.
    if (mState)
        mState->Release();
}

int32_t cReplayPlayback::Open(Zo::IO::IStream* stream)
{
    if (mState) {
        mState->Release();
        mState = nullptr;
    }
    // Names belong to the replay opened before, so pointers handed out by GetPersonaName end here.
    mRefusal.clear();
    mNames.clear();
    if (!stream) {
        mRefusal = "it cannot be read";
        return -1;
    }
    const uint32_t words[3] = {};
    // Without a stream and simulator, Create returns a bare state that writes nothing and is
    // filled by Load.
    cReplayState* state = cReplayState::Create(nullptr, nullptr, 0, words, false);
    const int32_t result = state->Load(*stream);
    // A result of 1 comes with records already read, yet it is refused like -1.
    if (result != 0) {
        mRefusal = result == 1 ? "its compressed data is damaged" : state->GetLoadError();
        if (mRefusal.empty())
            mRefusal = "it is not a replay";
        state->Release();
        return -1;
    }
    // A later version may lay its records out otherwise: only this version's are read.
    if (state->GetVersion() != cReplayState::kVersion) {
        mRefusal = "its version " + std::to_string(state->GetVersion()) + " is not " +
                   std::to_string(cReplayState::kVersion);
        state->Release();
        return -1;
    }
    mState = state;
    const uint32_t size = stream->GetSize();
    // An unknown size still returns 0, because a negative result would mean refusal.
    if (size == Zo::IO::kSizeTypeError)
        return 0;
    return size > uint32_t(std::numeric_limits<int32_t>::max()) ? std::numeric_limits<int32_t>::max() : int32_t(size);
}

void cReplayPlayback::FeedPendingMessages()
{
    cGameSimulator* simulator = cGameSimulator::GetCurrent();
    if (mState && simulator)
        mState->PlaybackTick(*simulator, mReceiver);
}

void cReplayPlayback::Rewind()
{
    if (mState)
        mState->Rewind();
}

void cReplayPlayback::Destroy()
{
    delete this;
}

uint32_t cReplayPlayback::GetLevelId()
{
    return mState ? mState->GetMatchWords()[0] : 0;
}

uint64_t cReplayPlayback::GetLevelSeed()
{
    if (!mState)
        return 0;
    const uint32_t(&words)[3] = mState->GetMatchWords();
    // The low half is stored first: words {7, 5, 1} give level 7 and seed 4294967301.
    return uint64_t(words[2]) << 32 | words[1];
}

const char* cReplayPlayback::GetPersonaName(uint64_t userId)
{
    if (const auto known = mNames.find(userId); known != mNames.end())
        return known->second.c_str();
    const cReplayPlayer* player = mState ? mState->FindPlayer(userId) : nullptr;
    std::string name;
    if (!player || !ReadReplayPlayerName(player->mData, player->mDataLength, name))
        return nullptr;
    // Map nodes do not move when others are added, so the returned text stays valid until the next
    // Open or Destroy.
    return mNames.emplace(userId, std::move(name)).first->second.c_str();
}

void cReplayPlayback::ListCreatureContents(std::vector<cCreatureContent>& out)
{
    out.clear();
    if (!mState)
        return;
    for (const cReplayDeckSlot& slot : mState->ListDeckSlots())
        out.push_back({slot.mCreatureId, slot.mValue});
}

bool cReplayPlayback::IsAtEnd()
{
    return !mState || mState->IsAtEnd();
}

void cReplayPlayback::GetProgress(int32_t& version, float& lengthSeconds, float& elapsedSeconds)
{
    version = mState ? int32_t(mState->GetVersion()) : 0;
    lengthSeconds = mState ? mState->GetTotalLength() : 0.0f;
    elapsedSeconds = mState ? mState->GetElapsed() : 0.0f;
}

uint32_t cReplayPlayback::CountPlayers()
{
    return mState ? mState->CountPlayers() : 0;
}

bool cReplayPlayback::WasCutShort()
{
    return mState && mState->WasCutShort();
}

uint32_t cReplayPlayback::CountRecords()
{
    return mState ? mState->GetRecordCount() : 0;
}

} // namespace Navigation
