#pragma once
// A scripted stand-in for procedural creature animation: parameter lists per capability id
// (looked up through the same selector rule as the real registry), installed while it lives.

#include "animation/procedural/ProceduralAnimServices.h"
#include "animation/runtime/AnimFormat.h"

#include <map>
#include <vector>

class FakeProceduralAnim final : public ProceduralAnim::IProceduralAnimServices
{
public:
    FakeProceduralAnim() { ProceduralAnim::SetProceduralAnimServices(this); }
    ~FakeProceduralAnim() override { ProceduralAnim::SetProceduralAnimServices(nullptr); }

    void SetParameters(uint32_t capability, std::vector<ProceduralAnim::CapabilityParameter> parameters)
    {
        mParameters[capability] = std::move(parameters);
    }

    std::span<const ProceduralAnim::CapabilityParameter> GetCapabilityParameters(const BlockSelector& selector) override
    {
        ++mLookups;
        const auto found = mParameters.find(SelectorCapability(selector));
        if (found == mParameters.end())
            return {};
        return found->second;
    }

    int mLookups = 0;

private:
    std::map<uint32_t, std::vector<ProceduralAnim::CapabilityParameter>> mParameters;
};
