/*
 * Records the signal reaching a plug-in into a 16-bit AIFF file. Events only queue commands; the
 * start command opens a temporary file, reserves room for the header and registers a timer client.
 * While the file is open, Process converts each rendered block into mpBuffer and sets mNewData,
 * and the timer callback appends that buffer, or silence if nothing new came. Stopping fills in
 * the header, now that the frame count is known, and renames the file to its target. A non-null
 * mpFile is what marks a recording as running, and a failure on the way discards the temporary
 * file.
 */
#include "audio/middleware/plugins/AiffWriter.h"

#include "audio/middleware/core/BlockRenderer.h"
#include "audio/middleware/core/Commands.h"
#include "audio/middleware/core/System.h"
#include "audio/middleware/core/Voice.h"

#include "Core/AxlKernel/trace/TraceHelper.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace tz::audio::plugins {

using namespace tz::audio::core;

namespace {

constexpr uint32_t kFrames = BlockRenderer::kBlockFrames;

uint32_t InstanceSize(const VoiceCreationRecord&) { return sizeof(AiffWriter); }

// Big-endian, as AIFF requires. Only the low 16 bits are kept, which Put32 relies on for its
// second half.
void Put16(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v >> 8);
    p[1] = uint8_t(v);
}
void Put32(uint8_t* p, uint32_t v)
{
    Put16(p, v >> 16);
    Put16(p + 2, v);
}

// Full scale is symmetric: -1 gives -32767, and 0.5 gives 16383 from 16383.5.
int16_t ToSample(float x)
{
    // Clamped, scaled and truncated toward zero; NaN becomes 0.
    if (!(x == x))
        return 0;
    return int16_t(std::clamp(x, -1.0f, 1.0f) * 32767.0f);
}

int32_t Process(PlugIn* instance, BlockRenderer& renderer, bool)
{
    auto& w = *static_cast<AiffWriter*>(instance);
    if (!w.mpFile)
        return 1;
    // The rate is taken from the first block rendered after Start, which resets it to 0, and then
    // stays fixed for the header.
    if (w.mSampleRate == 0)
        w.mSampleRate = int32_t(std::lround(renderer.GetMixInfo().mSampleRate));
    const float* channels[BlockRenderer::kMaxChannels] = {};
    for (uint32_t c = 0; c < w.mInputChannels; ++c)
        channels[c] = renderer.Current().Channel(c);
    w.Convert(channels);
    return 1;
}

void BlockWriter(void* userData, float) { static_cast<AiffWriter*>(userData)->WriteBlock(); }

// The path is read from the text held in the command record. Such records vary in length, so the
// size returned comes from the record itself.
uint32_t StartCommand(void* record)
{
    auto* r = static_cast<CommandRecordText*>(record);
    static_cast<AiffWriter*>(r->mpObject)->Start(r->Text());
    return r->mSize;
}

uint32_t StopCommand(void* record)
{
    static_cast<AiffWriter*>(static_cast<CommandRecord*>(record)->mpObject)->Stop();
    return sizeof(CommandRecord);
}

const FieldInfo kFieldInfos[] = {
    {"pFileName", "File Name", "Path of the AIFF file to write; an existing file is replaced.", "N/A", 0.0, 0.0, 0.0,
     nullptr, 0},
};
PlugInFieldEntry gFields[] = {
    {kFieldInput, kFieldText, 0.0, 0.0, nullptr, 0},
};
const EventTexts kEventTexts[] = {
    {"EVENT_START", "StartParams", "Start", "Starts recording into the file."},
    {"EVENT_STOP", nullptr, "Stop", "Finishes the file."},
};
const EventEntry kEvents[] = {{1, &kEventTexts[0]}, {0, &kEventTexts[1]}};
const ChannelConfiguration kChannels[] = {{kChannelsStandard, kChannelsSameAsInput}, {kChannelsEnd, kChannelsEnd}};
const PlugInDocumentation kDocumentation = {"Recorder: writes the signal passing through into a 16-bit AIFF file."};

} // namespace

