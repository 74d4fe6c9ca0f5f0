#pragma once
// The WAV sink of the headless DirectSound: appends the frames a buffer played to a RIFF
// file of 16-bit PCM. Up to two channels the fmt chunk is the plain 16-byte PCM record;
// more channels write WAVE_FORMAT_EXTENSIBLE (40 bytes) with the channel mask and the PCM
// sub-format. The RIFF and data sizes are written as 0 at the start and patched on Close.

#include <cstdint>
#include <cstdio>
#include <string>

namespace compat::dsound {

class cWavSink
{
public:
    cWavSink() = default;
    ~cWavSink() { Close(); }
    cWavSink(const cWavSink&) = delete;
    cWavSink& operator=(const cWavSink&) = delete;

    // Creates (or truncates) path and writes the header; false when the file cannot be made.
    bool Open(const std::string& path, uint16_t channels, uint32_t rate, uint16_t bitsPerSample, uint32_t channelMask);
    // Appends interleaved frames as they lie in the ring (little-endian samples).
    void Append(const uint8_t* data, size_t bytes);
    // Patches the sizes and closes the file; nothing when not open.
    void Close();

private:
    std::FILE* mFile = nullptr;
    uint32_t mDataBytes = 0;
    uint32_t mHeaderBytes = 0;
};

} // namespace compat::dsound
