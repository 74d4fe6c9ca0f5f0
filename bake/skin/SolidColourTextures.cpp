/*
 * Turns paint colours into textures registered with a texture manager, either a single pixel or a
 * square image with painted parts. Every texture made here passes through one helper, which fills
 * a raster, adds it to the manager under instance and group, and optionally hands it out. Baking
 * code reaches this through a function slot: installing stores the manager in a file-wide pointer
 * that the slot's function reads, since its signature has no manager argument. The diffuse alpha
 * comes from a shared byte read when the pixels are made, so it must be set beforehand.
 */
#include "bake/skin/SolidColourTextures.h"

#include "bake/BakePlaceholders.h"
#include "graphics/core/system/GraphicsObjects.h"
#include "graphics/core/textures/Texture.h"
#include "graphics/core/textures/TextureManager.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"

namespace Skinner {

namespace {

constexpr uint32_t kRasterFlagsTexture = 8;
constexpr uint32_t kFormatArgb8 = 21;

// Borrowed, not owned: the manager must outlive its installation.
cTextureManager* gMakerTextures = nullptr;

void MakePlaceholders(uint32_t instance, const uint32_t groups[3], cTexture** diffuse, cTexture** normal,
                      cTexture** specular, const float colour[3], const BakePlaceholderPart* parts, uint32_t count)
{
    if (gMakerTextures)
        MakeSolidColourTextures(*gMakerTextures, instance, groups[0], groups[1], groups[2], diffuse, normal, specular,
                                colour, parts, count);
}

// The raster of the pixels (side x side) as the key's texture, handed out through out.
bool AddTexture(cTextureManager& textures, uint32_t instance, uint32_t group, uint32_t side,
                const std::vector<uint32_t>& pixels, cTexture** out)
{
    if (group == 0)
        return false;
    tz::graphics::Raster* raster = CreateRaster(side, side, 1, kRasterFlagsTexture, kFormatArgb8);
    if (!raster)
        return false;
    // Until AddRaster is called the raster belongs to this function alone, so a failed fill has to
    // destroy it here.
    if (!raster->SetPixels(pixels.data(), 0))
    {
        DestroyRaster(raster);
        return false;
    }
    cTexture* texture = textures.AddRaster(instance, group, raster, 0);
    if (!texture)
        return false;
    // Reached only once every step has succeeded, so after a failure the caller's pointer still
    // holds what it held before.
    if (out)
        TexturePtrAssign(*out, texture);
    return true;
}

} // namespace

uint8_t& PaintAlphaByte()
{
    // One byte for the whole process; a changed value stays for later textures until it is written
    // again.
    static uint8_t sAlpha = 0;
    return sAlpha;
}

bool MakeSolidTexture(cTextureManager& textures, uint32_t instance, uint32_t group, uint32_t pixel, cTexture** out)
{
    return AddTexture(textures, instance, group, 1, {pixel}, out);
}

bool MakePartPaintTexture(cTextureManager& textures, uint32_t instance, uint32_t group, const float colour[3],
                          const BakePlaceholderPart* parts, uint32_t count, cTexture** out)
{
    return AddTexture(textures, instance, group, kBakePlaceholderPartSide,
                      BakePlaceholderPartPixels(kBakePlaceholderPartSide, colour, parts, count, PaintAlphaByte()), out);
}

bool MakeSolidColourTextures(cTextureManager& textures, uint32_t instance, uint32_t diffuseGroup, uint32_t normalGroup,
                             uint32_t specularGroup, cTexture** diffuse, cTexture** normal, cTexture** specular,
                             const float colour[3], const BakePlaceholderPart* parts, uint32_t count)
{
    // Both a null list and a zero count fall back to the single pixel.
    if (parts && count > 0)
        MakePartPaintTexture(textures, instance, diffuseGroup, colour, parts, count, diffuse);
    else
        MakeSolidTexture(textures, instance, diffuseGroup, BakePlaceholderDiffusePixel(colour, PaintAlphaByte()),
                         diffuse);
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
