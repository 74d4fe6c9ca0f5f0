#pragma once
// Two small layers: the clear layer (clears viewer 0's colour, depth and stencil) and the
// render layer group (layers of its own, drawn in order as one layer).

#include "Core/AxlKernel/memory/RefCountTemplate.h"
#include "graphics/core/renderer/RenderLayer.h"

#include <atomic>
#include <vector>

class cClearLayer final : public IRenderLayer, private Zo::RefCountTemplate<std::atomic<int32_t>>
{
public:
    int32_t AddRef() override { return RefCountTemplate::AddRef(); }
    int32_t Release() override { return RefCountTemplate::Release(); }
    void Render(uint32_t flags, uint32_t order, IViewer* const* viewers, FrameStatistics* statistics) override;
};

class cRenderLayerGroup final : public IRenderLayer, private Zo::RefCountTemplate<std::atomic<int32_t>>
{
public:
    struct Entry
    {
        IRenderLayer* mLayer; // referenced
        uint32_t mOrder;
        uint32_t mValue;
    };

    ~cRenderLayerGroup() override;
    int32_t AddRef() override { return RefCountTemplate::AddRef(); }
    int32_t Release() override { return RefCountTemplate::Release(); }

    // Replaces the entry of that order, or inserts a new one before the first of a higher order.
    void SetGroupLayer(IRenderLayer* layer, uint32_t order, uint32_t value);
    const std::vector<Entry>& GetEntries() const { return mEntries; }

    // Each entry's Render (entry value, entry order, viewers, statistics), in order.
    void Render(uint32_t flags, uint32_t order, IViewer* const* viewers, FrameStatistics* statistics) override;

private:
    std::vector<Entry> mEntries;
};
