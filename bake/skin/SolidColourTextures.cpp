#include "bake/skin/SolidColourTextures.h"

#include "bake/BakePlaceholders.h"
#include "graphics/core/system/GraphicsObjects.h"
#include "graphics/core/textures/Texture.h"
#include "graphics/core/textures/TextureManager.h"

namespace Skinner {

namespace {

constexpr uint32_t kRasterFlagsTexture = 8;
constexpr uint32_t kFormatArgb8 = 21;

cTextureManager* gMakerTextures = nullptr;

void MakePlaceholders(uint32_t instance, const uint32_t groups[3], cTexture** diffuse, cTexture** normal,
                      cTexture** specular, const float colour[3])
{
    if (gMakerTextures)
        MakeSolidColourTextures(*gMakerTextures, instance, groups[0], groups[1], groups[2], diffuse, normal, specular,
                                colour);
}

} // namespace

uint8_t& PaintAlphaByte()
{
    static uint8_t sAlpha = 0;
    return sAlpha;
}

bool MakeSolidTexture(cTextureManager& textures, uint32_t instance, uint32_t group, uint32_t pixel, cTexture** out)
{
    if (group == 0)
        return false;
    tz::graphics::Raster* raster = CreateRaster(1, 1, 1, kRasterFlagsTexture, kFormatArgb8);
    if (!raster)
        return false;
    if (!FillRaster(raster, pixel))
    {
        DestroyRaster(raster);
        return false;
    }
    cTexture* texture = textures.AddRaster(instance, group, raster, 0);
    if (!texture)
        return false;
    if (out)
        TexturePtrAssign(*out, texture);
    return true;
}

bool MakeSolidColourTextures(cTextureManager& textures, uint32_t instance, uint32_t diffuseGroup, uint32_t normalGroup,
                             uint32_t specularGroup, cTexture** diffuse, cTexture** normal, cTexture** specular,
                             const float colour[3])
{
    MakeSolidTexture(textures, instance, diffuseGroup, BakePlaceholderDiffusePixel(colour, PaintAlphaByte()), diffuse);
    MakeSolidTexture(textures, instance, normalGroup, kBakePlaceholderNormal, normal);
    MakeSolidTexture(textures, instance, specularGroup, kBakePlaceholderSpecular, specular);
    return true;
}

void InstallSolidColourTextureMaker(cTextureManager* textures)
{
    gMakerTextures = textures;
    BakePlaceholderMakerSlot().mMake = textures ? &MakePlaceholders : nullptr;
}

} // namespace Skinner
