/*
 * Mixes a voice's block into the buffer of a SubMix reached through mLink, while the voice's own
 * signal goes on untouched. HandleEvent posts a command that carries the target as a pointer or a
 * name; the command handler first calls Disconnect, then attaches the new target. Process adds
 * each block and remembers its last frame in mLast, which Disconnect folds into the carry it
 * passes to Detach. mPreviousGain links one block to the next so that gain changes are ramped.
 */
#include "audio/middleware/plugins/Send.h"

#include "audio/middleware/core/BlockRenderer.h"
#include "audio/middleware/core/Commands.h"
#include "audio/middleware/core/FoldChannels.h"
#include "audio/middleware/core/System.h"
#include "audio/middleware/core/Voice.h"
#include "audio/middleware/dsp/MixKernels.h"

#include <bit>
#include <cstring>
#include <iterator>

namespace tz::audio::plugins {

using namespace tz::audio::core;

namespace {

constexpr uint32_t kFrames = BlockRenderer::kBlockFrames;

// The connect-by-pointer record: the pointer travels in the 8 bytes after the object, the
// place of a CommandRecordIndexFloat's index and value, so the System's writer posts it.
struct PointerRecord
{
    CommandHandler mHandler;
    void* mpObject;
    SubMix* mpSubMix;
};
static_assert(sizeof(PointerRecord) == sizeof(CommandRecordIndexFloat));
static_assert(offsetof(PointerRecord, mpSubMix) == offsetof(CommandRecordIndexFloat, mIndex));

uint32_t InstanceSize(const VoiceCreationRecord&) { return sizeof(Send); }

// Needs a connected link, whose buffer is planar with kFrames samples per channel. inChannels must
// not exceed SubMix::kMaxChannels, the size of the pointer arrays.
void FoldAdd(const ConnectionLink& link, const ChannelBuffer& in, uint32_t inChannels, float previous, float gain)
{
    const float* sources[SubMix::kMaxChannels] = {};
    float* targets[SubMix::kMaxChannels] = {};
    for (uint32_t c = 0; c < inChannels; ++c)
        sources[c] = in.Channel(c);
    for (uint32_t c = 0; c < link.mChannels; ++c)
        targets[c] = link.mpBuffer + c * kFrames;
    dsp::RampedFoldAdd(targets, link.mChannels, sources, inChannels, previous, gain);
}

int32_t Process(PlugIn* instance, BlockRenderer& renderer, bool firstCall)
{
    auto& s = *static_cast<Send*>(instance);
    const float gain = s.GetGain();
    // On the first block, or the first one after a time without a connection, there is no earlier
    // gain to ramp from, so the block starts at the current gain.
    if (firstCall || s.mRestart) {
        s.mPreviousGain = gain;
        s.mRestart = 0;
    }
    // Skips the mix only when both ends of the ramp are 0; a change from 1 to 0 still needs one
    // block to fade. That block also leaves zeros in mLast.
    if (gain == s.mPreviousGain && s.mPreviousGain == 0.0f)
        return 1;
    if (!s.mLink.IsConnected()) {
        s.mRestart = 1;
        return 1;
    }
    ++s.mLink.mpSubMix->mContributions;
    const ChannelBuffer& in = renderer.Current();
    FoldAdd(s.mLink, in, s.mInputChannels, s.mPreviousGain, gain);
    s.mPreviousGain = gain;
    // The ramp is over by the last frame, so the new gain alone gives the value that was added: a
    // sample of 0.5 at gain 0.8 stores 0.4. Values are kept per input channel, before the fold.
    for (uint32_t c = 0; c < s.mInputChannels; ++c)
        s.mLast[c] = in.Channel(c)[kFrames - 1] * gain;
    return 1;
}

const FieldInfo kFieldInfos[] = {
    {"ATTRIBUTE_SETGAIN", "Gain", "Gain applied to the signal added into the SubMix.", "linear", 1.0, 0.0, 1.0,
     nullptr, 0},
    {"pSubMix", "Pointer to SubMix", "The SubMix to connect to, or null to disconnect.", "N/A", 0.0, 0.0, 0.0,
     nullptr, 0},
    {"pName", "Name", "The name of an existing SubMix.", "N/A", 0.0, 0.0, 0.0, nullptr, 0},
};
PlugInFieldEntry gFields[] = {
    {kFieldInput, kFieldFloat, -100000.0, 100000.0, nullptr, 0},
    {kFieldInput, kFieldPointer, 0.0, 0.0, nullptr, 0},
    {kFieldInput, kFieldText, 0.0, 0.0, nullptr, 0},
};
const EventTexts kEventTexts[] = {
    {"EVENT_CONNECTBYPOINTER", "ConnectByPointerParams", "Connect By Pointer", "Connects to a SubMix instance."},
    {"EVENT_CONNECTBYNAME", "ConnectByNameParams", "Connect By Name", "Connects to the SubMix of that name."},
};
const EventEntry kEvents[] = {{1, &kEventTexts[0]}, {1, &kEventTexts[1]}};
const ChannelConfiguration kChannels[] = {{kChannelsStandard, kChannelsSameAsInput}, {kChannelsEnd, kChannelsEnd}};
const PlugInDocumentation kDocumentation = {
    "Adds the signal, with a gain and a channel fold, into a connected SubMix and passes it on unchanged."};

} // namespace

bool Send::Init(const void*)
{
    mSlots[ATTRIBUTE_SETGAIN].mFloat = 1.0f;
    mpAttributes = mSlots;
    return true;
}

void Send::Release() { Disconnect(); }

// Treats mLast as a block of one frame and folds it at 1.0, because the gain is already in it. The
// fold reads mLink.mChannels and so has to come before Detach. Clearing mLast keeps a later
// disconnect from handing over the same values again.
void Send::Disconnect()
{
    if (!mLink.IsConnected()) {
        Detach(&mLink, nullptr);
        return;
    }
    float carry[SubMix::kMaxChannels] = {};
    const float* sources[SubMix::kMaxChannels] = {};
    float* targets[SubMix::kMaxChannels] = {};
    for (uint32_t c = 0; c < SubMix::kMaxChannels; ++c) {
        sources[c] = &mLast[c];
        targets[c] = &carry[c];
    }
    FoldChannels(targets, sources, 1.0f, mLink.mChannels, mInputChannels, 1);
    Detach(&mLink, carry);
    std::memset(mLast, 0, sizeof mLast);
}

void Send::HandleEvent(uint32_t eventIndex, void* parameters)
{
    switch (eventIndex) {
    case EVENT_CONNECTBYPOINTER: {
        SubMix* target = parameters ? static_cast<ConnectByPointerParams*>(parameters)->pSubMix : nullptr;
        // The pointer travels as two 32-bit halves, the high one as the raw bits of a float that
        // must be copied and never calculated with. 0x00007F1234567890 is sent as 0x34567890 and
        // 0x00007F12; on a little-endian machine the two lie in memory as the pointer itself.
        const auto bits = std::bit_cast<uint64_t>(target);
        mpSystem->AddCommand(&Send::ConnectByPointerCommand, this, uint32_t(bits),
                             std::bit_cast<float>(uint32_t(bits >> 32)));
        break;
    }
    case EVENT_CONNECTBYNAME: {
        const char* name = parameters ? static_cast<ConnectByNameParams*>(parameters)->pName : nullptr;
        // The name is looked up when the command runs, so the SubMix has to exist only by then.
        mpSystem->AddCommand(&Send::ConnectByNameCommand, this, name ? name : "");
        break;
    }
    default:
        break;
    }
}

uint32_t Send::ConnectByPointerCommand(void* record)
{
    PointerRecord r;
    // The record was written as another type, so its bytes are copied into a PointerRecord rather
    // than read through a cast pointer.
    std::memcpy(&r, record, sizeof r);
    auto* send = static_cast<Send*>(r.mpObject);
    send->Disconnect();
    if (r.mpSubMix)
        Attach(&send->mLink, r.mpSubMix);
    return sizeof(PointerRecord);
}

uint32_t Send::ConnectByNameCommand(void* record)
{
    auto* r = static_cast<CommandRecordText*>(record);
    auto* send = static_cast<Send*>(r->mpObject);
    send->Disconnect();
    // An unknown name leaves the Send disconnected, since the old link is already gone.
    if (SubMix* target = SubMix::Find(r->Text()))
        Attach(&send->mLink, target);
    // The text makes the record's length vary, so the stored size is returned, not a sizeof.
    return r->mSize;
}

PlugInDescriptor& Send::Descriptor()
{
    static PlugInDescriptor descriptor = {"Send",    &InstanceSize, &CreatePlugIn<Send>, nullptr, &Process,
                                          kChannels, gFields,       kEvents,             nullptr, nullptr,
                                          FourCC("Sen0"), kPlugInProcessor, 0, 1, 2, {0, 0}, 0, 0};
    return descriptor;
}

void Send::SetUpType()
{
    for (size_t i = 0; i < std::size(gFields); ++i)
        gFields[i].mpInfo = &kFieldInfos[i];
    Descriptor().mpDocumentation = &kDocumentation;
}

} // namespace tz::audio::plugins
