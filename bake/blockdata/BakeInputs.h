#pragma once
// What a bake loads before it can draw a model: the render-model keys of its parts (a part
// library key at level 0 twice, with level 1 as well), the five layer textures of a part's
// material, and the time-sliced instancing of the posed parts into the part world (1 ms a
// slice, stopping after the part during which the slice ran out).

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>
#include <functional>
#include <vector>

class cMeshData;
class cPropertyList;

namespace BlockData {

inline constexpr uint32_t kGraphicsModelType = 0x2F4E681Bu;
inline constexpr uint32_t kMaterialBase = 0x09781138u; // key: the layers' base name
// The explicit layer keys, in layer order (diffuse, tint mask, specular bump, shiny mask,
// effects mask).
inline constexpr uint32_t kMaterialLayers[5] = {0x02424655u, 0x02424657u, 0x02424656u, 0x09781136u, 0x09781137u};
inline constexpr const char* kLayerSuffixes[5] = {"__diffuse", "__tintmask", "__specbump", "__shinymask",
                                                  "__effectsmask"};
inline constexpr uint32_t kDefaultPartInstance = 0x04F5F8CEu;
inline constexpr uint32_t kDefaultPartGroup = 0x40606000u;
inline constexpr int32_t kMaxPartHandles = 32;
inline constexpr uint64_t kInstanceSliceMicroseconds = 1000;

// The keys to load for a render-model key: the key as a graphics model and, for a part
// library group (top bits 01, third byte 0x60) at level 0, the same key at level 1.
std::vector<Zo::ResourceKey> RenderModelLoadKeys(const Zo::ResourceKey& key);

// The texture keys of a part's material: with the base key, the five suffixed names (the
// base's hash continued over each suffix) in the base key's group and nothing else; else
// the explicit layer keys that are present.
std::vector<Zo::ResourceKey> MaterialLayerKeys(const cPropertyList* material);

// The handles a part sets: the smaller of the model's handle count (at most 32) and the
// record's.
int32_t CommonHandleCount(int32_t modelHandles, int32_t recordHandles);

// Gives the mesh a 32-bit stream of usage 20 (index 0), replacing one of that usage and type,
// with one value per entry of its usage-21 element (index 0) and in that element's domain:
// value(i, the entry's first word). False, with the mesh unchanged, when it has no usage-21
// element or the stream cannot be made.
bool AddMaterialIndexStream(cMeshData& mesh, int32_t type,
                            const std::function<int32_t(uint32_t index, uint32_t reference)>& value);

// The material key a material id stands for in a bake: item 527 of its material's pass-0 state
// when that state carries shader data, else -1 (also without a material manager or material).
int32_t ProgramMaterialKey(uint32_t materialId);
using tMaterialKeyOf = int32_t (*)(uint32_t materialId);

// The per-vertex material channel of a baked mesh: each vertex's material key (keyOf of its
// material reference, usage 21) in a new 32-bit integer element of usage 20. False when the
// mesh has no material references.
bool AddMaterialChannel(cMeshData& mesh, tMaterialKeyOf keyOf = &ProgramMaterialKey);

// The part world as the instancing drives it.
class IPartWorld
{
public:
    // The part's model (null when it has none).
    virtual void* LoadPart(const Zo::ResourceKey& key) = 0;
    virtual void SetPartTransform(void* part, float scale, const float rotation[9], const float position[3]) = 0;
    virtual bool IsInWorld(void* part) = 0;
    virtual void AddToWorld(void* part) = 0;
    virtual int32_t GetHandleCount(void* part) = 0;
    // False when the handle's range is not known.
    virtual bool GetHandleRange(void* part, int32_t handle, float& minimum, float& maximum) = 0;
    virtual void SetHandle(void* part, int32_t handle, int32_t mode, float value, float weight) = 0;

protected:
    ~IPartWorld() = default;
};

struct sInstancePart
{
    Zo::ResourceKey mKey;
    bool mbHidden = false;
    float mScale = 1.0f;
    float mRotation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    float mPosition[3] = {0, 0, 0};
    std::vector<float> mHandles;
};

// Instances a model's parts over as many steps as it takes; each step keeps its progress.
class cPartInstancer
{
public:
    // One slice; true once every part is instanced.
    bool Step(const std::vector<sInstancePart>& parts, IPartWorld& world);
    // One slot per part handled so far (null for a hidden part).
    const std::vector<void*>& GetSlots() const { return mSlots; }

private:
    std::vector<void*> mSlots;
};

} // namespace BlockData
