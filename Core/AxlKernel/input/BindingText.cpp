/*
 * Reads a text of key bindings line by line and fills a BindingTable from it. A Parser keeps one
 * token of lookahead: Advance reads it, ParseAll picks a line parser by it, and that parser stops
 * on the token that ends the line. Platform headers switch the following lines on or off, and
 * definitions name values for later lines. The first error ends the run, but what was added to the
 * table before it stays there.
 */
#include "Core/AxlKernel/input/BindingText.h"
#include "Core/AxlKernel/input/BindingTable.h"
#include "Core/AxlKernel/memory/FNV1Hash.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Zo::Input {

namespace {

struct NameValue
{
    const char* mName;
    int32_t mValue;
};

// FindBindingKeyName searches this table in halves with strcmp, so a name out of place may not be
// found: "button_10" has to stand before "button_2". Names are in lower case because the parser
// lowers identifiers before the lookup. Several names may share one id, as "enter" and "return"
// do.
constexpr NameValue kKeyNames[] = {
// The key names of binding texts, sorted by byte value.
// clang-format off
    {"\"", 222}, {"'", 222}, {"+", 187}, {",", 188}, {"-", 189}, {".", 190}, {"/", 191}, {":", 186}, {";", 186},
    {"<", 188}, {"=", 187}, {">", 190}, {"?", 191}, {"[", 219}, {"\\", 220}, {"]", 221}, {"_", 189}, {"`", 192},
    {"altkey", 18}, {"backspace", 8}, {"button_0", 2008}, {"button_1", 2009}, {"button_10", 2018},
    {"button_11", 2019}, {"button_12", 2020}, {"button_13", 2021}, {"button_14", 2022}, {"button_15", 2023},
    {"button_2", 2010}, {"button_3", 2011}, {"button_4", 2012}, {"button_5", 2013}, {"button_6", 2014},
    {"button_7", 2015}, {"button_8", 2016}, {"button_9", 2017}, {"button_down", 2015}, {"button_left", 2012},
    {"button_right", 2014}, {"button_stick0", 2022}, {"button_stick1", 2023}, {"button_up", 2013},
    {"capslock", 20}, {"character", 254}, {"controlkey", 17}, {"delete", 46}, {"down", 40}, {"end", 35},
    {"enter", 13}, {"escape", 27}, {"f1", 112}, {"f10", 121}, {"f11", 122}, {"f12", 123}, {"f13", 124},
    {"f14", 125}, {"f15", 126}, {"f16", 127}, {"f17", 128}, {"f18", 129}, {"f19", 130}, {"f2", 113},
    {"f20", 131}, {"f21", 132}, {"f22", 133}, {"f23", 134}, {"f24", 135}, {"f3", 114}, {"f4", 115}, {"f5", 116},
    {"f6", 117}, {"f7", 118}, {"f8", 119}, {"f9", 120}, {"gc_button_a", 2015}, {"gc_button_analog_a", 2022},
    {"gc_button_analog_b", 2023}, {"gc_button_b", 2012}, {"gc_button_down", 2011}, {"gc_button_l", 2016},
    {"gc_button_left", 2008}, {"gc_button_lefttrigger", 2018}, {"gc_button_r", 2017}, {"gc_button_right", 2010},
    {"gc_button_righttrigger", 2019}, {"gc_button_start", 2020}, {"gc_button_up", 2009}, {"gc_button_x", 2014},
    {"gc_button_y", 2013}, {"gc_button_z", 2021}, {"gc_stick_x", 2000}, {"gc_stick_y", 2001},
    {"gc_substick_x", 2002}, {"gc_substick_y", 2003}, {"help", 47}, {"home", 36}, {"insert", 45}, {"left", 37},
    {"mouse_button_left", 1000}, {"mouse_button_middle", 1001}, {"mouse_button_right", 1002},
    {"mouse_button_x1", 1003}, {"mouse_button_x2", 1004}, {"mouse_move", 1100}, {"mouse_wheel", 1101},
    {"numlock", 144}, {"numpad0", 96}, {"numpad1", 97}, {"numpad2", 98}, {"numpad3", 99}, {"numpad4", 100},
    {"numpad5", 101}, {"numpad6", 102}, {"numpad7", 103}, {"numpad8", 104}, {"numpad9", 105}, {"optionkey", 225},
    {"oskey", 91}, {"pagedown", 34}, {"pageup", 33}, {"pause", 19}, {"printscreen", 44},
    {"ps2_button_circle", 2014}, {"ps2_button_cross", 2015}, {"ps2_button_dpaddown", 2011},
    {"ps2_button_dpadleft", 2008}, {"ps2_button_dpadright", 2010}, {"ps2_button_dpadup", 2009},
    {"ps2_button_i", 2022}, {"ps2_button_j", 2023}, {"ps2_button_l1", 2018}, {"ps2_button_l2", 2016},
    {"ps2_button_l_down", 2011}, {"ps2_button_l_left", 2008}, {"ps2_button_l_right", 2010},
    {"ps2_button_l_up", 2009}, {"ps2_button_leftshoulder", 2018}, {"ps2_button_lefttrigger", 2016},
    {"ps2_button_r1", 2019}, {"ps2_button_r2", 2017}, {"ps2_button_rightshoulder", 2019},
    {"ps2_button_righttrigger", 2017}, {"ps2_button_select", 2021}, {"ps2_button_square", 2012},
    {"ps2_button_start", 2020}, {"ps2_button_triangle", 2013}, {"ps2_stick_lx", 2000}, {"ps2_stick_ly", 2001},
    {"ps2_stick_rx", 2002}, {"ps2_stick_ry", 2003}, {"ps3_button_circle", 2014}, {"ps3_button_cross", 2015},
    {"ps3_button_dpaddown", 2011}, {"ps3_button_dpadleft", 2008}, {"ps3_button_dpadright", 2010},
    {"ps3_button_dpadup", 2009}, {"ps3_button_i", 2022}, {"ps3_button_j", 2023}, {"ps3_button_l1", 2018},
    {"ps3_button_l2", 2020}, {"ps3_button_l_down", 2011}, {"ps3_button_l_left", 2008},
    {"ps3_button_l_right", 2010}, {"ps3_button_l_up", 2009}, {"ps3_button_leftshoulder", 2018},
    {"ps3_button_lefttrigger", 2020}, {"ps3_button_r1", 2019}, {"ps3_button_r2", 2021},
    {"ps3_button_rightshoulder", 2019}, {"ps3_button_righttrigger", 2021}, {"ps3_button_select", 2016},
    {"ps3_button_square", 2012}, {"ps3_button_start", 2017}, {"ps3_button_triangle", 2013},
    {"ps3_sensor_g", 2007}, {"ps3_sensor_x", 2004}, {"ps3_sensor_y", 2005}, {"ps3_sensor_z", 2006},
    {"ps3_stick_lx", 2000}, {"ps3_stick_ly", 2001}, {"ps3_stick_rx", 2002}, {"ps3_stick_ry", 2003},
    {"return", 13}, {"right", 39}, {"scrolllock", 145}, {"semicolon", 186}, {"shiftkey", 16}, {"space", 32},
    {"stick0", 2050}, {"stick1", 2051}, {"stick2", 2052}, {"stick3", 2053}, {"stick_l", 2050},
    {"stick_lx", 2000}, {"stick_ly", 2001}, {"stick_r", 2051}, {"stick_rx", 2002}, {"stick_ry", 2003},
    {"tab", 9}, {"up", 38}, {"win32_button_0", 2008}, {"win32_button_1", 2009}, {"win32_button_2", 2010},
    {"win32_button_3", 2011}, {"win32_button_4", 2012}, {"win32_button_5", 2013}, {"win32_button_6", 2014},
    {"win32_button_7", 2015}, {"win32_button_8", 2016}, {"win32_button_circle", 2009},
    {"win32_button_cross", 2010}, {"win32_button_i", 2018}, {"win32_button_j", 2019}, {"win32_button_l1", 2014},
    {"win32_button_l2", 2012}, {"win32_button_r1", 2015}, {"win32_button_r2", 2013},
    {"win32_button_select", 2017}, {"win32_button_square", 2011}, {"win32_button_start", 2016},
    {"win32_button_triangle", 2008}, {"win32_stick0_pov", 2006}, {"win32_stick0_x", 2000},
    {"win32_stick0_y", 2001}, {"win32_stick1_pov", 2007}, {"win32_stick1_x", 2002}, {"win32_stick1_y", 2003},
    {"win32_stick2_x", 2004}, {"win32_stick2_y", 2005}, {"win32_stickl_h", 2000}, {"win32_stickl_v", 2001},
    {"win32_stickpov_h", 2004}, {"win32_stickpov_v", 2005}, {"win32_stickr_h", 2002}, {"win32_stickr_v", 2003},
    {"xb_button_a", 2015}, {"xb_button_b", 2014}, {"xb_button_back", 2016}, {"xb_button_dpaddown", 2011},
    {"xb_button_dpadleft", 2008}, {"xb_button_dpadright", 2010}, {"xb_button_dpadup", 2009},
    {"xb_button_leftbutton", 2018}, {"xb_button_leftthumb", 2022}, {"xb_button_lefttrigger", 2020},
    {"xb_button_rightbutton", 2019}, {"xb_button_rightthumb", 2023}, {"xb_button_righttrigger", 2021},
    {"xb_button_start", 2017}, {"xb_button_x", 2012}, {"xb_button_y", 2013}, {"xb_thumb_lx", 2000},
    {"xb_thumb_ly", 2001}, {"xb_thumb_rx", 2002}, {"xb_thumb_ry", 2003}, {"xe_button_a", 2015},
    {"xe_button_b", 2014}, {"xe_button_back", 2016}, {"xe_button_dpaddown", 2011}, {"xe_button_dpadleft", 2008},
    {"xe_button_dpadright", 2010}, {"xe_button_dpadup", 2009}, {"xe_button_leftbutton", 2018},
    {"xe_button_leftshoulder", 2018}, {"xe_button_leftthumb", 2022}, {"xe_button_lefttrigger", 2020},
    {"xe_button_rightbutton", 2019}, {"xe_button_rightshoulder", 2019}, {"xe_button_rightthumb", 2023},
    {"xe_button_righttrigger", 2021}, {"xe_button_start", 2017}, {"xe_button_x", 2012}, {"xe_button_y", 2013},
    {"xe_thumb_lx", 2000}, {"xe_thumb_ly", 2001}, {"xe_thumb_rx", 2002}, {"xe_thumb_ry", 2003}, {"{", 219},
    {"|", 220}, {"}", 221}, {"~", 192},
    // clang-format on
};
// Has to be raised together with the table when names are added.
static_assert(sizeof kKeyNames / sizeof kKeyNames[0] == 281);

// What a modifier word adds to a binding: mMask selects the state bits to test and mValue holds
// what they are compared with, plus flags that describe the binding itself.
struct Modifier
{
    const char* mName;
    uint16_t mValue;
    uint16_t mMask;
};

// "shift" and "neg" are the same condition under two names. "cont" and "partial" have an empty
// mask: they set a flag in the value and test no state bit.
constexpr Modifier kModifiers[] = {
    {"alt", 0x0004, 0x0004},     {"any", 0xFFFF, 0x03FE}, {"cont", 0x0400, 0},    {"control", 0x0002, 0x0002},
    {"neg", 0x0001, 0x0001},     {"os", 0x0010, 0x0010},  {"partial", 0x2000, 0}, {"pos", 0x0001, 0},
    {"shift", 0x0001, 0x0001},
};

// Used after the word "numpad", where the same text means another key: "+" is 107 here but 187 in
// the main table. The search is linear, so the order does not matter.
constexpr NameValue kNumpadNames[] = {
    {"*", 106}, {"+", 107}, {"-", 109}, {".", 110}, {"/", 111}, {"0", 96},  {"1", 97},
    {"2", 98},  {"3", 99},  {"4", 100}, {"5", 101}, {"6", 102}, {"7", 103}, {"8", 104},
    {"9", 105}, {"center", 12}, {"enter", 14}, {"return", 14},
};

// mName is compared without regard to case, while mShort is compared as it stands and so must be
// in lower case, like the identifiers of the text.
struct Platform
{
    const char* mName;
    const char* mShort;
};

constexpr Platform kPlatforms[] = {
    {"XBox", "xb"}, {"Xenon", "xe"}, {"PS2", "ps2"}, {"PS3", "ps3"},
    {"GameCube", "gc"}, {"Windows", "win32"}, {"Wii", "wii"},
};

// Folds case through ToLowerAscii one character at a time, so texts of different length can be
// refused at once.
bool EqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Zo::StdC::ToLowerAscii(a[i]) != Zo::StdC::ToLowerAscii(b[i]))
            return false;
    return true;
}

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// Bytes from 0x80 up fail whether char is signed or not: they are either negative or above 0x7F.
// The space fails too, but Advance has skipped blanks before asking.
bool IsPrintable(char c) { return c > ' ' && c < 0x7F; }

