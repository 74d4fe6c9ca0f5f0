// Fuzz target: gait resource bytes (GAIT images and gait descriptions) read into a gait set.
// Malformed images give no set; a set that is read is written again and reads back.
#include "animation/procedural/gait/GaitImage.h"
#include "animation/procedural/gait/GaitLibrary.h"

#include <cstdint>
#include <span>

using namespace ProceduralAnim;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536)
        return 0;
    std::unique_ptr<Gait::GaitSet> set = Gait::ReadGaitSet(std::span<const uint8_t>(data, size));
    if (!set)
        return 0;
    Gait::AddDefaultFootPaths(set.get());
    Gait::AddDefaultRootPaths(set.get());
    const std::vector<uint8_t> image = Gait::BuildGaitImage(*set);
    if (!image.empty() && !Gait::ReadGaitSet(image))
        __builtin_trap();
    return 0;
}
