#pragma once
// Stands in for the objective instances' scripts: every instance has a live thread, and each
// objective event it hears is recorded as its kind and data words 1 to 3.

#include "simulator/components/ObjectiveInstances.h"
#include "simulator/components/ObjectiveManager.h"
#include "simulator/core/TrundleSystems.h"

#include <array>
#include <cstdint>
#include <vector>

class cObjectiveEventLog final : public OV::IObjectiveScripts
{
public:
    bool ThreadExists(uint32_t) override { return true; }
    bool CallTableFunction(uint32_t, const char*, int32_t, void*, const OV::cScriptArgument* arguments, uint32_t,
                           OV::cScriptArgument*, uint32_t) override
    {
        const OV::cObjectiveEvent* event =
            OV::cObjectiveEvent::Find(*cTrundleSystems::GetComponentStorage(), arguments[1].mValue);
        if (event)
            mEvents.push_back({arguments[0].mValue, event->mInline[1], event->mInline[2], event->mInline[3]});
        return true;
    }
    std::vector<std::array<uint32_t, 4>> mEvents;
};