// Writes the 80-bit extended float that AIFF uses for the rate: a biased exponent, then a mantissa
// whose top bit is set. For 48000, n is 16, the exponent 16398 (0x400E) and the mantissa starts
// with 0xBB80. A nonzero rate has n from 1 to 32, so the shift stays below 64.
void AiffWriter::EncodeRate(uint8_t* out, uint32_t rate)
{
    std::memset(out, 0, 10);
    if (rate == 0) {
        out[0] = 0x3F;
        out[1] = 0xFF;
        return;
    }
    const uint32_t n = uint32_t(std::bit_width(rate));
    Put16(out, 16382 + n);
    const uint64_t mantissa = uint64_t(rate) << (64 - n);
    for (int i = 0; i < 8; ++i)
        out[2 + i] = uint8_t(mantissa >> (56 - 8 * i));
}

void AiffWriter::BuildHeader(uint8_t* h, uint32_t channels, uint32_t frames, uint32_t rate)
{
    const uint32_t data = channels * frames * 2;
    std::memset(h, 0, kHeaderBytes);
    std::memcpy(h, "FORM", 4);
    // The FORM size leaves out its own 8 bytes of tag and size: the samples start at byte 82,
    // hence 74 + data.
    Put32(h + 4, 74 + data);
    std::memcpy(h + 8, "AIFFCOMM", 8);
    Put32(h + 16, 18);
    Put16(h + 20, channels);
    Put32(h + 22, frames);
    Put16(h + 26, 16);
    EncodeRate(h + 28, rate);
    std::memcpy(h + 38, "INST", 4);
    Put32(h + 42, 20);
    h[46] = 60;  // base note
    h[49] = 127; // high note
    h[51] = 127; // high velocity
    std::memcpy(h + 66, "SSND", 4);
    // The 8 extra bytes are the SSND offset and block size, both left at zero by the memset.
    Put32(h + 70, data + 8);
}

bool AiffWriter::Init(const void*)
{
    const size_t bytes = size_t(mInputChannels) * kFrames * 2;
    mpBuffer = static_cast<uint8_t*>(mpSystem->Alloc(bytes, "tz::audio::core::AiffWriter::mpBuf", 16));
    if (!mpBuffer)
        return false;
    std::memset(mpBuffer, 0, bytes);
    return true;
}

void AiffWriter::Release()
{
    // Must come before the free: it finishes an open recording and unregisters the timer, whose
    // callback reads mpBuffer.
    Stop();
    if (mpBuffer)
        mpSystem->Free(mpBuffer);
    mpBuffer = nullptr;
}

void AiffWriter::HandleEvent(uint32_t eventIndex, void* parameters)
{
    if (eventIndex == EVENT_START) {
        const char* path = parameters ? static_cast<StartParams*>(parameters)->pFileName : nullptr;
        if (path)
            mpSystem->AddCommand(&StartCommand, this, path);
    } else if (eventIndex == EVENT_STOP) {
        mpSystem->AddCommand(&StopCommand, this);
    }
}

uint32_t AiffWriter::GetStatus() { return (mpFile ? kStatusRecording : 0) | (mFailed ? kStatusFailed : 0); }

void AiffWriter::Start(const char* path)
{
    if (mpFile)
        return;
    mFramesWritten = 0;
    mSampleRate = 0;
    mRegistered = 0;
    mFailed = 0;
    mNewData = 0;
    mTarget = path;
    // The temporary file sits beside the target, so the rename in Stop stays within one directory
    // and an existing target is untouched until then. mkstemp replaces the X characters in place.
    mTemporary = mTarget + ".XXXXXX";
    const int fd = mkstemp(mTemporary.data());
    if (fd < 0) {
        mTemporary.clear();
        Fail("cannot create the file");
        return;
    }
    // mkstemp creates the file readable by its owner only.
    fchmod(fd, 0644);
    mpFile = fdopen(fd, "wb");
    if (!mpFile) {
        // Fail closes only mpFile, which is null here, so the descriptor has to be closed by hand.
        close(fd);
        Fail("cannot open the file");
        return;
    }
    uint8_t placeholder[kHeaderBytes] = {};
    std::memcpy(placeholder, "PlaceHolder", 12);
    if (std::fwrite(placeholder, 1, kHeaderBytes, mpFile) != kHeaderBytes) {
        Fail("cannot write the file");
        return;
    }
    if (mpSystem->AddTimerClient(&mTimer, &BlockWriter, this, "AiffWriter", 0, 0) == 0)
        mRegistered = 1;
}

