#pragma once
// The records that cross the font interface: a face's description, an opened font's
// metrics, one glyph's metrics and the glyph image a font hands out while a glyph is locked.
// All are plain records copied with a plain copy; sizes and metrics are in pixels.

#include <cstdint>

namespace ZoText {

// Font kinds. No kind has code 3; code 0 in the font-file operations means "from the name".
enum FontKind : int32_t
{
    kFontKindNone = 0,
    kFontKindBmp = 1,
    kFontKindOutline = 2,
    kFontKindPolygon = 4,
};

// Special glyph ids: an ignorable format character (zero metrics, drawn as nothing) and a
// character the font cannot map.
constexpr uint16_t kGlyphIgnorable = 0xFFFE;
constexpr uint16_t kGlyphMissing = 0xFFFF;

struct FontDescription
{
    char16_t mFamily[32] = {}; // at most 31 units, NUL-terminated
    float mSize = 0.0f;        // 0 scales to any size
    int32_t mStyle = 0;        // 0 normal, 1 oblique, 2 italic
    float mWeight = 400.0f;
    float mStretch = 1.0f;
    int32_t mFixedPitch = 0;
    int32_t mSmallCaps = 0;
    int32_t mSmooth = 0;  // 1 anti-aliased (8-bit) glyph images
    uint32_t mEffect = 0; // 0 none, 1-4 built in, else a registered effect id
    float mEffectParam1 = 1.0f;
    float mEffectParam2 = 1.0f;
    uint32_t mEffectColour1 = 0xFFFFFFFFu;
    uint32_t mEffectColour2 = 0xFF000000u;
    uint32_t mEffectColour3 = 0xFFFFFFFFu;
};

// 17 fields of 32 bits.
struct FontMetrics
{
    float mSize = 0.0f; // the size an outline font was set to, else 0
    int32_t mFixedPitch = 0;
    float mMaxHorizontalAdvance = 0.0f, mMaxVerticalAdvance = 0.0f;
    float mAscent = 0.0f, mDescent = 0.0f, mLeading = 0.0f, mBaseline = 0.0f, mLineHeight = 0.0f;
    float mXHeight = 0.0f, mCapsHeight = 0.0f;
    float mUnderlinePosition = 0.0f, mUnderlineThickness = 0.0f;
    float mLineThroughPosition = 0.0f, mLineThroughThickness = 0.0f;
    float mOverlinePosition = 0.0f, mOverlineThickness = 0.0f;
};
static_assert(sizeof(FontMetrics) == 17 * 4);

// Bearing x: from the pen to the image's left edge; bearing y: from the baseline up to its top.
struct GlyphMetrics
{
    float mWidth = 0.0f, mHeight = 0.0f, mBearingX = 0.0f, mBearingY = 0.0f, mAdvance = 0.0f;
};

// Owned by the font; valid until UnlockGlyph or the next LockGlyph.
struct GlyphImage
{
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    GlyphMetrics mMetrics;
    const void* mPixels = nullptr; // polygon fonts: the glyph's mesh slot
    int32_t mFormat = 0;           // outline: bits per pixel; bitmap: the texture's format; polygon: 0
    int32_t mStride = 0;
};

} // namespace ZoText
