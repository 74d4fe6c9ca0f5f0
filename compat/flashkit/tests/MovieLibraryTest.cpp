/*
 * Tests the second version of the movie text, which adds a library of symbols to the line-based
 * form. One large movie is parsed and its symbols are compared field by field with the lines they
 * came from. A table of broken texts then checks that the parser refuses each with the expected
 * message and leaves no graphics or sprites behind. The last test builds a deeply nested movie to
 * reach the limit on instances.
 */
#include "compat/flashkit/MovieDefinition.h"

#include <gtest/gtest.h>

#include <string>

using namespace FlashKit;

namespace {

// Uses each kind of symbol at least once, and symbols refer to one another by id: the graphic
// "dotted" to the bitmap, the sprite "bar" to a graphic and a text field, and "root" to "bar" and
// "ok". The checks below count on its exact numbers.
const char kBar[] = R"(QMFX 2
function SetPercent
stage 200 100 30
bitmap dots 2 1 pixels FFFF0000 FF0000FF
graphic frame
  fill solid FF203040
  stroke 2 FFFFFFFF
  rect 0 0 100 10
  fill linear 0 0 100 0 FF000000 FFFFFFFF
  stroke none
  move 0 20
  line 50 20
  curve 100 20 100 40
end
graphic dotted
  fill bitmap dots 0 0 4 4
  rect 0 0 8 8
end
textfield label 120 20
  font 14 FFFFFF00 $Body
  align centre
  variable gLabel
  outline 2 FF102030
  value Hit points: 12
end
sprite bar 10
  place 1 frame fill x=5 y=6
  place 2 label caption from=2 to=9 mask=3
  key 1 5 x=25 alpha=0.5 tween
  key 1 10 mul=1,0.5,0.5,1 add=0,0.25,0,0
  label 5 middle
  stop 10
  action 1 onStart
end
button ok
  up frame
  over dotted
  press onOk
end
sprite root 1
  place 1 bar hp
  place 2 ok okButton
end
script
function SetPercent(p) end
end script
)";

TEST(MovieLibraryTest, ASecondVersionMovieReadsItsWholeLibrary)
{
    cMovieDefinition movie;
    std::string error;
    // The terminating zero of the literal is not part of the movie, hence the size less one.
    ASSERT_TRUE(movie.Parse(kBar, sizeof kBar - 1, &error)) << error;
    EXPECT_EQ(movie.mVersion, 2u);
    EXPECT_EQ(movie.mFunctions, std::vector<std::string>{"SetPercent"});
    const cMovieLibrary& library = movie.mLibrary;
    EXPECT_EQ(library.mStage, (cMovieStage{200, 100, 30}));
    ASSERT_NE(library.FindBitmap("dots"), nullptr);
    // Colours are eight hex digits with alpha first, so FFFF0000 is opaque red and FF0000FF opaque
    // blue.
    EXPECT_EQ(library.FindBitmap("dots")->mPixels, (std::vector<uint32_t>{0xFFFF0000u, 0xFF0000FFu}));

    // The frame's first path: a filled, stroked rectangle as a move and four lines back to the start.
    const cGraphicSymbol* frame = library.FindGraphic("frame");
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->mPaths.size(), 2u);
    EXPECT_EQ(frame->mPaths[0].mFill.mKind, cFillStyle::eKind::kSolid);
    EXPECT_EQ(frame->mPaths[0].mFill.mColours[0], 0xFF203040u);
    EXPECT_EQ(frame->mPaths[0].mStroke, (cStrokeStyle{2, 0xFFFFFFFF}));
    // "rect 0 0 100 10" becomes a move to (0,0) and lines to (100,0), (100,10), (0,10) and (0,0),
    // so index 2 is the far corner and index 4 closes the outline.
    ASSERT_EQ(frame->mPaths[0].mSegments.size(), 5u);
    EXPECT_EQ(frame->mPaths[0].mSegments[2], (cPathSegment{cPathSegment::eKind::kLine, 0, 0, 100, 10}));
    EXPECT_EQ(frame->mPaths[0].mSegments[4], (cPathSegment{cPathSegment::eKind::kLine, 0, 0, 0, 0}));
    // A new fill after the segments starts a second path, which keeps nothing of the stroke.
    EXPECT_EQ(frame->mPaths[1].mFill.mKind, cFillStyle::eKind::kLinear);
    EXPECT_EQ(frame->mPaths[1].mStroke.mWidth, 0.0f);
    EXPECT_EQ(frame->mPaths[1].mSegments.back(), (cPathSegment{cPathSegment::eKind::kCurve, 100, 20, 100, 40}));
    // The fill keeps the id of its bitmap, which is looked up in the library by name.
    EXPECT_EQ(library.FindGraphic("dotted")->mPaths[0].mFill.mBitmap, "dots");

    const cTextFieldSymbol* label = library.FindTextField("label");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->mFont, "$Body");
    EXPECT_EQ(label->mSize, 14.0f);
    EXPECT_EQ(label->mColour, 0xFFFFFF00u);
    EXPECT_EQ(label->mAlign, cTextFieldSymbol::eAlign::kCentre);
    EXPECT_EQ(label->mVariable, "gLabel");
    // The value is the rest of the line, with its spaces and colon.
    EXPECT_EQ(label->mValue, "Hit points: 12");
    EXPECT_EQ(label->mOutline, 2u);
    EXPECT_EQ(label->mOutlineColour, 0xFF102030u);

    const cSpriteSymbol* bar = library.FindSprite("bar");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->mFrames, 10u);
    ASSERT_EQ(bar->mPlacements.size(), 2u);
    // The fields are depth, symbol, instance name, first frame, last frame and mask, as in "place
    // 2 label caption from=2 to=9 mask=3".
    EXPECT_EQ(bar->mPlacements[1], (cPlacement{2, "label", "caption", 2, 9, 3}));
    // The place's state is a key at its first frame; later keys keep what they do not set.
    ASSERT_EQ(bar->mKeys.size(), 3u);
    EXPECT_EQ(bar->mKeys[0].mFrame, 1u);
    EXPECT_EQ(bar->mKeys[0].mState.mY, 6.0f);
    EXPECT_TRUE(bar->mKeys[1].mTween);
    EXPECT_EQ(bar->mKeys[1].mState.mX, 25.0f);
    // The key at frame 5 sets x to 25 but not y, so the 6 of the place line carries over.
    EXPECT_EQ(bar->mKeys[1].mState.mY, 6.0f);
    // Alpha was set at frame 5; the key at frame 10 changes the colour transform alone and keeps
    // the 0.5.
    EXPECT_EQ(bar->mKeys[2].mState.mAlpha, 0.5f);
    EXPECT_EQ(bar->mKeys[2].mState.mMultiply[1], 0.5f);
    EXPECT_EQ(bar->mKeys[2].mState.mAdd[1], 0.25f);
    EXPECT_EQ(bar->mLabels, (std::vector<cFrameLabel>{{5, "middle"}}));
    EXPECT_EQ(bar->mStops, std::vector<uint32_t>{10});
    EXPECT_EQ(bar->mActions, (std::vector<cFrameAction>{{1, "onStart"}}));

    const cButtonSymbol* ok = library.FindButton("ok");
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->mUp, "frame");
    EXPECT_EQ(ok->mOver, "dotted");
    EXPECT_EQ(ok->mPress, "onOk");
    // The script is the text between "script" and "end script", with its line end but without
    // either marker line.
    EXPECT_EQ(library.mScript, "function SetPercent(p) end\n");
}

