#pragma once
// The replay writer of a simulator (the AI, navigation and physics subsystem implements it;
// tests use a recording double). The simulator opens the file; the writer takes over the
// stream and writes the replay's header and frames.

#include <cstdint>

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
