/*
 * Adds channels of the current block into a SubMix buffer and leaves the voice's own signal
 * untouched. HandleEvent stores the request and posts a command; ConnectCommand then runs Connect,
 * which replaces the link that Process reads. Process also keeps the last sample added per target
 * channel in mLast, which Disconnect hands to Detach.
 */
#include "audio/middleware/plugins/Route.h"

#include "audio/middleware/core/BlockRenderer.h"
#include "audio/middleware/core/Commands.h"
#include "audio/middleware/core/System.h"

#include <algorithm>
#include <cstring>

namespace tz::audio::plugins {

using namespace tz::audio::core;

namespace {

constexpr uint32_t kFrames = BlockRenderer::kBlockFrames;

uint32_t InstanceSize(const VoiceCreationRecord&) { return sizeof(Route); }

int32_t RunBlock(PlugIn* instance, BlockRenderer& renderer, bool)
{
    static_cast<Route*>(instance)->Process(renderer);
    return 1;
}

const FieldInfo kFieldInfos[] = {
    {"pSubMix", "Pointer to SubMix", "The SubMix to add into, or null to disconnect.", "N/A", 0.0, 0.0, 0.0, nullptr,
     0},
    {"sourceChannel", "Source channel", "First input channel routed.", "N/A", 0.0, 0.0, 63.0, nullptr, 0},
    {"targetChannel", "Target channel", "First SubMix channel added into.", "N/A", 0.0, 0.0, 5.0, nullptr, 0},
    {"numChannels", "Channels", "Number of channels routed.", "N/A", 0.0, 0.0, 6.0, nullptr, 0},
};
const PlugInFieldEntry kFields[] = {
    {kFieldInput, kFieldPointer, 0.0, 0.0, &kFieldInfos[0], 0},
    {kFieldInput, kFieldFloat, 0.0, 63.0, &kFieldInfos[1], 0},
    {kFieldInput, kFieldFloat, 0.0, 5.0, &kFieldInfos[2], 0},
    {kFieldInput, kFieldFloat, 0.0, 6.0, &kFieldInfos[3], 0},
};
const EventTexts kEventTexts[] = {
    {"EVENT_CONNECTBYPOINTER", "ConnectByPointerParams", "Connect By Pointer", "Routes channels into a SubMix."}};
const EventEntry kEvents[] = {{4, &kEventTexts[0]}};
const ChannelConfiguration kChannels[] = {{kChannelsAny, kChannelsSameAsInput}, {kChannelsEnd, kChannelsEnd}};
const PlugInDocumentation kDocumentation = {"Adds chosen channels into chosen channels of a SubMix."};

} // namespace

PlugInDescriptor& Route::Descriptor()
{
    static PlugInDescriptor d = {"Route",   &InstanceSize,  &CreatePlugIn<Route>, nullptr, &RunBlock,
                                 kChannels, kFields,        kEvents,              &kDocumentation,
                                 nullptr,   FourCC("Rou0"), kPlugInProcessor,     0,
                                 0,         1,              {0, 0},               0,
                                 0};
    return d;
}

bool Route::Init(const void*) { return true; }

void Route::HandleEvent(uint32_t eventIndex, void* parameters)
{
    if (eventIndex != EVENT_CONNECTBYPOINTER)
        return;
    // The parameters are copied, so the caller's struct need not outlive the call. There is only
    // one mPending: if two events arrive before the first command runs, both commands connect with
    // the later parameters.
    mPending = parameters ? *static_cast<const ConnectByPointerParams*>(parameters) : ConnectByPointerParams{};
    mpSystem->AddCommand(&Route::ConnectCommand, this);
}

uint32_t Route::ConnectCommand(void* record)
{
    auto* route = static_cast<Route*>(static_cast<CommandRecord*>(record)->mpObject);
    route->Connect(route->mPending);
    return sizeof(CommandRecord);
}

void Route::Connect(const ConnectByPointerParams& params)
{
    // The old link has to go first, while mLast still belongs to it. A null pSubMix therefore just
    // disconnects.
    Disconnect();
    mSource = params.sourceChannel;
    mTarget = params.targetChannel;
    mCount = params.numChannels;
    if (params.pSubMix)
        Attach(&mLink, params.pSubMix);
}

void Route::Disconnect()
{
    // Detach needs mLast before it is cleared; clearing keeps samples of the old link from being
    // passed on for the next one.
    Detach(&mLink, mLink.IsConnected() ? mLast : nullptr);
    std::memset(mLast, 0, sizeof mLast);
}

void Route::Process(BlockRenderer& renderer)
{
    if (!mLink.IsConnected())
        return;
    // Counted once per block while connected, even when no channel pair is in range.
    ++mLink.mpSubMix->mContributions;
    const uint32_t inputs = std::min<uint32_t>(mInputChannels, BlockRenderer::kMaxChannels);
    const uint32_t targets = std::min<uint32_t>(mLink.mChannels, SubMix::kMaxChannels);
    for (uint32_t i = 0; i < mCount; ++i) {
        // Added in 64 bits so that a large index cannot wrap round to a small, valid one.
        const uint64_t source = uint64_t(mSource) + i, target = uint64_t(mTarget) + i;
        // Both indices only rise, so the first pair out of range ends the loop. With six inputs,
        // six targets, source 1, target 4 and count 6, only 1 to 4 and 2 to 5 are routed.
        if (source >= inputs || target >= targets)
            break;
        const float* in = renderer.Current().Channel(uint32_t(source));
        float* out = mLink.mpBuffer + target * kFrames;
        for (uint32_t k = 0; k < kFrames; ++k)
            out[k] += in[k];
        mLast[target] = in[kFrames - 1];
    }
}

} // namespace tz::audio::plugins