template <size_t N>
const NameValue* FindName(const NameValue (&table)[N], std::string_view name)
{
    for (const NameValue& entry : table)
        if (name == entry.mName)
            return &entry;
    return nullptr;
}

const Modifier* FindModifier(std::string_view name)
{
    for (const Modifier& modifier : kModifiers)
        if (name == modifier.mName)
            return &modifier;
    return nullptr;
}

// Comments are reported as EndOfLine as well, so several of these can follow one another; ParseAll
// passes over them.
enum class TokenKind
{
    End,
    EndOfLine,
    Identifier,
    Number,
    Punctuation,
};

struct Token
{
    TokenKind mKind = TokenKind::End;
    std::string mText; // identifiers lowered; numbers as written; punctuation the character
    // Set for Number tokens; 0 for the other kinds.
    uint32_t mNumber = 0;
    char mCharacter = 0;

    bool Is(char c) const { return mKind == TokenKind::Punctuation && mCharacter == c; }
    // End counts too, so the last line needs no line break.
    bool EndsLine() const { return mKind == TokenKind::EndOfLine || mKind == TokenKind::End; }
};

// Serves one text: position, symbols and the first error live as long as the object. It refers to
// the table, text and platform name without copying them, so these must outlive it.
class Parser
{
public:
    // A null platform becomes an empty name, which no header entry can equal; then "all" is the
    // one entry that switches a section on.
    Parser(BindingTable& table, const char* text, const char* end, const char* platform)
        : mTable(table), mPos(text), mEnd(end), mPlatform(platform ? platform : ""),
          mShort(GetPlatformShortName(platform))
    {
    }

