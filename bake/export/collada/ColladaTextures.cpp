/*
 * Works out which images a material needs, numbers them and writes them through the pixel dump
 * functions or the paint source. AddMaterial is the entry point: it looks for an equal material
 * first, and only for a new one picks a mode, takes image numbers from the exporter's counters and
 * calls the matching writer. The writers fetch settings and pixels from the source, compute in
 * doubles and clamp before rounding to bytes. Their results do not stop a material from being
 * added.
 */
#include "bake/export/collada/ColladaTextures.h"

#include "bake/export/collada/ColladaExporter.h"
#include "graphics/core/system/RasterDump.h"

#include "Core/AxlKernel/text/TextEncoding.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace BakeExport {

namespace {

constexpr float kDefaultShininess = 60.0f;

// Halves round away from zero, so 127.5 becomes 128.
long Nearest(double x)
{
    return std::lround(x);
}

double Clamp(double x, double low, double high)
{
    return std::min(std::max(x, low), high);
}

// The bump scale of the paint: from 0x0562A106 when present, else 0x02327A87, else 0.5.
double BumpScale(const ColladaPaintSettings& s)
{
    // The small addend keeps a value of 0 from dividing by zero: it gives a scale of 10000, while
    // 1.9999 gives 0.5.
    if (s.mBumpInverse)
        return 1.0 / (double(*s.mBumpInverse) + 0.0001);
    return s.mBumpScale ? double(*s.mBumpScale) : 0.5;
}

} // namespace

// A batch without a type code carries -1, which lands in the default and is treated as paint.
int32_t MaterialModeOf(int32_t typeCode)
{
    switch (typeCode)
    {
    case 1: case 2: case 4: case 10: case 17: case 18: case 19: case 25: case 26: case 32: case 33:
        return 1;
    case 50:
        return 2;
    default:
        return 0;
    }
}

// Render materials match by pointer alone, so their paint and colours are ignored. Others match
// when paint, mode and both colours agree at 8-bit precision: 0.500 and 0.501 both round to 128
// and count as equal, while 0.510 rounds to 130 and does not.
bool MaterialsEqual(const ColladaMaterial& a, const ColladaMaterial& b)
{
    if (a.mMode == 2 || b.mMode == 2)
        return a.mMode == b.mMode && a.mMaterial == b.mMaterial;
    if (a.mPaint != b.mPaint || a.mMode != b.mMode)
        return false;
    for (int k = 0; k < 3; ++k)
        if (Nearest(a.mColour1[k] * 255.0) != Nearest(b.mColour1[k] * 255.0) ||
            Nearest(a.mColour2[k] * 255.0) != Nearest(b.mColour2[k] * 255.0))
            return false;
    return true;
}

// The number is padded to at least two digits, so index 4 with kind "diffuse" ends in
// "_04_diffuse.tga" and index 100 simply takes three.
std::string ColladaImagePath(const std::u16string& folder, const std::u16string& name, int32_t index, const char* kind)
{
    char tail[48];
    std::snprintf(tail, sizeof tail, "_%02i_%s.tga", index, kind);
    return ConvertToString8FromString16(folder) + "/" + ConvertToString8FromString16(name) + tail;
}

bool WriteTintedDiffuseTexture(IColladaPaintSource& source, uint32_t paint, const float colour1[3],
                               const float colour2[3], const std::string& path)
{
    ColladaPaintSettings settings;
    if (!source.GetPaintSettings(paint, settings) || !settings.mHasDiffuse)
        return false;
    const double t = settings.mBase.value_or(0.5f);
    const double a = settings.mAccent.value_or(0.5f);
    ColladaPixels pixels;
    // The size test covers the whole image up front, since the loop below indexes the bytes
    // unchecked.
    if (!source.GetPaintPixels(paint, false, pixels) || pixels.mWidth == 0 || pixels.mHeight == 0 ||
        pixels.mBytes.size() < size_t(4) * pixels.mWidth * pixels.mHeight)
        return false;
    // Colour channels in memory order B, G, R: colour index 2, 1, 0.
    static constexpr int kChannel[3] = {2, 1, 0};
    std::vector<uint8_t> out(size_t(4) * pixels.mWidth * pixels.mHeight);
    for (size_t i = 0; i < out.size(); i += 4)
    {
        // The texture's alpha is the mask for the second colour, weighted by the accent setting.
        const double k = pixels.mBytes[i + 3] / 255.0 * a;
        for (int c = 0; c < 3; ++c)
        {
            const double s = pixels.mBytes[i + size_t(c)];
            const double s1 = s + (255.0 * colour1[kChannel[c]] - s) * t;
            // The second colour is mixed over the result of the first, so the order matters. With
            // s = 100, a first colour of 1 and t = 0.5, s1 is 177.5; a second colour of 0 at k =
            // 0.5 then gives 88.75, stored as 89.
            const double s2 = s1 + (255.0 * colour2[kChannel[c]] - s1) * k;
            out[i + size_t(c)] = uint8_t(Nearest(Clamp(s2, 0, 255)));
        }
        // The alpha has done its work as a mask, so the written image is opaque.
        out[i + 3] = 255;
    }
    return GraphicsCore::DumpPixels32(path.c_str(), pixels.mWidth, pixels.mHeight, out.data());
}

