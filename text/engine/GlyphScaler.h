#pragma once
// The engine's front object for drawing: one opened font bound to a size and a 2x2
// transformation. It turns font units into pixels (26.6 for outline points, 16.16 for scale
// factors, advances and line metrics), answers names and glyph indices, and holds the image and
// metrics of the last glyph rendered. Everything lives in the font's memory context; a failure
// of any entry destroys the context, and with it the scaler and the font.

#include <cstdint>

namespace ZoText {

struct FontMemory;
struct FontObject;
struct GlyphRecord;

inline constexpr uint32_t kGlyphScalerStamp = 0x5a1234a5u;
inline constexpr uint32_t kGlyphScalerEndStamp = 0xa5fedc5au;

// Render flags.
inline constexpr uint16_t kRenderAccepted = 0x0001;
inline constexpr uint16_t kRenderImage = 0x0002;
inline constexpr uint16_t kRenderKeepGlyph = 0x0004;
inline constexpr uint16_t kRenderGlyphIndex = 0x0008;
// The image's size, bearings, advances and row stride without the image itself.
inline constexpr uint16_t kRenderMetricsOnly = 0x0020;
inline constexpr uint16_t kRenderGridFit = 0x0080;
// Any of the sub-pixel colour filters (0x100 default, 0x1000 and 0x2000 horizontal in either
// channel order, 0x4000 and 0x8000 vertical): a grey render becomes colour-cube indices.
inline constexpr uint16_t kRenderSubpixelMask = 0xF100;
// What the outline font and the effects renderer ask for: fitted image of a glyph index.
inline constexpr uint16_t kRenderDefault = 0x008B;

// Composite components nested deeper than this fail the glyph.
inline constexpr int kMaxComponentDepth = 16;
// The most components one glyph render loads, over all its levels: a few components that each
// repeat a glyph of many would otherwise multiply to billions of loads.
inline constexpr int32_t kMaxComponentLoads = 65536;

struct ScalerPair
{
    int32_t x, y;
};

struct ScalerLineMetrics
{
    int32_t valid;
    ScalerPair ascender, descender, lineGap, maxAdvance;
    int32_t caretRun, caretRise;
    ScalerPair underlinePosition, underlineThickness; // horizontal record only
};

struct ScalingRecord
{
    int16_t numerator;
    int16_t shift;
    int32_t denominator;
    int32_t half;
    int32_t scale;
    int16_t kind; // 0 power of two, 1 any divisor, 2 by FixedMul
};

struct DropoutCache
{
    uint8_t* bits[2]; // one bit per glyph below 2048
    int32_t bytes;
    int32_t sizeX, sizeY; // the pixel size they were filled for
};

struct GlyphScaler
{
    uint32_t stamp;
    FontMemory* memory;
    int32_t xx, xy, yx, yy;
    DropoutCache* dropoutCache;
    int32_t isIdentity;
    char* nameText8;
    uint16_t* nameText16;
    int32_t fontCount;
    uint32_t isFixedPitch;
    uint16_t firstChar, lastChar;
    ScalerLineMetrics horizontalLine;
    ScalerLineMetrics verticalLine;
    int32_t hasHorizontalMetrics;
    int32_t advanceX, advanceY;
    int32_t linearAdvanceX, linearAdvanceY;
    int32_t top, left;
    int32_t hasVerticalMetrics;
    int32_t verticalAdvanceX, verticalAdvanceY;
    int32_t verticalLinearAdvanceX, verticalLinearAdvanceY;
    int32_t verticalTop, verticalLeft;
    GlyphRecord* glyph;
    uint16_t glyphIndex;
    int32_t width, height;
    int32_t rowBytes;
    uint8_t* image;
    int32_t imageOwned;
    int32_t usedEmbeddedBitmap;
    uint8_t bitsPerPixel;
    int16_t pixelsPerEmX, pixelsPerEmY;
    int32_t sizeX, sizeY;
    int32_t scaleX, scaleY;
    ScalingRecord xScaling, yScaling;
    int32_t minOversampling;
    int32_t hintedSizeX, hintedSizeY;
    int32_t embeddedBitmaps;
    uint16_t unitsPerEm;
    FontObject* font;
    int32_t greyDepth8;
    // The byte scale of a grey render taken from a strike: 0 the engine's own (0..126, or 0..255
    // with greyDepth8); -1 the stored values as they are (unscaled, at the strike's size); any
    // other L: 0..L from one- and two-bit strikes, 0..255 from deeper ones.
    int32_t strikeLevel;
    uint32_t endStamp;
};

GlyphScaler* GlyphScaler_New(FontMemory* mem, FontObject* font, int* errorOut);
// matrix: (xx, xy, yx, yy) in 16.16 points per em; resolutions in dots per inch.
void GlyphScaler_SetTransform(GlyphScaler* scaler, int32_t setUpNow, int32_t resolutionX, int32_t resolutionY,
                              const int32_t* matrix, int32_t enableEmbeddedBitmaps, int* errorOut);
// Releases the current glyph; level > 0 also the image; level >= 100 a large scratch image.
void GlyphScaler_Purge(GlyphScaler* scaler, int32_t level, int* errorOut);
void GlyphScaler_Delete(GlyphScaler* scaler, int* errorOut);
void GlyphScaler_GetName(GlyphScaler* scaler, int16_t languageId, int16_t nameId, int* errorOut);
uint16_t GlyphScaler_CharToGlyph(GlyphScaler* scaler, uint16_t code, int* errorOut);
int32_t GlyphScaler_GlyphExists(GlyphScaler* scaler, uint16_t code, uint16_t flags, int* errorOut);
// (v, 0) or (0, v) in font units as 16.16 pixels through the transformation.
void GlyphScaler_ScaleHorizontal(const GlyphScaler* scaler, int32_t v, int32_t* x, int32_t* y);
void GlyphScaler_ScaleVertical(const GlyphScaler* scaler, int32_t v, int32_t* x, int32_t* y);
// Renders the glyph of code at the scaler's size into its output fields.
void GlyphScaler_RenderGlyph(GlyphScaler* scaler, uint16_t code, int32_t offsetX, int32_t offsetY, uint8_t level,
                             uint16_t flags, int* errorOut);

// The scaling record of pixel size p at unitsPerEm u, and one font-unit value through it.
ScalingRecord GlyphScaler_MakeScaling(int32_t p, int32_t u);
int32_t GlyphScaler_Apply(const ScalingRecord& record, int32_t v);

} // namespace ZoText
