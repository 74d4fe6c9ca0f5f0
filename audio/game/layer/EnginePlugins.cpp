/*
 * Registers six plug-in descriptors with the audio core through a table of atomic slots. A slot
 * starts with the layer's own descriptor and can be swapped by tag. Registration loads the slots
 * one by one as it reaches them, so a replacement has to be stored before RegisterEnginePlugins
 * runs to be part of that registration.
 */
#include "audio/game/layer/EnginePlugins.h"

#include "audio/game/layer/plugins/BitCrusher.h"
#include "audio/game/layer/plugins/Chorus.h"
#include "audio/game/layer/plugins/LevelMeter.h"
#include "audio/game/layer/plugins/RingModulator.h"
#include "audio/game/layer/plugins/SignalTap.h"
#include "audio/game/layer/plugins/StereoDelay.h"
#include "audio/middleware/interface/AudioCoreInterface.h"

#include <atomic>

namespace Audio
{

namespace
{

using tz::audio::core::MakeTag;

// The index ties the three tables together: slot i is found by kOrder[i] and falls back to
// kOwn[i], so an entry must sit at the same place in each.
constexpr uint32_t kOrder[6] = {MakeTag("Rmd0"), MakeTag("Dly0"), MakeTag("Chr0"),
                                MakeTag("VuM1"), MakeTag("Stp0"), MakeTag("Btc0")};

const tz::audio::core::PluginDescriptor* const kOwn[6] = {
    &Plugins::RingModulator::kDescriptor, &Plugins::StereoDelay::kDescriptor, &Plugins::Chorus::kDescriptor,
    &Plugins::LevelMeter::kDescriptor,    &Plugins::SignalTap::kDescriptor,   &Plugins::BitCrusher::kDescriptor};

std::atomic<const tz::audio::core::PluginDescriptor*> gDescriptors[6] = {
    kOwn[0], kOwn[1], kOwn[2], kOwn[3], kOwn[4], kOwn[5]};

} // namespace

bool SetEnginePluginDescriptor(uint32_t tag, const tz::audio::core::PluginDescriptor* descriptor)
{
    for (int i = 0; i < 6; ++i)
        if (kOrder[i] == tag)
        {
            gDescriptors[i].store(descriptor != nullptr ? descriptor : kOwn[i]);
            return true;
        }
    return false;
}

void RegisterEnginePlugins(tz::audio::core::IAudioCore* core)
{
    if (core == nullptr)
        return;
    core->LockCore();
    core->RegisterBuiltInTypes();
    for (auto& slot : gDescriptors)
        if (const tz::audio::core::PluginDescriptor* descriptor = slot.load())
            core->RegisterPluginType(*descriptor);
    core->CompleteRegistration();
    core->UnlockCore();
}

} // namespace Audio
