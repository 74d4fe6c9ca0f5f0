#pragma once
// Glyph effects: a small program of 32-bit words (an opcode, then its arguments; reals as their
// IEEE single-precision bits) run once per glyph. The glyph is rendered through a scaler,
// stamped, drawn, blurred and reshaped in an 8-bit coverage canvas and coloured into a 32-bit
// ARGB canvas; the run reports where the result lies relative to the glyph origin and how far
// the pen advances. Other subsystems build programs of the same form and register them with
// the font server.
//
// Opcodes: 1 border, maxSpread; 2 minWeight; 3 colour; 4 offset x, y; 5 margins left, right;
// 6 margins top, bottom; 7 smooth; 8 kernel shape, size, strength (real), scale (real);
// 9 target; 10 a stored value; 11 and 12 stamp; 13 draw; 14 clear; 15 tone curve, (real);
// 16 blur radius (real), strength (real), passes; 17 colourise; 18 code. Other words are
// skipped one at a time.

#include "text/engine/GlyphBitmap.h"

#include <cstdint>

namespace Zo {
class ICoreAllocator;
}

namespace ZoText {

struct GlyphScaler;
struct FontMetrics;

inline constexpr int32_t kEffectProgramWords = 40;
inline constexpr int32_t kEffectKernelEntries = 169;

// h = byte + h * 65599 over the words' bytes, each least significant first.
uint32_t GlyphEffect_HashProgram(const uint32_t* words, int32_t count);

struct EffectKernelEntry
{
    int8_t dx; // 127 ends the kernel
    int8_t dy;
    uint8_t weight;
};

class GlyphEffectRenderer
{
public:
    struct State
    {
        int32_t minWeight = 2;
        uint32_t colour = 0xFF000000u;
        int32_t offsetX = 0, offsetY = 0;
        int32_t marginLeft = 0, marginRight = 0;
        int32_t marginTop = 0, marginBottom = 0;
        int32_t maxSpread = 12;
        int32_t smooth = 1;
        int32_t kernelShape = 0, kernelSize = 3;
        float kernelStrength = 0.5f, kernelScale = 1.0f;
        int32_t target = 1;
        int32_t value10 = 3;
    };

    // null: the text library's allocator.
    explicit GlyphEffectRenderer(Zo::ICoreAllocator* allocator = nullptr);
    GlyphEffectRenderer(const GlyphEffectRenderer&) = delete;
    GlyphEffectRenderer& operator=(const GlyphEffectRenderer&) = delete;

    // Copies the words behind the program; words beyond its 40 are dropped.
    void AppendProgram(const uint32_t* words, int32_t count);
    // Runs the program for the glyph (by index) through the scaler. False when the glyph's
    // render failed: the scaler's memory context is gone then, the run stops at once and the
    // results are empty; the caller must drop its pointers into that context.
    bool Run(GlyphScaler* glyphSource, uint16_t glyphIndex);
    // Grows the metrics by the program's margins (opcodes 5 and 6, later ones winning).
    void ApplyToFontMetrics(FontMetrics* metrics) const;

    // Program building: each appends its opcode and arguments.
    void SetColour(uint32_t colour);
    void SetOffset(int32_t x, int32_t y);
    void SetMargins(int32_t left, int32_t right);
    void SetKernel(int32_t shape, int32_t size, float strength, float scale);
    void Stamp();
    void Draw();
    void Clear();
    void Blur(float radius, float strength, int32_t passes);
    void Colourise();
    // Default state and an empty program.
    void ResetProgram();

    const uint32_t* GetProgram() const { return mProgram; }
    int32_t GetProgramLength() const { return mProgramLength; }
    const EffectKernelEntry* GetKernel() const { return mKernel; }
    const State& GetState() const { return mState; }
    // The images, released by their owner before the renderer goes.
    void ReleaseImages();

    Zo::ICoreAllocator* mAllocator;
    State mState;
    uint32_t mProgram[kEffectProgramWords] = {};
    int32_t mProgramLength = 0;
    int32_t mProgramCounter = 0;
    GlyphScaler* mGlyphSource = nullptr;
    uint16_t mGlyphIndex = 0;
    EffectKernelEntry mKernel[kEffectKernelEntries + 1] = {};
    int32_t mBorder = 12;
    GlyphBitmap8 mCoverage;
    GlyphBitmap32 mColour;
    GlyphBitmap32 mIntegral;
    uint8_t mCoverageEmpty = 1, mColourEmpty = 1;
    int32_t mOriginX = 0, mOriginY = 0;
    int32_t mMinX = 0, mMinY = 0, mMaxX = 0, mMaxY = 0;
    int32_t mSpread = 0;
    float mResultWidth = 0, mResultHeight = 0, mResultLeft = 0, mResultTop = 0, mResultAdvance = 0;
    int32_t mRenderedLevel = 0;
    int mRenderError = 0; // the engine's code when the last run's render failed

private:
    void Append(uint32_t word);
    void BuildKernel();
    bool RenderGlyph();
    void PrepareCanvas();
    void StampGlyph(bool draw);
    void ToneCurve(int32_t curve);
    void BlurCoverage(float radius, float strength, int32_t passes);
    void ColouriseCoverage();
    bool mFailed = false;
};

} // namespace ZoText
