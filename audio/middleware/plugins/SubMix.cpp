/*
 * Collects what connected senders add during a block and hands the sum on as this voice's output.
 * Attach gives a sender's link the mix buffer and channel count; Process copies the buffer out and
 * clears it, and Detach can leave carry values that Process passes to SpreadRelease in a later
 * block. A new instance sits in the waiting list until RegisterCommand moves it to the registered
 * list, the one Find searches. Both lists use the same two link fields, so an instance can be in
 * just one of them at a time.
 */
#include "audio/middleware/plugins/SubMix.h"

#include "audio/middleware/core/BlockRenderer.h"
#include "audio/middleware/core/Commands.h"
#include "audio/middleware/core/System.h"
#include "audio/middleware/core/Voice.h"
#include "audio/middleware/dsp/MixKernels.h"

#include <cstring>
#include <iterator>

namespace tz::audio::plugins {

using namespace tz::audio::core;

namespace {

constexpr uint32_t kFrames = BlockRenderer::kBlockFrames;

// The process-wide lists, touched under the command lock (commands run under it too):
// SubMixes waiting for their registration command, and the registered ones, newest first.
SubMix* gWaiting = nullptr;
SubMix* gRegistered = nullptr;

void Link(SubMix*& head, SubMix* subMix)
{
    subMix->mpPreviousSubMix = nullptr;
    subMix->mpNextSubMix = head;
    if (head)
        head->mpPreviousSubMix = subMix;
    head = subMix;
}

// A node without a predecessor is taken for the head, so head must belong to the list the node is
// in. With the other list's head, unlinking a first node would overwrite that head and lose its
// list.
void Unlink(SubMix*& head, SubMix* subMix)
{
    if (subMix->mpPreviousSubMix)
        subMix->mpPreviousSubMix->mpNextSubMix = subMix->mpNextSubMix;
    else
        head = subMix->mpNextSubMix;
    if (subMix->mpNextSubMix)
        subMix->mpNextSubMix->mpPreviousSubMix = subMix->mpPreviousSubMix;
    subMix->mpNextSubMix = subMix->mpPreviousSubMix = nullptr;
}

uint32_t InstanceSize(const VoiceCreationRecord&) { return sizeof(SubMix); }

int32_t Process(PlugIn* instance, BlockRenderer& renderer, bool)
{
    auto& s = *static_cast<SubMix*>(instance);
    // A carry left by Detach is enough to produce one more block after the last sender has gone.
    if (s.mContributions == 0 && !s.mCarryPending)
        return 0;
    renderer.SwapCurrentAndSpare();
    ChannelBuffer& out = renderer.Current();
    const uint32_t channels = s.mOutputChannels;
    for (uint32_t c = 0; c < channels; ++c) {
        if (s.mContributions != 0)
            std::memcpy(out.Channel(c), s.mpBuffer + c * kFrames, kFrames * sizeof(float));
        else
            std::memset(out.Channel(c), 0, kFrames * sizeof(float));
    }
    s.mContributions = 0;
    // This has to follow the copy or clear above, which would overwrite whatever SpreadRelease
    // writes to the outputs.
    if (s.mCarryPending) {
        float* outputs[SubMix::kMaxChannels] = {};
        for (uint32_t c = 0; c < channels; ++c)
            outputs[c] = out.Channel(c);
        dsp::SpreadRelease(outputs, s.mCarry, channels);
        s.mCarryPending = 0;
    }
    // Senders add into this buffer, so it must be zero when the next block starts or this block's
    // sum would be heard again.
    std::memset(s.mpBuffer, 0, size_t(channels) * kFrames * sizeof(float));
    renderer.SetProduced(int32_t(kFrames), uint8_t(channels), renderer.GetMixInfo().mSampleRate);
    return 1;
}

const FieldInfo kFieldInfos[] = {
    {"pName", "Name", "Name by which Sends connect to this SubMix.", "N/A", 0.0, 0.0, 0.0, nullptr, 0},
};
PlugInFieldEntry gFields[] = {
    {kFieldInput, kFieldText, 0.0, 0.0, nullptr, 0},
};
const ChannelConfiguration kChannels[] = {{0, kChannelsStandard}, {kChannelsEnd, kChannelsEnd}};
const PlugInDocumentation kDocumentation = {
    "Mix bin: outputs every block the sum of what connected Sends added into it during that block."};

} // namespace

// The link's old neighbours are not looked at, so attaching one that is still connected would
// leave them pointing at it.
void Attach(ConnectionLink* link, SubMix* subMix)
{
    link->mpSubMix = subMix;
    link->mpBuffer = subMix->mpBuffer;
    link->mChannels = subMix->mOutputChannels;
    link->mpPrevious = nullptr;
    link->mpNext = subMix->mpLinks;
    if (subMix->mpLinks)
        subMix->mpLinks->mpPrevious = link;
    subMix->mpLinks = link;
}

void Detach(ConnectionLink* link, const float* carry)
{
    SubMix* subMix = link->mpSubMix;
    if (subMix) {
        if (link->mpPrevious)
            link->mpPrevious->mpNext = link->mpNext;
        else
            subMix->mpLinks = link->mpNext;
        if (link->mpNext)
            link->mpNext->mpPrevious = link->mpPrevious;
        if (carry) {
            subMix->mCarryPending = 1;
            // Adding instead of assigning lets several senders leave before the next Process: from
            // zero, carries of 0.2 and 0.1 on a channel make 0.3.
            for (uint32_t i = 0; i < subMix->mOutputChannels; ++i)
                subMix->mCarry[i] += carry[i];
        }
    }
    *link = ConnectionLink{};
}

bool SubMix::Init(const void* parameters)
{
    const auto* p = static_cast<const SubMixParams*>(parameters);
    if (p && p->pName) {
        const size_t length = strnlen(p->pName, kNameCapacity - 1);
        std::memcpy(mName, p->pName, length);
        mName[length] = '\0';
    }
    const size_t bytes = size_t(mOutputChannels) * kFrames * sizeof(float);
    mpBuffer = static_cast<float*>(mpSystem->Alloc(bytes, "tz::audio::core::SubMix::mpSubMixBuffer", 128));
    if (!mpBuffer)
        return false;
    std::memset(mpBuffer, 0, bytes);
    // Waits in its list until the command runs, so a SubMix released first is never touched.
    if (mpSystem->AddCommand(&SubMix::RegisterCommand, this)) {
        Link(gWaiting, this);
        mRegistered = 1;
    }
    return true;
}

uint32_t SubMix::RegisterCommand(void* record)
{
    // The SubMix may have been released since: find it among the waiting ones by address.
    const void* object = static_cast<CommandRecord*>(record)->mpObject;
    for (SubMix* s = gWaiting; s; s = s->mpNextSubMix) {
        if (s == object) {
            Unlink(gWaiting, s);
            Link(gRegistered, s);
            // Unlist chooses the list head by this value, so it has to change together with the
            // move between the lists.
            s->mRegistered = 2;
            break;
        }
    }
    return sizeof(CommandRecord);
}

void SubMix::Unlist()
{
    if (mRegistered == 1)
        Unlink(gWaiting, this);
    else if (mRegistered == 2)
        Unlink(gRegistered, this);
    mRegistered = 0;
}

void SubMix::Release()
{
    // Detach moves mpLinks on to the next link, which ends the loop. It must come before the
    // buffer is freed, because each link holds a copy of the buffer's address.
    while (mpLinks)
        Detach(mpLinks, nullptr);
    Unlist();
    if (mpBuffer)
        mpSystem->Free(mpBuffer);
    mpBuffer = nullptr;
}

SubMix* SubMix::Find(const char* name)
{
    if (!name)
        return nullptr;
    for (SubMix* s = gRegistered; s; s = s->mpNextSubMix)
        if (std::strcmp(s->mName, name) == 0)
            return s;
    return nullptr;
}

PlugInDescriptor& SubMix::Descriptor()
{
    static PlugInDescriptor descriptor = {"SubMix",  &InstanceSize, &CreatePlugIn<SubMix>, nullptr, &Process,
                                          kChannels, gFields,       nullptr,               nullptr, nullptr,
                                          FourCC("Sub0"), kPlugInProcessor, 1, 0, 0, {0, 0}, 0, 0};
    return descriptor;
}

void SubMix::SetUpType()
{
    // Fields and infos are paired by index, so both arrays need the same order and every field
    // needs an info.
    for (size_t i = 0; i < std::size(gFields); ++i)
        gFields[i].mpInfo = &kFieldInfos[i];
    Descriptor().mpDocumentation = &kDocumentation;
}

} // namespace tz::audio::plugins
