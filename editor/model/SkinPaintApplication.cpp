/*
 * Recolours a display model by reading its colour, replacing the first three values and writing it
 * back, so the fourth survives unless opaque is set.
 */
#include "editor/model/SkinPaintApplication.h"

#include "graphics/world/IDisplayModel.h"

bool ApplySkinPaintToModel(uint32_t paintId, const float colour1[3], const float colour2[3], void* world,
                           IDisplayModel* model, int32_t channel, bool opaque)
{
    (void)paintId;
    (void)world;
    if (!model || channel < -1 || channel > 1)
        return false;
    const float* colour = channel == 1 ? colour2 : colour1;
    float rgba[4];
    model->GetColour(rgba);
    rgba[0] = colour[0];
    rgba[1] = colour[1];
    rgba[2] = colour[2];
    if (opaque)
        rgba[3] = 1.0f;
    model->SetColour(rgba);
    return true;
}
