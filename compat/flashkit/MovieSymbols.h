#pragma once
// The library of a movie of the second version: the stage, bitmaps, graphics (paths of lines
// and quadratic curves with their fills and strokes), text fields, sprites with timelines,
// buttons and the movie's script. Plain records, read by cMovieDefinition and played by
// cMoviePlayer. Coordinates are pixels of the stage; colours are ARGB.

#include <cstdint>
#include <string>
#include <vector>

namespace FlashKit {

struct cMovieStage
{
    float mWidth = 0.0f;
    float mHeight = 0.0f;
    float mFrameRate = 24.0f;
    // Drawn at one stage unit a display pixel, not stretched over the display (a movie the
    // game places in display pixels, such as an overhead bar).
    bool mNoScale = false;
    bool operator==(const cMovieStage&) const = default;
};

// A bitmap: pixels given in the movie (ARGB, row by row) or an image source the image loader
// reads ("img://...").
struct cBitmapSymbol
{
    std::string mId;
    uint32_t mWidth = 0;
    uint32_t mHeight = 0;
    std::vector<uint32_t> mPixels;
    std::string mSource;
    bool operator==(const cBitmapSymbol&) const = default;
};

struct cPathSegment
{
    enum class eKind : uint8_t
    {
        kMove,
        kLine,
        kCurve, // a quadratic curve through the control point (mCx, mCy) to (mX, mY)
    };
    eKind mKind = eKind::kMove;
    float mCx = 0.0f, mCy = 0.0f, mX = 0.0f, mY = 0.0f;
    bool operator==(const cPathSegment&) const = default;
};

struct cFillStyle
{
    enum class eKind : uint8_t
    {
        kNone,
        kSolid,
        kLinear, // from mColours[0] at (mX0, mY0) to mColours[1] at (mX1, mY1), clamped beyond
        kBitmap, // the bitmap mBitmap placed at (mX0, mY0) scaled by (mX1, mY1); its edge texels go on
                 // beyond it, or it repeats (mRepeat)
        kRadial, // from mColours[0] at the centre (mX0, mY0) to mColours[1] at the radius mX1 and beyond
    };
    eKind mKind = eKind::kNone;
    uint32_t mColours[2] = {0, 0};
    float mX0 = 0.0f, mY0 = 0.0f, mX1 = 1.0f, mY1 = 1.0f;
    std::string mBitmap;
    bool mRepeat = false;
    bool operator==(const cFillStyle&) const = default;
};

struct cStrokeStyle
{
    float mWidth = 0.0f; // 0: none
    uint32_t mColour = 0;
    bool operator==(const cStrokeStyle&) const = default;
};

// One path of a graphic: its segments (each "move" starts a contour) with one fill (even-odd
// over all its contours) and one stroke.
struct cGraphicPath
{
    cFillStyle mFill;
    cStrokeStyle mStroke;
    std::vector<cPathSegment> mSegments;
    bool operator==(const cGraphicPath&) const = default;
};

struct cGraphicSymbol
{
    std::string mId;
    std::vector<cGraphicPath> mPaths;
    bool operator==(const cGraphicSymbol&) const = default;
};

struct cTextFieldSymbol
{
    enum class eAlign : uint8_t
    {
        kLeft,
        kCentre,
        kRight,
    };
    std::string mId;
    float mWidth = 0.0f;
    float mHeight = 0.0f;
    std::string mFont; // a font of the font movie ("$Body") or a face name
    float mSize = 12.0f;
    uint32_t mColour = 0xFFFFFFFF;
    eAlign mAlign = eAlign::kLeft;
    bool mWrap = false;
    bool mInput = false;
    bool mHtml = false; // "<b>", "<font color='#RRGGBB'>" runs and "<br>"
    bool mPassword = false; // shown as one '*' a character
    bool mBold = false;     // every glyph emboldened (as "<b>" runs are)
    // At most this many lines are shown (0: no limit); the text past the last one is dropped.
    uint32_t mLines = 0;
    // An outline round every glyph, mOutline display pixels wide (0: none), in its colour,
    // under the glyphs themselves.
    uint32_t mOutline = 0;
    uint32_t mOutlineColour = 0xFF000000;
    std::string mVariable; // a root variable the field shows (dynamic fields)
    std::string mValue;    // the text at first (UTF-8)
    bool operator==(const cTextFieldSymbol&) const = default;
};

// The state of an instance a key frame gives: position, scale, rotation (degrees), alpha and
// a colour transform (multiply, then add; channels r, g, b, a with adds in 0..1).
struct cKeyState
{
    float mX = 0.0f, mY = 0.0f;
    float mScaleX = 1.0f, mScaleY = 1.0f;
    float mRotation = 0.0f;
    float mAlpha = 1.0f;
    float mMultiply[4] = {1, 1, 1, 1};
    float mAdd[4] = {0, 0, 0, 0};
    bool operator==(const cKeyState&) const = default;
};

struct cKeyFrame
{
    uint32_t mFrame = 1;
    uint32_t mDepth = 1;
    cKeyState mState;
    bool mTween = false; // the state moves evenly toward the next key of the depth
    bool operator==(const cKeyFrame&) const = default;
};

// A child placed at a depth for frames [mFrom, mTo] (mTo 0: to the end); a mask hides what
// does not lie under it of the children at depths (mDepth, mMaskUpTo].
struct cPlacement
{
    uint32_t mDepth = 1;
    std::string mSymbol;
    std::string mName; // empty: unnamed
    uint32_t mFrom = 1;
    uint32_t mTo = 0;
    uint32_t mMaskUpTo = 0;
    // The blend mode the instance and what it holds are drawn with (the kit's eBlendMode; 0 none).
    int32_t mBlend = 0;
    bool operator==(const cPlacement&) const = default;
};

struct cFrameLabel
{
    uint32_t mFrame = 1;
    std::string mName;
    bool operator==(const cFrameLabel&) const = default;
};

// A frame's script call: the movie script's function of that name when the frame is entered.
struct cFrameAction
{
    uint32_t mFrame = 1;
    std::string mFunction;
    bool operator==(const cFrameAction&) const = default;
};

struct cSpriteSymbol
{
    std::string mId;
    uint32_t mFrames = 1;
    std::vector<cPlacement> mPlacements;
    std::vector<cKeyFrame> mKeys;
    std::vector<cFrameLabel> mLabels;
    std::vector<uint32_t> mStops; // frames the timeline stops at
    std::vector<cFrameAction> mActions;
    bool operator==(const cSpriteSymbol&) const = default;
};

struct cButtonSymbol
{
    std::string mId;
    // The symbols shown up, under the mouse and pressed, and the one whose shapes take the
    // mouse (the up state's when none).
    std::string mUp, mOver, mDown, mHit;
    // The movie script's functions called when a press is released over the button, when the
    // mouse comes over it and when it leaves (each with the button's path).
    std::string mPress, mHover, mLeave;
    bool operator==(const cButtonSymbol&) const = default;
};

// The movie's symbols; the sprite "root" is the stage's timeline.
struct cMovieLibrary
{
    static constexpr const char* kRoot = "root";
    cMovieStage mStage;
    std::vector<cBitmapSymbol> mBitmaps;
    std::vector<cGraphicSymbol> mGraphics;
    std::vector<cTextFieldSymbol> mTextFields;
    std::vector<cSpriteSymbol> mSprites;
    std::vector<cButtonSymbol> mButtons;
    std::string mScript; // Lua 5.1 source

    const cBitmapSymbol* FindBitmap(const std::string& id) const;
    const cGraphicSymbol* FindGraphic(const std::string& id) const;
    const cTextFieldSymbol* FindTextField(const std::string& id) const;
    const cSpriteSymbol* FindSprite(const std::string& id) const;
    const cButtonSymbol* FindButton(const std::string& id) const;
    bool HasSymbol(const std::string& id) const;
    bool operator==(const cMovieLibrary&) const = default;
};

} // namespace FlashKit