    // Returns the number of bindings added, not counting chords and definitions, or -1 after an
    // error even when earlier lines did add bindings.
    int32_t Run(BindingParseError* error)
    {
        const bool ok = ParseAll();
        if (error)
        {
            error->mLine = ok ? 0 : mTokenLine;
            error->mMessage = ok ? "" : mMessage;
        }
        return ok ? mAdded : -1;
    }

private:
    bool Fail(const char* message)
    {
        // Keeps the first message. The constant false result lets callers fail and return in one
        // statement.
        if (!mFailed)
        {
            mFailed = true;
            mMessage = message;
        }
        return false;
    }

    // Reads the next token into mToken; false (with the error set) on a bad character.
    bool Advance()
    {
        mToken = Token{};
        for (;;)
        {
            while (mPos < mEnd && (*mPos == ' ' || *mPos == '\t'))
                ++mPos;
            // Taken after the blanks but before a line break raises mLine, so the token that ends
            // a line still belongs to that line and errors name the right one.
            mTokenLine = mLine;
            if (mPos >= mEnd)
            {
                mToken.mKind = TokenKind::End;
                return true;
            }
            const char c = *mPos;
            if (c == '\r' || c == '\n')
            {
                ++mPos;
                // CR LF is one line end; a CR or an LF alone counts as one too.
                if (c == '\r' && mPos < mEnd && *mPos == '\n')
                    ++mPos;
                ++mLine;
                mToken.mKind = TokenKind::EndOfLine;
                return true;
            }
            // Tested before punctuation, so "//" cannot be read as two '/' keys; a single '/'
            // still reaches the punctuation case.
            if (c == '/' && mPos + 1 < mEnd && mPos[1] == '/')
            {
                while (mPos < mEnd && *mPos != '\r' && *mPos != '\n')
                    ++mPos;
                mToken.mKind = TokenKind::EndOfLine; // the line end itself follows as another
                return true;
            }
            if (c == '/' && mPos + 1 < mEnd && mPos[1] == '*')
            {
                mPos += 2;
                while (mPos < mEnd && !(*mPos == '*' && mPos + 1 < mEnd && mPos[1] == '/'))
                {
                    // Counts a CR LF pair once, at its LF, to keep later error lines correct.
                    if (*mPos == '\n' || (*mPos == '\r' && !(mPos + 1 < mEnd && mPos[1] == '\n')))
                        ++mLine;
                    ++mPos;
                }
                // A comment that is never closed runs to the end of the text without an error.
                mPos = mPos < mEnd ? mPos + 2 : mEnd;
                // The comment ends the line even when it closes in the middle of one: a binding
                // cannot continue behind it, and what follows is parsed as a new line.
                mToken.mKind = TokenKind::EndOfLine;
                return true;
            }
            // The underscore starts an identifier, so the "_" key arrives in ReadKey as an
            // identifier and is found by name.
            if (IsLetter(c) || c == '_')
            {
                while (mPos < mEnd && (IsLetter(*mPos) || IsDigit(*mPos) || *mPos == '_'))
                    mToken.mText += Zo::StdC::ToLowerAscii(*mPos++);
                mToken.mKind = TokenKind::Identifier;
                return true;
            }
            if (IsDigit(c))
                return ReadNumber();
            if (!IsPrintable(c))
                return Fail("a character that is not printable");
            ++mPos;
            mToken.mKind = TokenKind::Punctuation;
            mToken.mCharacter = c;
            mToken.mText.assign(1, c);
            return true;
        }
    }

