#pragma once
// The effects renderer as the effects manager's view provider: each fill asks the renderer for
// its camera record (viewer matrix, camera rows, position or its override, the pending pointer
// ray) and writes it into the view and pointer groups of a settings block. The record lives
// here, since the renderer keeps reading it between fills (the debug-bounds switch).

#include "graphics/objects/IEffectsRenderer.h"
#include "graphics/objects/IEffectsViewProvider.h"

#include <atomic>

class cRendererViewProvider final : public IEffectsViewProvider
{
public:
    // The renderer to ask (null: the published effects renderer at each fill).
    explicit cRendererViewProvider(Plexa::IEffectsDraw* renderer = nullptr) : mRenderer(renderer) {}

    int32_t AddRef() override { return ++mRefs; }
    int32_t Release() override;
    void FillViewSettings(Plexa::GlobalEffectSettings& settings) override;

private:
    ~cRendererViewProvider() override = default;

    Plexa::IEffectsDraw* mRenderer;
    Plexa::EffectsViewCamera mRecord;
    std::atomic<int32_t> mRefs{0};
};
