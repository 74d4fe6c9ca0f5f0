/*
 * Counts references to a tool and filters the pointer moves that reach its handlers. The count
 * starts at 0, so an owner calls AddRef before its first Release.
 */
#include "editor/tools/EditorTool.h"

#include <cmath>

int32_t cEditorTool::AddRef()
{
    return ++mRefCount;
}

int32_t cEditorTool::Release()
{
    if (--mRefCount > 0)
        return mRefCount;
    mRefCount = 0;
    delete this;
    return 0;
}

void* cEditorTool::Cast(uint32_t typeId)
{
    if (typeId == kEditorObjectCastId || typeId == kEditorToolCastId)
        return this;
    return nullptr;
}

bool cEditorTool::MouseDown(int32_t button, float x, float y, uint32_t modifiers)
{
    mPressX = x;
    mPressY = y;
    mbDragged = false;
    return OnMouseDown(button, x, y, modifiers);
}

bool cEditorTool::MouseMove(float x, float y, uint32_t modifiers)
{
    if (mbDragThreshold && !mbDragged)
    {
        const float dx = x - mPressX;
        const float dy = y - mPressY;
        // With the threshold 2, a press at (10, 10) swallows a move to (11, 11), 1.41 away, and
        // passes one to (12, 11), 2.24 away.
        if (std::sqrt(dx * dx + dy * dy) > mDragThreshold)
            mbDragged = true;
        else
            return true;
    }
    return OnMouseMove(x, y, modifiers);
}
