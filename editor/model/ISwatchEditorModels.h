#pragma once
// The editor model as the editor's swatches reach it: a part's property-driven deformations
// applied to a display model, and the centre of the editor model of a model key (loaded and
// brought up to date first). Header-only; the editor model implements it.

#include "Core/AxlKernel/resources/ResourceKey.h"

class IDisplayModel;

class ISwatchEditorModels
{
public:
    virtual void ApplyPartDeformations(IDisplayModel* model, void* modelManager, const Zo::ResourceKey& key) = 0;
    // False when the key has no editor model.
    virtual bool GetEditorModelCentre(const Zo::ResourceKey& modelKey, float centre[3]) = 0;

protected:
    ~ISwatchEditorModels() = default;
};