    // Reads decimal or, after 0x, hexadecimal digits. The range is checked after each digit, so
    // the 64-bit value cannot overflow however long the number is. "0x1F" goes 1, then 1 * 16 + 15
    // = 31. A leading zero does not mean octal: "010" is ten.
    bool ReadNumber()
    {
        const char* start = mPos;
        uint64_t value = 0;
        if (*mPos == '0' && mPos + 1 < mEnd && (mPos[1] == 'x' || mPos[1] == 'X'))
        {
            mPos += 2;
            const char* digits = mPos;
            for (; mPos < mEnd; ++mPos)
            {
                const char c = Zo::StdC::ToLowerAscii(*mPos);
                const int digit = IsDigit(c) ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : -1;
                if (digit < 0)
                    break;
                value = value * 16 + uint64_t(digit);
                if (value > 0xFFFFFFFFu)
                    return Fail("a number beyond 32 bits");
            }
            if (mPos == digits)
                return Fail("a hexadecimal number without digits");
        }
        else
        {
            for (; mPos < mEnd && IsDigit(*mPos); ++mPos)
            {
                value = value * 10 + uint64_t(*mPos - '0');
                if (value > 0xFFFFFFFFu)
                    return Fail("a number beyond 32 bits");
            }
        }
        mToken.mKind = TokenKind::Number;
        mToken.mNumber = uint32_t(value);
        // The text as written is kept because ReadKey treats "5" and "0x5" differently.
        mToken.mText.assign(start, mPos);
        return true;
    }

