// Fuzz target: a partscaps text applied over loaded tables, then a capability list
// normalised with them. Lists stay within their 32 slots with no gaps.
#include "animation/procedural/parts/PartCapabilities.h"
#include "animation/runtime/rigs/BlockCapabilities.h"

#include <cstdint>
#include <span>
#include <string>

using namespace ProceduralAnim;

// Loads a small valid base text, then the input over it, and finishes loading once after both. The
// result of the second load is ignored, so a refused input still goes on to the list check.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 16384)
        return 0;
    Parts::PartCapabilities caps([] { return std::vector<std::vector<uint8_t>>{}; });
    const std::string base = "version 4\r\npriority -0.05\r\ncap leg leg\r\naggregate limb leg\r\n";
    caps.LoadResource(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(base.data()), base.size()));
    caps.LoadResource(std::span<const uint8_t>(data, size));
    caps.FinishLoading();
    BlockCapabilities list;
    const char* names[] = {"leg", "limb", "arm", "root", "leg"};
    for (int32_t i = 0; i < 5; ++i)
    {
        // A name the tables don't know falls back to its FourCC, so unknown ids get normalised
        // too; "leg" comes twice to give a duplicate.
        list.ids[i] = caps.FindCapabilityCode(names[i]) ? caps.FindCapabilityCode(names[i]) : Parts::FourCC(names[i]);
        list.levels[i] = uint8_t(i);
    }
    caps.NormalizeCapabilityList(list);
    // Set at the first zero id; a later nonzero one, as in leg, 0, arm, traps.
    bool ended = false;
    for (uint32_t id : list.ids)
    {
        if (ended && id != 0)
            __builtin_trap();
        ended = ended || id == 0;
    }
    caps.FindDeformSpec({0, Parts::FourCC("leg"), 0});
    return 0;
}
