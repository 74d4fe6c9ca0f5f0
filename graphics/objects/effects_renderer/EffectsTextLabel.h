#pragma once
// A text label of the effects renderer: a text with font, size and colour, measured once at
// creation and placed on the screen each frame by its effect.

#include <cstdint>
#include <string>

namespace Plexa {

struct cEffectsTextLabel
{
    static constexpr uint32_t kDefaultFont = 0x07E363F4;
    static constexpr uint64_t kNoFont = ~uint64_t(0);

    bool mVisible = false;
    std::u16string mText;
    float mX = 0.0f, mY = 0.0f;
    uint64_t mFontKey = kNoFont;
    float mSize = 12.0f;
    float mScale = 1.0f;
    float mColor[3] = {1.0f, 1.0f, 1.0f};
    float mAlpha = 1.0f;
    // Bits 0-1 horizontal value, bits 2-3 vertical value.
    uint32_t mAlignment = 0;
    // 1: the position is a world point; 0: it is given against the screen edges.
    uint32_t mSpace = 1;
    float mWidth = 0.0f, mHeight = 0.0f;

    uint32_t FontId() const { return mFontKey == kNoFont ? kDefaultFont : uint32_t(mFontKey); }

    // Stores the screen position for a placement: (nx, ny) is the world point projected into
    // normalised device coordinates (world space only), width and height the back buffer.
    void Place(float nx, float ny, float width, float height, float scale, float offsetX, float offsetY);
};

} // namespace Plexa
