#pragma once
// A decal manager as the effects system holds it: reference counted, and advanced once a frame
// by the effects manager before its worlds update. Its decal layer holds the records that
// effect decal components animate: CreateRecord makes one (null when the layer cannot take
// it), the component fills its fields and submits it after each change, and removes it when
// it ends; a record that is never removed stays in the layer (paint).

#include "Core/AxlKernel/memory/IRefCount.h"
#include "graphics/core/maths/Transform.h"

#include <cstdint>

struct DecalLayerRecord
{
    static constexpr uint32_t kFlagVisible = 0x1;

    Transform mTransform;
    float mColour[3] = {1.0f, 1.0f, 1.0f};
    float mAlpha = 1.0f;
    float mSpin = 0.0f; // turns
    float mAspect = 1.0f;
    float mAspectSize = 1.0f;
    float mAspectProduct = 1.0f;
    float mValues[2] = {0.0f, 0.0f};
    uint32_t mFlags = kFlagVisible;
};

// What a decal is drawn with: a texture or material key (all ones: none) and a second key.
struct DecalLayerRequest
{
    uint32_t mType = 0; // terrain 0, water 1, terrainAndWater 2, paint 3, user1 4 ... user8 11
    uint64_t mKey = ~uint64_t(0);
    uint64_t mSecondKey = ~uint64_t(0);
    bool mMaterial = false;
};

class IDecalManager : public Zo::COM::IRefCount
{
public:
    virtual void UpdateFrame() = 0;
    // The start and the end of its owner's use (the game graphics hub's).
    virtual void Startup() {}
    virtual void Shutdown() {}
    // The decal layer: a manager without one makes no records.
    virtual DecalLayerRecord* CreateRecord(const DecalLayerRequest& request, const Transform& placement, float spin)
    {
        (void)request, (void)placement, (void)spin;
        return nullptr;
    }
    virtual void SubmitRecord(DecalLayerRecord* record) { (void)record; }
    virtual void RemoveRecord(DecalLayerRecord* record) { (void)record; }
};
