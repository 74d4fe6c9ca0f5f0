/*
 * The press gathers and snapshots the parts attached below the dragged one; each move then cuts
 * the pointer ray with a plane through the part, passes the resulting step on to those parts and
 * settles the parent. The release compares the parent at set-up with the present one to pick an
 * event, then closes the edit. Set-up comes first, since the handlers do no work without a part,
 * and the moves reuse the list that the press filled.
 */
#include "editor/tools/SlidePartTool.h"

#include "Core/AxlKernel/memory/IntrusivePtr.h"
#include "editor/model/EditorModel.h"
#include "editor/model/placement/PlacementGeometry.h"
#include "editor/parts/EditorRigblock.h"
#include "editor/tools/EditorEventMessage.h"
#include "editor/tools/IPartEditOperations.h"
#include "editor/tools/MovePartTool.h"
#include "graphics/world/GeometryHelpers.h"

#include <cmath>
#include <utility>

cSlidePartTool::cSlidePartTool(IPartEditOperations* operations, EditorPointerRay ray)
    : mpOperations(operations), mRay(std::move(ray))
{
}

cSlidePartTool::~cSlidePartTool()
{
    for (cEditorRigblock* part : mMoved)
        part->Release();
    if (mpPart)
        mpPart->Release();
}

void cSlidePartTool::Setup(cEditorRigblock* part, float offsetX, float offsetY, float offsetZ, bool vertical)
{
    zostl::IntrusivePtrAssign(mpPart, part);
    mGrabOffset[0] = offsetX;
    mGrabOffset[1] = offsetY;
    mGrabOffset[2] = offsetZ;
    mbVertical = vertical;
    // Held without a reference; the moves and the release both judge attachment against it.
    mpStartParent = part ? part->GetParent() : nullptr;
}

bool cSlidePartTool::OnMouseDown(int32_t, float, float, uint32_t)
{
    if (!mpPart)
        return false;
    // References from an earlier press go before the list is refilled, so each entry keeps one
    // count.
    for (cEditorRigblock* part : mMoved)
        part->Release();
    mMoved.clear();
    CollectAttachedParts(mpPart, mMoved);
    for (cEditorRigblock* part : mMoved)
        part->AddRef();
    if (mpOperations)
        mpOperations->SnapshotTransforms(mpPart, mMoved);
    return false;
}

bool cSlidePartTool::OnMouseMove(float x, float y, uint32_t)
{
    if (!mpPart || !mpOperations)
        return true;
    float origin[3] = {0, 0, 0}, direction[3] = {0, 0, -1};
    if (!mRay || !mRay(x, y, origin, direction))
        return true;
    // Shifting the ray's origin keeps the grabbed spot under the pointer: with offset (0.5, 0, 0),
    // a ray straight down from x = 1 meets the plane at x = 1.5.
    for (int i = 0; i < 3; ++i)
        origin[i] += mGrabOffset[i];
    float normal[3] = {0, 0, 1};
    if (mbVertical)
    {
        // The view direction flattened to the horizontal gives an upright plane: (3, 4, -12) has
        // length 5 and yields (0.6, 0.8, 0). Looking straight down leaves a zero normal, and the
        // part is not moved.
        const float length = std::sqrt(direction[0] * direction[0] + direction[1] * direction[1]);
        normal[0] = length > 0.0f ? direction[0] / length : 0.0f;
        normal[1] = length > 0.0f ? direction[1] / length : 0.0f;
        normal[2] = 0.0f;
    }
    const float previous[3] = {mpPart->mPosition[0], mpPart->mPosition[1], mpPart->mPosition[2]};
    float hit[3];
    if ((normal[0] != 0.0f || normal[1] != 0.0f || normal[2] != 0.0f) &&
        RayPlaneIntersect(origin, direction, mpPart->mPosition, normal, hit))
    {
        // The vertical slide changes the height only.
        if (mbVertical)
        {
            hit[0] = previous[0];
            hit[1] = previous[1];
        }
        mpPart->SetPosition(hit);
    }
    if (mpPart->MirrorsEdits())
        mpOperations->PlaceFloating(mpPart, 4.0f);
    // Measured after PlaceFloating, so the attached parts follow where the part really ended up.
    const float moved[3] = {mpPart->mPosition[0] - previous[0], mpPart->mPosition[1] - previous[1],
                            mpPart->mPosition[2] - previous[2]};
    mpOperations->MoveAlongRay(mMoved, moved, true);
    if (mpStartParent)
    {
        if (Placement::BoxesOverlapInflated(mpPart, mpStartParent))
        {
            // Reattaches only after the part had come off, not on every overlapping move.
            if (mpPart->GetParent() != mpStartParent)
            {
                mpOperations->ReattachPart(mpPart, mMoved, mpStartParent, mpPart->mPosition);
                mpPart->ReadFlags35And51();
            }
        }
        else
        {
            if (cEditorRigblock* parent = mpPart->GetParent())
                parent->RemoveChild(mpPart);
            mpPart->SetFlag(cEditorRigblock::kFlagRoot, true);
            mpPart->SetFlag(51, false);
        }
    }
    mpOperations->UpdatePlacement({mpPart}, nullptr);
    mbChanged = true;
    return true;
}

bool cSlidePartTool::OnMouseUp(int32_t, float, float, uint32_t)
{
    if (!mpPart || !mpOperations)
        return true;
    if (mbChanged)
    {
        const uint32_t event = AttachmentEventFor(mpStartParent != nullptr, mpPart->GetParent() != nullptr);
        if (event)
            PostEditorEvent(event, mpPart, mpPart->GetModel());
    }
    if (mpPart->GetParent())
        mpOperations->UpdateAttachment(mpPart);
    mpOperations->EndPartEdit(mpPart);
    return true;
}
