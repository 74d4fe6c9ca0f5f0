#pragma once
// What the skin part records read of an editor part (rigblock), and what the skin build asks of
// the editor model, the part code and the bake pipeline, with the editor model's build of the
// skin at a resolution. The skinner declares none of them: the editor model implements them
// (EditorSkinBuild) and the skinner reads them; tests use recording fakes.

#include <cstdint>
#include <utility>
#include <vector>

class cPropertyList;

namespace Skinner {

// The handle ids a part reports values for.
inline constexpr uint32_t kHandleIdA = 0xDD94FB65u;
inline constexpr uint32_t kHandleIdB = 0x2DC2A89Du;
inline constexpr uint32_t kHandleIdGroup = 0x0E40C402u;

// The plain values of a part.
struct SkinRigblockFacts
{
    uint64_t mFlags = 0; // the part's 61-bit flag set
    uint32_t mKeyInstance = 0; // first word of the part's resource key as stored
    uint32_t mKeyGroup = 0;    // second word
    uint32_t mPartWordA = 0;
    uint32_t mPartWordB = 0;
    int32_t mLoadValue = 0; // signed 32-bit property 0x04460B63 read at load, 0 when absent
    uint32_t mModeValue = 0;
    std::vector<std::pair<uint32_t, uint8_t>> mCapabilities; // (capability id, level)
    std::vector<std::pair<uint32_t, float>> mDeforms;        // own deform channels (id, value)
    float mScale = 1.0f;
    float mRotation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}; // row by row
    float mPosition[3] = {0, 0, 0};
    float mEndOffset[3] = {0, 0, 0};
    float mMinScale = 0.0f;
    float mMaxScale = 1.0f;
    float mValueA = 0.0f;
    float mThickness = 0.0f;

    bool HasFlag(uint32_t bit) const { return bit < 64 && ((mFlags >> bit) & 1u) != 0; }
};

class ISkinRigblock
{
public:
    virtual const SkinRigblockFacts& GetFacts() const = 0;
    virtual ISkinRigblock* GetParent() const = 0;
    // The first (0) or second (1) symmetric twin link; null for none.
    virtual ISkinRigblock* GetTwin(int32_t link) const = 0;
    virtual uint32_t GetChildCount() const = 0;
    virtual ISkinRigblock* GetChild(uint32_t i) const = 0;
    // The part's value for a handle id; 0 for none.
    virtual uint32_t GetHandleValue(uint32_t handleId) const = 0;
    // The part's own property list (no reference handed out); may be null.
    virtual cPropertyList* GetPropertyList() const = 0;
    // The part's temporary index, set while its records are built.
    virtual void SetSkinIndex(int32_t index) = 0;

protected:
    ~ISkinRigblock() = default;
};

// (parent index or -1, preliminary kind) of every part, as the ordering reads it.
struct SkinPartOrderEntry
{
    int32_t mParent;
    uint8_t mKind;
};

class ISkinBuildServices
{
public:
    // The bake pipeline's ordering: a permutation of the parts (record r describes part
    // order[r]) and the leading-group count. False when it cannot order them.
    virtual bool OrderSkinParts(const std::vector<SkinPartOrderEntry>& parts, std::vector<int32_t>& order,
                                int32_t& leadingCount) = 0;
    // The run-time value of a capability id in the capability name table; 0 when not listed.
    virtual uint32_t FindCapabilityValue(uint32_t id) = 0;
    // The id of a capability name in that table; 0 when not listed.
    virtual uint32_t FindCapabilityId(const char* name) = 0;
    // The block-data manager: whether it has block data for the key, and the part box for the
    // key with the given deform values (false when it has none).
    virtual bool HasBlockData(uint32_t instance, uint32_t group) = 0;
    virtual bool GetPartBox(uint32_t instance, uint32_t group, const float* deformValues, uint32_t deformCount,
                            float boxMin[3], float boxMax[3]) = 0;
    // The part code: the torso parts stand clear of the ground.
    virtual bool TorsoClearsGround(ISkinRigblock* const* parts, int32_t count) = 0;

protected:
    ~ISkinBuildServices() = default;
};

class cOVEditorSkinPart;

// The skin build at a resolution (the editor model's, through the bake pipeline): places the
// blobs of the creature skin's surface and polygonises it into its skin mesh.
class ISkinResolutionBuild
{
public:
    virtual void BuildSkin(cOVEditorSkinPart& skin, float resolution) = 0;

protected:
    ~ISkinResolutionBuild() = default;
};

} // namespace Skinner
