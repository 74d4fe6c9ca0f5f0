/*
 * Implements a layer that clears the main viewer and a layer that draws a sorted list of others,
 * passing them their own stored value and order instead of the group's.
 */
#include "graphics/core/renderer/RenderLayers.h"

#include "graphics/world/IViewer.h"

void cClearLayer::Render(uint32_t, uint32_t, IViewer* const* viewers, FrameStatistics*)
{
    if (viewers && viewers[0])
        viewers[0]->Clear(IViewer::kClearAll);
}

cRenderLayerGroup::~cRenderLayerGroup()
{
    for (Entry& e : mEntries)
        if (e.mLayer)
            e.mLayer->Release();
}

void cRenderLayerGroup::SetGroupLayer(IRenderLayer* layer, uint32_t order, uint32_t value)
{
    // Referenced before the old layer is released, so setting the same layer again cannot destroy
    // it.
    if (layer)
        layer->AddRef();
    // Stops at the first order not below the new one: 3 goes between 1 and 5.
    auto it = mEntries.begin();
    while (it != mEntries.end() && it->mOrder < order)
        ++it;
    if (it != mEntries.end() && it->mOrder == order)
    {
        if (it->mLayer)
            it->mLayer->Release();
        it->mLayer = layer;
        it->mValue = value;
        return;
    }
    mEntries.insert(it, Entry{layer, order, value});
}

void cRenderLayerGroup::Render(uint32_t, uint32_t, IViewer* const* viewers, FrameStatistics* statistics)
{
    for (const Entry& e : mEntries)
        if (e.mLayer)
            e.mLayer->Render(e.mValue, e.mOrder, viewers, statistics);
}
