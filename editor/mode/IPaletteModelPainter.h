#pragma once
// The editor mode's painter of palette models, as the palette context holds it: paints a ready
// palette model (model, the model's first field, 0, 0).

#include "Core/AxlKernel/memory/IRefCount.h"

#include <cstdint>

class IDisplayModel;

class IPaletteModelPainter : public Zo::COM::IRefCount
{
public:
    virtual void PaintModel(IDisplayModel* model, uint32_t firstField, int32_t a, int32_t b) = 0;
};
