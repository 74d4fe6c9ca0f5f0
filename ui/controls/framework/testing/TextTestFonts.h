#pragma once
// A font server with two bitmap test fonts for the text-drawing tests: "Box" (every glyph
// advancing 10, line height 13: ascent 10, descent 3) and "Lay" (the typesetter tests'
// font), and a typesetter on it.

#include <memory>
#include <string>

#include "text/fonts/Font.h"
#include "text/fonts/FontServer.h"
#include "text/layout/TextStyle.h"
#include "text/layout/Typesetter.h"
#include "text/tests/support/FontTestData.h"
#include "text/tests/support/LayoutTestFonts.h"

namespace Zo::AxlWin::Testing {

class cTextTestFonts
{
public:
    cTextTestFonts()
    {
        std::vector<ZoTextTest::TestGlyph> glyphs;
        ZoTextTest::AddRange(glyphs, 0x20, 0x7E, 10);
        std::string box = ZoTextTest::MakeBmpFontText("Box", glyphs);
        box.replace(box.find("Baseline: 9"), 11, "Baseline: 10");
        mServer.AddFontStream(mStreams.Make(box), ZoText::kFontKindBmp);
        std::vector<ZoTextTest::TestGlyph> lay;
        ZoTextTest::AddRange(lay, 0x20, 0x7E, 7);
        mServer.AddFontStream(mStreams.Make(ZoTextTest::MakeBmpFontText("Lay", lay)), ZoText::kFontKindBmp);
        mTypesetter.SetFontServer(&mServer);
        mStyle.SetFamily("Box");
    }
    ZoText::Font* FontOf(const char* family)
    {
        ZoText::TextStyle style;
        style.SetFamily(family);
        ZoText::Font* font = mServer.GetFont(&style, nullptr, 0, 0xFFFF, -1, true);
        if (font)
            font->Release();
        return font;
    }

    ZoTextTest::Streams mStreams;
    ZoText::FontServer mServer;
    ZoText::Typesetter mTypesetter;
    ZoText::TextStyle mStyle;
};

} // namespace Zo::AxlWin::Testing
