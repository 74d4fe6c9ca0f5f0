/*
 * Checks a new text style's default values and how the style manager keeps styles under ids. The
 * manager tests add styles either under a given id or with kChooseId, then read back the ids,
 * share counts and stored content. Ids with equal content point to one shared block, so the counts
 * rise and fall as ids are added and removed. The order of calls matters, because an automatic id
 * depends on what was added before it.
 */
#include "text/layout/StyleManager.h"

#include <gtest/gtest.h>

using namespace ZoText;

TEST(TextStyle, DefaultsOfANewStyle)
{
    const TextStyle s;
    EXPECT_EQ(s.mSize, 12.0f);
    EXPECT_EQ(s.mWeight, 400.0f);
    EXPECT_EQ(s.mColor, 0xFFFFFFFFu);
    EXPECT_EQ(s.mEffectParam1, 1.0f);
    EXPECT_EQ(s.mEffectParam2, 1.0f);
    EXPECT_EQ(s.mEffectColor1, 0xFFFFFFFFu);
    EXPECT_EQ(s.mEffectColor2, 0xFFFFFFFFu);
    EXPECT_EQ(s.mEffectColor3, 0u);
    EXPECT_EQ(s.mWrap, 4u);
    EXPECT_EQ(s.mStretch, 1.0f);
    EXPECT_EQ(s.mFamilyNames[0][0], 0);
    // OR-ing the fields gives 0 only if none of them has a bit set, so one check covers the group.
    EXPECT_EQ(s.mStyle | s.mVariant | s.mPitch | s.mSmooth | s.mTextAlign | s.mVAlign | s.mOverflow, 0);
    EXPECT_EQ(s.mEffect | s.mBackgroundColor | s.mDecoration | s.mReserved | s.mVertical | s.mJustify |
                  s.mEmphasisStyle | s.mEmphasisPosition | s.mDigitSubstitution | s.mPasswordMode,
              0u);
    EXPECT_EQ(s.mLetterSpacing + s.mWordSpacing + s.mLineSpacing, 0.0f);
}

TEST(StyleManager, EqualStylesShareOneBlock)
{
    StyleManager manager;
    TextStyle style;
    style.SetFamily("Arial");
    const uint32_t first = manager.AddStyle(StyleManager::kChooseId, style);
    EXPECT_EQ(first, 1u);
    // With kChooseId, equal content gets the id that already holds it. No second id is made, so
    // the share count stays at 1.
    EXPECT_EQ(manager.AddStyle(StyleManager::kChooseId, style), first);
    EXPECT_EQ(manager.ShareCount(first), 1u);

    TextStyle other = style;
    other.mSize = 20.0f;
    EXPECT_EQ(manager.AddStyle(7, other), 7u);
    // A given id is kept even when the content is already stored: 9 becomes a second id on the
    // block of 7.
    EXPECT_EQ(manager.AddStyle(9, other), 9u);
    EXPECT_EQ(manager.ShareCount(7), 2u);
    EXPECT_EQ(manager.ShareCount(9), 2u);
    // Removing 7 must not free the block, since 9 still uses it; the count drops from 2 to 1.
    manager.RemoveStyle(7);
    TextStyle out;
    ASSERT_EQ(manager.GetStyle(9, &out), &out);
    EXPECT_EQ(out.mSize, 20.0f);
    EXPECT_EQ(manager.ShareCount(9), 1u);
    EXPECT_EQ(manager.GetStyle(7, &out), nullptr);
}

TEST(StyleManager, DifferentContentIsStoredApartAndReplacesAnId)
{
    StyleManager manager;
    TextStyle a, b;
    b.mEffectColor1 = 0xFF00FF00u;
    EXPECT_EQ(manager.AddStyle(StyleManager::kChooseId, a), 1u);
    EXPECT_EQ(manager.AddStyle(StyleManager::kChooseId, b), 2u);
    EXPECT_EQ(manager.Count(), 2u);

    // Family names compare with their letter case.
    TextStyle lower, upper;
    lower.SetFamily("arial");
    upper.SetFamily("Arial");
    EXPECT_NE(manager.AddStyle(StyleManager::kChooseId, lower), manager.AddStyle(StyleManager::kChooseId, upper));

    manager.AddStyle(1, b); // 1 and 2 now share b's block
    EXPECT_EQ(manager.ShareCount(1), 2u);
    // Without an output style the call answers with a pointer to read from; with one, it fills
    // that style and returns its address.
    EXPECT_EQ(manager.GetStyle(1, nullptr)->mEffectColor1, 0xFF00FF00u);
    EXPECT_EQ(manager.GetStyle(1234, nullptr), nullptr);
}

TEST(StyleManager, RemovingEverythingKeepsCountingIds)
{
    StyleManager manager;
    TextStyle style;
    manager.AddStyle(StyleManager::kChooseId, style);
    style.mSize = 13.0f;
    manager.AddStyle(StyleManager::kChooseId, style);
    manager.AddStyle(3, TextStyle{}); // equal to id 1's content: shares it
    manager.RemoveStyle(StyleManager::kAllStyles);
    EXPECT_EQ(manager.Count(), 0u);
    style.mSize = 14.0f;
    // Automatic ids had reached 2 before the removal, so counting goes on at 3. The explicit 3
    // went with the others and is free again.
    EXPECT_EQ(manager.AddStyle(StyleManager::kChooseId, style), 3u);
    // An id given explicitly is skipped by the automatic ones.
    style.mSize = 15.0f;
    manager.AddStyle(4, style);
    style.mSize = 16.0f;
    EXPECT_EQ(manager.AddStyle(StyleManager::kChooseId, style), 5u);
}
