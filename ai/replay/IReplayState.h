#pragma once
// The replay writer of a simulator (the navigation library implements it, cReplayState;
// tests use a recording double). The simulator opens the file; the writer takes over the
// stream and writes the replay's header and frames.

#include <cstdint>
#include <vector>

class cGameSimulator;
namespace Zo::IO {
class FileStream;
}

class IReplayState
{
public:
    // Appends a player-present (kind 0) or player-removed (kind 1) entry to the current frame.
    virtual void RecordPlayerPresent(uint32_t playerIndex) = 0;
    virtual void RecordPlayerRemoved(uint32_t playerIndex) = 0;
    // Appends a network-message (kind 2) entry: the message for the target player (255: every
    // player), its id and payload, as a server sent it this frame.
    virtual void RecordMessage(uint8_t, uint8_t, const uint8_t*, uint32_t) {}
    // Closes the current frame: it lasted the seconds given; a writer with a stream writes it out.
    virtual void EndFrame(float) {}
    // Flushes and closes the stream, drops it and frees the state.
    virtual void Release() = 0;

protected:
    virtual ~IReplayState() = default;
};

class IReplayWriterFactory
{
public:
    virtual ~IReplayWriterFactory() = default;
    // A new state holding a reference to the open stream, with the header written; null when
    // none can be made.
    virtual IReplayState* CreateWriter(Zo::IO::FileStream& stream, cGameSimulator& simulator, uint32_t a, uint32_t b,
                                       uint32_t levelId, uint32_t seedLow, uint32_t seedHigh) = 0;
};

namespace Zo::IO {
class IStream;
}

// The playback of a recorded match (the AI, navigation and physics subsystem implements it):
// made by a factory, opened on a stream, fed the online object's pending game-server messages
// each frame, rewound and destroyed; it reports what it recorded: the level id and seed, the
// persona names by user id and up to three creature contents per player.
class IReplayPlayback
{
public:
    // -1 when the stream holds no readable replay; else a non-negative result.
    virtual int32_t Open(Zo::IO::IStream* stream) = 0;
    virtual void FeedPendingMessages() = 0;
    virtual void Rewind() = 0;
    // Frees the playback.
    virtual void Destroy() = 0;
    virtual uint32_t GetLevelId() = 0;
    virtual uint64_t GetLevelSeed() = 0;
    // Null when the replay recorded no name for the user.
    virtual const char* GetPersonaName(uint64_t userId) = 0;
    // The recorded creature contents (64-bit content id and kind) of every player.
    struct cCreatureContent
    {
        uint64_t mContentId = 0;
        uint32_t mKind = 0;
    };
    virtual void ListCreatureContents(std::vector<cCreatureContent>& out) = 0;
    // The next record has reached the record count.
    virtual bool IsAtEnd() = 0;
    // The format version, the total length and the elapsed time in seconds.
    virtual void GetProgress(int32_t& version, float& lengthSeconds, float& elapsedSeconds) = 0;
    // The records (ticks) and players the loaded replay holds.
    virtual uint32_t CountRecords() { return 0; }
    virtual uint32_t CountPlayers() { return 0; }
    // Why the last Open returned -1, as a clause ("its version 74 is older than 75"); empty
    // when the playback does not say.
    virtual const char* GetRefusal() { return ""; }
    // The stream ended inside a record, which was dropped.
    virtual bool WasCutShort() { return false; }

protected:
    virtual ~IReplayPlayback() = default;
};

class IReplayPlaybackFactory
{
public:
    virtual IReplayPlayback* CreatePlayback() = 0;

protected:
    ~IReplayPlaybackFactory() = default;
};
