/*
 * Checks which font names and scales a language gives, and which movie path is built from it. The
 * font map is filled by a free function from the language text alone, so the cases share no state.
 */
#include "ui/flash/host/FlashFonts.h"

#include <gtest/gtest.h>

using namespace FlashKit;

namespace {

TEST(FlashFontsTest, TheFontMapFollowsTheLanguage)
{
    const cFontMapping kHeader{"$Header", "Zo Pirulen Rg DS", 16, 1.0f};
    const cFontMapping kBody{"$Body", "ZoHelveticaNeueLT Com 57 Cn DS", 16, 1.0f};
    const cFontMapping kCyrillicHeader{"$Header", "Zo HelveticaNeue Con Bold Cyr D", 16, 1.0f};
    const cFontMapping kCyrillicBody{"$Body", "Zo HelveticaNeue Con Bold Cyr D", 16, 1.0f};
    cFontMapping germanHeader = kHeader;
    germanHeader.mScale = 0.9f;
    // Case is ignored and a region suffix changes nothing: "De-de" acts as "de". A lone "r" is too
    // short to mean "ru" and gets the default pair, as do "fr" and the empty text.
    const struct
    {
        const char16_t* mLanguage;
        std::vector<cFontMapping> mMappings;
    } kCases[] = {
        {u"en", {kHeader, kBody}},
        {u"ru", {kCyrillicHeader, kCyrillicBody}},
        {u"RU", {kCyrillicHeader, kCyrillicBody}},
        {u"ru-ru", {kCyrillicHeader, kCyrillicBody}},
        {u"de", {germanHeader, kBody}},
        {u"De-de", {germanHeader, kBody}},
        {u"fr", {kHeader, kBody}},
        {u"", {kHeader, kBody}},
        {u"r", {kHeader, kBody}},
    };
    for (const auto& c : kCases)
    {
        // A fresh map for each case, so that mappings from one language cannot show up in the next
        // comparison.
        cFontMap map;
        FillFlashFontMap(map, c.mLanguage);
        EXPECT_EQ(map.Mappings(), c.mMappings);
    }
}

TEST(FlashFontsTest, TheFontMovieIsNamedByTheLanguage)
{
    EXPECT_EQ(FlashFontMoviePath(u"de"), "data:\\UI\\Scaleform\\FontLibrary\\fonts-de.swf");
}

} // namespace
