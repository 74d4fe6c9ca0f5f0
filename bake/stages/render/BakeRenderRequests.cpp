/*
 * Turns a bake's settings into draw calls on the bake renderer. The settings or a single property
 * may be absent, so each reader starts from a default that the lookup overwrites. The first
 * request draws only for a mode that renders; the second asks for its draw whatever the mode.
 */
#include "bake/stages/render/BakeRenderRequests.h"

#include "app/kernel/PropertyList.h"
#include "graphics/core/system/ShaderData.h"

#include <bit>

namespace BakeRender {

namespace {

int32_t BakeMode(const cPropertyList* settings)
{
    int32_t mode = 0;
    if (settings)
        cPropertyList::GetInt32(settings, kPropBakeMode, mode);
    return mode;
}

} // namespace

bool BakeModeRenders(const cPropertyList* settings)
{
    const int32_t mode = BakeMode(settings);
    return mode >= 0 && mode <= 2;
}

bool MakeFirstRenderRequest(IBakeRenderer& renderer, const cPropertyList* settings, bool* drawing)
{
    // Whatever the last draw left in the bake's extra shader data is not this bake's.
    SetShaderData(kShaderDataBakeExtra, nullptr);
    int32_t side = int32_t(kDefaultBakeSide);
    if (settings)
        cPropertyList::GetInt32(settings, kPropBakeSide, side);
    // The unsigned cast below would turn a side of -1 into 4294967295.
    if (side <= 0)
        side = int32_t(kDefaultBakeSide);
    // The mode is tested first: for mode 3 the renderer is not called and drawn is false, while
    // for modes 0 to 2 drawn is the renderer's own answer.
    const bool drawn = BakeModeRenders(settings) &&
                       renderer.RenderToBakeTargets(uint32_t(side), BakeMode(settings), kMsgBakeSplatterDone);
    if (drawing)
        *drawing = drawn;
    return true;
}

float FinalDrawParameter(const cPropertyList* settings)
{
    float parameter = std::bit_cast<float>(kDefaultFinalDrawParameterBits);
    if (settings)
        cPropertyList::GetFloat(settings, kPropFinalDrawParameter, parameter);
    return parameter;
}

bool MakeSecondRenderRequest(IBakeRenderer& renderer, const cPropertyList* settings)
{
    return renderer.RenderToFinalTarget(kMsgBakeDrawn, FinalDrawParameter(settings));
}

} // namespace BakeRender