    // The text after an opening double quote up to the closing one, hashed.
    bool ReadQuoted(uint32_t& hash)
    {
        // Reads characters straight from the text instead of tokens, so blanks, case and "//"
        // inside the quotes survive. This works because the opening quote is the current token and
        // nothing beyond it has been read.
        std::string text;
        for (;;)
        {
            if (mPos >= mEnd)
                return Fail("a quoted text without its closing quote");
            const char c = *mPos++;
            if (c == '"')
                break;
            if (c == '\r' || c == '\n' || c == '\0')
                return Fail("a line that ends inside a quoted text");
            if (c != '\\')
            {
                text += c;
                continue;
            }
            if (mPos >= mEnd)
                return Fail("a quoted text without its closing quote");
            const char e = *mPos++;
            switch (e)
            {
            // Adds a real zero byte, which counts in the hash because the length is passed with
            // the text.
            case '0': text += '\0'; break;
            case '\\': text += '\\'; break;
            case 'b': text += '\b'; break;
            case 'f': text += '\f'; break;
            case 'n': text += '\n'; break;
            case 'r': text += '\r'; break;
            case 't': text += '\t'; break;
            case 'v': text += '\v'; break;
            case '\r':
            case '\n':
            case '\0':
                return Fail("a line that ends inside a quoted text");
            // An unknown escape keeps its backslash, so \q adds two characters. An escaped double
            // quote lands here as well: it adds the backslash and the quote and does not end the
            // text.
            default:
                text += '\\';
                text += e;
                break;
            }
        }
        hash = Zo::StdC::FNV1Hash(text.data(), text.size());
        return true;
    }

