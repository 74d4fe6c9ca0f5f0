#pragma once
// The editor's live skins of the creature as a part reaches them when it is hidden or shown:
// the part's own skin takes a material.

#include <cstdint>

class cEditorRigblock;

inline constexpr uint32_t kMaterialPartHidden = 0xF691EE89u;
inline constexpr uint32_t kMaterialPartShown = 0xCA9BB36Fu;

class IPartSkins
{
public:
    virtual void SetMaterialForPart(cEditorRigblock* part, uint32_t material) = 0;

protected:
    ~IPartSkins() = default;
};
