/*
 * Runs a convolver over the voice with an impulse response that the client supplies as a file in
 * memory. HandleEvent stores the file pointer and queues a command; the command calls Apply, which
 * checks the header, updates the voice's load and decay figures and sets the convolver up. Process
 * then feeds it block by block, or writes silence while mActive is 0. Apply, Stop and Release all
 * give the convolver's resources back through the System's allocator.
 */
#include "audio/middleware/plugins/ReverbIR1.h"

#include "audio/middleware/core/BlockRenderer.h"
#include "audio/middleware/core/Commands.h"
#include "audio/middleware/core/System.h"
#include "audio/middleware/core/Voice.h"

#include "Core/AxlKernel/trace/TraceHelper.h"
#include "Core/AxlKernel/io/ByteOrder.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace tz::audio::plugins {

using namespace tz::audio::core;

namespace {

constexpr uint32_t kFrames = BlockRenderer::kBlockFrames;

uint32_t InstanceSize(const VoiceCreationRecord&) { return sizeof(ReverbIR1); }

int32_t ProcessBlock(PlugIn* instance, BlockRenderer& renderer, bool)
{
    static_cast<ReverbIR1*>(instance)->Process(renderer);
    return 1;
}

// Reads mpPending when it runs, so with two applies queued together both set up the later file.
uint32_t ApplyCommand(void* record)
{
    auto& reverb = *static_cast<ReverbIR1*>(static_cast<CommandRecord*>(record)->mpObject);
    reverb.Apply(reverb.mpPending);
    return sizeof(CommandRecord);
}

uint32_t StopCommand(void* record)
{
    static_cast<ReverbIR1*>(static_cast<CommandRecord*>(record)->mpObject)->Stop();
    return sizeof(CommandRecord);
}

const FieldInfo kFieldInfos[] = {
    {"pReverbIRFile", "Pointer to impulse response file", "The prepared impulse-response file, 16-byte aligned.",
     "N/A", 0.0, 0.0, 0.0, nullptr, 0},
};
// Not const, because SetUpType fills in the info pointer.
PlugInFieldEntry gFields[] = {
    {kFieldInput, kFieldPointer, 0.0, 0.0, nullptr, 0},
};
const EventTexts kEventTexts[] = {
    {"EVENT_APPLYREVERB", "ReverbParams", "Apply Reverb", "Applies the impulse-response file."},
    {"EVENT_STOPREVERB", nullptr, "Stop Reverb", "Frees the convolver's resources and returns to silence."},
};
const EventEntry kEvents[] = {{1, &kEventTexts[0]}, {0, &kEventTexts[1]}};
// Besides equal counts, mono may feed two or six outputs; Process then changes the channel count
// that flows on.
const ChannelConfiguration kChannels[] = {
    {kChannelsStandard, kChannelsSameAsInput}, {1, 2}, {1, 6}, {kChannelsEnd, kChannelsEnd}};
const PlugInDocumentation kDocumentation = {
    "Convolution reverb: convolves the signal with an impulse-response file; silent until one is applied."};

} // namespace

bool ReverbIR1::Init(const void*)
{
    mActive = 0;
    // The channel counts are fixed here, before a file is known; the layout passed by Apply
    // carries only the file's own figures.
    mConvolver.SetChannels(mInputChannels, mOutputChannels);
    return true;
}

void ReverbIR1::Release() { mConvolver.Reset(*mpSystem->GetAllocator()); }

void ReverbIR1::HandleEvent(uint32_t eventIndex, void* parameters)
{
    if (eventIndex == EVENT_APPLYREVERB) {
        // Commands run under the command lock too, so the copy holds until the command runs.
        mpPending = parameters ? static_cast<const ReverbParams*>(parameters)->pReverbIRFile : nullptr;
        mpSystem->AddCommand(&ApplyCommand, this);
    } else if (eventIndex == EVENT_STOPREVERB) {
        mpSystem->AddCommand(&StopCommand, this);
    }
}