    // A number, a symbol or (with quoted allowed) a quoted text; the token after it is read.
    bool ReadValue(uint32_t& value, bool quotedAllowed)
    {
        if (mToken.mKind == TokenKind::Number)
            value = mToken.mNumber;
        else if (mToken.mKind == TokenKind::Identifier)
        {
            // Symbols must be defined further up in the text, in a section that was switched on;
            // definitions in skipped sections are not stored.
            const auto symbol = mSymbols.find(mToken.mText);
            if (symbol == mSymbols.end())
                return Fail("an undefined symbol");
            value = symbol->second;
        }
        else if (quotedAllowed && mToken.Is('"'))
        {
            // Leaves the position just behind the closing quote, where the Advance below goes on.
            if (!ReadQuoted(value))
                return false;
        }
        else
            return Fail("a number, symbol or quoted text was expected");
        return Advance();
    }

    // Checks without reading on; the loop in ParseAll consumes the line end.
    bool ExpectLineEnd()
    {
        if (!mToken.EndsLine())
            return Fail("the line should end here");
        return true;
    }

    // Chooses the line's parser by its first token. Each of them returns with a token that ends
    // the line, or false, so the loop always resumes at a line boundary.
    bool ParseAll()
    {
        if (!Advance())
            return false;
        while (mToken.mKind != TokenKind::End)
        {
            if (mToken.mKind == TokenKind::EndOfLine)
            {
                if (!Advance())
                    return false;
                continue;
            }
            bool ok;
            // Tested before mActive, as a skipped section could otherwise never be ended by the
            // next header. It also means that a line beginning with '[' is a header, so a binding
            // for that key cannot start with the character itself.
            if (mToken.Is('['))
                ok = ParseHeader();
            else if (!mActive)
                ok = SkipLine();
            else if (mToken.Is('#'))
                ok = ParseDefinition();
            else if (mToken.Is('('))
                ok = ParseChord();
            else
                ok = ParseBinding();
            if (!ok)
                return false;
        }
        return true;
    }

    // Skipped lines are still split into tokens, so an unprintable character or a number beyond 32
    // bits is an error there too.
    bool SkipLine()
    {
        while (!mToken.EndsLine())
            if (!Advance())
                return false;
        return true;
    }

    // Reads a list such as "[PS3, Xenon]" and switches the following lines on when one entry fits
    // the platform. With the platform "Windows" both "[windows]" and "[win32]" fit. A number is
    // accepted as an entry so that it need not begin with a letter.
    bool ParseHeader()
    {
        bool active = false;
        if (!Advance())
            return false;
        for (;;)
        {
            if (mToken.mKind != TokenKind::Identifier && mToken.mKind != TokenKind::Number)
                return Fail("a platform name was expected");
            // A reference into the current token, valid until the next Advance replaces it; the
            // comparison has to come first.
            const std::string& name = mToken.mText;
            if (EqualsNoCase(name, mPlatform) || (*mShort && name == mShort) || name == "all")
                active = true;
            if (!Advance())
                return false;
            if (mToken.Is(']'))
                break;
            if (!mToken.Is(','))
                return Fail("',' or ']' was expected");
            if (!Advance())
                return false;
        }
        if (!Advance())
            return false;
        // Replaces the previous state, so sections do not nest: each header decides alone for the
        // lines up to the next one.
        mActive = active;
        return ExpectLineEnd();
    }

