#pragma once
// A collision surface of the level (kind 1, 2 or 3) that the hub registers with the effects
// manager so that particles can meet the level. Until the level's segment test is reached
// through the physics world it reports no contact.

#include "effects/world/Surfaces.h"

#include "Core/AxlKernel/memory/RefCountTemplate.h"

#include <cstdint>

class cTerrainSurface final : public Zo::tCounted<Plexa::ISurface>
{
public:
    explicit cTerrainSurface(int32_t kind) : mKind(kind) {}
    int32_t GetKind() const { return mKind; }

    bool Collide(float, const float*, float*, float*, void*, void*) override { return false; }
    float Distance(const float*, void*, void*) override { return 0.0f; }
    bool ClosestPoint(const float*, float*, float*, float*, void*, void*) override { return false; }
    bool Slide(const float*, float*, float*, float*, void*, void*) override { return false; }
    // The per-component frame: a transform and a point (68 bytes).
    struct cFrame
    {
        Transform mTransform;
        float mPoint[3];
    };
    static constexpr uint32_t kUseLocalInverse = 0x40;
    static constexpr uint32_t kUseParent = 0x80;
    int32_t DataSize() const override { return int32_t(sizeof(cFrame)); }
    // The frame: the local transform inverted (flag 0x40), else the parent's (flag 0x80), else
    // the identity; the point the reference's first point, or the origin.
    void Setup(const Plexa::SurfaceReference* reference, const Transform* local, const Transform* parent,
               void* data) override;
    int32_t AuxSize() const override { return 0; }
    void InitAux(const Plexa::SurfaceReference*, void*, Plexa::cVisualEffect*) override {}

private:
    ~cTerrainSurface() override = default;
    int32_t mKind;
};
static_assert(sizeof(cTerrainSurface::cFrame) == 68);
