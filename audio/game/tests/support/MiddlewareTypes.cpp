#include "audio/game/tests/support/MiddlewareTypes.h"

#include "audio/game/layer/plugins/Chorus.h"
#include "audio/game/layer/plugins/RingModulator.h"
#include "audio/game/layer/plugins/SignalTap.h"
#include "audio/game/layer/plugins/StereoDelay.h"
#include "audio/game/tests/support/FakeAudioCore.h"

namespace Audio::Testing
{

using tz::audio::core::MakeTag;
using tz::audio::core::PluginDescriptor;

MiddlewareTypes::MiddlewareTypes()
{
    for (uint32_t i = 0; i < 8; ++i)
        mRows[i] = {0, 1, 0.0, 1000.0, 10.0 + i};
    for (const char* tag : {"SnP1", "Rch0", "Rsp0", "Pau0", "TSt0", "LI20", "HI20", "Pn20", "Pn21", "Sen0", "Sub0",
                            "Dac0", "RM10", "AiW0", "Vol0"})
    {
        PluginDescriptor& d = mDescriptors.emplace_back();
        d.mName = tag;
        // MakeTag is given an array of five characters, four plus the terminator, which the cast
        // restores from the pointer. A shorter name in the list would be read past its end.
        d.mTag = MakeTag(*reinterpret_cast<const char(*)[5]>(tag));
        // The descriptors share this object's rows, so a copy of the object would still point at
        // the original's.
        d.mParameters = mRows;
        d.mParameterCount = 8;
    }
}

void MiddlewareTypes::Register(cFakeAudioCore& core, bool withEffects) const
{
    for (const PluginDescriptor& d : mDescriptors)
        core.RegisterPluginType(d);
    if (withEffects)
        for (const PluginDescriptor* d : {&Plugins::RingModulator::kDescriptor, &Plugins::Chorus::kDescriptor,
                                          &Plugins::StereoDelay::kDescriptor, &Plugins::SignalTap::kDescriptor})
            core.RegisterPluginType(*d);
}

} // namespace Audio::Testing
