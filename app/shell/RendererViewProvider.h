#pragma once
// The effects renderer as the effects manager's view provider: each fill asks the renderer for
// its camera record (viewer matrix, camera rows, position or its override, the pending pointer
// ray) and writes it into the view and pointer groups of a settings block. The record lives
// here, since the renderer keeps reading it between fills (the debug-bounds switch).

#include "graphics/objects/IEffectsRenderer.h"
#include "graphics/objects/IEffectsViewProvider.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"

class cRendererViewProvider final : public Zo::tCounted<IEffectsViewProvider>
{
public:
    // The renderer to ask (null: the published effects renderer at each fill).
    explicit cRendererViewProvider(Plexa::IEffectsDraw* renderer = nullptr) : mRenderer(renderer) {}

    void FillViewSettings(Plexa::GlobalEffectSettings& settings) override;

private:
    ~cRendererViewProvider() override = default;

    Plexa::IEffectsDraw* mRenderer;
    Plexa::EffectsViewCamera mRecord;
};