    bool ParseDefinition()
    {
        if (!Advance())
            return false;
        if (mToken.mKind != TokenKind::Identifier || mToken.mText != "define")
            return Fail("'define' was expected");
        if (!Advance())
            return false;
        if (mToken.mKind != TokenKind::Identifier)
            return Fail("a symbol name was expected");
        // Copied, because Advance resets the token that holds the name.
        const std::string name = mToken.mText;
        if (!Advance())
            return false;
        uint32_t value = 0;
        if (!ReadValue(value, true))
            return false;
        // A later definition replaces the earlier one, and lines already parsed keep the old
        // value. Names were lowered by Advance, so "Jump" and "JUMP" are the same symbol.
        mSymbols[name] = value;
        return ExpectLineEnd();
    }

    // Reads a line such as "(1, 2) = 7": the members 1 and 2 are commands of existing bindings,
    // and 7 becomes the chord's id, which is also stored as the extra of those bindings.
    bool ParseChord()
    {
        uint32_t members[BindingTable::kMaxChordMembers] = {};
        size_t count = 0;
        if (!Advance())
            return false;
        for (;;)
        {
            // Checked before the next value is stored, which keeps the writes inside the array of
            // four.
            if (count == BindingTable::kMaxChordMembers)
                return Fail("a chord has at most four members");
            if (!ReadValue(members[count++], false))
                return false;
            if (mToken.Is(')'))
                break;
            if (!mToken.Is(','))
                return Fail("',' or ')' was expected");
            if (!Advance())
                return false;
        }
        if (!Advance())
            return false;
        if (!mToken.Is('='))
            return Fail("'=' was expected");
        if (!Advance())
            return false;
        uint32_t command = 0;
        if (!ReadValue(command, true))
            return false;
        mTable.AddChord(command, members, count);
        for (size_t i = 0; i < count; ++i)
        {
            // The member's binding must already be in the table, from an earlier line or from
            // before this parse. When several bindings share the command, the first in the table's
            // current order gets the chord id.
            Binding* binding = mTable.FindByCommand(int32_t(members[i]));
            if (!binding)
                return Fail("a chord member that no binding has as its command");
            binding->mExtra = command;
        }
        return ExpectLineEnd();
    }

    // Tries the forms in a fixed order: keypad name, single letter or digit, symbol, key name,
    // number, punctuation. The order decides what an ambiguous text means.
    bool ReadKey(uint32_t& key)
    {
        if (mToken.mKind == TokenKind::Identifier && mToken.mText == "numpad")
        {
            if (!Advance())
                return false;
            // The token's text serves identifiers, digits and punctuation alike, so "numpad 5"
            // gives 101 and "numpad +" gives 107.
            const NameValue* entry = mToken.EndsLine() ? nullptr : FindName(kNumpadNames, mToken.mText);
            if (!entry)
                return Fail("an unknown numeric-keypad key");
            key = uint32_t(entry->mValue);
            return Advance();
        }
        // A single character stands for the key with its upper-case code: "a" gives 65 and "5"
        // gives 53. This comes before the symbols, so a symbol named by one letter is not used as
        // a key. To mean the id 5 itself, write "0x5", whose text is longer than one character.
        if ((mToken.mKind == TokenKind::Identifier && mToken.mText.size() == 1 && IsLetter(mToken.mText[0])) ||
            (mToken.mKind == TokenKind::Number && mToken.mText.size() == 1))
        {
            key = uint32_t(static_cast<unsigned char>(Zo::StdC::ToUpperAscii(mToken.mText[0])));
            return Advance();
        }
        if (mToken.mKind == TokenKind::Identifier)
        {
            // Symbols come before the built-in names, so a definition can give a key name another
            // id.
            const auto symbol = mSymbols.find(mToken.mText);
            if (symbol != mSymbols.end())
                key = symbol->second;
            else if (const int32_t id = FindBindingKeyName(mToken.mText.c_str()); id >= 0)
                key = uint32_t(id);
            else if (const int32_t platformId =
                         *mShort ? FindBindingKeyName((mToken.mText + "_" + mShort).c_str()) : -1;
                     platformId >= 0)
                key = uint32_t(platformId);
            else
                return Fail("an unknown key name");
            return Advance();
        }
        if (mToken.mKind == TokenKind::Number)
        {
            // A number of more than one character is the input id itself: "32" is the same key as
            // "space".
            key = mToken.mNumber;
            return Advance();
        }
        if (mToken.mKind == TokenKind::Punctuation)
        {
            // Even '=' works as a key: in "= = 5" the first one is taken here and the second is
            // the separator ParseBinding asks for.
            const int32_t id = FindBindingKeyName(mToken.mText.c_str());
            if (id < 0)
                return Fail("an unknown key name");
            key = uint32_t(id);
            return Advance();
        }
        return Fail("a key was expected");
    }

