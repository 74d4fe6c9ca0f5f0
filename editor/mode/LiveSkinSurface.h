#pragma once
// The creature's live skins as the skin part tool reaches them: ray casts against every
// per-limb skin (the nearest hit wins), the orientation a part takes on the skin there, and the
// part whose skin holds a point. Counted; the skins themselves belong to the editor mode and
// outlive the tool that uses this.

#include "editor/tools/ISkinSurface.h"

class IPartSkins;

class cLiveSkinSurface final : public ISkinSurface
{
public:
    // A new surface (one reference for the caller) over the skins; null without skins.
    static cLiveSkinSurface* Make(IPartSkins* skins);

    int32_t AddRef() override;
    int32_t Release() override;
    bool HasSkinMesh() override { return true; }
    // The triangle record is not known to the skins and stays zero; the orientation's third row
    // is the skin's normal there, its first row level.
    bool RayCastSkinForPart(const float origin[3], const float direction[3], float hit[3], uint32_t triangle[3],
                            Matrix3& orientation) override;
    bool RayCastSkin(const float origin[3], const float direction[3], float hit[3], float normal[3]) override;
    cEditorRigblock* PartAtSkinPoint(const float point[3]) override;
    // The live skins keep no per-part deformation: the preview pushes nothing.
    SkinPartDeformation* GetDeformation(const cEditorRigblock*) override { return nullptr; }

private:
    explicit cLiveSkinSurface(IPartSkins* skins) : mpSkins(skins) {}
    ~cLiveSkinSurface() = default;

    int32_t mRefCount = 0;
    IPartSkins* mpSkins = nullptr;
};
