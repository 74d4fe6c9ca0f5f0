// The factory of patch voice settings: per-patch property lists (type 0x03F51892, looked up by
// the patch's name hash) in the binary form of audio configurations.
#pragma once

#include "audio/game/layer/ResourceConfigurationFactory.h"

namespace Sound
{

class cVoiceSettingsFactory final : public Audio::ResourceConfigurationFactory
{
public:
    static constexpr uint32_t kFactoryId = 0x03F5189E;
    static constexpr uint32_t kType = 0x03F51892;

    using Audio::ResourceConfigurationFactory::ResourceConfigurationFactory;
    uint32_t GetFactoryId() const override { return kFactoryId; }
    uint32_t GetTypeIds(uint32_t* types, uint32_t capacity) override
    {
        if (types != nullptr && capacity > 0)
            types[0] = kType;
        return 1;
    }
};

} // namespace Sound
