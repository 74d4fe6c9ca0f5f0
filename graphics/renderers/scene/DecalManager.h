#pragma once
// DecalManager: the game's front door for placing decals. It keeps a fixed pool of 256 decal
// records that callers hold, move, recolour and remove, and turns each into a decal of the
// decal renderer: a model material when the material-info registry knows the reference, else
// a diffuse texture with an optional normal texture. Reference counted; ticked once a frame
// with the current simulator's frame time. Main thread only.

#include "graphics/core/maths/Transform.h"
#include "graphics/renderers/IDecalManager.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"

#include <cstdint>

class DecalRenderer;
struct DecalRecord;

// A request: a material or diffuse-texture reference (all ones: none), the layer and a
// normal-texture reference. A reference's low word is the resource instance.
struct DecalRequest
{
    uint64_t reference = ~uint64_t(0);
    int16_t layer = 0;
    uint64_t normal = ~uint64_t(0);
};

struct DecalPlacement
{
    Transform placement;
    float colour[4] = {1, 1, 1, 1};
    float spin = 0.0f; // turns
    float spare0 = 0.5625f;
    float spare1[2] = {1, 1};
    float spare2[2] = {0, 0};
    int16_t layer = 0;
    DecalRecord* decal = nullptr;
    uint32_t poolIndex = 0;
};

class DecalManager final : public Zo::tCounted<IDecalManager>
{
public:
    static constexpr uint32_t kMostDecals = 256;

    explicit DecalManager(DecalRenderer* renderer);

    bool Initialize() { return true; }
    // Forgets the renderer and returns every record to the pool (the renderer is not told).
    void Shutdown() override;
    // Null without a renderer, with a full pool, without a reference, for a texture that is
    // not found or when the renderer refuses.
    DecalPlacement* AddDecal(const DecalRequest& request, const Transform& placement, float spin);
    // Both do nothing after Shutdown and for a record not in use.
    void UpdateDecal(DecalPlacement* record);
    void RemoveDecal(DecalPlacement* record);
    // Advances the renderer's fades by the current simulator's frame time.
    void Update();
    void UpdateFrame() override { Update(); }
    uint32_t Reserved() const { return 0; }

    // The decal layer of the effects' decal components: a record is a decal of the pool (the
    // request's type is its renderer layer); a submit moves and recolours it (an invisible
    // record is drawn with alpha 0); a remove frees it. Records of other managers are ignored.
    DecalLayerRecord* CreateRecord(const DecalLayerRequest& request, const Transform& placement, float spin) override;
    void SubmitRecord(DecalLayerRecord* record) override;
    void RemoveRecord(DecalLayerRecord* record) override;

    uint32_t GetDecalCount() const { return mUsed; }
    bool InUse(const DecalPlacement* record) const;
    DecalRenderer* GetRenderer() const { return mRenderer; }

    // The matrix of a placement turned spin turns about its Z axis.
    static void DecalMatrix(float out[16], const Transform& placement, float spin);

private:
    ~DecalManager() override = default;
    void Free(DecalPlacement* record);

    DecalRenderer* mRenderer;
    DecalPlacement mRecords[kMostDecals];
    DecalPlacement* mPointers[kMostDecals];
    DecalLayerRecord mLayerRecords[kMostDecals]; // beside mRecords, index for index
    DecalPlacement* PlacementOf(DecalLayerRecord* record);
    uint32_t mUsed = 0;
};
