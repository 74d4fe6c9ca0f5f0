/*
 * Wraps a viewer in a callable; the plain pointer is captured, so the viewer must outlive it.
 */
#include "editor/tools/EditorPointerRay.h"

#include "graphics/world/Viewer.h"

EditorPointerRay ViewerPointerRay(const cViewer* viewer)
{
    return [viewer](float x, float y, float origin[3], float direction[3]) {
        return viewer && viewer->ScreenPointToRay(x, y, origin, direction);
    };
}