bool WriteNormalAndSpecularTextures(IColladaPaintSource& source, uint32_t paint, const std::string& normalPath,
                                    const std::string& specularPath, float& shininess)
{
    ColladaPaintSettings settings;
    if (!source.GetPaintSettings(paint, settings))
        return false;
    // Set before the texture checks, so a paint without a normal map still hands its shininess
    // back although the function returns false.
    shininess = settings.mShininess.value_or(kDefaultShininess);
    const double level = settings.mSpecular.value_or(1.0f);
    const double bump = BumpScale(settings);
    ColladaPixels pixels;
    if (!settings.mHasNormal || !source.GetPaintPixels(paint, true, pixels) || pixels.mWidth == 0 ||
        pixels.mHeight == 0 || pixels.mBytes.size() < size_t(4) * pixels.mWidth * pixels.mHeight)
        return false;
    const size_t count = size_t(pixels.mWidth) * pixels.mHeight;
    std::vector<uint8_t> normal(4 * count);
    std::vector<uint8_t> specular(count);
    for (size_t p = 0; p < count; ++p)
    {
        const uint8_t* in = &pixels.mBytes[4 * p];
        // Bytes 0 to 255 map to -1 to 1. Only the third component takes the bump scale, which
        // tilts the vector and makes the normalisation below necessary.
        double v[3] = {in[0] * 2.0 / 255.0 - 1.0, in[1] * 2.0 / 255.0 - 1.0, (in[2] * 2.0 / 255.0 - 1.0) * bump};
        const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        for (int k = 0; k < 3; ++k)
        {
            // A zero vector (a flat bump of scale 0 on a mid-grey pixel) keeps its bytes.
            const double unit = length > 0 && std::isfinite(length) ? v[k] / length : v[k];
            normal[4 * p + size_t(k)] = uint8_t(Nearest(Clamp((unit + 1.0) * 127.5, 0, 255)));
        }
        normal[4 * p + 3] = 255;
        // Alpha 128 at level 0.5 gives about 0.251, stored as 64. Levels above 1 saturate at 255.
        specular[p] = uint8_t(Nearest(Clamp(in[3] / 255.0 * level, 0, 1) * 255.0));
    }
    // Both files are attempted before the results are combined, so a failed normal image does not
    // hold back the specular one.
    const bool wroteNormal = GraphicsCore::DumpPixels32(normalPath.c_str(), pixels.mWidth, pixels.mHeight, normal.data());
    const bool wroteSpecular =
        GraphicsCore::DumpPixels8(specularPath.c_str(), pixels.mWidth, pixels.mHeight, specular.data());
    return wroteNormal && wroteSpecular;
}

