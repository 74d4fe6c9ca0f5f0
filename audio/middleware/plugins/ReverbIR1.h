#pragma once
// ReverbIR1: convolves its input with an impulse response that the client hands over as a
// prepared impulse-response file in memory (16-byte aligned, owned by the client until
// another file is applied, the reverb is stopped or the plug-in released). Without a file
// it outputs silence, so the voice it sits in adds nothing to the voices it feeds.
//
// The file: eight big-endian 32-bit header words (G IR channels at 8, IR length at 12,
// partition length B at 20, retained bins at 24, S values per partition spectrum at 28),
// the big-endian progress word of the byte-order conversion at 32, partition records from
// 48 (see PartitionedConvolver).

#include "audio/middleware/core/PlugIn.h"
#include "audio/middleware/dsp/PartitionedConvolver.h"

#include <cstdint>

namespace tz::audio::plugins {

class ReverbIR1 final : public core::PlugIn
{
public:
    enum Event : uint32_t
    {
        EVENT_APPLYREVERB = 0,
        EVENT_STOPREVERB = 1,
    };
    struct ReverbParams
    {
        const void* pReverbIRFile = nullptr;
    };
    static constexpr uint32_t kHeaderWords = 8;
    static constexpr uint32_t kProgressOffset = 32;
    static constexpr uint32_t kRecordsOffset = 48;

    explicit ReverbIR1(const core::PlugInHeader& header) : PlugIn(header) {}
    bool Init(const void* parameters);
    // Frees the convolver's block and FFT instance.
    void Release() override;
    // Apply copies the file pointer under the command lock and posts the apply; Stop posts the stop.
    void HandleEvent(uint32_t eventIndex, void* parameters) override;

    static core::PlugInDescriptor& Descriptor();
    static void SetUpType();

    // The header's sizes, when a convolver with these channels can use them safely; else the
    // reason it cannot.
    static const char* CheckHeader(const uint32_t (&words)[kHeaderWords], uint32_t outputs, uint32_t scratchBytes);
    static float CostEstimate(const uint32_t (&words)[kHeaderWords], uint32_t inputs, uint32_t outputs);

    // On the mixing thread (commands).
    void Apply(const void* file);
    void Stop();
    void Process(core::BlockRenderer& renderer);

    uint32_t mWords[kHeaderWords] = {};
    const uint8_t* mpFile = nullptr;
    uint8_t* mpProgress = nullptr;
    const void* mpPending = nullptr;
    uint32_t mActive = 0;
    dsp::PartitionedConvolver mConvolver;
};

} // namespace tz::audio::plugins
