/*
 * Compares styles in two steps, so that fonts can be matched on the request fields alone while
 * StylesEqual adds colours, alignment, wrapping and spacing to the same test.
 */
#include "text/layout/TextStyle.h"

namespace ZoText {

namespace {

// Units after the terminator are ignored, because SetFamily leaves them in place: Arial written
// over Courier keeps the old last letter, yet equals a fresh Arial. A name that fills all 32 units
// needs no terminator.
bool FamilyEquals(const char16_t* a, const char16_t* b)
{
    for (uint32_t i = 0; i < TextStyle::kFamilyLength; ++i) {
        if (a[i] != b[i])
            return false;
        if (a[i] == 0)
            return true;
    }
    return true;
}

} // namespace

bool FontRequestEquals(const TextStyle& a, const TextStyle& b)
{
    // Floats are compared exactly, so a NaN makes a style unequal even to itself. Family names are
    // compared slot by slot, so their order matters.
    if (a.mSize != b.mSize || a.mStyle != b.mStyle || a.mWeight != b.mWeight || a.mVariant != b.mVariant ||
        a.mPitch != b.mPitch || a.mSmooth != b.mSmooth || a.mEffect != b.mEffect ||
        a.mEffectParam1 != b.mEffectParam1 || a.mEffectParam2 != b.mEffectParam2)
        return false;
    for (uint32_t i = 0; i < TextStyle::kFamilyCount; ++i)
        if (!FamilyEquals(a.mFamilyNames[i], b.mFamilyNames[i]))
            return false;
    return true;
}

bool StylesEqual(const TextStyle& a, const TextStyle& b)
{
    return FontRequestEquals(a, b) && a.mColor == b.mColor && a.mBackgroundColor == b.mBackgroundColor &&
           a.mEffectColor1 == b.mEffectColor1 && a.mEffectColor2 == b.mEffectColor2 &&
           a.mEffectColor3 == b.mEffectColor3 && a.mDecoration == b.mDecoration && a.mReserved == b.mReserved &&
           a.mVertical == b.mVertical && a.mTextAlign == b.mTextAlign && a.mVAlign == b.mVAlign &&
           a.mJustify == b.mJustify && a.mWrap == b.mWrap && a.mOverflow == b.mOverflow &&
           a.mEmphasisStyle == b.mEmphasisStyle && a.mEmphasisPosition == b.mEmphasisPosition &&
           a.mDigitSubstitution == b.mDigitSubstitution && a.mPasswordMode == b.mPasswordMode &&
           a.mStretch == b.mStretch && a.mLetterSpacing == b.mLetterSpacing && a.mWordSpacing == b.mWordSpacing &&
           a.mLineSpacing == b.mLineSpacing;
}

} // namespace ZoText
