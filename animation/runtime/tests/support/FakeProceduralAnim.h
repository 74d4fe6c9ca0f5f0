#pragma once
// A scripted stand-in for procedural creature animation: parameter lists per capability id
// (looked up through the same selector rule as the real registry), a capability name table and
// an implication table, installed while it lives; its definitions load unless told otherwise,
// and it counts the block library's work and the instance stops.

#include "animation/procedural/GaitDescription.h"
#include "animation/procedural/ProceduralAnimServices.h"
#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "animation/runtime/AnimFormat.h"

#include <cstring>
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

    // Names the capability in the name table (under the lower-cased hash of its name).
    void AddCapabilityName(const char* name, uint32_t id) { mNames[Zo::StdC::FNV1HashString8NoCase(name)] = id; }
    // The name table of the rig tests: the eleven codes with flag bits, each named by its text.
    void AddStandardCapabilityNames()
    {
        for (const char* code : {"root", "limb", "foot", "spin", "psft", "mout", "grsp", "nstr", "weel", "rt00", "rigd"})
            AddCapabilityName(code, AnimFourCC4(code));
    }
    void AddImplication(uint32_t id, std::vector<uint32_t> implied) { mImplied[id] = std::move(implied); }

    uint32_t CapabilityIdOfName(const char* name) override
    {
        const auto found = mNames.find(Zo::StdC::FNV1HashString8NoCase(name));
        return found == mNames.end() ? 0 : found->second;
    }
    std::span<const uint32_t> ImpliedCapabilities(uint32_t id) override
    {
        const auto found = mImplied.find(id);
        if (found == mImplied.end())
            return {};
        return found->second;
    }

    static uint32_t AnimFourCC4(const char* text)
    {
        return uint32_t(uint8_t(text[0])) | uint32_t(uint8_t(text[1])) << 8 | uint32_t(uint8_t(text[2])) << 16 |
               uint32_t(uint8_t(text[3])) << 24;
    }

    bool LoadProceduralDefinitions() override { return mDefinitionsLoad; }
    // Bytes that start with "gait" read as an empty description.
    bool ReadGait(std::span<const uint8_t> bytes, ProceduralAnim::GaitDescription& out) override
    {
        if (bytes.size() < 4 || std::memcmp(bytes.data(), "gait", 4) != 0)
            return false;
        out = ProceduralAnim::GaitDescription();
        return true;
    }
    void WorkBlocks(float seconds) override { mWorkedSeconds += seconds; }
    void StopInstanceBlocks(const cAnimInstance&) override { ++mInstanceStops; }

    int mLookups = 0;
    bool mDefinitionsLoad = true;
    float mWorkedSeconds = 0.0f;
    int mInstanceStops = 0;

private:
    std::map<uint32_t, std::vector<ProceduralAnim::CapabilityParameter>> mParameters;
    std::map<uint32_t, uint32_t> mNames;
    std::map<uint32_t, std::vector<uint32_t>> mImplied;
};
