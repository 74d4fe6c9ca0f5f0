#pragma once
// The paint state of one particle (PaintBrush), the four brush textures of a texture set
// (PaintBrushTextures) and the stamp a particle leaves on the skin (PaintStamp).

#include <cstdint>

class cTexture;

namespace Skinner {

struct PaintBrush
{
    uint32_t mTextureSet = 0;
    uint8_t mFlag0 = 0;
    uint32_t mWord0 = 0;
    uint32_t mUserWord = 0;
    float mSize = 1.0f; // brush height on the surface, in model units
    float mOffsetU = 0.0f, mOffsetV = 0.0f; // shift of the brush centre, in brush units
    uint32_t mWord1 = 0;
    float mFloat0 = 0.2f;
    float mFloat1 = 0.0f;
    float mFloat2 = 0.25f;
    double mDouble0 = 0.0;
    uint32_t mRotationOff = 0;
    float mRotation = 0.0f; // degrees about the surface normal
    float mAspect = 1.0f;   // width / height
    uint32_t mWord2 = 0;
    float mFloat3 = 360.0f;
    float mFloat4 = 0.0f;
    float mFloat5 = 0.70710677f;
    uint8_t mFlag1 = 0;
    float mSecondRotation = 0.0f;
    float mIntensity = 1.0f;
    float mDiffuse[3] = {1.0f, 1.0f, 1.0f};
    float mDiffuseAlpha = 1.0f;
    float mFloat6 = 1.0f;
    float mSpecularScale = 1.0f;
    float mFloat7 = 1.0f;
    float mSpecularAlpha = 1.0f;
    float mBumpScale = 1.0f;
    float mBumpAlpha = 1.0f;
    int32_t mTintMode = 0; // 0 normal, 1 tint mask only, 2 diffuse and tint mask (kept by Reset)
    int32_t mDiffuseBlend = 0;
    int32_t mSpecularBlend = 0;
    int32_t mBumpBlend = 0;

    // The defaults, with the user word given.
    void Reset(uint32_t userWord);
    // The brush axes on the surface at normal n with tangents tu, tv: the tangents turned by
    // the rotation about n, divided by the brush width (u) and height (v).
    void Orient(const float n[3], const float tu[3], const float tv[3], float uAxis[3], float vAxis[3]) const;
};

// Diffuse ("__diffuse"), specular-bump ("__specbump"), shiny-mask ("__shinymask") and
// effects-mask ("__effectsmask") brushes; each may be null.
struct PaintBrushTextures
{
    cTexture* mTextures[4] = {};
    bool operator==(const PaintBrushTextures&) const = default;
};

inline constexpr const char* kBrushTextureNames[4] = {"__diffuse", "__specbump", "__shinymask", "__effectsmask"};
inline constexpr uint32_t kBrushTextureGroup = 0x406A2100;

struct PaintStamp
{
    int32_t mTriangle = -1;
    float mNormal[3] = {};
    float mUAxis[3] = {};
    float mVAxis[3] = {};
    float mUOffset = 0.0f, mVOffset = 0.0f;
    PaintBrushTextures mTextures;
    uint32_t mColour0 = 0; // ARGB: diffuse colour, diffuse strength
    uint32_t mColour1 = 0; // ARGB: specular scale, specular strength, bump scale; bump strength
    uint8_t mDiffuseBlend = 0, mSpecularBlend = 0, mBumpBlend = 0, mTintMode = 0;
};

// A colour channel 0-1 as a byte: negative to 0, above 1 to 255, rounded to nearest.
uint32_t PackChannel(float value);

} // namespace Skinner
