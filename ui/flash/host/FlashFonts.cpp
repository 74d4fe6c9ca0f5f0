/*
 * Chooses the faces behind the movies' two font names, and the path of the font movie, from a
 * language code.
 */
#include "ui/flash/host/FlashFonts.h"

#include "Core/AxlKernel/text/TextEncoding.h"

namespace {

// The first two characters, ASCII lower-cased.
std::u16string LanguageCode(const std::u16string& language)
{
    // substr accepts an empty string, which then falls through to the default faces; "RU-ru"
    // becomes "ru".
    std::u16string code = language.substr(0, 2);
    for (char16_t& c : code)
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c - u'A' + u'a');
    return code;
}

} // namespace

void FillFlashFontMap(FlashKit::cFontMap& map, const std::u16string& language)
{
    const std::u16string code = LanguageCode(language);
    if (code == u"ru")
    {
        map.MapFont("$Header", "Zo HelveticaNeue Con Bold Cyr D", FlashKit::kFontStyleNormal, 1.0f);
        map.MapFont("$Body", "Zo HelveticaNeue Con Bold Cyr D", FlashKit::kFontStyleNormal, 1.0f);
        return;
    }
    map.MapFont("$Header", "Zo Pirulen Rg DS", FlashKit::kFontStyleNormal, code == u"de" ? 0.9f : 1.0f);
    map.MapFont("$Body", "ZoHelveticaNeueLT Com 57 Cn DS", FlashKit::kFontStyleNormal, 1.0f);
}

std::string FlashFontMoviePath(const std::u16string& language)
{
    // Uses the whole code with its case kept, unlike the map: "de-DE" gives "fonts-de-DE.swf".
    return "data:\\UI\\Scaleform\\FontLibrary\\fonts-" + ConvertToString8FromString16(language) + ".swf";
}
