#pragma once
// cReplayState: a recorded match in memory, and its stream form. The stream, every number
// big-endian:
//   "rply" (u32 0x72706C79), version (u32, 75), header value (u64),
//   player count P (u32), then per player: id (u64, never 0), data length L (u32, at most 80)
//   and L bytes (the player's data, ReplayPlayerData.h: its persona name), slot count S (u32)
//   and S x {creature id u64, value u32} (the first three kept),
//   difficulty (u32), three match words (u32 each),
//   tick records to the end: duration (the float's 32 bits), a word (u32), event count E (u32),
//   E x {kind u8 (0 player added, 1 removed, 2 network message), value u8 (the player index),
//   message id u8, payload length u32, payload bytes}.
// A stored replay may be zlib-compressed as a whole. A recording writes the header: a
// simulator without a game-server connection the first 16 bytes only, one with a connection (a
// server-mode simulator) the players, difficulty and match words too; players added and
// removed and the messages sent become events of the current record, and each frame's end
// closes it: a recording with the whole header writes every closed record after it, and the
// last one at its release when it holds events. Playback replays the records as simulator time
// passes. Main thread.

#include "ai/replay/IReplayState.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class cGameSimulator;
namespace nOrvelNet {
class cTransportMessageCallback;
}
namespace Zo::IO {
class IStream;
}

namespace Navigation {

struct cReplayEvent
{
    enum : uint8_t
    {
        kPlayerAdded = 0,
        kPlayerRemoved = 1,
        kNetworkMessage = 2,
    };
    uint8_t mKind = kPlayerAdded;
    uint8_t mValue = 255;     // the player index
    uint8_t mMessageId = 255; // the transport message id
    std::vector<uint8_t> mPayload;
};

struct cReplayRecord
{
    float mDuration = 0.0f; // seconds until the next record is due
    uint32_t mWord = 1;
    std::vector<cReplayEvent> mEvents;
    // Reading only: the stream ended inside this record.
    bool mCutShort = false;
};

struct cReplayDeckSlot
{
    uint64_t mCreatureId = 0;
    uint32_t mValue = 0;
};

struct cReplayPlayer
{
    static constexpr uint32_t kDataCapacity = 80;
    uint8_t mData[kDataCapacity] = {};
    uint32_t mDataLength = 0;
    cReplayDeckSlot mSlots[3];
};

class cReplayState final : public IReplayState
{
public:
    static constexpr uint32_t kMagic = 0x72706C79u; // "rply"
    static constexpr uint32_t kVersion = 75;
    static constexpr uint32_t kSlotsKept = 3;

    // A new state with one empty record. With a stream and a simulator the state holds the
    // stream and writes the header to it: the first 16 bytes always, the players (their online
    // ids, persona names and deck creatures), difficulty and match words only when connected.
    static cReplayState* Create(Zo::IO::IStream* stream, cGameSimulator* simulator, uint64_t headerValue,
                                const uint32_t (&matchWords)[3], bool connectedToServer);

    // Reads a stored replay: through a zlib inflater when the source holds zlib data, else
    // from the source's start. -1 when the header is refused (magic, version below 75, a player
    // id of 0, data over 80 bytes) or short; otherwise the records are read until one does not
    // complete (that one is dropped), and the result is 0, or 1 when the inflater reported a
    // fault at its close.
    int32_t Load(Zo::IO::IStream& source);
    // Nothing while the simulator is paused, below version 75 or once every record played;
    // else the frame's seconds pass and every record that falls due replays its events in
    // order: players added to and removed from the simulator, messages to the receiver.
    void PlaybackTick(cGameSimulator& simulator, nOrvelNet::cTransportMessageCallback* receiver);
    void Rewind();

    void RecordPlayerPresent(uint32_t playerIndex) override;
    void RecordPlayerRemoved(uint32_t playerIndex) override;
    void RecordMessage(uint8_t target, uint8_t messageId, const uint8_t* bytes, uint32_t length) override;
    void EndFrame(float seconds) override;
    // Closes and releases the held stream and frees the state.
    void Release() override;

    uint32_t GetVersion() const { return mVersion; }
    float GetTotalLength() const { return mTotalLength; }
    float GetElapsed() const { return mElapsed; }
    uint64_t GetHeaderValue() const { return mHeaderValue; }
    uint32_t GetDifficulty() const { return mDifficulty; }
    const uint32_t (&GetMatchWords() const)[3] { return mMatchWords; }
    // Why the last Load returned -1 (empty otherwise).
    const std::string& GetLoadError() const { return mLoadError; }
    // The last Load dropped a record the stream ended inside.
    bool WasCutShort() const { return mCutShort; }
    bool IsAtEnd() const { return mCurrent >= mRecords.size(); }
    uint32_t GetRecordCount() const { return uint32_t(mRecords.size()); }
    const std::vector<cReplayRecord>& GetRecords() const { return mRecords; }
    uint32_t CountPlayers() const { return uint32_t(mPlayers.size()); }
    // Null when the id is absent.
    const cReplayPlayer* FindPlayer(uint64_t id) const;
    // Every slot with a non-zero creature id and value, players in id order.
    std::vector<cReplayDeckSlot> ListDeckSlots() const;

private:
    cReplayState();
    ~cReplayState() override;
    bool ReadHeader(Zo::IO::IStream& in);
    bool ReadRecord(Zo::IO::IStream& in, cReplayRecord& record);
    bool Refuse(const char* why);
    void Append(uint8_t kind, uint32_t playerIndex);
    void WriteRecord(const cReplayRecord& record);

    uint32_t mVersion = kVersion;
    std::vector<cReplayRecord> mRecords;
    float mTotalLength = 0.0f;
    float mElapsed = 0.0f;
    uint32_t mCurrent = 0;
    float mCountdown = 0.0f;
    uint64_t mHeaderValue = 0;
    std::map<uint64_t, cReplayPlayer> mPlayers;
    uint32_t mDifficulty = 0;
    uint32_t mMatchWords[3] = {};
    Zo::IO::IStream* mStream = nullptr;
    // The stream holds the whole header, so the records follow it.
    bool mWritesRecords = false;
    std::string mLoadError;
    bool mCutShort = false;
};

// The simulator's replay writers: a cReplayState over the opened file with header value
// (b << 32) | a and match words (level id, seed low, seed high). A client-mode simulator holds
// no game-server connection, so its recording is the 16-byte header; a server-mode simulator
// (the match a server runs) records its players, messages and frames.
class cReplayWriterFactory final : public IReplayWriterFactory
{
public:
    IReplayState* CreateWriter(Zo::IO::FileStream& stream, cGameSimulator& simulator, uint32_t a, uint32_t b,
                               uint32_t levelId, uint32_t seedLow, uint32_t seedHigh) override;
};

} // namespace Navigation