// Returns the first problem found, or null if the figures fit. The order of the tests matters: the
// scratch test keeps b below 2^29, so 2 * b + 2 further down cannot overflow.
const char* ReverbIR1::CheckHeader(const uint32_t (&words)[kHeaderWords], uint32_t outputs, uint32_t scratchBytes)
{
    const uint32_t g = words[2], length = words[3], b = words[5], retained = words[6], s = words[7];
    if (b < kFrames || !std::has_single_bit(b))
        return "the partition length is not a power of two of at least 256";
    // The transform of 2B samples works on B complex values in the scratch memory.
    if (uint64_t(b) * 8 > scratchBytes)
        return "the partition length is larger than the mixing scratch memory allows";
    if (g == 0 || (g != 1 && g != outputs))
        return "the IR channel count is neither 1 nor the output count";
    if (retained > b)
        return "more retained bins than the partition length";
    // A half spectrum of 2B real samples has B + 1 complex bins, hence 2B + 2 values: 514 for B
    // 256.
    if (s > 2 * b + 2 || s % 2 != 0)
        return "the spectrum length is odd or longer than a half spectrum";
    if (length == 0)
        return "the IR length is 0";
    return nullptr;
}

// Needs figures that passed CheckHeader, since a partition length below 256 would divide by 0. The
// work of one partition is averaged over the blocks it spans, 4 for a length of 1024. The term r /
// b * l scales the IR length by the share of bins retained.
float ReverbIR1::CostEstimate(const uint32_t (&words)[kHeaderWords], uint32_t inputs, uint32_t outputs)
{
    const float l = float(words[3]), b = float(words[5]), r = float(words[6]);
    const float bLogB = b * std::log2(b);
    return (float(outputs) * (r / b * l) * 22.65f + bLogB * float(inputs) * 18.09f + float(outputs) * b * 10.97f +
            bLogB * float(outputs) * 18.09f) /
           float(words[5] / kFrames);
}

// The old convolver is torn down first and mActive returns to 1 only at the very end, so each
// early return leaves the reverb silent instead of running on with the previous file.
void ReverbIR1::Apply(const void* file)
{
    AudioAllocator& allocator = *mpSystem->GetAllocator();
    if (mConvolver.IsSetUp())
        mConvolver.Reset(allocator);
    mActive = 0;
    mpFile = nullptr;
    mpProgress = nullptr;
    if (!file) {
        ZO_TRACE("Audio", Zo::Trace::kLevelWarn, "ReverbIR1: no impulse-response file; the reverb is silent");
        return;
    }
    const auto* bytes = static_cast<const uint8_t*>(file);
    uint32_t words[kHeaderWords];
    // The header words are stored big-endian and are brought into host order here.
    for (uint32_t i = 0; i < kHeaderWords; ++i)
        words[i] = Zo::IO::LoadBig32(bytes + 4 * i);
    // With a scratch capacity of 0, the stack allowance is the limit instead.
    const uint32_t scratch = mpSystem->GetScratch().GetCapacity() ? mpSystem->GetScratch().GetCapacity()
                                                                   : System::kScratchStackBytes;
    const char* problem = CheckHeader(words, mOutputChannels, scratch);
    // The words may still be bad at this point; BufferBytes sees them only if CheckHeader found no
    // problem.
    dsp::PartitionedConvolver::Layout layout{words[5], words[6], words[7], words[2], words[3]};
    if (!problem && dsp::PartitionedConvolver::BufferBytes(mInputChannels, mOutputChannels, layout) > UINT32_MAX)
        problem = "the convolver's buffers would exceed 4 GiB";
    if (problem) {
        ZO_TRACE("Audio", Zo::Trace::kLevelWarn, "ReverbIR1: impulse-response file refused: %s; the reverb is silent",
                 problem);
        return;
    }
    // A refused file does not get this far, so mWords keeps the last accepted header.
    std::memcpy(mWords, words, sizeof(words));

    const float estimate = CostEstimate(mWords, mInputChannels, mOutputChannels);
    if (mpVoice && mpVoice->mLoad[0] < estimate)
        mpVoice->mLoad[0] = mpVoice->mLoad[1] = mpVoice->mLoad[2] = estimate / 3.0f;

    // The tail: B - 256 frames of the schedule's latency plus the IR itself.
    const float applied = float(mWords[5] - kFrames) + float(mWords[3]);
    // Adds only the difference from this reverb's earlier share, so the tails of successive files
    // do not pile up. With B 1024, an IR of 48000 frames gives 48768; a following one of 24000
    // gives 24768 and takes 24000 off.
    if (mpVoice)
        mpVoice->mDecayTime += applied - mDecayApplied;
    mDecayRequested = float(mWords[5] - kFrames);
    mDecayApplied = applied;

    // The file is the client's; only its progress word and records change, in place.
    auto* writable = const_cast<uint8_t*>(bytes);
    if (!mConvolver.SetUp(allocator, layout, reinterpret_cast<int16_t*>(writable + kRecordsOffset))) {
        ZO_TRACE("Audio", Zo::Trace::kLevelWarn, "ReverbIR1: no memory for the convolver; the reverb is silent");
        return;
    }
    mpFile = bytes;
    // Process hands this pointer to the convolver in each block, so the client's file has to stay
    // in memory while the reverb is active.
    mpProgress = writable + kProgressOffset;
    mActive = 1;
}

