#pragma once
// The images of the document's materials, written beside it as TGA files named
// "<folder>/<name>_NN_diffuse.tga", "_normal.tga" and "_specular.tga".
//   mode 0 (paint): the paint's diffuse texture tinted with its two colours, its normal map
//          rescaled by the paint's bump scale, and the map's alpha as the specular image;
//   mode 1 (solid): one-pixel diffuse and specular images of the paint's colour and level;
//   mode 2 (render material): the material's own texture slots 0 (diffuse) and 1 (normal,
//          its alpha becoming the specular image).
// A material's images are handed their indices whether or not a file can be written.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Materials {
struct cMaterial;
}

namespace BakeExport {

struct ColladaMaterial;

// 32-bit pixels, rows from the top, each B, G, R, A in memory order.
struct ColladaPixels
{
    uint32_t mWidth = 0;
    uint32_t mHeight = 0;
    std::vector<uint8_t> mBytes; // 4 x width x height
};

// A paint's settings as its property list holds them; an absent value is empty.
struct ColladaPaintSettings
{
    bool mHasDiffuse = false;       // 0xB0E066A4
    bool mHasNormal = false;        // 0xB0E066A5
    std::optional<float> mBase;     // 0x025E49BB
    std::optional<float> mAccent;   // 0x0265FB07
    std::optional<float> mSpecular; // 0x0562A3B7
    std::optional<float> mShininess; // 0x0226C551
    std::optional<float> mBumpInverse; // 0x0562A106: the bump scale is 1 / (value + 0.0001)
    std::optional<float> mBumpScale;   // 0x02327A87
};

// Where the paints' settings and pixels come from and where the render materials' textures go.
class IColladaPaintSource
{
public:
    virtual ~IColladaPaintSource() = default;
    // False when the paint has no property list.
    virtual bool GetPaintSettings(uint32_t paint, ColladaPaintSettings& out) = 0;
    // The paint's diffuse (normal false) or normal texture; false when it cannot be loaded or read.
    virtual bool GetPaintPixels(uint32_t paint, bool normal, ColladaPixels& out) = 0;
    // Writes the render material's texture of the slot as a TGA file; false when there is none.
    virtual bool SaveMaterialTexture(const Materials::cMaterial* material, int32_t slot, const std::string& path) = 0;
    // Writes the alpha of the material's slot as an 8-bit TGA file; false unless the slot holds
    // a 32-bit texture with alpha.
    virtual bool SaveMaterialAlpha(const Materials::cMaterial* material, int32_t slot, const std::string& path) = 0;
};

// 1 solid colour, 2 render material, 0 paint (every other type code).
int32_t MaterialModeOf(int32_t typeCode);
bool MaterialsEqual(const ColladaMaterial& a, const ColladaMaterial& b);

// "<folder>/<name>_NN_<kind>.tga" in UTF-8.
std::string ColladaImagePath(const std::u16string& folder, const std::u16string& name, int32_t index, const char* kind);

bool WriteTintedDiffuseTexture(IColladaPaintSource& source, uint32_t paint, const float colour1[3],
                               const float colour2[3], const std::string& path);
bool WriteNormalAndSpecularTextures(IColladaPaintSource& source, uint32_t paint, const std::string& normalPath,
                                    const std::string& specularPath, float& shininess);
bool WriteSolidColourTextures(IColladaPaintSource& source, uint32_t paint, const float colour1[3],
                              const float colour2[3], const std::string& diffusePath,
                              const std::string& specularPath, float& shininess);

} // namespace BakeExport
