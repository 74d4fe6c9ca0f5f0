#pragma once
// How a piece of text looks and is laid out. The first ten fields are the font request the
// font server matches; the record holds no pointers and is copied with a plain byte copy.

#include <cstdint>

namespace ZoText {

struct TextStyle
{
    static constexpr uint32_t kFamilyCount = 8;
    static constexpr uint32_t kFamilyLength = 32;

    char16_t mFamilyNames[kFamilyCount][kFamilyLength] = {}; // an empty slot starts with 0
    float mSize = 12.0f;                                     // points
    int32_t mStyle = 0;                                      // 0 normal, 1 oblique, 2 italic
    float mWeight = 400.0f;
    int32_t mVariant = 0; // 1 small capitals
    int32_t mPitch = 0;   // 1 fixed pitch
    int32_t mSmooth = 0;  // 1 always anti-aliased
    uint32_t mEffect = 0; // 0 none, 1 outline, 2 shadow, 3 raised, 4 depressed, else an effect id
    float mEffectParam1 = 1.0f;
    float mEffectParam2 = 1.0f;
    uint32_t mColor = 0xFFFFFFFFu; // ARGB
    uint32_t mBackgroundColor = 0;
    uint32_t mEffectColor1 = 0xFFFFFFFFu;
    uint32_t mEffectColor2 = 0xFFFFFFFFu;
    uint32_t mEffectColor3 = 0;
    uint32_t mDecoration = 0; // 1 underline, 2 overline, 4 line-through
    uint32_t mReserved = 0;
    uint32_t mVertical = 0; // the quick layout measures the trailing width along y
    int32_t mTextAlign = 0; // 0 left, 1 center, 2 right, 3 justify
    int32_t mVAlign = 0;    // 0 top, 1 middle, 2 bottom
    uint32_t mJustify = 0;
    uint32_t mWrap = 4; // 0 none, 1 normal, 2 soft, 3 hard, 4 emergency
    int32_t mOverflow = 0;
    uint32_t mEmphasisStyle = 0;
    uint32_t mEmphasisPosition = 0;
    uint32_t mDigitSubstitution = 0;
    uint32_t mPasswordMode = 0;
    float mStretch = 1.0f;
    float mLetterSpacing = 0.0f;
    float mWordSpacing = 0.0f;
    float mLineSpacing = 0.0f;

    // Family slot index (0-7) from 8-bit text cut to 31 units; other slots stay.
    void SetFamily(const char* name, uint32_t index = 0)
    {
        if (index >= kFamilyCount)
            return;
        uint32_t i = 0;
        for (; name && name[i] && i < kFamilyLength - 1; ++i)
            mFamilyNames[index][i] = char16_t(static_cast<unsigned char>(name[i]));
        mFamilyNames[index][i] = 0;
    }
};
static_assert(sizeof(TextStyle) == 632);

// The font request fields equal (floats as floats, family names exactly).
bool FontRequestEquals(const TextStyle& a, const TextStyle& b);
// The font request and every further field equal.
bool StylesEqual(const TextStyle& a, const TextStyle& b);

} // namespace ZoText
