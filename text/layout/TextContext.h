#pragma once
// What drawing code needs to turn plain text into glyphs without the typesetter: a working
// style, the fonts resolved for it and a few options, with the quick layout on top: one glyph
// of the first font per character, kerning, line breaks at break opportunities, alignment,
// justification by widening spaces, and no reordering or shaping. The layouts share static
// working arrays under one process-wide lock, so no call lays out more than 1024 characters;
// longer text produces no records.

#include "text/layout/TextStyle.h"

#include <cstdint>
#include <set>

namespace ZoText {

class Font;
class FontServer;

// One glyph to draw: its pen position on the baseline and its box.
struct GlyphRecord
{
    static constexpr uint32_t kFlagGlyph = 1u << 7;
    static constexpr uint32_t kFlagSpace = 1u << 11; // the character is U+0020

    Font* mFont = nullptr; // not owned
    float mX = 0.0f, mY = 0.0f;
    float mLeft = 0.0f, mTop = 0.0f, mRight = 0.0f, mBottom = 0.0f;
    float mAdvance = 0.0f; // kerning included
    uint32_t mFlags = 0;
    uint16_t mGlyph = 0;
};

struct TextMetrics
{
    uint32_t charCount = 0;
    float extent = 0.0f;          // a line's width; a rectangle's total height
    uint32_t visibleCount = 0;    // without trailing white space (a rectangle: charCount)
    float visibleExtent = 0.0f;   // the width without trailing white space (a rectangle: height)
    float ascent = 0.0f;          // 1.0 for empty text
    float descent = 0.0f;
    uint32_t lineCount = 0;
};

class TextContext
{
public:
    static constexpr uint32_t kMaxChars = 1024;
    static constexpr uint32_t kMaxLines = 256;

    TextContext() = default;
    TextContext(const TextContext& other);
    TextContext& operator=(const TextContext& other);
    ~TextContext();

    // Fills target's (null: this) font set for style (null: the target's) from server (null:
    // the library's, made when needed).
    void SetFontsFromStyle(const TextStyle* style, TextContext* target = nullptr, FontServer* server = nullptr);
    void ClearFonts();
    // The largest baseline value (smallest floor of the descent) of the fonts for style, or
    // of this context's fonts when null; 0 without fonts.
    float GetLineAscent(const TextStyle* style);
    float GetLineDescent(const TextStyle* style);
    void GetFontSetExtent(float* ascent, float* descent);
    // One record per character from font (null: the first of the set); no kerning.
    uint32_t LayoutGlyphRun(const char16_t* chars, uint32_t count, float x, float y, Font* font, GlyphRecord* out);
    // The records written (0 when the text does not fit capacity or 1024).
    uint32_t LayoutTextLine(const char16_t* text, uint32_t length, float x, float y, const TextStyle* style,
                            GlyphRecord* out, uint32_t capacity, TextMetrics* metrics);
    uint32_t LayoutTextInRect(const char16_t* text, uint32_t length, float left, float top, float right,
                              float bottom, const TextStyle* style, GlyphRecord* out, uint32_t capacity,
                              TextMetrics* metrics);
    // The width of the text on one line.
    float MeasureText(const char16_t* text, uint32_t length, const TextStyle* style, TextMetrics* metrics);

    Font* FirstFont() const;

    uint32_t mWords[3] = {};
    int32_t mScript = 30;
    int32_t mDirection = 0;
    std::set<Font*> mFontSet; // one reference per font
    Font* mBestFont = nullptr; // the best match of the set, when it was filled from a style
    uint8_t mUseFontServer = 1;
    TextStyle mStyle;
    uint8_t mOptionByte = 0;
    uint8_t mBaselineFromTop = 1;
    float mYFactor = 1.0f;
    uint8_t mHideControls = 0;
    uint8_t mShowIgnorables = 0;

private:
    uint32_t MakeGlyphRecords(const char16_t* text, uint32_t length, uint32_t capacity, const TextStyle& style);
    void RecordsExtent(uint32_t count, float* ascent, float* descent);
    uint32_t Emit(uint32_t first, uint32_t end, float x, float y, GlyphRecord* out);
    uint32_t BreakLines(const char16_t* text, uint32_t length, float width, const TextStyle& style, uint32_t* ends,
                        float* widths);
};

// The library's static context (null until asked for with create).
TextContext* GetDefaultTextContext(bool create);

} // namespace ZoText
