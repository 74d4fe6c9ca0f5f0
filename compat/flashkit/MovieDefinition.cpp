/*
 * Reads the kit's line-based movie text into a cMovieDefinition. LoadMovieDefinition opens the
 * file, Read takes its bytes into memory, and Parse walks them line by line after the first line
 * has chosen version 1 or 2. Both versions share the plain one-line items; version 2 adds a
 * library of symbols, which cLibraryReader collects block by block straight into mLibrary. Symbols
 * may be named before they are defined, so the reader notes each such line and Finish checks the
 * names, cycles and tree sizes once all lines are in. A failure on the way empties the whole
 * definition, so a caller gets a complete movie or an empty one with the error text.
 */
#include "compat/flashkit/MovieDefinition.h"

#include "Core/AxlKernel/text/NumberText.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <iterator>

namespace FlashKit {

namespace {

// The line's first word and the rest after one blank.
bool SplitWord(const std::string& text, std::string& word, std::string& rest)
{
    // With no blank, find gives npos, so substr(0, npos) takes the whole text as the word and rest
    // becomes empty. Just one blank is dropped: "font  Big Sans" leaves " Big Sans", and blanks
    // inside a name survive. A text that starts with a blank gives an empty word and returns
    // false.
    const size_t blank = text.find(' ');
    word = text.substr(0, blank);
    rest = blank == std::string::npos ? std::string() : text.substr(blank + 1);
    return !word.empty();
}

// Reads a whole number without sign, blank or point; out is written only on success.
bool ReadCount(const std::string& word, uint32_t& out)
{
    // Ten digits are enough for the largest uint32_t, 4294967295, and any ten digits fit the
    // 64-bit value, so the range check below sees the true number: "4294967296" passes here and is
    // refused there.
    if (word.empty() || word.size() > 10 || word.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const uint64_t value = Zo::StdC::StrtoU64(word.c_str(), nullptr, 10);
    if (value > UINT32_MAX)
        return false;
    out = uint32_t(value);
    return true;
}

// Reads a decimal number for coordinates, sizes and other measures. The allowed characters rule
// out exponents, "inf", "nan" and hex before the conversion is tried.
bool ReadEdge(const std::string& word, float& out)
{
    if (word.empty() || word.size() > 32 || word.find_first_not_of("-0123456789.") != std::string::npos)
        return false;
    const char* end = nullptr;
    const double value = Zo::StdC::Atof(word.c_str(), &end);
    // The character check still lets through words such as "1-2" or "1.2.3"; the conversion stops
    // early in them, so end falls short of the word's end and they are refused. The limit of 1.0e7
    // either way keeps later float sums, such as a rect's x plus width, far from overflow.
    if (end != word.c_str() + word.size() || !std::isfinite(value) || std::fabs(value) > 1.0e7)
        return false;
    out = float(value);
    return true;
}

// Names may hold blanks and any byte from 0x20 up. The cast to unsigned char matters: with a
// signed char, the bytes of UTF-8 letters would be negative, compare below 0x20 and be refused as
// control characters.
bool GoodName(const std::string& name)
{
    if (name.empty() || name.size() > cMovieDefinition::kMaxName)
        return false;
    for (const char c : name)
        if (static_cast<unsigned char>(c) < 0x20)
            return false;
    return true;
}

// The blocks of a second-version library, read line by line.
class cLibraryReader
{
public:
    // The reader keeps a reference and writes into the library at once, with no copy to commit at
    // the end. The library must therefore outlive the reader, and a failed parse has to clear what
    // was already added.
    explicit cLibraryReader(cMovieLibrary& library) : mLibrary(library) {}

    bool InBlock() const { return mBlock != eBlock::kNone; }
    bool InScript() const { return mBlock == eBlock::kScript; }
    // A top-level line of the library: true when it was one (error set when it is bad).
    bool Top(const std::vector<std::string>& words, std::string& error);
    // A line inside the open block.
    bool Inner(const std::vector<std::string>& words, const std::string& line, std::string& error);
    // Puts back the line feed that Parse cut off, so the script keeps its line structure; a
    // script's last line ends in a line feed too.
    void ScriptLine(const std::string& line) { mLibrary.mScript += line + "\n"; }
    // After the last line: references, cycles and the size of the instance tree.
    bool Finish(std::string& error, size_t& line) const;
    // Top sets this for each line it is given, and Parse doesn't call Top inside a block, so while
    // a block is open it stays the line that opened it. Parse reports that line when the text ends
    // too soon.
    size_t BlockLine() const { return mBlockLine; }
    void SetLine(size_t line) { mLine = line; }

private:
    // The kind of block that is open. Blocks don't nest, so one value is enough; the symbol being
    // filled is the last one in the matching list of the library.
    enum class eBlock
    {
        kNone,
        kGraphic,
        kText,
        kSprite,
        kButton,
        kScript,
    };
    bool NewId(const std::string& id, std::string& error);
    bool GraphicLine(const std::vector<std::string>& words, std::string& error);
    bool TextLine(const std::vector<std::string>& words, const std::string& line, std::string& error);
    bool SpriteLine(const std::vector<std::string>& words, std::string& error);
    bool ButtonLine(const std::vector<std::string>& words, std::string& error);
    // Has three outcomes: false with error set for a bad value, true with known false for a word
    // that is no state, and true with known true once the state is changed.
    bool ReadState(const std::string& word, cKeyState& state, bool& known, std::string& error);
    uint64_t Instances(const std::string& id, std::vector<std::string>& path, std::string& error) const;
    cGraphicPath& PathForStyle();

    cMovieLibrary& mLibrary;
    eBlock mBlock = eBlock::kNone;
    size_t mBlockLine = 0;
    // The current line number, set by Parse before it hands over a line, so that references can be
    // reported later at the line that made them.
    size_t mLine = 0;
    // The lines that named symbols, for the check at the end.
    std::vector<std::pair<size_t, std::string>> mReferences;
    // Kept apart from mReferences because a fill may name only a bitmap, while placements and
    // button states may name only the symbols HasSymbol knows.
    std::vector<std::pair<size_t, std::string>> mBitmapReferences;
};

// Splits at runs of blanks and tabs, so no word is empty; a line of blanks alone gives an empty
// list.
std::vector<std::string> Words(const std::string& text)
{
    std::vector<std::string> words;
    size_t at = 0;
    while (at < text.size())
    {
        const size_t begin = text.find_first_not_of(" \t", at);
        if (begin == std::string::npos)
            break;
        const size_t end = text.find_first_of(" \t", begin);
        words.push_back(text.substr(begin, end == std::string::npos ? std::string::npos : end - begin));
        at = end == std::string::npos ? text.size() : end;
    }
    return words;
}

// The text after the first count words of the line.
std::string RestAfter(const std::string& line, size_t count)
{
    // Steps over count words, then over the blanks that follow, and returns the rest untouched.
    // Text with its own blanks is taken this way because joining the split words would lose their
    // spacing: for "font 12 ff000000 Big Sans" and a count of 3 the result is "Big Sans". A line
    // with too few words gives an empty text.
    size_t at = 0;
    for (size_t i = 0; i < count; ++i)
    {
        at = line.find_first_not_of(" \t", at);
        if (at == std::string::npos)
            return {};
        at = line.find_first_of(" \t", at);
        if (at == std::string::npos)
            return {};
    }
    at = line.find_first_not_of(" \t", at);
    return at == std::string::npos ? std::string() : line.substr(at);
}

// Takes exactly eight hex digits, which fill 32 bits with nothing over, so the cast loses nothing.
// A shorter form or a "0x" prefix is refused.
bool ReadColour(const std::string& word, uint32_t& out)
{
    if (word.size() != 8 || word.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return false;
    out = uint32_t(Zo::StdC::StrtoU64(word.c_str(), nullptr, 16));
    return true;
}

// Reads a number from 1 to kMaxFrames. Depths and mask ends go through here as well as frames, so
// 0 can't be written in a movie and stays free to mean "not given". A number out of range is
// refused after out has been written, so out counts only when this returns true.
bool ReadFrame(const std::string& word, uint32_t& out)
{
    return ReadCount(word, out) && out >= 1 && out <= cMovieDefinition::kMaxFrames;
}

// Reads count numbers starting at words[first]. The size check comes first so that callers may
// pass a list that is too short; on failure some of out may already be filled.
bool ReadNumbers(const std::vector<std::string>& words, size_t first, size_t count, float* out)
{
    if (words.size() < first + count)
        return false;
    for (size_t i = 0; i < count; ++i)
        if (!ReadEdge(words[first + i], out[i]))
            return false;
    return true;
}

// Ids are single words without blanks, since lines are split at blanks, and without "=" or ",",
// which the state options use. The cast is needed because isalnum is undefined for negative
// values.
bool GoodId(const std::string& id)
{
    if (id.empty() || id.size() > 64)
        return false;
    for (const char c : id)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.'))
            return false;
    return true;
}

bool cLibraryReader::NewId(const std::string& id, std::string& error)
{
    if (!GoodId(id))
    {
        error = "a symbol id is letters, digits, \"_\", \"-\" and \".\" (at most 64)";
        return false;
    }
    // Bitmaps and the four kinds of symbol share one set of ids, so a graphic can't take a
    // bitmap's id. A symbol is added when its block opens, so its id is taken from that line on.
    if (mLibrary.HasSymbol(id) || mLibrary.FindBitmap(id))
    {
        error = "a second symbol \"" + id + "\"";
        return false;
    }
    return true;
}

// Returns true when the first word belongs to the library, even if the line is bad; then error
// says why. False leaves error empty and lets Parse try the line as one of the items both versions
// share. A good block line adds an empty symbol and opens the block, and the lines after it go to
// Inner.
bool cLibraryReader::Top(const std::vector<std::string>& words, std::string& error)
{
    const std::string& word = words[0];
    mBlockLine = mLine;
    if (word == "stage")
    {
        float numbers[3];
        // The optional fifth word must be exactly "noscale". With any other fifth word noScale
        // stays false, the count of 4 doesn't hold either, and the line is refused.
        const bool noScale = words.size() == 5 && words[4] == "noscale";
        if ((words.size() != 4 && !noScale) || !ReadNumbers(words, 1, 3, numbers) || numbers[0] <= 0 ||
            numbers[1] <= 0 || numbers[2] <= 0 || numbers[2] > 120 || numbers[0] > 8192 || numbers[1] > 8192)
            error = "a stage needs its width, height (1..8192) and frame rate (above 0, at most 120)";
        else
            mLibrary.mStage = cMovieStage{numbers[0], numbers[1], numbers[2], noScale};
        return true;
    }
    if (word == "bitmap")
    {
        cBitmapSymbol bitmap;
        // The word count is tested first so that words[2] and words[3] exist, and the sides are
        // limited before they are multiplied below.
        if (words.size() < 5 || !ReadCount(words[2], bitmap.mWidth) || !ReadCount(words[3], bitmap.mHeight) ||
            bitmap.mWidth == 0 || bitmap.mHeight == 0 || bitmap.mWidth > cMovieDefinition::kMaxBitmapSide ||
            bitmap.mHeight > cMovieDefinition::kMaxBitmapSide)
        {
            error = "a bitmap needs its id, width and height (1..256) and its pixels or source";
            return true;
        }
        if (!NewId(words[1], error))
            return true;
        bitmap.mId = words[1];
        if (words[4] == "pixels")
        {
            // Five words come before the colours (the word itself, id, width, height and
            // "pixels"), so a 2 x 3 bitmap needs 5 + 6 = 11 words, all on one line. The cast makes
            // the product a size_t.
            if (words.size() != 5 + size_t(bitmap.mWidth) * bitmap.mHeight)
            {
                error = "a bitmap of " + words[2] + " x " + words[3] + " needs as many colours";
                return true;
            }
            for (size_t i = 5; i < words.size(); ++i)
            {
                uint32_t colour = 0;
                if (!ReadColour(words[i], colour))
                {
                    error = "a bitmap's colour is eight hex digits";
                    return true;
                }
                bitmap.mPixels.push_back(colour);
            }
        }
        else if (words.size() == 5 && words[4].rfind("img://", 0) == 0 && GoodName(words[4]))
            bitmap.mSource = words[4];
        else
        {
            error = "a bitmap's pixels are \"pixels\" and colours, or its source \"img://...\"";
            return true;
        }
        mLibrary.mBitmaps.push_back(std::move(bitmap));
        return true;
    }
    // The word count takes part in the choice for "textfield" and "sprite", so a wrong count falls
    // through to the branch below that explains it, while "graphic" and "button" are checked here.
    if (word == "graphic" || word == "button" || (word == "textfield" && words.size() == 4) ||
        (word == "sprite" && words.size() == 3))
    {
        if (word == "graphic" || word == "button")
            if (words.size() != 2)
            {
                error = "a " + word + " needs its id alone";
                return true;
            }
        if (!NewId(words[1], error))
            return true;
        if (word == "graphic")
        {
            mBlock = eBlock::kGraphic;
            // The symbol goes in before its content is known; the lines of the block then fill
            // mGraphics.back(). The other kinds work the same way, so nothing else may be added to
            // the list while a block is open.
            mLibrary.mGraphics.push_back(cGraphicSymbol{words[1], {}});
        }
        else if (word == "button")
        {
            mBlock = eBlock::kButton;
            mLibrary.mButtons.push_back(cButtonSymbol{});
            mLibrary.mButtons.back().mId = words[1];
        }
        else if (word == "textfield")
        {
            cTextFieldSymbol field;
            field.mId = words[1];
            float size[2];
            if (!ReadNumbers(words, 2, 2, size) || size[0] < 0 || size[1] < 0)
            {
                error = "a text field needs its width and height";
                return true;
            }
            field.mWidth = size[0];
            field.mHeight = size[1];
            mBlock = eBlock::kText;
            mLibrary.mTextFields.push_back(std::move(field));
        }
        else
        {
            cSpriteSymbol sprite;
            sprite.mId = words[1];
            if (!ReadFrame(words[2], sprite.mFrames))
            {
                error = "a sprite needs its number of frames (1..100000)";
                return true;
            }
            mBlock = eBlock::kSprite;
            mLibrary.mSprites.push_back(std::move(sprite));
        }
        return true;
    }
    if (word == "textfield" || word == "sprite")
    {
        error = word == "sprite" ? "a sprite needs its id and number of frames"
                                 : "a text field needs its id, width and height";
        return true;
    }
    if (word == "script")
    {
        if (words.size() != 1)
            error = "a script line stands alone";
        else if (!mLibrary.mScript.empty())
            error = "a second script";
        // The block opens even when an error was set above; that does no harm, as Parse stops on
        // the error before it reads another line.
        mBlock = eBlock::kScript;
        return true;
    }
    // Not a line of the library; error is still empty, which tells Parse to go on to the shared
    // items.
    return false;
}

// Returns false for a line the open block doesn't know, which Parse reports by its first word, and
// true for a known one, with error set if its values are bad. words must hold at least one word.
bool cLibraryReader::Inner(const std::vector<std::string>& words, const std::string& line, std::string& error)
{
    // A lone "end" closes a block of any kind. Parse also passes this word when it meets "end
    // script", so that mBlock is cleared in one place.
    if (words.size() == 1 && words[0] == "end")
    {
        mBlock = eBlock::kNone;
        return true;
    }
    switch (mBlock)
    {
    case eBlock::kGraphic: return GraphicLine(words, error);
    case eBlock::kText: return TextLine(words, line, error);
    case eBlock::kSprite: return SpriteLine(words, error);
    case eBlock::kButton: return ButtonLine(words, error);
    default: return false;
    }
}

// Gives the path that a new fill or stroke applies to. A path has one fill and one stroke for all
// its segments, so once it holds segments a style change must start a new path, which takes over
// the other style. For "fill", "stroke", "rect", "fill", "rect" there are two paths: the first two
// lines share one path, and the second fill opens another with the same stroke.
cGraphicPath& cLibraryReader::PathForStyle()
{
    std::vector<cGraphicPath>& paths = mLibrary.mGraphics.back().mPaths;
    if (paths.empty())
        paths.emplace_back();
    else if (!paths.back().mSegments.empty())
    {
        cGraphicPath next;
        next.mFill = paths.back().mFill;
        next.mStroke = paths.back().mStroke;
        paths.push_back(std::move(next));
    }
    return paths.back();
}

bool cLibraryReader::GraphicLine(const std::vector<std::string>& words, std::string& error)
{
    const std::string& word = words[0];
    std::vector<cGraphicPath>& paths = mLibrary.mGraphics.back().mPaths;
    if (word == "fill")
    {
        // Built in a local and stored only when the whole line is good. The colours are read
        // within the conditions, so a branch that fails late may leave one set here, but that
        // never reaches a path.
        cFillStyle fill;
        const std::string kind = words.size() > 1 ? words[1] : std::string();
        float n[4];
        if (kind == "none" && words.size() == 2)
            fill.mKind = cFillStyle::eKind::kNone;
        else if (kind == "solid" && words.size() == 3 && ReadColour(words[2], fill.mColours[0]))
            fill.mKind = cFillStyle::eKind::kSolid;
        else if (kind == "linear" && words.size() == 8 && ReadNumbers(words, 2, 4, n) &&
                 ReadColour(words[6], fill.mColours[0]) && ReadColour(words[7], fill.mColours[1]))
        {
            fill.mKind = cFillStyle::eKind::kLinear;
            fill.mX0 = n[0], fill.mY0 = n[1], fill.mX1 = n[2], fill.mY1 = n[3];
            // Two equal points would give the gradient no direction and no length.
            if (fill.mX0 == fill.mX1 && fill.mY0 == fill.mY1)
            {
                error = "a linear fill's two points are one";
                return true;
            }
        }
        else if (kind == "radial" && words.size() == 7 && ReadNumbers(words, 2, 3, n) &&
                 ReadColour(words[5], fill.mColours[0]) && ReadColour(words[6], fill.mColours[1]))
        {
            fill.mKind = cFillStyle::eKind::kRadial;
            // A radial fill keeps its centre in mX0 and mY0 and its radius in mX1; mY1 isn't set.
            fill.mX0 = n[0], fill.mY0 = n[1], fill.mX1 = n[2];
            if (!(n[2] > 0))
            {
                error = "a radial fill's radius is above 0";
                return true;
            }
        }
        else if (kind == "bitmap" && (words.size() == 7 || (words.size() == 8 && words[7] == "repeat")) &&
                 ReadNumbers(words, 3, 4, n) && n[2] != 0 && n[3] != 0)
        {
            // Here mX0 and mY0 hold the position and mX1 and mY1 the two scales. A scale of 0 was
            // refused above, while a negative one is allowed. The bitmap may be defined further
            // down, so its id is only noted for Finish.
            fill.mKind = cFillStyle::eKind::kBitmap;
            fill.mRepeat = words.size() == 8;
            fill.mBitmap = words[2];
            fill.mX0 = n[0], fill.mY0 = n[1], fill.mX1 = n[2], fill.mY1 = n[3];
            mBitmapReferences.emplace_back(mLine, words[2]);
        }
        else
        {
            error = "a fill is \"none\", \"solid <colour>\", \"linear <x0> <y0> <x1> <y1> <colour> <colour>\", "
                    "\"radial <x> <y> <radius> <colour> <colour>\" or \"bitmap <bitmap> <x> <y> <scale x> <scale y> "
                    "[repeat]\"";
            return true;
        }
        PathForStyle().mFill = fill;
        return true;
    }
    if (word == "stroke")
    {
        cStrokeStyle stroke;
        float width = 0;
        // For "stroke none" the default cStrokeStyle is stored as it is, with no width or colour
        // set.
        if (words.size() == 2 && words[1] == "none")
            ;
        else if (words.size() == 3 && ReadEdge(words[1], width) && width > 0 && width <= 256 &&
                 ReadColour(words[2], stroke.mColour))
            stroke.mWidth = width;
        else
        {
            error = "a stroke is \"none\" or \"<width> <colour>\" (width above 0, at most 256)";
            return true;
        }
        PathForStyle().mStroke = stroke;
        return true;
    }
    float n[4];
    cPathSegment segment;
    if (word == "move" && words.size() == 3 && ReadNumbers(words, 1, 2, n))
    {
        segment.mKind = cPathSegment::eKind::kMove;
        segment.mX = n[0], segment.mY = n[1];
    }
    else if (word == "line" && words.size() == 3 && ReadNumbers(words, 1, 2, n))
    {
        segment.mKind = cPathSegment::eKind::kLine;
        segment.mX = n[0], segment.mY = n[1];
    }
    else if (word == "curve" && words.size() == 5 && ReadNumbers(words, 1, 4, n))
    {
        segment.mKind = cPathSegment::eKind::kCurve;
        segment.mCx = n[0], segment.mCy = n[1], segment.mX = n[2], segment.mY = n[3];
    }
    else if (word == "rect" && words.size() == 5 && ReadNumbers(words, 1, 4, n))
    {
        if (n[2] < 0 || n[3] < 0)
        {
            error = "a rect's width and height are not below 0";
            return true;
        }
        // A rect brings its own move, so it may be the first thing in a path and skips the check
        // for a first move further down.
        if (paths.empty())
            paths.emplace_back();
        // The corners run from the top left through the top right and bottom right to the bottom
        // left. The loop's i % 4 leads back to corner 0 and closes the outline: "rect 10 20 30 40"
        // moves to 10,20 and draws lines to 40,20, 60 down at 40,60, across to 10,60 and back to
        // 10,20.
        const float x[4] = {n[0], n[0] + n[2], n[0] + n[2], n[0]}, y[4] = {n[1], n[1], n[1] + n[3], n[1] + n[3]};
        std::vector<cPathSegment>& segments = paths.back().mSegments;
        segments.push_back({cPathSegment::eKind::kMove, 0, 0, x[0], y[0]});
        for (int i = 1; i <= 4; ++i)
            segments.push_back({cPathSegment::eKind::kLine, 0, 0, x[i % 4], y[i % 4]});
        return true;
    }
    else if (word == "move" || word == "line" || word == "curve" || word == "rect")
    {
        error = "a " + word + " needs " + (word == "curve" ? "four numbers" : word == "rect" ? "four numbers" : "two numbers");
        return true;
    }
    else
        return false;
    if (paths.empty())
        paths.emplace_back();
    // A line or curve starts where the segment before it ended, so a path can't begin with one.
    // This also holds after a fill or stroke has opened a new path: the pen position isn't carried
    // over, and a new move is needed.
    if (segment.mKind != cPathSegment::eKind::kMove && paths.back().mSegments.empty())
    {
        error = "a " + word + " before the first move";
        return true;
    }
    paths.back().mSegments.push_back(segment);
    return true;
}

bool cLibraryReader::TextLine(const std::vector<std::string>& words, const std::string& line, std::string& error)
{
    cTextFieldSymbol& field = mLibrary.mTextFields.back();
    const std::string& word = words[0];
    if (word == "font")
    {
        // The font name is the rest of the line after three words, so it may hold blanks. With
        // fewer words it is empty, and GoodName refuses it along with the count check.
        const std::string name = RestAfter(line, 3);
        if (words.size() < 4 || !ReadEdge(words[1], field.mSize) || field.mSize < 1 || field.mSize > 512 ||
            !ReadColour(words[2], field.mColour) || !GoodName(name))
            error = "a text field's font is \"<size> <colour> <font name>\" (size 1..512)";
        else
            field.mFont = name;
        return true;
    }
    if (word == "align")
    {
        const std::string how = words.size() == 2 ? words[1] : std::string();
        if (how == "left")
            field.mAlign = cTextFieldSymbol::eAlign::kLeft;
        else if (how == "centre")
            field.mAlign = cTextFieldSymbol::eAlign::kCentre;
        else if (how == "right")
            field.mAlign = cTextFieldSymbol::eAlign::kRight;
        else
            error = "a text field aligns \"left\", \"centre\" or \"right\"";
        return true;
    }
    // Flags stand alone and can only be switched on. With a second word the line matches nothing
    // here, and Parse reports it as unknown.
    if ((word == "wrap" || word == "input" || word == "html" || word == "password" || word == "bold") &&
        words.size() == 1)
    {
        (word == "wrap"    ? field.mWrap
         : word == "input" ? field.mInput
         : word == "html"  ? field.mHtml
         : word == "bold"  ? field.mBold
                           : field.mPassword) = true;
        return true;
    }
    if (word == "lines")
    {
        uint32_t lines = 0;
        if (words.size() != 2 || !ReadCount(words[1], lines) || lines < 1 || lines > 64)
            error = "a text field's lines is the most lines it shows (a whole number of 1..64)";
        else
            field.mLines = lines;
        return true;
    }
    if (word == "outline")
    {
        float width = 0;
        // The floor test keeps whole widths only: "2" and "2.0" pass and 1.5 is refused, so the
        // cast to uint32_t below drops nothing.
        if (words.size() != 3 || !ReadEdge(words[1], width) || width < 1 || width > 8 || width != std::floor(width) ||
            !ReadColour(words[2], field.mOutlineColour))
            error = "a text field's outline is \"<width> <colour>\" (a whole width of 1..8 pixels)";
        else
            field.mOutline = uint32_t(width);
        return true;
    }
    if (word == "variable")
    {
        if (words.size() != 2 || !GoodName(words[1]))
            error = "a text field's variable needs a good name";
        else
            field.mVariable = words[1];
        return true;
    }
    if (word == "value")
    {
        // Takes the rest of the line as it stands, inner and trailing blanks included. A "value"
        // without text is allowed and gives an empty value.
        field.mValue = RestAfter(line, 1);
        return true;
    }
    return false;
}

// Reads one "name=value" word into state and touches only the field it names. That lets a key
// start from an earlier state and list just what changes.
bool cLibraryReader::ReadState(const std::string& word, cKeyState& state, bool& known, std::string& error)
{
    known = true;
    const size_t equals = word.find('=');
    if (equals == std::string::npos)
    {
        known = false;
        return true;
    }
    const std::string name = word.substr(0, equals), value = word.substr(equals + 1);
    if (name == "mul" || name == "add")
    {
        float channels[4];
        std::vector<std::string> parts;
        size_t at = 0;
        // Stops at five parts: the fifth is enough to show that there are too many, whatever
        // follows. "mul=1,1,1,0.5" gives four parts and passes; "mul=1,1,1" fails in ReadNumbers
        // and a fifth value fails on the count.
        while (parts.size() < 5)
        {
            const size_t comma = value.find(',', at);
            parts.push_back(value.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
            if (comma == std::string::npos)
                break;
            at = comma + 1;
        }
        if (!ReadNumbers(parts, 0, 4, channels) || parts.size() != 4)
        {
            error = "a colour transform's " + name + " is four numbers apart by commas";
            return false;
        }
        for (int i = 0; i < 4; ++i)
            (name == "mul" ? state.mMultiply : state.mAdd)[i] = channels[i];
        return true;
    }
    float number = 0;
    float* target = name == "x"       ? &state.mX
                    : name == "y"     ? &state.mY
                    : name == "sx"    ? &state.mScaleX
                    : name == "sy"    ? &state.mScaleY
                    : name == "rot"   ? &state.mRotation
                    : name == "alpha" ? &state.mAlpha
                                      : nullptr;
    // An unknown name isn't an error at this point; the caller words the message, as it differs
    // between a placement and a key.
    if (!target)
    {
        known = false;
        return true;
    }
    if (!ReadEdge(value, number))
    {
        error = "\"" + name + "\" needs a number";
        return false;
    }
    *target = number;
    return true;
}

// Fills the sprite opened last. A place line adds a child, a key line changes a child's state from
// a frame on, and label, action and stop lines tie names or a halt to frames.
bool cLibraryReader::SpriteLine(const std::vector<std::string>& words, std::string& error)
{
    cSpriteSymbol& sprite = mLibrary.mSprites.back();
    const std::string& word = words[0];
    // Searches backwards for the newest key of the depth, so a later key builds on the one before
    // it. With "key 1 5 x=10" followed by "key 1 9 y=4" the second key has x 10 and y 4. A depth
    // without keys starts from the default state.
    const auto lastState = [&sprite](uint32_t depth) {
        for (size_t i = sprite.mKeys.size(); i-- > 0;)
            if (sprite.mKeys[i].mDepth == depth)
                return sprite.mKeys[i].mState;
        return cKeyState{};
    };
    uint32_t depth = 0, frame = 0;
    if (word == "place")
    {
        cPlacement place;
        if (words.size() < 4 || !ReadFrame(words[1], place.mDepth) || !GoodId(words[2]))
        {
            error = "a place needs its depth, symbol and name (or \"-\")";
            return true;
        }
        // A depth belongs to one placement for the whole sprite, even if the frame ranges of two
        // wouldn't overlap, because keys find their child by depth alone.
        for (const cPlacement& other : sprite.mPlacements)
            if (other.mDepth == place.mDepth)
            {
                error = "a second child at depth " + words[1];
                return true;
            }
        place.mSymbol = words[2];
        // A "-" stands for no instance name, so the options after it keep their place in the line;
        // mName then stays empty.
        if (words[3] != "-")
        {
            if (!GoodId(words[3]))
            {
                error = "an instance name is letters, digits, \"_\", \"-\" and \".\" (at most 64)";
                return true;
            }
            place.mName = words[3];
        }
        cKeyState state;
        bool stated = false;
        for (size_t i = 4; i < words.size(); ++i)
        {
            const std::string& option = words[i];
            bool known = false;
            if (option.rfind("blend=", 0) == 0)
            {
                // The index in this table is the number stored in mBlend, so the order matters:
                // "none" is 0, "normal" 1 and "multiply" 3. A mode added anywhere but the end
                // would change the numbers of those after it.
                static const char* const kModes[] = {"none",     "normal",   "layer", "multiply", "screen",
                                                     "lighten",  "darken",   "difference", "add", "subtract",
                                                     "invert",   "alpha",    "erase", "overlay", "hardlight"};
                // A mark for "not found"; it must be set before the search, as mBlend may hold a
                // default or the value of an earlier option.
                place.mBlend = -1;
                for (int32_t mode = 0; mode < int32_t(std::size(kModes)); ++mode)
                    if (option.substr(6) == kModes[mode])
                        place.mBlend = mode;
                if (place.mBlend < 0)
                {
                    error = "unknown blend mode \"" + option.substr(6, 32) + "\"";
                    return true;
                }
                continue;
            }
            if (option.rfind("from=", 0) == 0 || option.rfind("to=", 0) == 0 || option.rfind("mask=", 0) == 0)
            {
                const size_t equals = option.find('=');
                uint32_t value = 0;
                if (!ReadFrame(option.substr(equals + 1), value))
                {
                    error = "\"" + option.substr(0, equals) + "\" needs a number from 1";
                    return true;
                }
                (option[0] == 'f' ? place.mFrom : option[0] == 't' ? place.mTo : place.mMaskUpTo) = value;
                continue;
            }
            if (!ReadState(option, state, known, error))
                return true;
            // Whatever isn't a blend, a range, a mask or a state ends up here, so a misspelt
            // option fails the movie instead of being ignored.
            if (!known)
            {
                error = "unknown option \"" + option.substr(0, 32) + "\"";
                return true;
            }
            stated = true;
        }
        // A mTo of 0 means that no end was given. An end equal to the start is fine and makes a
        // child that lasts one frame.
        if (place.mTo != 0 && place.mTo < place.mFrom)
        {
            error = "a place ends before it begins";
            return true;
        }
        // The mask's own depth isn't part of what it covers: at depth 3 the smallest valid option
        // is "mask=4". A mMaskUpTo of 0 means that the child is no mask.
        if (place.mMaskUpTo != 0 && place.mMaskUpTo <= place.mDepth)
        {
            error = "a mask covers depths above its own";
            return true;
        }
        // States on the place line become the depth's first key, at the frame where the child
        // begins. Without any state no key is added, and a later key line starts from the default
        // state.
        if (stated)
            sprite.mKeys.push_back(cKeyFrame{place.mFrom, place.mDepth, state, false});
        // The symbol may be defined after this sprite, so it is noted with its line and looked up
        // in Finish. This must come before the move below, which empties place.mSymbol.
        mReferences.emplace_back(mLine, place.mSymbol);
        sprite.mPlacements.push_back(std::move(place));
        return true;
    }
    if (word == "key")
    {
        if (words.size() < 3 || !ReadFrame(words[1], depth) || !ReadFrame(words[2], frame))
        {
            error = "a key needs its depth and frame";
            return true;
        }
        // Starts as a copy of the depth's latest state, so the words of the line need to give only
        // the changes. The tween mark isn't inherited; each key that wants it has to say "tween".
        cKeyFrame key{frame, depth, lastState(depth), false};
        for (const cKeyFrame& other : sprite.mKeys)
            if (other.mDepth == depth && other.mFrame >= frame)
            {
                error = "the keys of a depth go forward frame by frame";
                return true;
            }
        for (size_t i = 3; i < words.size(); ++i)
        {
            if (words[i] == "tween")
            {
                key.mTween = true;
                continue;
            }
            bool known = false;
            if (!ReadState(words[i], key.mState, known, error))
                return true;
            if (!known)
            {
                error = "unknown key state \"" + words[i].substr(0, 32) + "\"";
                return true;
            }
        }
        sprite.mKeys.push_back(key);
        return true;
    }
    if (word == "label" || word == "action")
    {
        if (words.size() != 3 || !ReadFrame(words[1], frame) || !GoodId(words[2]))
        {
            error = "a " + word + " needs its frame and a name";
            return true;
        }
        if (word == "label")
            sprite.mLabels.push_back(cFrameLabel{frame, words[2]});
        else
            sprite.mActions.push_back(cFrameAction{frame, words[2]});
        return true;
    }
    if (word == "stop")
    {
        if (words.size() != 2 || !ReadFrame(words[1], frame))
            error = "a stop needs its frame";
        else
            sprite.mStops.push_back(frame);
        return true;
    }
    return false;
}

bool cLibraryReader::ButtonLine(const std::vector<std::string>& words, std::string& error)
{
    cButtonSymbol& button = mLibrary.mButtons.back();
    const std::string& word = words[0];
    // Maps the word to the field it fills, so that all seven share the checks below. A null slot
    // means that the line is unknown.
    std::string* slot = word == "up"      ? &button.mUp
                        : word == "over"  ? &button.mOver
                        : word == "down"  ? &button.mDown
                        : word == "hit"   ? &button.mHit
                        : word == "press" ? &button.mPress
                        : word == "hover" ? &button.mHover
                        : word == "leave" ? &button.mLeave
                                          : nullptr;
    if (!slot)
        return false;
    if (words.size() != 2 || !GoodId(words[1]))
    {
        error = "a button's " + word + " needs a name";
        return true;
    }
    *slot = words[1];
    // "up", "over", "down" and "hit" name symbols of the library and are checked at the end; the
    // other three hold plain names that no lookup covers.
    if (word != "press" && word != "hover" && word != "leave")
        mReferences.emplace_back(mLine, words[1]);
    return true;
}

// The instances the symbol makes (itself and all below); a sprite on the path holding itself
// is an error.
uint64_t cLibraryReader::Instances(const std::string& id, std::vector<std::string>& path, std::string& error) const
{
    // Once a cycle is found, the calls still open get 0 for their remaining children and unwind,
    // so the first message stays.
    if (!error.empty())
        return 0;
    // path holds the symbols from the starting sprite down to this one, not all that were seen.
    // The same symbol may so appear many times side by side; only meeting it below itself is a
    // cycle, which would otherwise recurse without end.
    for (const std::string& on : path)
        if (on == id)
        {
            error = "the sprite \"" + id + "\" holds itself";
            return 0;
        }
    // Counts this instance and then adds each child's subtree. If B places one graphic, it counts
    // 2; an A that places B twice and a graphic once counts 1 + 2 + 2 + 1 = 6. Graphics and text
    // fields have no children and count 1.
    uint64_t count = 1;
    path.push_back(id);
    if (const cSpriteSymbol* sprite = mLibrary.FindSprite(id))
        for (const cPlacement& place : sprite->mPlacements)
        {
            count += Instances(place.mSymbol, path, error);
            // Sprites that each place the next one several times multiply the count, so the walk
            // stops at the limit. The caller adds the large count, passes the limit itself and
            // stops as well, which ends the whole walk quickly.
            if (count > cMovieDefinition::kMaxInstances)
                break;
        }
    else if (const cButtonSymbol* button = mLibrary.FindButton(id))
        for (const std::string* state : {&button->mUp, &button->mOver, &button->mDown, &button->mHit})
            if (!state->empty())
            {
                count += Instances(*state, path, error);
                if (count > cMovieDefinition::kMaxInstances)
                    break;
            }
    // Removed again so that a sibling may use the same symbol; this is reached after a break too.
    path.pop_back();
    return count;
}

// Run once, after the last line. The references come first because Instances would count a missing
// symbol as a plain leaf of 1.
bool cLibraryReader::Finish(std::string& error, size_t& line) const
{
    for (const auto& [at, id] : mReferences)
        if (!mLibrary.HasSymbol(id))
        {
            line = at;
            error = "no symbol \"" + id + "\"";
            return false;
        }
    for (const auto& [at, id] : mBitmapReferences)
        if (!mLibrary.FindBitmap(id))
        {
            line = at;
            error = "no bitmap \"" + id + "\"";
            return false;
        }
    // Cycles and tree sizes belong to no single line; with 0, the message carries no line number.
    line = 0;
    for (const cSpriteSymbol& sprite : mLibrary.mSprites)
    {
        std::vector<std::string> path;
        const uint64_t count = Instances(sprite.mId, path, error);
        if (!error.empty())
            return false;
        if (count > cMovieDefinition::kMaxInstances)
        {
            error = "the sprite \"" + sprite.mId + "\" makes more than " +
                    std::to_string(cMovieDefinition::kMaxInstances) + " instances";
            return false;
        }
    }
    return true;
}

} // namespace

// The Find methods here search in order and return a pointer into the list, or null. The pointer
// holds only as long as that list isn't added to or cleared.
const cBitmapSymbol* cMovieLibrary::FindBitmap(const std::string& id) const
{
    for (const cBitmapSymbol& symbol : mBitmaps)
        if (symbol.mId == id)
            return &symbol;
    return nullptr;
}

const cGraphicSymbol* cMovieLibrary::FindGraphic(const std::string& id) const
{
    for (const cGraphicSymbol& symbol : mGraphics)
        if (symbol.mId == id)
            return &symbol;
    return nullptr;
}

const cTextFieldSymbol* cMovieLibrary::FindTextField(const std::string& id) const
{
    for (const cTextFieldSymbol& symbol : mTextFields)
        if (symbol.mId == id)
            return &symbol;
    return nullptr;
}

const cSpriteSymbol* cMovieLibrary::FindSprite(const std::string& id) const
{
    for (const cSpriteSymbol& symbol : mSprites)
        if (symbol.mId == id)
            return &symbol;
    return nullptr;
}

const cButtonSymbol* cMovieLibrary::FindButton(const std::string& id) const
{
    for (const cButtonSymbol& symbol : mButtons)
        if (symbol.mId == id)
            return &symbol;
    return nullptr;
}

// Covers what a sprite can place or a button can show. Bitmaps are left out on purpose of the
// check in Finish: they are used through fills, so placing a bitmap's id gives "no symbol".
bool cMovieLibrary::HasSymbol(const std::string& id) const
{
    return FindGraphic(id) || FindTextField(id) || FindSprite(id) || FindButton(id);
}

// Clears the definition first, then reads size bytes, which needn't end in a zero. True means that
// every line and the final checks passed; error is written only on failure and may be null.
bool cMovieDefinition::Parse(const char* bytes, size_t size, std::string* error)
{
    *this = cMovieDefinition{};
    const auto fail = [&](size_t line, const std::string& why) {
        *this = cMovieDefinition{};
        if (error)
            *error = line ? "line " + std::to_string(line) + ": " + why : why;
        return false;
    };
    if (!bytes || int64_t(size) > kMaxBytes)
        return fail(0, "not a movie of the kit (no text or too large)");
    size_t position = 0, lineNumber = 0;
    bool sawMagic = false;
    // Bound to mLibrary after the reset above, and living no longer than this call.
    cLibraryReader library(mLibrary);
    while (position < size)
    {
        const char* start = bytes + position;
        const void* feed = std::memchr(start, '\n', size - position);
        // The last line may lack its line feed; then the length runs to the end of the bytes. A
        // line feed at the very end doesn't make an extra empty line, as the loop stops at size.
        const size_t length = feed ? size_t(static_cast<const char*>(feed) - start) : size - position;
        position += length + (feed ? 1 : 0);
        ++lineNumber;
        // The carriage return of a CRLF ending is cut before anything else, or the first line
        // wouldn't match and names would end in a control character.
        std::string line(start, length);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.find('\0') != std::string::npos)
            return fail(lineNumber, "a zero byte");
        // The first line must be the magic line exactly, so not even a comment or blank line may
        // come before it.
        if (!sawMagic)
        {
            if (line == kMagic)
                mVersion = 1;
            else if (line == kMagic2)
                mVersion = 2;
            else
                return fail(lineNumber, std::string("the first line is not \"") + kMagic + "\" or \"" + kMagic2 + "\"");
            sawMagic = true;
            continue;
        }
        library.SetLine(lineNumber);
        // Comes before trimming and before the skip of empty and "#" lines, so a script keeps its
        // indentation, its blank lines and its "#" lines. Only "end script" closes it; an "end"
        // alone is script text.
        if (library.InScript())
        {
            const std::vector<std::string> words = Words(line);
            if (words.size() == 2 && words[0] == "end" && words[1] == "script")
            {
                std::string ignored;
                library.Inner({"end"}, line, ignored);
            }
            else
                library.ScriptLine(line);
            continue;
        }
        // Indentation is allowed in version 2 only. In version 1 an indented line gives an empty
        // first word and fails as an unknown item.
        if (mVersion == 2)
        {
            const size_t first = line.find_first_not_of(" \t");
            line = first == std::string::npos ? std::string() : line.substr(first);
        }
        if (line.empty() || line[0] == '#')
            continue;
        std::string problem;
        if (mVersion == 2)
        {
            // The line is trimmed and not empty at this point, so there is at least one word and
            // words[0] can be used here and in the reader.
            const std::vector<std::string> words = Words(line);
            if (library.InBlock())
            {
                if (!library.Inner(words, line, problem))
                    return fail(lineNumber, "unknown line \"" + words[0].substr(0, 32) + "\" in a block");
                if (!problem.empty())
                    return fail(lineNumber, problem);
                continue;
            }
            if (words[0] == "end")
                return fail(lineNumber, "an end without a block");
            if (library.Top(words, problem))
            {
                if (!problem.empty())
                    return fail(lineNumber, problem);
                continue;
            }
        }
        // Reached by version 1 lines and by version 2 lines that Top didn't claim, so both
        // versions can list functions, variables, fonts, shapes, texts and exports.
        std::string word, rest;
        SplitWord(line, word, rest);
        if (word == "function" || word == "variable" || word == "font")
        {
            if (!GoodName(rest))
                return fail(lineNumber, word + " without a good name");
            (word == "function" ? mFunctions : word == "variable" ? mVariables : mFonts).push_back(rest);
        }
        else if (word == "shape")
        {
            cShape shape;
            std::string edge[4], flags;
            // Takes one word per round off the front of rest. For "shape 0 0 100 50 vb Play
            // Button" the four edges are 0, 0, 100 and 50, rest is "vb Play Button", and the split
            // after the loop gives the flags "vb" and the name "Play Button". These splits take a
            // single blank, so two blanks in a row make an empty edge, which ReadEdge refuses.
            for (std::string& text : edge)
            {
                std::string next;
                SplitWord(rest, text, next);
                rest = next;
            }
            std::string name;
            SplitWord(rest, flags, name);
            if (!ReadEdge(edge[0], shape.mLeft) || !ReadEdge(edge[1], shape.mTop) || !ReadEdge(edge[2], shape.mRight) ||
                !ReadEdge(edge[3], shape.mBottom))
                return fail(lineNumber, "a shape needs four numbers");
            // Equal edges pass, so a shape may have no width or no height.
            if (shape.mRight < shape.mLeft || shape.mBottom < shape.mTop)
                return fail(lineNumber, "a shape's right or bottom edge lies before its left or top");
            // The flags may come in any order and together; "-" fills the place of an empty set,
            // so that the name after it is still found.
            if (flags.empty() || flags.find_first_not_of("vb-") != std::string::npos)
                return fail(lineNumber, "shape flags are \"v\", \"b\" or \"-\"");
            shape.mVisible = flags.find('v') != std::string::npos;
            shape.mButtonEvents = flags.find('b') != std::string::npos;
            if (!GoodName(name))
                return fail(lineNumber, "a shape without a good name");
            shape.mName = name;
            mShapes.push_back(shape);
        }
        else if (word == "text")
        {
            cMovieTextField field;
            // The name ends at the first blank and the source is the rest, so only the source can
            // hold blanks.
            if (!SplitWord(rest, field.mName, field.mImageSource) || !GoodName(field.mName) ||
                !GoodName(field.mImageSource))
                return fail(lineNumber, "a text field needs a name and a source");
            mTextFields.push_back(field);
        }
        else if (word == "export")
        {
            cMovieResource resource;
            std::string numbers[4];
            for (std::string& text : numbers)
            {
                std::string next;
                SplitWord(rest, text, next);
                rest = next;
            }
            if (!ReadCount(numbers[0], resource.mKind) || !ReadCount(numbers[1], resource.mUse) ||
                !ReadCount(numbers[2], resource.mWidth) || !ReadCount(numbers[3], resource.mHeight))
                return fail(lineNumber, "an export needs its kind, use, width and height");
            // After four numbers are taken off, the rest is the name, blanks included.
            if (!GoodName(rest))
                return fail(lineNumber, "an export without a good name");
            resource.mName = rest;
            mExports.push_back(resource);
        }
        else
            return fail(lineNumber, "unknown item \"" + word.substr(0, 32) + "\"");
    }
    // No line was read at all; a wrong first line has already failed inside the loop.
    if (!sawMagic)
        return fail(0, "an empty movie");
    if (library.InBlock())
        return fail(library.BlockLine(), library.InScript() ? "a script without its \"end script\""
                                                            : "a block without its \"end\"");
    std::string problem;
    size_t at = 0;
    // Also runs for version 1, where the library is empty and there is nothing to refuse.
    if (!library.Finish(problem, at))
        return fail(at, problem);
    return true;
}

bool cMovieDefinition::Read(IFile& file, std::string* error)
{
    // The size is checked before the buffer is made, so a huge file costs no memory. A negative
    // answer is handled the same way and would otherwise turn into an enormous size_t.
    const int32_t available = file.BytesAvailable();
    if (available < 0 || available > kMaxBytes)
    {
        *this = cMovieDefinition{};
        if (error)
            *error = "the movie file is too large";
        return false;
    }
    std::string bytes(size_t(available), '\0');
    const int32_t read = available ? file.Read(bytes.data(), available) : 0;
    // Cut to what really arrived, as the zeros left by a short read would be refused as zero
    // bytes. A failed read counts as no bytes, which Parse reports as an empty movie.
    bytes.resize(size_t(read < 0 ? 0 : read));
    return Parse(bytes.data(), bytes.size(), error);
}

bool cMovieDefinition::HasFunction(const std::string& name) const
{
    for (const std::string& function : mFunctions)
        if (function == name)
            return true;
    return false;
}

bool cMovieDefinition::HasVariable(const std::string& name) const
{
    for (const std::string& variable : mVariables)
        if (variable == name)
            return true;
    return false;
}

// Exports with the same name aren't refused by Parse, and the first one listed is found.
const cMovieResource* cMovieDefinition::FindExport(const std::string& name) const
{
    for (const cMovieResource& resource : mExports)
        if (resource.mName == name)
            return &resource;
    return nullptr;
}

bool LoadMovieDefinition(IFileOpener& opener, const char* url, cMovieDefinition& out, std::string* error)
{
    // Cleared here as well, since without a file Read isn't reached and out would keep an earlier
    // movie.
    out = cMovieDefinition{};
    IFile* file = url ? opener.OpenFile(url, kFileOpenRead) : nullptr;
    if (!file)
    {
        if (error)
            *error = std::string("no movie file ") + (url ? url : "(none)");
        return false;
    }
    // The result is held so that the file is released on success and failure alike. By then the
    // text has been copied into the definition, so nothing in out depends on the file.
    const bool read = out.Read(*file, error);
    file->Release();
    return read;
}

} // namespace FlashKit
