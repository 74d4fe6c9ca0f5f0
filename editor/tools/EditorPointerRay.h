#pragma once
// The pointer ray of the editor's tools: a screen point turned into a world ray through the
// viewer of the current mode (origin and unit direction).

#include <functional>

class cViewer;

// Turns a screen point into a ray (origin, direction); false when there is none.
using EditorPointerRay = std::function<bool(float x, float y, float origin[3], float direction[3])>;
// The ray of a viewer's screen point.
EditorPointerRay ViewerPointerRay(const cViewer* viewer);

// Projects a world point to the screen (pixels); false when it cannot be seen.
using EditorScreenProjection = std::function<bool(const float point[3], float& x, float& y)>;
