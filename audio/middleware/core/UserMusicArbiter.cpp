/*
 * Describes a plug-in type whose processing touches no audio: Process ignores its arguments and
 * returns 1.
 */
#include "audio/middleware/core/UserMusicArbiter.h"

namespace tz::audio::core {

namespace {

uint32_t InstanceSize(const VoiceCreationRecord&) { return sizeof(UserMusicArbiter); }

int32_t Process(PlugIn*, BlockRenderer&, bool) { return 1; }

const ChannelConfiguration kChannels[] = {{kChannelsStandard, kChannelsSameAsInput}, {kChannelsEnd, kChannelsEnd}};

const PlugInDocumentation kDocumentation = {"Placeholder for the arbitration of user music; it does nothing."};

} // namespace

PlugInDescriptor& UserMusicArbiter::Descriptor()
{
    static PlugInDescriptor descriptor = {
        "UserMusicArbiter", &InstanceSize, &CreatePlugIn<UserMusicArbiter>, nullptr, &Process, kChannels, nullptr,
        nullptr, nullptr, nullptr, FourCC("Uma0"), kPlugInProcessor, 0, 0, 0, {0, 0}, 0, 0};
    return descriptor;
}

// Descriptor returns one function-local static, so the documentation pointer set here is seen by
// every later caller. Until this runs, the descriptor carries only its initial values.
void UserMusicArbiter::SetUpType()
{
    Descriptor().mpDocumentation = &kDocumentation;
}

} // namespace tz::audio::core
