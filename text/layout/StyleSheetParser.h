#pragma once
// The style-sheet language that fills the style manager: rules of the form
//   name(id) : base { property: value; ... }
// where the id (decimal or 0x hex), the base (a style of this sheet by name, or any style by
// id) and the name are optional; "@word 'text';" rules go to the caller's handler (the game
// UI loads font files with them). Lengths are in points ("cm", "in", "mm", "pc", "pt", "px"),
// colours #RGB, #ARGB, #RRGGBB, #AARRGGBB or rgb(r, g, b) with optional percentages. Comments
// are // to the end of the line and /* ... */. The text is 8-bit and need not be terminated.
//
// Errors go to the error handler with the token's line and stay in mLastError; reading goes
// on after a bad declaration (mErrorCount counts those) and stops at a bad rule.

#include "text/layout/TextStyle.h"

#include <cstdint>
#include <string>
#include <unordered_map>

namespace ZoText {

class StyleManager;

enum StyleSheetError : uint32_t
{
    kStyleErrorInvalidCharacter = 0x2600001,
    kStyleErrorExpectedBlock = 0x2600002,
    kStyleErrorUnterminatedString = 0x2600003,
    kStyleErrorBadColor = 0x2600004,
    kStyleErrorBadStyleId = 0x2600005,
    kStyleErrorUnknownBaseStyle = 0x2600006,
    kStyleErrorBadAtRule = 0x2600007,
    kStyleErrorUnknownProperty = 0x2600008,
    kStyleErrorBadDeclaration = 0x2600009,
};

class StyleSheetParser
{
public:
    enum TokenType : int32_t
    {
        kTokenEnd = 0,
        kTokenError = 1,
        kTokenIdentifier = 3,
        kTokenInteger = 4,
        kTokenHexInteger = 5,
        kTokenNumber = 6,
        kTokenString = 7,
        kTokenHash = 8,
        kTokenAt = 9,
        kTokenColon = 10,
        kTokenSemicolon = 11,
        kTokenOpenParen = 12,
        kTokenCloseParen = 13,
        kTokenOpenBrace = 14,
        kTokenCloseBrace = 15,
        kTokenComma = 16,
        kTokenPlus = 17,
        kTokenPercent = 18,
    };
    using AtRuleCallback = void (*)(uint32_t wordCount, const char16_t* const* words, void* context);
    using ErrorCallback = void (*)(uint32_t code, uint32_t line, void* context);

    StyleSheetParser(StyleManager* manager, const char* begin, const char* end);

    // Reads every rule; false as soon as a rule fails (earlier rules stay added).
    bool Parse();

    const char* mCursor;
    const char* mEnd;
    const char* mLineStart;
    uint32_t mLine = 1;
    std::string mTokenText;
    StyleManager* mStyleManager;
    TokenType mTokenType = kTokenEnd;
    uint32_t mTokenLine = 1;
    const char* mTokenLineStart;
    const char* mTokenStart;
    std::string mPrevTokenText;
    std::unordered_map<std::string, uint32_t> mStyleIds;
    AtRuleCallback mAtRuleCallback = nullptr;
    void* mAtRuleContext = nullptr;
    ErrorCallback mErrorCallback = nullptr;
    void* mErrorContext = nullptr;
    uint32_t mLastError = 0;
    uint32_t mErrorCount = 0;

private:
    void Scan();
    void Accept();
    void SkipStatement();
    void Report(uint32_t code, bool counted);
    bool NewLineAt(const char*& p);
    bool ReadRule(std::string& name, uint32_t& id, TextStyle& style);
    bool ReadDeclaration(TextStyle& style);
    bool ReadColor(uint32_t& out);
    bool ReadLength(float& out, float normal);
    bool ReadFontSize(TextStyle& style);
    void ReadFamilies(TextStyle& style);
    bool ReadEffect(TextStyle& style);
    bool IsNumber() const { return mTokenType == kTokenInteger || mTokenType == kTokenNumber; }
    bool IsWord(const char* word) const { return mTokenType == kTokenIdentifier && mTokenText == word; }
};

} // namespace ZoText
