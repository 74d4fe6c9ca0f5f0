#pragma once
// The UI layer manager as its neighbours reach it (the object of the UI service table's
// layer-manager slot, GetLayerManager()): a render layer that draws the UI in its passes, one
// per UI layer in use, and the layer being drawn. The render pipeline's "drawUI" add-on draws
// it; the renderer has it as its layer 33 as well.

#include "graphics/core/renderer/RenderLayer.h"

#include <cstdint>

class LayerManager : public IRenderLayer
{
public:
    // The UI layer being drawn, -1 outside UI drawing.
    virtual int32_t GetCurrentLayer() const = 0;

protected:
    ~LayerManager() override = default;
};
