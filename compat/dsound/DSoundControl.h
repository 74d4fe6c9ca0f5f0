#pragma once
// Test controls of the headless DirectSound: the device and the formats it opens, scripted
// failures, the ordered call log, read-back of a buffer's ring, cursors and underruns, and
// the WAV sink.

#include "compat/dsound/dsound.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace compat::dsound {

struct Config
{
    bool devicePresent = true;           // DirectSoundCreate fails with DSERR_NODRIVER when false
    std::vector<uint32_t> channelCounts{1, 2, 4, 6}; // counts a secondary buffer opens with
    std::vector<uint32_t> sampleRates{22050, 24000, 32000, 44100, 48000}; // rates that open
    uint32_t minSecondaryRate = 100;     // reported by GetCaps
    uint32_t maxSecondaryRate = 200000;
    double writeGapMilliseconds = 10.0;  // the write cursor runs this far ahead of the play cursor
    // The WAV sink's file; empty: the environment variable QM_DSOUND_WAV, else no sink.
    std::string wavPath;
};

// The configuration new objects read; ResetConfig restores the defaults and clears the
// failure scripts and the call log.
Config& GetConfig();
void ResetConfig();

// Makes the nth call from now (1-based) of the method named name fail with hr. Names:
// "DirectSoundCreate", "SetCooperativeLevel", "GetCaps", "CreateSoundBuffer", "SetFormat",
// "GetCurrentPosition", "Lock", "Unlock", "Play", "Stop".
void FailNth(const std::string& name, uint32_t n, HRESULT hr = DSERR_GENERIC);
void ClearFailures();

struct Call
{
    std::string name;
    std::vector<uint64_t> args;
};
// Every call in order, with its integer arguments (the multimedia timer's calls are in the
// Win32 layer's log). The audio engine polls and writes its buffers many times a second: the
// log keeps the newest calls only (past kCallLogLimit the oldest half goes).
inline constexpr size_t kCallLogLimit = 4096;
std::vector<Call> CallLog();
void ClearCallLog();
size_t CountCalls(const std::string& name);

// What a secondary buffer holds and where it stands now.
struct BufferState
{
    WAVEFORMATEX format{};
    uint32_t channelMask = 0;       // from a WAVE_FORMAT_EXTENSIBLE format, else 0
    uint32_t bytes = 0;             // ring size
    bool playing = false;
    bool looping = false;
    uint32_t playCursor = 0;        // bytes
    uint32_t writeCursor = 0;       // bytes
    uint64_t framesPlayed = 0;      // frames the play cursor passed since the buffer was made
    uint32_t underruns = 0;
    std::vector<uint8_t> ring;      // a copy of the ring
};
// Reads the buffer's state at the clock's present time; false for an unknown pointer.
bool ReadBuffer(IDirectSoundBuffer* buffer, BufferState* state);
// The secondary buffers alive now, oldest first.
std::vector<IDirectSoundBuffer*> SecondaryBuffers();
// Objects alive (device objects and buffers).
size_t LiveObjects();

} // namespace compat::dsound
