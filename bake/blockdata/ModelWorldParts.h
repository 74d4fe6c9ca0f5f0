#pragma once
// cModelWorldParts: the part world of the bakes over a model world: a part is a model of the
// world made from its key (static animation, no description effects), posed by its record and
// put into the world's scene unless it is there. A part's handles are its model's deform
// channels, in the order and with the ranges its description gives. The models made are
// destroyed with the part world, by Clear or one by one by ReleasePart.

#include "bake/blockdata/BakeInputs.h"
#include "bake/blockdata/BlockDataRecord.h"

#include <cstdint>
#include <vector>

class cModelWorld;

namespace BlockData {

inline constexpr uint32_t kPartCreationFlags = 6;

class cModelWorldParts final : public IPartWorld
{
public:
    // The world is referenced.
    explicit cModelWorldParts(cModelWorld* world);
    ~cModelWorldParts();
    cModelWorldParts(const cModelWorldParts&) = delete;
    cModelWorldParts& operator=(const cModelWorldParts&) = delete;

    cModelWorld* GetWorld() const { return mWorld; }
    // Destroys every part model made so far.
    void Clear();
    size_t GetPartCount() const { return mParts.size(); }
    // A part's model made from (instance, group) with the given creation flags (null when it
    // has none). Like every model the world makes without kCreateDetached it is linked into the
    // world's scene at once; the export and the bounds check release each part they load
    // before the world's next update, so no update or draw ever meets it there.
    void* LoadPartModel(uint32_t instance, uint32_t group, uint32_t flags);
    // Destroys one part's model.
    void ReleasePart(void* part);
    // The axis-aligned box of the positions of every mesh the part's model lists, as its
    // handles deform them now; empty (minimum 3.4028235e38, maximum -3.4028235e38) when it
    // lists no positions.
    sBox GetMeshBox(void* part);

    void* LoadPart(const Zo::ResourceKey& key) override;
    void SetPartTransform(void* part, float scale, const float rotation[9], const float position[3]) override;
    bool IsInWorld(void* part) override;
    void AddToWorld(void* part) override;
    int32_t GetHandleCount(void* part) override;
    bool GetHandleRange(void* part, int32_t handle, float& minimum, float& maximum) override;
    void SetHandle(void* part, int32_t handle, int32_t mode, float value, float weight) override;

private:
    cModelWorld* mWorld = nullptr;
    std::vector<uint64_t> mParts; // the model handles made
};

} // namespace BlockData
