// The "renderHighlight" stage: the screen rectangle of the highlighted object's models through
// the first viewer's view-projection, published for the highlight shader and drawn as one
// screen quad in the kind's colour.

#include "graphics/objects/hub/GameGraphics.h"
#include "graphics/objects/hub/AttachmentObjects.h"
#include "graphics/objects/hub/CreatureAppearance.h"
#include "graphics/objects/hub/GameModelWorld.h"
#include "graphics/objects/hub/HubScreenDraw.h"

#include "client/creatures/CreatureController.h"
#include "animation/runtime/creatures/CreatureAnimTracks.h"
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

// The material view of an object's models and creatures, as the highlight kind writes it.
GameModelWorld::cHighlightRecord HighlightView(cGameGraphics& hub, IAttachmentObjects* objects,
                                               const cGameObjectGraphics& record)
{
    GameModelWorld::cHighlightRecord view;
    view.mObjectHandle = record.mHandle;
    view.mHighlightKind = record.mHighlightKind;
    for (uint32_t i = record.mAttachments.Size(); i-- > 0;)
    {
        cGraphicsAttachments* a = hub.GetAttachment(record.mAttachments[i]);
        if (!a || !a->mObject)
            continue;
        cMaterialInfo* info = nullptr;
        if (a->mKind == ObjectGraphics::kKindModel && objects)
            info = objects->GetModelMaterialInfo(a->mObject);
        else if (a->mKind == ObjectGraphics::kKindRendererModel && objects)
            info = objects->GetRendererModelMaterialInfo(a->mObject);
        else if (a->mKind == ObjectGraphics::kKindCreature)
            if (ICreatureAnimTracks* creature = static_cast<cCreatureController*>(a->mObject)->mCreature)
                info = EnsureModelMaterialInfo(*creature);
        if (!info)
            continue;
        GameModelWorld::cHighlightAttachment entry;
        entry.mKind = a->mKind;
        entry.mInfo = info;
        entry.mTeamColour = float(a->mColourLevel);
        view.mAttachments.push_back(entry);
    }
    return view;
}

} // namespace

bool cGameGraphics::SetOutlineMode(uint32_t handle, int32_t mode)
{
    if (mode != 0 && (mode < 4 || mode > 6))
        return false;
    cGameObjectGraphics* record = GraphicsOfObjectId(handle);
    if (!record)
        return false;
    // Only one object is framed: the one framed before loses its outline.
    if (mode != 0 && mHighlightTarget && mHighlightTarget != record->mHandle)
        if (cGameObjectGraphics* framed = GetObjectGraphics(mHighlightTarget); framed && framed->mHighlightKind != 0)
        {
            GameModelWorld::cHighlightRecord old = HighlightView(*this, mObjects, *framed);
            GameModelWorld::SetHighlightKind(*this, old, 0);
            framed->mHighlightKind = 0;
        }
    GameModelWorld::cHighlightRecord view = HighlightView(*this, mObjects, *record);
    GameModelWorld::SetHighlightKind(*this, view, mode);
    // The kind is the object's whether or not a pipeline took it into its materials.
    record->mHighlightKind = mode;
    if (mode != 0)
        mHighlightTarget = record->mHandle;
    else if (mHighlightTarget == record->mHandle)
        mHighlightTarget = 0;
    return true;
}

int32_t cGameGraphics::GetOutlineMode(uint32_t handle) const
{
    const cGameObjectGraphics* record = GraphicsOfObjectId(handle);
    return record ? record->mHighlightKind : 0;
}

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
