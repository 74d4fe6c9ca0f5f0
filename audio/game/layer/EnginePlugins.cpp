#include "audio/game/layer/EnginePlugins.h"

#include "audio/middleware/interface/AudioCoreInterface.h"

#include <atomic>

namespace Audio
{

namespace
{

using tz::audio::core::MakeTag;

constexpr uint32_t kOrder[6] = {MakeTag("Rmd0"), MakeTag("Dly0"), MakeTag("Chr0"),
                                MakeTag("VuM1"), MakeTag("Stp0"), MakeTag("Btc0")};

std::atomic<const tz::audio::core::PluginDescriptor*> gDescriptors[6];

} // namespace

bool SetEnginePluginDescriptor(uint32_t tag, const tz::audio::core::PluginDescriptor* descriptor)
{
    for (int i = 0; i < 6; ++i)
        if (kOrder[i] == tag)
        {
            gDescriptors[i].store(descriptor);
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