TEST(MovieLibraryTest, ABadLibraryIsRefusedWithTheLineItStandsOn)
{
    const std::string head = "QMFX 2\n";
    // Many cases sit just past a limit, such as an outline of 9 where 8 is the most, or 65 lines
    // where 64 is. A block without its end is reported at the line that opens it. The sprite that
    // holds itself has no line in its message, and other cases that place "s" in itself fail on a
    // bad option first.
    const struct
    {
        std::string text;
        std::string error;
    } cases[] = {
        {"stage 0 10 30\n", "line 2: a stage needs its width, height (1..8192) and frame rate (above 0, at most 120)"},
        {"stage 10 10 500\n", "line 2: a stage needs its width, height (1..8192) and frame rate (above 0, at most 120)"},
        {"stage 10 10 30 stretch\n", "line 2: a stage needs its width, height (1..8192) and frame rate (above 0, at most 120)"},
        {"bitmap b 2 2 pixels FF000000\n", "line 2: a bitmap of 2 x 2 needs as many colours"},
        {"bitmap b 1 1 pixels FF00000G\n", "line 2: a bitmap's colour is eight hex digits"},
        {"bitmap b 300 1 pixels\n", "line 2: a bitmap needs its id, width and height (1..256) and its pixels or source"},
        {"graphic g\nline 1 1\nend\n", "line 3: a line before the first move"},
        {"graphic g\nfill solid FF00\nend\n",
         "line 3: a fill is \"none\", \"solid <colour>\", \"linear <x0> <y0> <x1> <y1> <colour> <colour>\", "
         "\"radial <x> <y> <radius> <colour> <colour>\" or \"bitmap <bitmap> <x> <y> <scale x> <scale y> [repeat]\""},
        {"graphic g\nfill radial 1 1 0 FF000000 FF000000\nend\n", "line 3: a radial fill's radius is above 0"},
        {"graphic g\nfill radial 1 1 2 FF000000\nend\n",
         "line 3: a fill is \"none\", \"solid <colour>\", \"linear <x0> <y0> <x1> <y1> <colour> <colour>\", "
         "\"radial <x> <y> <radius> <colour> <colour>\" or \"bitmap <bitmap> <x> <y> <scale x> <scale y> [repeat]\""},
        {"sprite root 1\nplace 1 root - blend=glow\nend\n", "line 3: unknown blend mode \"glow\""},
        {"graphic g\nfill linear 1 1 1 1 FF000000 FF000000\nend\n", "line 3: a linear fill's two points are one"},
        {"graphic g\nfill bitmap none 0 0 1 1\nend\n", "line 3: no bitmap \"none\""},
        {"graphic g\nrect 0 0 1 1\n", "line 2: a block without its \"end\""},
        {"graphic g\nwobble\nend\n", "line 3: unknown line \"wobble\" in a block"},
        {"graphic g\nend\ngraphic g\nend\n", "line 4: a second symbol \"g\""},
        {"graphic a/b\nend\n", "line 2: a symbol id is letters, digits, \"_\", \"-\" and \".\" (at most 64)"},
        {"end\n", "line 2: an end without a block"},
        {"sprite s 0\nend\n", "line 2: a sprite needs its number of frames (1..100000)"},
        {"sprite s 2\nplace 1 nothing -\nend\n", "line 3: no symbol \"nothing\""},
        {"sprite s 2\nplace 1 s -\nend\n", "the sprite \"s\" holds itself"},
        {"sprite s 2\nplace 1 s - x=q\nend\n", "line 3: \"x\" needs a number"},
        {"sprite s 2\nplace 1 s - wide=2\nend\n", "line 3: unknown option \"wide=2\""},
        {"sprite s 2\nplace 2 s - mask=1\nend\n", "line 3: a mask covers depths above its own"},
        {"sprite s 2\nkey 1 2\nkey 1 2\nend\n", "line 4: the keys of a depth go forward frame by frame"},
        {"sprite s 2\nkey 1 2 mul=1,1,1\nend\n", "line 3: a colour transform's mul is four numbers apart by commas"},
        {"textfield t 10 10\nfont 0 FFFFFFFF Arial\nend\n",
         "line 3: a text field's font is \"<size> <colour> <font name>\" (size 1..512)"},
        {"textfield t 10 10\noutline 0 FF000000\nend\n",
         "line 3: a text field's outline is \"<width> <colour>\" (a whole width of 1..8 pixels)"},
        {"textfield t 10 10\noutline 1.5 FF000000\nend\n",
         "line 3: a text field's outline is \"<width> <colour>\" (a whole width of 1..8 pixels)"},
        {"textfield t 10 10\noutline 9 FF000000\nend\n",
         "line 3: a text field's outline is \"<width> <colour>\" (a whole width of 1..8 pixels)"},
        {"textfield t 10 10\noutline 1\nend\n",
         "line 3: a text field's outline is \"<width> <colour>\" (a whole width of 1..8 pixels)"},
        {"textfield t 10 10\nlines 0\nend\n",
         "line 3: a text field's lines is the most lines it shows (a whole number of 1..64)"},
        {"textfield t 10 10\nlines 1.5\nend\n",
         "line 3: a text field's lines is the most lines it shows (a whole number of 1..64)"},
        {"textfield t 10 10\nlines 65\nend\n",
         "line 3: a text field's lines is the most lines it shows (a whole number of 1..64)"},
        {"button b\nup\nend\n", "line 3: a button's up needs a name"},
        {"script\nprint(1)\n", "line 2: a script without its \"end script\""},
        {"sprite s 1\nplace 1 t - \nplace 2 t -\nend\nsprite t 1\nplace 1 u -\nplace 2 u -\nend\n", ""},
    };
    for (const auto& c : cases)
    {
        const std::string text = head + c.text;
        cMovieDefinition movie;
        std::string error;
        if (c.error.empty())
        {
            EXPECT_FALSE(movie.Parse(text.data(), text.size(), &error)) << "t places an unknown u";
            EXPECT_EQ(error, "line 7: no symbol \"u\"");
            continue;
        }
        EXPECT_FALSE(movie.Parse(text.data(), text.size(), &error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
        // A refused text must not leave half a library, even if symbols before the bad line were
        // read.
        EXPECT_TRUE(movie.mLibrary.mGraphics.empty() && movie.mLibrary.mSprites.empty());
    }
}

TEST(MovieLibraryTest, ATreeOfTooManyInstancesIsRefused)
{
    // Five levels of sprites each placing the one below eight times: 8^5 = 32768 leaves.
    std::string text = "QMFX 2\ngraphic g\nend\n";
    // Holds the id that the next level places; it starts with the graphic, which has no paths and
    // serves as the leaf.
    std::string below = "g";
    for (int level = 0; level < 5; ++level)
    {
        const std::string id = "s" + std::to_string(level);
        text += "sprite " + id + " 1\n";
        // The eight copies take depths 1 to 8, one each, and "-" leaves them without a name.
        for (int i = 1; i <= 8; ++i)
            text += "place " + std::to_string(i) + " " + below + " -\n";
        text += "end\n";
        // The next sprite is built on this one, so the leaves go 8, 64, 512, 4096 and 32768 from
        // s0 to s4.
        below = id;
    }
    cMovieDefinition movie;
    std::string error;
    EXPECT_FALSE(movie.Parse(text.data(), text.size(), &error));
    // The message names s4 because s3 still fits: counting sprites and leaves it holds 8 + 64 +
    // 512 + 4096 = 4680 instances, while s4 adds 32768 leaves to that.
    EXPECT_EQ(error, "the sprite \"s4\" makes more than 20000 instances");
}

} // namespace
