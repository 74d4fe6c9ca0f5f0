#pragma once
// AiffWriter: records the block passing through it into a 16-bit big-endian AIFF file and
// passes the block on unchanged. Each block is converted on the mixing thread; a timer
// client before every update appends the last block (zeros when none arrived). The file is
// written under a temporary name beside the target and renamed over it when Stop has
// written the final header; any failed open, write or seek ends the recording, removes the
// temporary file and shows in the status.
//
// File: FORM (74 + D), AIFF, COMM (18: channels, frames, 16 bits, 80-bit rate), INST (20:
// base note 60, high note 127, high velocity 127, the rest 0), SSND (D + 8, offset 0, block
// size 0) and D bytes of interleaved samples. While recording the first 82 bytes hold
// "PlaceHolder", its zero byte and 70 zeros.

#include "audio/middleware/core/PlugIn.h"
#include "audio/middleware/core/TimerClient.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace tz::audio::plugins {

class AiffWriter final : public core::PlugIn
{
public:
    static constexpr uint32_t kHeaderBytes = 82;
    enum Event : uint32_t
    {
        EVENT_START = 0,
        EVENT_STOP = 1,
    };
    // GetStatus bits.
    static constexpr uint32_t kStatusRecording = 1;
    static constexpr uint32_t kStatusFailed = 2; // the last recording failed; cleared by a Start

    struct StartParams
    {
        const char* pFileName; // UTF-8; an existing file is replaced when the recording ends
    };

    explicit AiffWriter(const core::PlugInHeader& header) : PlugIn(header) {}
    // Allocates the block buffer; false when it cannot.
    bool Init(const void* parameters);
    // Stops (finishing the file), then frees the buffer.
    void Release() override;
    // Posts the start (with the path) or the stop command.
    void HandleEvent(uint32_t eventIndex, void* parameters) override;
    uint32_t GetStatus() override;

    static core::PlugInDescriptor& Descriptor();
    static void SetUpType();

    // The 82-byte header of a finished file.
    static void BuildHeader(uint8_t* header, uint32_t channels, uint32_t frames, uint32_t rate);
    // The 80-bit extended float of an integer rate (0 gives 3F FF 00 ... 00).
    static void EncodeRate(uint8_t* out, uint32_t rate);

    void Start(const char* path);
    void Stop();
    void WriteBlock();
    void Convert(const float* const* channels);

    uint8_t* mpBuffer = nullptr;
    std::FILE* mpFile = nullptr;
    std::string mTarget;
    std::string mTemporary;
    int32_t mFramesWritten = 0;
    int32_t mSampleRate = 0;
    core::TimerClient mTimer;
    uint8_t mNewData = 0;
    uint8_t mRegistered = 0;
    uint8_t mFailed = 0;

private:
    // Ends the recording after a failed file operation: closes and removes the temporary file.
    void Fail(const char* what);
    void Unregister();
};

} // namespace tz::audio::plugins
