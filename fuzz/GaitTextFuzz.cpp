// Fuzz target: a gait description parsed into a gait set. A parse either fills the set or
// leaves exactly the default keys; whatever it holds is written as a GAIT image that reads
// back.
#include "animation/procedural/gait/GaitImage.h"
#include "animation/procedural/gait/GaitSet.h"
#include "animation/procedural/gait/GaitText.h"

#include <cstdint>

using namespace ProceduralAnim;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 16384)
        return 0;
    Gait::GaitSet set;
    const bool parsed = Gait::ParseGaitText(set, reinterpret_cast<const char*>(data), size);
    if (!parsed && (set.stepLengthKeys.size() != 1 || set.gaitGroupKeys.size() != 1 ||
                    set.rootMovementKeys.size() != 1 || set.gaitGroupKeys[0].params.taxon != -1))
        __builtin_trap();
    const std::vector<uint8_t> image = Gait::BuildGaitImage(set);
    Gait::GaitSet back;
    if (!image.empty() && Gait::ReadGaitImage(back, image) != Gait::GaitImageResult::Read)
        __builtin_trap();
    return 0;
}
