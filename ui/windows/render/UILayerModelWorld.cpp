/*
 * Wraps one world of the model world manager so that layered UI objects can draw 3D models in it.
 * Create claims a tag bit and makes the world's pass require it, and the model calls then show or
 * hide a model by setting or clearing that bit in its record. Handles are looked up on each call,
 * so a model that is gone is passed over. Render sends the world's layer through the caller's
 * viewer.
 */
#include "ui/windows/render/UILayerModelWorld.h"

#include "ui/windows/render/UILayerManager.h"

#include "graphics/world/models/ModelRecord.h"
#include "graphics/world/models/ModelWorld.h"
#include "graphics/world/models/ModelWorldManager.h"

#include <algorithm>

namespace OV::UI {

std::unique_ptr<cUILayerModelWorld> cUILayerModelWorld::Create(cModelWorldManager* manager,
                                                               ILightingEnvironment* lighting)
{
    if (!manager)
        return nullptr;
    const int32_t bit = manager->GetTagBit(kUILayerTag, "UI");
    // The bit becomes a shift of a 64-bit mask, so only 0 to 63 will do; bit 5 gives the mask
    // 0x20.
    if (bit < 0 || bit >= 64)
        return nullptr;
    cModelWorld* world = manager->CreateWorld(kUILayerModelWorldId, "UILayerModelWorld", false);
    if (!world)
        return nullptr;
    if (lighting)
        world->SetPassObject(lighting, 0, true);
    world->SetEnabled(true);
    const uint64_t mask = uint64_t(1) << bit;
    world->SetPassTagMasks(mask, 0, 0);
    return std::unique_ptr<cUILayerModelWorld>(new cUILayerModelWorld(manager, world, mask));
}

cUILayerModelWorld::~cUILayerModelWorld()
{
    if (mpWorld)
        mpWorld->SetEnabled(false);
    // The world is destroyed by its id, so the manager given to Create must outlive this object.
    if (mpManager)
        mpManager->DestroyWorld(kUILayerModelWorldId);
}

void cUILayerModelWorld::SetModelsDrawn(const UIModelHandle* models, size_t count, bool drawn)
{
    for (size_t i = 0; i < count; ++i)
        if (ModelRecord* record = mpWorld->GetModel(models[i]))
            record->tags = drawn ? (record->tags | mBit) : (record->tags & ~mBit);
}

void cUILayerModelWorld::TintModels(const UIModelHandle* models, size_t count, const float rgba[4])
{
    for (size_t i = 0; i < count; ++i)
        if (ModelRecord* record = mpWorld->GetModel(models[i]))
            std::copy(rgba, rgba + 4, record->colour);
}

bool cUILayerModelWorld::GetModelBounds(const UIModelHandle* models, size_t count, float box[6])
{
    bool any = false;
    for (size_t i = 0; i < count; ++i) {
        const ModelRecord* record = mpWorld->GetModel(models[i]);
        if (!record)
            continue;
        for (int a = 0; a < 3; ++a) {
            // The record's box is moved by the model's position: -1 to 1 on an axis at position 5
            // counts as 4 to 6.
            const float low = record->boundsMin[a] + record->transform.mPosition[a];
            const float high = record->boundsMax[a] + record->transform.mPosition[a];
            // The first model found sets the box and later ones widen it, so box needs no starting
            // value and stays unwritten when the result is false.
            box[a] = any ? std::min(box[a], low) : low;
            box[a + 3] = any ? std::max(box[a + 3], high) : high;
        }
        any = true;
    }
    return any;
}

void cUILayerModelWorld::ResetModel(UIModelHandle model)
{
    if (ModelRecord* record = mpWorld->GetModel(model)) {
        record->transform = Transform();
        // With the bit cleared the model stays undrawn until SetModelsDrawn sets it again.
        record->tags &= ~mBit;
    }
}

void cUILayerModelWorld::RemoveModel(UIModelHandle model)
{
    mpWorld->DestroyModel(model, false);
}

void cUILayerModelWorld::Render(IViewer* viewer, FrameStatistics* statistics)
{
    IRenderLayer* layer = mpWorld->GetRenderLayer();
    IViewer* const viewers[4] = {viewer, nullptr, nullptr, nullptr};
    if (layer && viewer)
        layer->Render(0, 0, viewers, statistics);
}

} // namespace OV::UI
