/*
 * Derives the group words for a bake's placeholder textures and passes them, with the caller's
 * texture slots, to the registered placeholder maker.
 */
#include "editor/parts/bake/BakedTextureRequest.h"

#include "app/kernel/DirectPropertyList.h"
#include "bake/BakePlaceholders.h"

void BakedTextureGroups(uint32_t baseGroup, bool withSpecular, uint32_t out[3])
{
    // For base 0x12345678 the words are 0x12342900, 0x12342901 and 0x12342902, so bases that
    // differ only in their low half share the same groups.
    const uint32_t upper = baseGroup & 0xFFFF0000u;
    out[0] = upper | 0x2900u;
    out[1] = upper | 0x2901u;
    out[2] = withSpecular ? (upper | 0x2902u) : 0;
}

void RequestBakedTextures(uint32_t instance, uint32_t baseGroup, cTexture*& diffuse, cTexture*& normal,
                          cTexture*& specular, const float tint[3], const BakePlaceholderPart* parts, uint32_t count)
{
    uint32_t groups[3];
    BakedTextureGroups(baseGroup, AppPropertyList().GetBool(kBakeSpecularSwitch), groups);
    // With no maker registered nothing is called, and the three texture pointers keep what the
    // caller put in them.
    if (const BakePlaceholderMaker& maker = BakePlaceholderMakerSlot(); maker.mMake)
        maker.mMake(instance, groups, &diffuse, &normal, &specular, tint, parts, count);
}
