/*
 * Turns a drag of one vertebra into BeginDrag, Drag and EndDrag calls on the spine, with a pointer
 * ray shifted by the grab offset. Setup has to supply the part, the spine and the ray function
 * first, since Ray fails without them. Press and release bracket the drag: the press saves the
 * mirror setting that the release puts back.
 */
#include "editor/tools/spine/SpinePhysicsDragTool.h"

#include "editor/model/EditorModel.h"
#include "editor/tools/spine/SpinePhysics.h"

void cSpinePhysicsDragTool::Setup(cEditorRigblock* part, float offsetX, float offsetY, float offsetZ,
                                  cSpinePhysics* spine, cEditorModel* model, EditorPointerRay ray)
{
    mpPart = part;
    mGrabOffset[0] = offsetX;
    mGrabOffset[1] = offsetY;
    mGrabOffset[2] = offsetZ;
    mpSpine = spine;
    mpModel = model;
    mRay = std::move(ray);
}

void* cSpinePhysicsDragTool::Cast(uint32_t typeId)
{
    if (typeId == kKindId)
        return this;
    return cEditorTool::Cast(typeId);
}

bool cSpinePhysicsDragTool::Ray(float x, float y, float origin[3], float direction[3]) const
{
    if (!mpPart || !mpSpine || !mRay || !mRay(x, y, origin, direction))
        return false;
    for (int i = 0; i < 3; ++i)
        origin[i] += mGrabOffset[i];
    return true;
}

bool cSpinePhysicsDragTool::OnMouseDown(int32_t, float x, float y, uint32_t)
{
    if (mpModel)
    {
        // Read before the next call clears it: OnMouseUp has only this copy to restore from.
        mbSavedMirrorEdits = mpModel->GetMirrorEdits();
        mpModel->SetMirrorEdits(0);
    }
    float o[3], d[3];
    if (Ray(x, y, o, d))
    {
        mpSpine->BeginDrag(mpPart, o, d);
        if (mpModel)
            mpModel->SetSpineDragFlag(1);
        mpSpine->SetActive(true);
    }
    return false;
}

bool cSpinePhysicsDragTool::OnMouseMove(float x, float y, uint32_t)
{
    if (!mpPart || !mpSpine)
        return false;
    float o[3], d[3];
    if (Ray(x, y, o, d))
        mpSpine->Drag(mpPart, o, d);
    mbChanged = true;
    return true;
}

bool cSpinePhysicsDragTool::OnMouseUp(int32_t, float x, float y, uint32_t)
{
    float o[3], d[3];
    // When the ray fails at release, the second branch still ends the drag, with null pointers;
    // otherwise the spine would stay active.
    if (Ray(x, y, o, d))
        mpSpine->EndDrag(mpPart, o, d);
    else if (mpPart && mpSpine)
        mpSpine->EndDrag(mpPart, nullptr, nullptr);
    if (mpModel)
        mpModel->SetMirrorEdits(mbSavedMirrorEdits);
    return false;
}
