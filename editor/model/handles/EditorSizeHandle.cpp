/*
 * Makes both handle models from the tuned keys, puts them in their render layers and, on each
 * Update, copies the part's position and orientation onto them.
 */
#include "editor/model/handles/EditorSizeHandle.h"

#include "editor/model/EditorTuning.h"
#include "editor/parts/EditorRigblock.h"

#include "graphics/world/IEditorModelWorld.h"

void cEditorSizeHandle::Attach(cEditorRigblock* part)
{
    cEditorPartHandle::Attach(part, true, 0, 0);
    if (!part)
        return;
    // The base call has to come first because it makes these models; JoinLayer skips one that was
    // not made.
    JoinLayer(mpModelA, kLayerHandles);
    JoinLayer(mpModelB, kLayerOverlay);
    JoinLayer(mpModelB, kLayerHandles);
}

void cEditorSizeHandle::Update()
{
    if (!mpPart)
        return;
    float anchor[3];
    GetAnchorPoint(anchor);
    for (EditorInstance* model : {mpModelA, mpModelB})
        if (model)
        {
            model->mTransform.SetPosition(anchor);
            model->mTransform.SetRotation(mpPart->mOrientation);
        }
}

Zo::ResourceKey cEditorSizeHandle::GetTuningKey() const
{
    return GetEditorTuningOrDefaults().GetSizeHandleKey();
}