void AiffWriter::Convert(const float* const* channels)
{
    const uint32_t count = mInputChannels;
    ScratchStack& scratch = mpSystem->GetScratch();
    const uint32_t bytes = count * kFrames * 2;
    // Samples are staged in scratch memory and copied over in one go; if none can be reserved,
    // they are written straight into mpBuffer.
    auto* staged = static_cast<uint8_t*>(scratch.Reserve(bytes));
    uint8_t* out = staged ? staged : mpBuffer;
    for (uint32_t c = 0; c < count; ++c)
        for (uint32_t k = 0; k < kFrames; ++k)
            Put16(out + (size_t(k) * count + c) * 2, uint16_t(ToSample(channels[c][k])));
    if (staged) {
        std::memcpy(mpBuffer, staged, bytes);
        scratch.Return(staged);
    }
    mNewData = 1;
}

void AiffWriter::WriteBlock()
{
    if (!mpFile)
        return;
    const size_t bytes = size_t(mInputChannels) * kFrames * 2;
    // A block without new samples is written as silence, so the file keeps pace with the timer.
    if (!mNewData)
        std::memset(mpBuffer, 0, bytes);
    if (std::fwrite(mpBuffer, 1, bytes, mpFile) != bytes) {
        Fail("cannot write the file");
        return;
    }
    mFramesWritten += int32_t(kFrames);
    mNewData = 0;
}

void AiffWriter::Stop()
{
    if (!mpFile)
        return;
    // With no block rendered the zero blocks were written at the System's rate.
    const int32_t rate = mSampleRate != 0 ? mSampleRate : int32_t(std::lround(mpSystem->GetSampleRate()));
    uint8_t header[kHeaderBytes];
    BuildHeader(header, mInputChannels, uint32_t(mFramesWritten), uint32_t(std::max(rate, 0)));
    if (std::fseek(mpFile, 0, SEEK_SET) != 0) {
        Fail("cannot seek in the file");
        return;
    }
    if (std::fwrite(header, 1, kHeaderBytes, mpFile) != kHeaderBytes) {
        Fail("cannot write the file");
        return;
    }
    std::FILE* file = mpFile;
    // Cleared before fclose, so that Fail does not close the same file again if finishing goes
    // wrong.
    mpFile = nullptr;
    Unregister();
    // fclose flushes the remaining data and can fail, so the rename runs only after it succeeds.
    // mTemporary is still set here, which lets Fail delete the leftover.
    if (std::fclose(file) != 0 || std::rename(mTemporary.c_str(), mTarget.c_str()) != 0) {
        Fail("cannot finish the file");
        return;
    }
    mTemporary.clear();
}

void AiffWriter::Fail(const char* what)
{
    ZO_TRACE("Audio", Zo::Trace::kLevelWarn, "AiffWriter: %s %s; the recording stopped", what, mTarget.c_str());
    if (mpFile)
        std::fclose(mpFile);
    mpFile = nullptr;
    if (!mTemporary.empty())
        std::remove(mTemporary.c_str());
    mTemporary.clear();
    Unregister();
    // Stays set, and visible in GetStatus, until a later Start begins a new recording.
    mFailed = 1;
}

void AiffWriter::Unregister()
{
    if (mRegistered)
        mpSystem->RemoveTimerClient(&mTimer);
    mRegistered = 0;
}

PlugInDescriptor& AiffWriter::Descriptor()
{
    static PlugInDescriptor descriptor = {"AiffWriter", &InstanceSize, &CreatePlugIn<AiffWriter>, nullptr, &Process,
                                          kChannels,    gFields,       kEvents,                   nullptr, nullptr,
                                          FourCC("AiW0"), kPlugInProcessor, 0, 0, 2, {0, 0}, 0, 0};
    return descriptor;
}

void AiffWriter::SetUpType()
{
    // Entries are paired by index, so gFields and kFieldInfos must keep the same order and length.
    for (size_t i = 0; i < std::size(gFields); ++i)
        gFields[i].mpInfo = &kFieldInfos[i];
    Descriptor().mpDocumentation = &kDocumentation;
}

} // namespace tz::audio::plugins
