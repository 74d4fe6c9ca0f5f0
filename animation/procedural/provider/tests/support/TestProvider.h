#pragma once
// What the real provider reads in tests that run it over the animation runtime: every
// capability of the checked-in rig files named after its own code, and no gait resources.

#include "animation/procedural/gait/GaitLibrary.h"
#include "animation/procedural/provider/ProceduralAnimProvider.h"
#include "testing/paths/TestPaths.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"

#include <fstream>
#include <iterator>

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

// Puts the shipped gaits (data/default/Animation/Gaits) into a test database under their ids, as
// the game's database holds them; false when one cannot be read.
template <class Database> bool PutShippedGaits(Database& database)
{
    for (const char* name : {"gait2", "gait4", "gait6", "default"})
    {
        std::ifstream in(QmTest::TestPath("QM_SOURCE_DIR") + "/data/default/Animation/Gaits/" + name + ".gait",
                         std::ios::binary);
        if (!in.good())
            return false;
        const std::string text{std::istreambuf_iterator<char>(in), {}};
        database.PutText({Zo::StdC::FNV1HashString8NoCase(name), ProceduralAnim::Gait::kGaitResourceTypeId, 0}, text);
    }
    return true;
}

} // namespace ProceduralAnimTest
