#pragma once
// What the real provider reads in tests that run it over the animation runtime: every
// capability of the checked-in rig files named after its own code, and no gait resources.

#include "animation/procedural/provider/ProceduralAnimProvider.h"

#include <memory>
#include <string>
#include <vector>

namespace ProceduralAnimTest {

inline std::vector<uint8_t> CapabilityText()
{
    std::string text = "version 4\npriority 0\n";
    for (const char* code : {"root", "limb", "foot", "spin", "psft", "mout", "grsp", "nstr", "weel", "rt00", "rigd"})
        text += std::string("cap ") + code + " " + code + "\n";
    return {text.begin(), text.end()};
}

// The provider's two sources: those capabilities, and no gait sets.
inline ProceduralAnim::Parts::PartCapabilities::Source CapabilitySource()
{
    return [] { return std::vector<std::vector<uint8_t>>{CapabilityText()}; };
}
inline ProceduralAnim::Gait::GaitLibrary::Source NoGaits()
{
    return [](uint32_t) { return std::unique_ptr<ProceduralAnim::Gait::GaitSet>(); };
}

} // namespace ProceduralAnimTest
