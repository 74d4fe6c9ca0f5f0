// The "renderHighlight" stage: the screen rectangle of the highlighted object's models through
// the first viewer's view-projection, published for the highlight shader and drawn as one
// screen quad in the kind's colour.

#include "graphics/objects/hub/GameGraphics.h"
#include "graphics/objects/hub/AttachmentObjects.h"
#include "graphics/objects/hub/HubScreenDraw.h"

#include "client/creatures/CreatureController.h"
#include "animation/runtime/CreatureAnimTracks.h"
#include "graphics/core/maths/Matrix.h"
#include "graphics/core/maths/Transform.h"
#include "graphics/core/system/ShaderData.h"
#include "graphics/world/IViewer.h"

#include <algorithm>

namespace {

// The local box of an attachment's model and the transform that places it; false for kinds
// that have none.
bool AttachmentBox(cGameGraphics& hub, IAttachmentObjects* objects, cGraphicsAttachments& a, float box[6],
                   Transform& world)
{
    switch (a.mKind)
    {
    case ObjectGraphics::kKindModel:
        if (!objects || !objects->GetModelBounds(a.mObject, box))
            return false;
        world.Copy(hub.GetAttachmentWorldTransform(a));
        return true;
    case ObjectGraphics::kKindRendererModel:
        return objects && objects->GetRendererModelBounds(a.mObject, box, world);
    case ObjectGraphics::kKindCreature:
    {
        ICreatureAnimTracks* creature = static_cast<cCreatureController*>(a.mObject)->mCreature;
        if (!creature || !creature->GetModelBounds(box))
            return false;
        world.Copy(hub.GetAttachmentWorldTransform(a));
        return true;
    }
    default:
        return false;
    }
}

} // namespace

void cGameGraphics::RenderHighlight(IViewer* const* viewers)
{
    cGameObjectGraphics* record = mHighlightTarget ? GetObjectGraphics(mHighlightTarget) : nullptr;
    if (!record || !record->mOwner || (!GetPipeline() && !GetGamePipeline()))
        return;
    IViewer* viewer = viewers ? viewers[0] : nullptr;
    Matrix4 viewProjection;
    if (!viewer || !viewer->GetViewProjection(viewProjection))
        return;
    const int32_t kind = record->mHighlightKind;
    float low[2] = {1.0f, 1.0f}, high[2] = {-1.0f, -1.0f};
    for (uint32_t i = record->mAttachments.Size(); i-- > 0;)
    {
        cGraphicsAttachments* a = GetAttachment(record->mAttachments[i]);
        float box[6];
        Transform world;
        if (!a || !a->mObject || !AttachmentBox(*this, mObjects, *a, box, world))
            continue;
        Matrix4 placed, carried;
        world.ToMatrix4(placed);
        Matrix4::Multiply(carried, placed, viewProjection);
        Matrix4::TransformBoxProjected(carried, box, box + 3);
        for (int k = 0; k < 2; ++k)
        {
            low[k] = std::min(low[k], box[k]);
            high[k] = std::max(high[k], box[3 + k]);
        }
    }
    // No model gave the rectangle an area: the starting rectangle is inverted and would cover
    // the whole screen.
    if (!(high[0] > low[0] && high[1] > low[1]))
        return;
    // The shader keeps the pointer: the block lives past this call.
    static float sBlock[4];
    sBlock[0] = 0.5f * (low[0] + high[0]);
    sBlock[1] = 0.5f * (low[1] + high[1]);
    sBlock[2] = float(kind) / 255.0f;
    sBlock[3] = 0.0f;
    PushShaderDataScope("RenderHighlight");
    SetShaderData(kShaderDataIDCustomParams, sBlock, true);
    if (viewer->BeginUpdate())
    {
        const float* colour = mHighlightColours[kind >= 0 && kind < kHighlightColours ? kind : 0];
        const float size[2] = {high[0] - low[0], high[1] - low[1]};
        IHubScreenDraw& draw = mScreenDraw ? *mScreenDraw : ShippedHubScreenDraw();
        draw.DrawScreenQuad(mHighlightMaterial, colour, low, size);
        viewer->EndUpdate();
    }
    PopShaderDataScope("RenderHighlight");
}
