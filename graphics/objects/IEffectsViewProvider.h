#pragma once
// The effects renderer as the effects system's view provider: once a frame (and for a world
// that keeps its own view, at each of its updates) it writes the view part of a settings
// block: the viewer matrix, the camera rows and position and the LOD reference point, and,
// while a pointer ray is pending, the ray from the camera through the cursor with the button
// state and its changes (otherwise it clears the ray's valid byte).

#include "Core/AxlKernel/memory/IRefCount.h"

namespace Plexa
{
struct GlobalEffectSettings;
}

class IEffectsViewProvider : public Zo::COM::IRefCount
{
public:
    virtual void FillViewSettings(Plexa::GlobalEffectSettings& settings) = 0;
};
