#include "bake/stages/render/BakeRenderRequests.h"

#include "app/kernel/PropertyList.h"
#include "graphics/core/system/ShaderData.h"

namespace BakeRender {

bool MakeFirstRenderRequest(IBakeRenderer& renderer, const cPropertyList* settings)
{
    // Whatever the last draw left in the bake's extra shader data is not this bake's.
    SetShaderData(kShaderDataBakeExtra, nullptr);
    int32_t mode = 0;
    int32_t side = int32_t(kDefaultBakeSide);
    if (settings)
    {
        cPropertyList::GetInt32(settings, kPropBakeMode, mode);
        cPropertyList::GetInt32(settings, kPropBakeSide, side);
    }
    if (side <= 0)
        side = int32_t(kDefaultBakeSide);
    if (mode >= 0 && mode <= 2)
        renderer.RenderToBakeTargets(uint32_t(side), mode, kMsgBakeSplatterDone);
    return true;
}

bool MakeSecondRenderRequest(IBakeRenderer& renderer)
{
    return renderer.RenderToFinalTarget(kMsgBakeDrawn);
}

} // namespace BakeRender