// Leaves mpFile and mpProgress set; with mActive at 0 Process uses neither, and the next Apply
// clears them.
void ReverbIR1::Stop()
{
    mConvolver.Reset(*mpSystem->GetAllocator());
    mActive = 0;
}

void ReverbIR1::Process(BlockRenderer& renderer)
{
    ChannelBuffer& current = renderer.Current();
    // One input feeding several outputs changes the channel count flowing down the voice.
    if (mOutputChannels != mInputChannels)
        renderer.SetProduced(renderer.GetFramesProduced(), mOutputChannels, renderer.GetProducedRate());
    // Without an impulse response the input is dropped, not passed through. The larger of the two
    // counts is cleared, because a mono input may have to become six silent channels.
    if (!mActive) {
        const uint32_t channels = std::max<uint32_t>(mInputChannels, mOutputChannels);
        for (uint32_t c = 0; c < channels; ++c)
            std::memset(current.Channel(c), 0, kFrames * sizeof(float));
        return;
    }
    ChannelBuffer& spare = renderer.Spare();
    const float* in[dsp::PartitionedConvolver::kMaxChannels];
    float* out[dsp::PartitionedConvolver::kMaxChannels];
    for (uint32_t c = 0; c < mInputChannels; ++c)
        in[c] = current.Channel(c);
    for (uint32_t c = 0; c < mOutputChannels; ++c)
        out[c] = spare.Channel(c);
    // Inputs and outputs lie in separate buffers, so writing one output cannot destroy an input
    // that another still needs; the swap then makes the result current.
    mConvolver.Process(in, out, mpProgress, &mpSystem->GetScratch());
    renderer.SwapCurrentAndSpare();
}

PlugInDescriptor& ReverbIR1::Descriptor()
{
    static PlugInDescriptor descriptor = {"ReverbIR1", &InstanceSize, &CreatePlugIn<ReverbIR1>, nullptr, &ProcessBlock,
                                          kChannels,   gFields,       kEvents,                  nullptr, nullptr,
                                          FourCC("RIR1"), kPlugInProcessor, 0, 0, 2, {0, 0}, 0, 0};
    return descriptor;
}

// The field table and the descriptor lack their texts until this runs, so it has to come before
// anything reads them. The descriptor is a function-local static, so the assignment lasts.
void ReverbIR1::SetUpType()
{
    gFields[0].mpInfo = &kFieldInfos[0];
    Descriptor().mpDocumentation = &kDocumentation;
}

} // namespace tz::audio::plugins
