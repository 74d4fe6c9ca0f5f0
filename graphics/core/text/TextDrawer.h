#pragma once
// Draws 2-D text for text components and overlays: lays text out with the text engine,
// places its glyphs in the glyph cache and draws them as textured quads with the
// "generic2D" material through immediate drawing. A batch gathers up to 2048 glyphs, each
// with its own colour, and draws them together.

#include "text/TextEngine.h"

#include <cstdint>
#include <memory>
#include <vector>

class cTextSystem;
namespace Materials {
struct cMaterial;
}

class cTextDrawer
{
public:
    static constexpr uint32_t kBatchGlyphs = 2048;

    explicit cTextDrawer(cTextSystem* system);
    ~cTextDrawer();
    cTextDrawer(const cTextDrawer&) = delete;
    cTextDrawer& operator=(const cTextDrawer&) = delete;

    // Copies the style of that id (scale back to 1.0); an unknown id changes nothing.
    void SetTextStyle(uint32_t id);
    void SetTextSize(float points);
    void SetTextScale(float scale) { mScale = scale; }
    // Red, green, blue as 0..1, rounded to bytes; alpha kept.
    void SetTextColor(float red, float green, float blue);
    void SetTextAlpha(float alpha);
    // Width and height of the laid-out text; 0 x 0 for an empty text.
    void MeasureText(const char16_t* text, float& width, float& height);
    // Adds to the running batch, or draws at once when none runs.
    void DrawText(float x, float y, const char16_t* text);
    void BeginTextBatch();
    // Texts of more than 2048 characters are ignored; a full batch is drawn and restarted.
    void AddTextToBatch(const char16_t* text, float x, float y);
    // Draws what the batch holds and ends it.
    void EndTextBatch();

    const ZoText::TextStyle& GetStyle() const { return mStyle; }
    float GetScale() const { return mScale; }
    uint32_t GetColor() const { return mColor; }
    int32_t GetBatchFill() const { return mBatchFill; }
    // Quads drawn so far (for tests and statistics).
    uint32_t GetQuadsDrawn() const { return mQuadsDrawn; }

private:
    uint32_t Layout(const char16_t* text, size_t length, ZoText::PageGlyph* out, uint32_t capacity);
    void DrawRun(ZoText::PageGlyph* glyphs, const uint32_t* colors, uint32_t count);

    cTextSystem* mSystem;
    ZoText::ITextLayout* mLayout = nullptr;
    ZoText::TextStyle mStyle;
    bool mStyleChanged = true;
    float mScale = 1.0f;
    uint32_t mColor = 0xFFFFFFFF;
    int32_t mBatchFill = -1;
    std::unique_ptr<ZoText::PageGlyph[]> mBatchGlyphs;
    std::unique_ptr<uint32_t[]> mBatchColors;
    const Materials::cMaterial* mMaterial = nullptr;
    bool mMaterialLooked = false;
    uint32_t mQuadsDrawn = 0;
};
