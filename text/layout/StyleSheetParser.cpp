/*
 * Reads a style sheet by recursive descent with one token of lookahead and hands the finished
 * styles to the style manager. Scan turns characters into the current token, Accept moves past it,
 * and the Read methods test mTokenType to choose what to read next. Parse loops over ReadRule,
 * which fills a TextStyle one ReadDeclaration at a time; the color, length, size, family and
 * effect readers do the work for single values. All of them share the cursor and token fields, so
 * a reader must leave the first token it did not use as the current one.
 */
#include "text/layout/StyleSheetParser.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/text/HexDigit.h"
#include "text/layout/StyleManager.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

namespace ZoText {

namespace {

// The value is a float so that one table type serves unit factors, point sizes and the small whole
// numbers stored in the style's fields, which a float holds exactly.
struct Keyword
{
    const char* mName;
    float mValue;
};

// Folds ASCII letters only and does not depend on the locale.
char Fold(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool EqualNoCase(const std::string& a, const char* b)
{
    const size_t n = std::strlen(b);
    if (a.size() != n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (Fold(a[i]) != Fold(b[i]))
            return false;
    return true;
}

// The array is taken by reference so that its length is deduced. The search is linear, so a table
// need not be sorted; the result points into the table, or is null when no name matches.
template <size_t N>
const Keyword* Find(const Keyword (&table)[N], const std::string& word)
{
    for (const Keyword& k : table)
        if (EqualNoCase(word, k.mName))
            return &k;
    return nullptr;
}

// Only ASCII letters count, so a byte above 0x7F cannot be part of an identifier and has to stand
// inside a quoted string.
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHex(char c) { return Zo::HexDigitValue(uint8_t(c)) >= 0; }

double ToDouble(const std::string& text)
{
    // std::from_chars takes a leading minus but no plus, so the plus is stepped over. Text that
    // gives no number leaves the value at 0.
    const char* begin = text.data();
    if (!text.empty() && text[0] == '+')
        ++begin;
    double value = 0.0;
    std::from_chars(begin, text.data() + text.size(), value);
    return value;
}

// A whole number of a token (decimal with sign, or hex digits); false when it does not fit.
bool ToId(const std::string& text, bool hex, uint32_t& out)
{
    const char* begin = text.data();
    if (!hex && !text.empty() && text[0] == '+')
        ++begin;
    // The scanner has already dropped the 0x prefix, which from_chars would not accept. Reading
    // into 64 bits lets a value such as 0x100000000 be seen as too large instead of being cut to
    // 0.
    if (hex) {
        uint64_t value = 0;
        const auto r = std::from_chars(begin, text.data() + text.size(), value, 16);
        out = uint32_t(value);
        return r.ec == std::errc() && value <= 0xFFFFFFFFu;
    }
    // Both the signed and the unsigned 32-bit ranges are accepted, and a negative number wraps: -5
    // gives 0xFFFFFFFB, while 4294967296 is refused.
    int64_t value = 0;
    const auto r = std::from_chars(begin, text.data() + text.size(), value, 10);
    out = uint32_t(value);
    return r.ec == std::errc() && value >= -int64_t(0x80000000) && value <= int64_t(0xFFFFFFFF);
}

// Factors to points: an inch is 72, so a centimetre is 72 / 2.54 = 28.3464. A pixel counts as one
// point.
constexpr Keyword kUnits[] = {{"cm", 28.3464f}, {"in", 72.0f}, {"mm", 2.83464f},
                              {"pc", 12.0f},    {"pt", 1.0f},  {"px", 1.0f}};
// The sizes are steps of 1.15 around medium: 12 * 1.15 = 13.8 for large, 13.8 * 1.15 = 15.87 for
// x-large, and 12 / 1.15 = 10.434783 for small. The words "larger" and "smaller" in ReadFontSize
// use the same step.
constexpr Keyword kSizes[] = {{"large", 13.8f},        {"medium", 12.0f},    {"small", 10.434783f},
                              {"x-large", 15.87f},     {"x-small", 9.073725f}, {"xx-large", 18.2505f},
                              {"xx-small", 7.890195f}};
constexpr Keyword kDigits[] = {{"context", 1}, {"national", 3}, {"none", 0}, {"traditional", 4}, {"western", 2}};
constexpr Keyword kEmphasisPosition[] = {{"after", 1}, {"before", 0}};
constexpr Keyword kEmphasisStyle[] = {{"accent", 1}, {"circle", 3}, {"disc", 4}, {"dot", 2}, {"none", 0}};
constexpr Keyword kSmooth[] = {{"always", 1}, {"auto", 0}, {"never", 0}};
constexpr Keyword kFontStyle[] = {{"italic", 2}, {"normal", 0}, {"oblique", 1}};
constexpr Keyword kVariant[] = {{"normal", 0}, {"small-caps", 1}};
constexpr Keyword kWeight[] = {{"bold", 700}, {"bolder", 900}, {"lighter", 100}, {"normal", 400}};
constexpr Keyword kPassword[] = {{"none", 0}, {"password", 1}};
constexpr Keyword kAlign[] = {{"center", 1}, {"justify", 3}, {"left", 0}, {"right", 2}};
constexpr Keyword kDecoration[] = {{"line-through", 4}, {"none", 0}, {"overline", 2}, {"underline", 1}};
constexpr Keyword kJustify[] = {{"distribute", 2}, {"inter-cluster", 4}, {"inter-ideograph", 1},
                                {"inter-word", 0}, {"kashida", 5},       {"newspaper", 3}};
constexpr Keyword kOverflow[] = {{"clip", 1}, {"ellipsis", 2}, {"none", 0}};
constexpr Keyword kVAlign[] = {{"bottom", 2}, {"middle", 1}, {"top", 0}};
constexpr Keyword kWrap[] = {{"emergency", 4}, {"hard-wrap", 3}, {"no-wrap", 0}, {"normal", 1},
                             {"nowrap", 0},    {"soft-wrap", 2}, {"wrap", 1}};
constexpr Keyword kEffects[] = {{"depressed", 4}, {"none", 0}, {"outline", 1}, {"raised", 3}, {"shadow", 2}};

enum class Property
{
    kBackgroundColor, kColor, kDigitSubstitution, kFont, kFontEffect, kEmphasisPosition, kEmphasisStyle,
    kFontFamily, kFontSize, kFontSmooth, kFontStretch, kFontStyle, kFontVariant, kFontWeight, kLetterSpacing,
    kLineSpacing, kPasswordMode, kTextAlign, kTextDecoration, kTextJustify, kTextOverflow, kTextVAlign,
    kVerticalAlign, kWhitespace, kWordSpacing, kWrapOption, kWritingMode,
};

constexpr struct
{
    const char* mName;
    Property mProperty;
} kProperties[] = {
    {"background-color", Property::kBackgroundColor},
    {"color", Property::kColor},
    {"digit-substitution", Property::kDigitSubstitution},
    {"font", Property::kFont},
    {"font-effect", Property::kFontEffect},
    {"font-emphasis-position", Property::kEmphasisPosition},
    {"font-emphasis-style", Property::kEmphasisStyle},
    {"font-family", Property::kFontFamily},
    {"font-size", Property::kFontSize},
    {"font-smooth", Property::kFontSmooth},
    {"font-stretch", Property::kFontStretch},
    {"font-style", Property::kFontStyle},
    {"font-variant", Property::kFontVariant},
    {"font-weight", Property::kFontWeight},
    {"letter-spacing", Property::kLetterSpacing},
    {"line-spacing", Property::kLineSpacing},
    {"password-mode", Property::kPasswordMode},
    {"text-align", Property::kTextAlign},
    {"text-decoration", Property::kTextDecoration},
    {"text-justify", Property::kTextJustify},
    {"text-overflow-mode", Property::kTextOverflow},
    {"text-valign", Property::kTextVAlign},
    {"vertical-align", Property::kVerticalAlign},
    {"whitespace", Property::kWhitespace},
    {"word-spacing", Property::kWordSpacing},
    {"wrap-option", Property::kWrapOption},
    {"writing-mode", Property::kWritingMode},
};

} // namespace

// A null end makes the text empty. The body scans the first token, because Parse looks at
// mTokenType before it accepts anything.
StyleSheetParser::StyleSheetParser(StyleManager* manager, const char* begin, const char* end)
    : mCursor(begin), mEnd(end ? end : begin), mLineStart(begin), mStyleManager(manager), mTokenLineStart(begin),
      mTokenStart(begin)
{
    mStyleIds.reserve(16);
    Scan();
}

// Every error replaces mLastError, but only those passed as counted raise mErrorCount. The errors
// after which ReadRule gives up are not counted.
void StyleSheetParser::Report(uint32_t code, bool counted)
{
    mLastError = code;
    if (counted)
        ++mErrorCount;
    if (mErrorCallback)
        mErrorCallback(code, mTokenLine, mErrorContext);
}

// Moves past a line end at p (CR, LF or CR LF) and counts it; false when p holds none.
bool StyleSheetParser::NewLineAt(const char*& p)
{
    if (p >= mEnd || (*p != '\r' && *p != '\n'))
        return false;
    // CR LF is one line end, so the CR is stepped over first and the pair adds 1 to mLine. The
    // pointer is a reference, which lets callers pass mCursor and have it moved.
    if (*p == '\r' && p + 1 < mEnd && p[1] == '\n')
        ++p;
    ++p;
    ++mLine;
    mLineStart = p;
    return true;
}

// Replaces the current token with the next one. White space and comments are skipped first, then
// the first character picks the kind. The stored text leaves out quotes and the 0x prefix, so
// callers tell "12" from "0x12" by the token type alone.
void StyleSheetParser::Scan()
{
    mTokenText.clear();
    mTokenStart = mCursor;
    mTokenLine = mLine;
    mTokenLineStart = mLineStart;
    for (;;) {
        if (mCursor >= mEnd)
            break;
        const char c = *mCursor;
        if (NewLineAt(mCursor))
            continue;
        if (c == ' ' || c == '\t' || c == '\v' || c == '\f') {
            ++mCursor;
            continue;
        }
        if (c == '/' && mCursor + 1 < mEnd && mCursor[1] == '/') {
            mCursor += 2;
            // The loop stops in front of the line end so that NewLineAt can count it.
            while (mCursor < mEnd && *mCursor != '\r' && *mCursor != '\n')
                ++mCursor;
            NewLineAt(mCursor);
            continue;
        }
        if (c == '/' && mCursor + 1 < mEnd && mCursor[1] == '*') {
            mCursor += 2;
            while (mCursor < mEnd && !(*mCursor == '*' && mCursor + 1 < mEnd && mCursor[1] == '/'))
                if (!NewLineAt(mCursor))
                    ++mCursor;
            mCursor = mCursor < mEnd ? mCursor + 2 : mEnd;
            continue;
        }
        break;
    }
    if (mCursor >= mEnd) {
        mTokenType = kTokenEnd;
        return;
    }
    char c = *mCursor;
    // A hyphen is allowed inside a word, which makes "font-size" a single token, but not as its
    // first character.
    if (IsLetter(c) || c == '_') {
        while (mCursor < mEnd && (IsLetter(*mCursor) || IsDigit(*mCursor) || *mCursor == '_' || *mCursor == '-'))
            mTokenText.push_back(*mCursor++);
        mTokenType = kTokenIdentifier;
        return;
    }
    if (c == '+' || c == '-') {
        mTokenText.push_back(c);
        ++mCursor;
        mTokenType = kTokenError;
    }
    if (mCursor < mEnd && IsDigit(*mCursor)) {
        mTokenText.push_back(*mCursor++);
        // The comparison covers the whole text, sign included, so only an unsigned 0 can open a
        // hex number. "0x" without digits is an error token.
        if (mTokenText == "0" && mCursor < mEnd && (*mCursor == 'x' || *mCursor == 'X')) {
            mTokenText.clear();
            ++mCursor;
            while (mCursor < mEnd && IsHex(*mCursor))
                mTokenText.push_back(*mCursor++);
            mTokenType = mTokenText.empty() ? kTokenError : kTokenHexInteger;
            return;
        }
        while (mCursor < mEnd && IsDigit(*mCursor))
            mTokenText.push_back(*mCursor++);
        mTokenType = kTokenInteger;
        // The point turns an integer into a number token, so "12" and "12." have different types.
        // A number has to start with a digit: in ".5" the point is an invalid character.
        if (mCursor < mEnd && *mCursor == '.') {
            mTokenText.push_back(*mCursor++);
            while (mCursor < mEnd && IsDigit(*mCursor))
                mTokenText.push_back(*mCursor++);
            mTokenType = kTokenNumber;
        }
        return;
    }
    // A string runs to the next quote of the same kind, so "it's" in double quotes keeps its
    // apostrophe. There are no escape sequences.
    for (const char quote : {'"', '\''}) {
        if (mCursor < mEnd && *mCursor == quote) {
            const char* start = ++mCursor;
            while (mCursor < mEnd && *mCursor != quote)
                ++mCursor;
            if (mCursor < mEnd) {
                mTokenText.assign(start, mCursor);
                ++mCursor;
                mTokenType = kTokenString;
                return;
            }
            mTokenText.assign(start, mCursor);
            Report(kStyleErrorUnterminatedString, false);
            mTokenType = kTokenError;
        }
    }
    // The character is consumed even when it turns out to be invalid, so every scan moves on until
    // the end of the text.
    c = mCursor < mEnd ? *mCursor++ : '\0';
    mTokenText.push_back(c);
    static const char kPunctuation[] = "#@:;(){},+%";
    // This list runs parallel to kPunctuation and must keep its order: ';' stands at index 3 there
    // and kTokenSemicolon at index 3 here.
    static const TokenType kTypes[] = {kTokenHash,       kTokenAt,        kTokenColon,      kTokenSemicolon,
                                       kTokenOpenParen,  kTokenCloseParen, kTokenOpenBrace, kTokenCloseBrace,
                                       kTokenComma,      kTokenPlus,      kTokenPercent};
    // strchr would also find the terminating zero of the list, whose index lies past the end of
    // kTypes. The range test keeps a zero byte of the sheet away from it.
    const char* found = c >= 0x20 && c <= 0x7E ? std::strchr(kPunctuation, c) : nullptr;
    if (!found || c == '\0') {
        Report(kStyleErrorInvalidCharacter, false);
        mTokenType = kTokenError;
        return;
    }
    mTokenType = kTypes[found - kPunctuation];
}

void StyleSheetParser::Accept()
{
    // The swap hands the accepted text to mPrevTokenText without a copy; Scan then clears the
    // string that came back. Callers therefore accept first and read mPrevTokenText afterwards,
    // before the next Accept.
    std::swap(mTokenText, mPrevTokenText);
    Scan();
}

void StyleSheetParser::SkipStatement()
{
    // A closing brace ends the block it stands in: skipping past it would swallow the next rule.
    if (mTokenType == kTokenCloseBrace)
        return;
    // mCursor already stands behind the current token. If that token is the semicolon, the
    // statement has ended and searching further would drop the next one.
    if (mTokenType != kTokenSemicolon) {
        // The search runs over raw characters, not tokens. A semicolon is consumed, but a closing
        // brace is left to become the next token, so that ReadRule sees the end of its block.
        while (mCursor < mEnd && *mCursor != ';' && *mCursor != '}')
            if (!NewLineAt(mCursor))
                ++mCursor;
        if (mCursor < mEnd && *mCursor == ';')
            ++mCursor;
    }
    Scan();
}

// Without a style manager the rules are still read, so at-rules and errors reach their handlers,
// but nothing is stored. A name enters mStyleIds only after its style was added, so a base named
// in a rule has to come earlier in the sheet.
bool StyleSheetParser::Parse()
{
    while (mTokenType != kTokenEnd) {
        std::string name;
        uint32_t id = StyleManager::kChooseId;
        TextStyle style;
        if (!ReadRule(name, id, style))
            return false;
        if (!mStyleManager)
            continue;
        const uint32_t used = mStyleManager->AddStyle(id, style);
        if (!name.empty() && used != StyleManager::kChooseId)
            mStyleIds[name] = used;
    }
    return true;
}

// Reads the at-rules in front of a rule and then the rule itself. The results are the name (empty
// if there is none), the id (unchanged if none is given) and the style with its base applied.
// False ends the whole parse.
bool StyleSheetParser::ReadRule(std::string& name, uint32_t& id, TextStyle& style)
{
    while (mTokenType == kTokenAt) {
        Accept();
        std::vector<std::u16string> words;
        size_t used = 0;
        while (mTokenType != kTokenSemicolon) {
            if (mTokenType != kTokenIdentifier && mTokenType != kTokenString) {
                Report(kStyleErrorBadAtRule, false);
                return false;
            }
            Accept();
            // At most 16 words are kept, and 256 characters with one terminator counted for each
            // word. A word that does not fit is read and dropped, and a shorter one after it may
            // still fit.
            if (used + mPrevTokenText.size() + 1 <= 256 && words.size() < 16) {
                words.emplace_back(mPrevTokenText.begin(), mPrevTokenText.end());
                // Where char is signed, a byte such as 0xE9 widens to 0xFFE9; the mask brings it
                // back to 0x00E9.
                for (char16_t& unit : words.back())
                    unit = char16_t(static_cast<unsigned char>(unit & 0xFF));
                used += mPrevTokenText.size() + 1;
            }
        }
        Accept();
        if (mAtRuleCallback) {
            // The pointers are collected only when the list of words is complete, because a
            // growing vector may move its strings. They end with this block, so a handler that
            // wants to keep a word has to copy it.
            std::vector<const char16_t*> pointers;
            for (const std::u16string& word : words)
                pointers.push_back(word.c_str());
            mAtRuleCallback(uint32_t(pointers.size()), pointers.data(), mAtRuleContext);
        }
    }
    name.clear();
    // An id is read only in parentheses behind a name. A rule without one keeps kChooseId from
    // Parse, and AddStyle then picks the id.
    if (mTokenType == kTokenIdentifier || mTokenType == kTokenString) {
        Accept();
        name = mPrevTokenText.substr(0, 31);
        if (mTokenType == kTokenOpenParen) {
            Accept();
            const bool number = mTokenType == kTokenInteger || mTokenType == kTokenHexInteger;
            if (!number || !ToId(mTokenText, mTokenType == kTokenHexInteger, id)) {
                Report(kStyleErrorBadStyleId, false);
                return false;
            }
            Accept();
            if (mTokenType != kTokenCloseParen) {
                Report(kStyleErrorBadStyleId, false);
                return false;
            }
            Accept();
        }
    }
    // The declarations change a copy. The base is copied over the defaults first and each property
    // then overrides it, so a later change to the base does not reach this style.
    style = TextStyle{};
    if (mTokenType == kTokenColon) {
        Accept();
        if (mTokenType == kTokenIdentifier || mTokenType == kTokenString) {
            // Style names are compared exactly, unlike property names and table keywords, which
            // ignore case.
            const auto found = mStyleIds.find(mTokenText);
            if (found == mStyleIds.end() || !mStyleManager || !mStyleManager->GetStyle(found->second, &style)) {
                Report(kStyleErrorUnknownBaseStyle, false);
                return false;
            }
            Accept();
        } else if (mTokenType == kTokenInteger || mTokenType == kTokenHexInteger) {
            uint32_t base = 0;
            if (!ToId(mTokenText, mTokenType == kTokenHexInteger, base) || !mStyleManager ||
                !mStyleManager->GetStyle(base, &style)) {
                Report(kStyleErrorUnknownBaseStyle, false);
                return false;
            }
            Accept();
        }
    }
    if (mTokenType != kTokenOpenBrace) {
        // Running out of text here is not reported. A sheet that ends with an at-rule comes this
        // way, and Parse returns false without a call to the error handler.
        if (mTokenType != kTokenEnd)
            Report(kStyleErrorExpectedBlock, false);
        return false;
    }
    Accept();
    for (;;) {
        if (mTokenType == kTokenCloseBrace) {
            Accept();
            return true;
        }
        if (mTokenType == kTokenEnd) {
            Report(kStyleErrorBadDeclaration, false);
            return false;
        }
        if (ReadDeclaration(style)) {
            // The semicolon is optional in front of the closing brace. That brace stays the
            // current token, and the top of the loop accepts it.
            if (mTokenType == kTokenSemicolon) {
                Accept();
                continue;
            }
            if (mTokenType == kTokenCloseBrace)
                continue;
        }
        Report(kStyleErrorBadDeclaration, true);
        SkipStatement();
    }
}

// On true the value has been read and the current token is the one behind it; ReadRule checks that
// it ends the declaration. On false that token may stand anywhere in the value, and fields set
// before the failure keep their new values.
bool StyleSheetParser::ReadDeclaration(TextStyle& style)
{
    const Property* property = nullptr;
    if (mTokenType == kTokenIdentifier)
        for (const auto& entry : kProperties)
            if (EqualNoCase(mTokenText, entry.mName))
                property = &entry.mProperty;
    if (!property) {
        Report(kStyleErrorUnknownProperty, true);
        return false;
    }
    Accept();
    if (mTokenType != kTokenColon)
        return true;
    Accept();
    // Looks the current word up and stores its value in the field's own type. A miss changes
    // neither the field nor the token, so several tables can be tried in turn on the same word.
    const auto keyword = [this](const auto& table, auto& field) {
        if (mTokenType != kTokenIdentifier)
            return false;
        const Keyword* k = Find(table, mTokenText);
        if (!k)
            return false;
        field = static_cast<std::remove_reference_t<decltype(field)>>(k->mValue);
        Accept();
        return true;
    };
    switch (*property) {
    case Property::kBackgroundColor: return ReadColor(style.mBackgroundColor);
    case Property::kColor: return ReadColor(style.mColor);
    case Property::kDigitSubstitution: return keyword(kDigits, style.mDigitSubstitution);
    case Property::kFont: {
        // The words may come in any order, and the first table that knows a word takes it, so
        // "normal" goes to the style. In "italic bold 12pt Arial", italic sets mStyle to 2 and
        // bold sets mWeight to 700; the number ends the loop and is read as the size, which is
        // required, and the rest is the family list.
        while (mTokenType == kTokenIdentifier &&
               (keyword(kFontStyle, style.mStyle) || keyword(kVariant, style.mVariant) ||
                keyword(kWeight, style.mWeight))) {
        }
        if (!ReadFontSize(style))
            return false;
        ReadFamilies(style);
        return true;
    }
    case Property::kFontEffect: return ReadEffect(style);
    case Property::kEmphasisPosition: return keyword(kEmphasisPosition, style.mEmphasisPosition);
    case Property::kEmphasisStyle: return keyword(kEmphasisStyle, style.mEmphasisStyle);
    case Property::kFontFamily: ReadFamilies(style); return true;
    case Property::kFontSize: return ReadFontSize(style);
    case Property::kFontSmooth: return keyword(kSmooth, style.mSmooth);
    case Property::kFontStretch: return ReadLength(style.mStretch, 1.0f);
    case Property::kFontStyle: return keyword(kFontStyle, style.mStyle);
    case Property::kFontVariant: return keyword(kVariant, style.mVariant);
    case Property::kFontWeight:
        // A number is stored as it stands, with no range check; otherwise the word has to be in
        // the weight table.
        if (IsNumber()) {
            style.mWeight = float(ToDouble(mTokenText));
            Accept();
            return true;
        }
        return keyword(kWeight, style.mWeight);
    case Property::kLetterSpacing: return ReadLength(style.mLetterSpacing, 0.0f);
    case Property::kLineSpacing: return ReadLength(style.mLineSpacing, 0.0f);
    case Property::kPasswordMode: return keyword(kPassword, style.mPasswordMode);
    case Property::kTextAlign: return keyword(kAlign, style.mTextAlign);
    case Property::kTextDecoration: {
        uint32_t value = 0;
        // The values are bits that add to what the style already has, inherited ones included.
        // "underline overline" on a plain style gives 1 | 2 = 3, while "none underline" clears
        // first and gives 1.
        while (keyword(kDecoration, value))
            style.mDecoration = value == 0 ? 0 : style.mDecoration | value;
        return true;
    }
    case Property::kTextJustify: return keyword(kJustify, style.mJustify);
    case Property::kTextOverflow: return keyword(kOverflow, style.mOverflow);
    case Property::kTextVAlign:
    case Property::kVerticalAlign: return keyword(kVAlign, style.mVAlign);
    case Property::kWhitespace:
    case Property::kWrapOption: return keyword(kWrap, style.mWrap);
    case Property::kWordSpacing: return ReadLength(style.mWordSpacing, 0.0f);
    case Property::kWritingMode: return false;
    }
    return false;
}

bool StyleSheetParser::ReadColor(uint32_t& out)
{
    if (mTokenType == kTokenHash) {
        // The digits are taken straight from the characters behind '#', because Scan would split
        // "12ab34" into the integer 12 and a word. They are copied before Scan clears mTokenText.
        mTokenText.clear();
        while (mCursor < mEnd && IsHex(*mCursor) && mTokenText.size() < 8)
            mTokenText.push_back(*mCursor++);
        const std::string digits = mTokenText;
        Scan();
        uint32_t v = 0;
        for (char c : digits)
            v = v << 4 | uint32_t(Zo::HexDigitValue(uint8_t(c)));
        // Doubles a hex digit, so 8 becomes 0x88 and F becomes 0xFF. "#f80" therefore gives
        // 0xFFFF8800, with full alpha added, and "#8f80" gives 0x88FF8800.
        const auto twice = [](uint32_t nibble) { return nibble << 4 | nibble; };
        switch (digits.size()) {
        case 8: out = v; return true;
        case 6: out = 0xFF000000u | v; return true;
        case 4:
            out = twice(v >> 12) << 24 | twice((v >> 8) & 15) << 16 | twice((v >> 4) & 15) << 8 | twice(v & 15);
            return true;
        case 3: out = 0xFF000000u | twice(v >> 8) << 16 | twice((v >> 4) & 15) << 8 | twice(v & 15); return true;
        default: Report(kStyleErrorBadColor, true); return false;
        }
    }
    if (IsWord("rgb")) {
        Accept();
        if (mTokenType == kTokenOpenParen) {
            Accept();
            float components[3] = {};
            uint32_t count = 0;
            while (IsNumber()) {
                // Single precision, so that 100% is 255.
                float value = float(ToDouble(mTokenText));
                Accept();
                if (mTokenType == kTokenPercent) {
                    value *= 2.55f;
                    Accept();
                }
                if (count < 3)
                    components[count] = value;
                // Counting goes on past the third component, without storing it, so that a fourth
                // one makes the test below fail.
                ++count;
                if (mTokenType != kTokenComma)
                    break;
                Accept();
            }
            if (count == 3 && mTokenType == kTokenCloseParen) {
                Accept();
                uint32_t rgb = 0xFF000000u;
                for (uint32_t i = 0; i < 3; ++i) {
                    // Clamping comes before the conversion, which drops the fraction. In rgb(50%,
                    // 0, 300) the parts become 127, 0 and 255, and the result is 0xFF7F00FF.
                    const float c = std::isnan(components[i]) ? 0.0f : std::clamp(components[i], 0.0f, 255.0f);
                    rgb |= uint32_t(c) << (16 - 8 * i);
                }
                out = rgb;
                return true;
            }
        }
    }
    Report(kStyleErrorBadColor, true);
    return false;
}

// The second parameter is the value that the word "normal" stands for: 1 for the stretch, 12 for
// the size and 0 for the spacings. A false return has consumed nothing, which lets ReadFontSize go
// on to its own words.
bool StyleSheetParser::ReadLength(float& out, float normal)
{
    if (IsWord("normal")) {
        out = normal;
        Accept();
        return true;
    }
    if (!IsNumber())
        return false;
    double value = ToDouble(mTokenText);
    Accept();
    // The unit is optional, and a word that is not a unit stays the current token for the caller.
    // "10mm" gives 28.3464, and a plain "10" stays 10.
    if (mTokenType == kTokenIdentifier)
        if (const Keyword* unit = Find(kUnits, mTokenText)) {
            value *= unit->mValue;
            Accept();
        }
    out = float(value);
    return true;
}

bool StyleSheetParser::ReadFontSize(TextStyle& style)
{
    if (ReadLength(style.mSize, 12.0f))
        return true;
    if (mTokenType != kTokenIdentifier)
        return false;
    if (const Keyword* size = Find(kSizes, mTokenText)) {
        style.mSize = size->mValue;
        Accept();
        return true;
    }
    if (mTokenText == "larger" || mTokenText == "smaller") {
        // The factor applies to the size the style has at this point, from its base or an earlier
        // declaration: "larger" turns 12 into 13.8, and "smaller" takes 13.8 back to about 12.
        style.mSize *= mTokenText == "larger" ? 1.15f : 0.86956525f;
        Accept();
        return true;
    }
    return false;
}

// Reads a comma-separated list that replaces the inherited one. An unquoted family is a single
// word, so a name with spaces needs quotes. Families beyond kFamilyCount are read but not stored,
// and a name is cut to leave room for its terminator.
void StyleSheetParser::ReadFamilies(TextStyle& style)
{
    uint32_t count = 0;
    while (mTokenType == kTokenIdentifier || mTokenType == kTokenString) {
        Accept();
        if (count < TextStyle::kFamilyCount) {
            // Bytes widen one to one, zero bytes of the text included.
            const size_t n = std::min<size_t>(mPrevTokenText.size(), TextStyle::kFamilyLength - 1);
            for (size_t i = 0; i < n; ++i)
                style.mFamilyNames[count][i] = char16_t(static_cast<unsigned char>(mPrevTokenText[i]));
            style.mFamilyNames[count][n] = 0;
        }
        ++count;
        if (mTokenType != kTokenComma)
            break;
        Accept();
    }
    // Slots without a new name are emptied, or families of the base style would remain behind the
    // new ones.
    for (uint32_t i = std::min(count, TextStyle::kFamilyCount); i < TextStyle::kFamilyCount; ++i)
        style.mFamilyNames[i][0] = 0;
}

bool StyleSheetParser::ReadEffect(TextStyle& style)
{
    if (IsWord("none")) {
        Accept();
        return true;
    }
    // Both words accept a quoted name, whose hash is stored as the effect; only effectID also
    // accepts the number itself.
    if (IsWord("effectID") || IsWord("effectName")) {
        const bool byId = mTokenText == "effectID";
        Accept();
        if (mTokenType == kTokenString) {
            style.mEffect = Zo::StdC::FNV1Hash(mTokenText.data(), mTokenText.size(), 0x811c9dc5u);
            Accept();
            return true;
        }
        if (byId && (mTokenType == kTokenInteger || mTokenType == kTokenHexInteger)) {
            uint32_t id = 0;
            if (!ToId(mTokenText, mTokenType == kTokenHexInteger, id))
                return false;
            style.mEffect = id;
            Accept();
            return true;
        }
        return false;
    }
    if (mTokenType != kTokenIdentifier)
        return false;
    const Keyword* effect = Find(kEffects, mTokenText);
    if (!effect)
        return false;
    Accept();
    style.mEffect = uint32_t(effect->mValue);
    // A built-in effect is followed by two numbers and two colors, with no commas between them.
    // "shadow 2 3 #80000000 #000" sets the effect to 2, the parameters to 2 and 3, and the colors
    // to 0x80000000 and 0xFF000000.
    for (float* param : {&style.mEffectParam1, &style.mEffectParam2}) {
        if (!IsNumber())
            return false;
        *param = float(ToDouble(mTokenText));
        Accept();
    }
    if (!ReadColor(style.mEffectColor1) || !ReadColor(style.mEffectColor2))
        return false;
    // Raised (3) and depressed (4) need a third color, and without it the declaration fails.
    if (style.mEffect == 3 || style.mEffect == 4)
        return ReadColor(style.mEffectColor3);
    return true;
}

} // namespace ZoText
