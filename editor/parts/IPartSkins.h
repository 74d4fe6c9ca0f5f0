#pragma once
// The editor's live skins of the creature as a part reaches them when it is hidden or shown (the
// part's own skin takes a material) and as the picking code asks them, by skin kind (0 the first
// skin, 1 the second, 2 every per-limb skin with the nearest hit winning).

#include <cstdint>

class cEditorRigblock;

inline constexpr uint32_t kMaterialPartHidden = 0xF691EE89u;
inline constexpr uint32_t kMaterialPartShown = 0xCA9BB36Fu;

class IPartSkins
{
public:
    virtual void SetMaterialForPart(cEditorRigblock* part, uint32_t material) = 0;
    // The ray from start along direction against the skins of the kind: the hit point, its normal
    // and distance; false (outputs untouched) on a miss.
    virtual bool PickSkins(int32_t kind, const float start[3], const float direction[3], float hit[3], float normal[3],
                           float& distance)
    {
        (void)kind, (void)start, (void)direction, (void)hit, (void)normal, (void)distance;
        return false;
    }
    // The part that owns the skin of the kind at the point, or null.
    virtual cEditorRigblock* FindPartInSkins(int32_t kind, const float point[3])
    {
        (void)kind, (void)point;
        return nullptr;
    }

protected:
    ~IPartSkins() = default;
};