bool WriteSolidColourTextures(IColladaPaintSource& source, uint32_t paint, const float colour1[3],
                              const float colour2[3], const std::string& diffusePath,
                              const std::string& specularPath, float& shininess)
{
    ColladaPaintSettings settings;
    if (!source.GetPaintSettings(paint, settings))
        return false;
    const double t = settings.mBase.value_or(0.5f);
    const double a = settings.mAccent.value_or(0.5f);
    const double level = settings.mSpecular.value_or(1.0f);
    shininess = settings.mShininess.value_or(kDefaultShininess);
    // The setting with the larger value chooses the colour. A tie goes to the second colour, which
    // includes the case where both settings are absent and default to 0.5.
    const float* colour = a < t ? colour1 : colour2;
    const double amount = a < t ? t : a;
    uint8_t rgb[3];
    // The amount scales the distance from mid-grey: a channel of 1.0 at amount 0.5 gives 0.75,
    // stored as 191, and amount 0 gives 128 whatever the colour.
    for (int k = 0; k < 3; ++k)
        rgb[k] = uint8_t(Nearest(Clamp(((colour[k] - 0.5) * amount + 0.5) * 255.0, 0, 255)));
    const uint8_t pixel[4] = {rgb[2], rgb[1], rgb[0], 255};
    const uint8_t grey = uint8_t(Nearest(Clamp(level, 0, 1) * 255.0));
    const bool wroteDiffuse = GraphicsCore::DumpPixels32(diffusePath.c_str(), 1, 1, pixel);
    const bool wroteSpecular = GraphicsCore::DumpPixels8(specularPath.c_str(), 1, 1, &grey);
    return wroteDiffuse && wroteSpecular;
}

// Returns the matching or newly added entry. The reference points into mMaterials, so adding
// another material may invalidate it.
ColladaMaterial& cColladaExporter::AddMaterial(IColladaPaintSource* source, uint32_t paint, const float colour1[3],
                                               const float colour2[3], int32_t typeCode, const Materials::cMaterial* material)
{
    ColladaMaterial candidate;
    candidate.mPaint = paint;
    std::copy(colour1, colour1 + 3, candidate.mColour1);
    std::copy(colour2, colour2 + 3, candidate.mColour2);
    candidate.mMode = MaterialModeOf(typeCode);
    candidate.mMaterial = material;
    for (ColladaMaterial& existing : mMaterials)
        if (MaterialsEqual(existing, candidate))
            return existing;

    auto path = [this](int32_t index, const char* kind) { return ColladaImagePath(mFolder, mName, index, kind); };
    if (candidate.mMode == 0)
    {
        const ColladaMaterial* sibling = nullptr;
        // Normal and specular images do not depend on the colours, so a paint already present in
        // other colours shares them and only a new diffuse image is made.
        for (const ColladaMaterial& existing : mMaterials)
            if (existing.mMode == 0 && existing.mPaint == paint)
            {
                sibling = &existing;
                break;
            }
        if (sibling && sibling->mSpecularImage != -1)
        {
            candidate.mNormalImage = sibling->mNormalImage;
            candidate.mSpecularImage = sibling->mSpecularImage;
            candidate.mShininess = sibling->mShininess;
        }
        else
        {
            // Numbers are taken before writing, so they stay used when the writer fails or there
            // is no source.
            candidate.mNormalImage = mNormalCount++;
            candidate.mSpecularImage = mSpecularCount++;
            if (source)
                WriteNormalAndSpecularTextures(*source, paint, path(candidate.mNormalImage, "normal"),
                                               path(candidate.mSpecularImage, "specular"), candidate.mShininess);
        }
        candidate.mDiffuseImage = mDiffuseCount++;
        if (source)
            WriteTintedDiffuseTexture(*source, paint, colour1, colour2, path(candidate.mDiffuseImage, "diffuse"));
    }
    else if (candidate.mMode == 1)
    {
        candidate.mDiffuseImage = mDiffuseCount++;
        candidate.mSpecularImage = mSpecularCount++;
        if (source)
            WriteSolidColourTextures(*source, paint, colour1, colour2, path(candidate.mDiffuseImage, "diffuse"),
                                     path(candidate.mSpecularImage, "specular"), candidate.mShininess);
    }
    else if (source)
    {
        // Here a counter advances only after a successful save, so a failed save leaves the number
        // for the next material and this one keeps no image.
        if (source->SaveMaterialTexture(material, 0, path(mDiffuseCount, "diffuse")))
            candidate.mDiffuseImage = mDiffuseCount++;
        if (source->SaveMaterialTexture(material, 1, path(mNormalCount, "normal")))
        {
            candidate.mNormalImage = mNormalCount++;
            if (source->SaveMaterialAlpha(material, 1, path(mSpecularCount, "specular")))
                candidate.mSpecularImage = mSpecularCount++;
        }
    }
    mMaterials.push_back(std::move(candidate));
    return mMaterials.back();
}

} // namespace BakeExport