    // Reads modifiers, a key, '=' and a command. "shift a = 5" gives value 1, mask 1, input id 65
    // and command 5.
    bool ParseBinding()
    {
        Binding binding{0, 0, 0, 0, 0};
        // The first identifier that is not a modifier is left for ReadKey. Modifier words
        // therefore cannot name keys; the keys themselves are called "shiftkey", "controlkey" and
        // "altkey".
        while (mToken.mKind == TokenKind::Identifier)
        {
            const Modifier* modifier = FindModifier(mToken.mText);
            if (!modifier)
                break;
            // The bits are combined, so modifiers can stand in any order: "control shift" and
            // "shift control" both give value 3 and mask 3.
            binding.mValue |= modifier->mValue;
            binding.mMask |= modifier->mMask;
            if (!Advance())
                return false;
        }
        if (!ReadKey(binding.mInputId))
            return false;
        if (!mToken.Is('='))
            return Fail("'=' was expected");
        if (!Advance())
            return false;
        // The minus sign becomes a flag and the command stays as written: "cont a = -12" gives
        // value 0x0400 | 0x0800 = 0x0C00 and command 12.
        if (mToken.Is('-'))
        {
            binding.mValue |= kBindingNegated;
            if (!Advance())
                return false;
        }
        uint32_t command = 0;
        if (!ReadValue(command, true))
            return false;
        binding.mCommand = int32_t(command);
        // Checked before the binding is added, so a line with something left over at its end adds
        // nothing.
        if (!ExpectLineEnd())
            return false;
        mTable.AddBinding(binding);
        ++mAdded;
        return true;
    }

    BindingTable& mTable;
    // The first character after the current token; ReadQuoted depends on this.
    const char* mPos;
    const char* mEnd;
    std::string_view mPlatform;
    // Empty, not null, when the platform is missing or unknown, so reading its first character is
    // allowed.
    const char* mShort;
    Token mToken;
    // The line at mPos, which may already be one beyond mTokenLine.
    int32_t mLine = 1;
    int32_t mTokenLine = 1; // the line the current token began on
    // Starts true, so lines before the first header count for each platform.
    bool mActive = true;
    bool mFailed = false;
    // Points at string literals, so it stays valid after the parser is gone.
    const char* mMessage = "";
    int32_t mAdded = 0;
    std::unordered_map<std::string, uint32_t> mSymbols;
};

} // namespace

// Returns -1 for null and for unknown names. The comparison respects case, so a direct caller has
// to pass the name in lower case.
int32_t FindBindingKeyName(const char* name)
{
    if (!name)
        return -1;
    const auto end = std::end(kKeyNames);
    // Finds the first entry not less than the name. That can be a different name or the end of the
    // table, hence both tests in the return.
    const auto it = std::lower_bound(std::begin(kKeyNames), end, name,
                                     [](const NameValue& entry, const char* n) { return std::strcmp(entry.mName, n) < 0; });
    return it != end && std::strcmp(it->mName, name) == 0 ? it->mValue : -1;
}

// Never returns null: a missing or unknown platform gives an empty text, which the parser tests by
// its first character.
const char* GetPlatformShortName(const char* platform)
{
    if (!platform)
        return "";
    for (const Platform& entry : kPlatforms)
        if (EqualsNoCase(platform, entry.mName))
            return entry.mShort;
    return "";
}

int32_t ParseBindingText(BindingTable& table, const char* text, uint32_t length, const char* platform,
                         BindingParseError* error)
{
    if (!text)
    {
        if (error)
        {
            error->mLine = 0;
            error->mMessage = "no text";
        }
        return -1;
    }
    // A length of 0 means the text ends at its zero byte; with any other length the text needs
    // none.
    const char* end = text + (length ? length : std::strlen(text));
    return Parser(table, text, end, platform).Run(error);
}

} // namespace Zo::Input
