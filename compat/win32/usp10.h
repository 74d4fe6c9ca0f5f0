#pragma once
// The script itemising and breaking calls of the program (ScriptItemize, ScriptBreak),
// headless, over ICU: items are runs of one script (common and inherited characters join the
// run around them), soft breaks come from ICU's line iterator (its dictionaries break Thai,
// Lao, Khmer and Burmese words) and caret stops from its grapheme iterator. Every call is
// recorded, and tests can make a call fail (Usp10Layer below).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using HRESULT = int32_t;
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT E_INVALIDARG = HRESULT(0x80070057u);
inline constexpr HRESULT E_OUTOFMEMORY = HRESULT(0x8007000Eu);
inline constexpr HRESULT E_FAIL = HRESULT(0x80004005u);

struct SCRIPT_STATE
{
    uint16_t uBidiLevel : 5;
    uint16_t fOverrideDirection : 1;
    uint16_t fInhibitSymSwap : 1;
    uint16_t fCharShape : 1;
    uint16_t fDigitSubstitute : 1;
    uint16_t fInhibitLigate : 1;
    uint16_t fDisplayZWG : 1;
    uint16_t fArabicNumContext : 1;
    uint16_t fGcpClusters : 1;
    uint16_t fReserved : 1;
    uint16_t fEngineReserved : 2;
};

struct SCRIPT_ANALYSIS
{
    uint16_t eScript : 10; // here: the ICU script code of the run
    uint16_t fRTL : 1;
    uint16_t fLayoutRTL : 1;
    uint16_t fLinkBefore : 1;
    uint16_t fLinkAfter : 1;
    uint16_t fLogicalOrder : 1;
    uint16_t fNoGlyphIndex : 1;
    SCRIPT_STATE s;
};

struct SCRIPT_ITEM
{
    int32_t iCharPos;
    SCRIPT_ANALYSIS a;
};

struct SCRIPT_CONTROL
{
    uint32_t bits;
};

struct SCRIPT_LOGATTR
{
    uint8_t fSoftBreak : 1; // a line may break before this character
    uint8_t fWhiteSpace : 1;
    uint8_t fCharStop : 1;  // a caret may stand before this character
    uint8_t fWordStop : 1;
    uint8_t fInvalid : 1;
    uint8_t fReserved : 3;
};

// Splits text into items of one script: pItems receives up to maxItems items and one more
// that holds the end position; *itemCount the number of items. E_OUTOFMEMORY when maxItems
// items are too few, E_INVALIDARG for no text or no room.
HRESULT ScriptItemize(const char16_t* text, int32_t length, int32_t maxItems, const SCRIPT_CONTROL* control,
                      const SCRIPT_STATE* state, SCRIPT_ITEM* items, int32_t* itemCount);
// The logical attributes of length characters of one item.
HRESULT ScriptBreak(const char16_t* text, int32_t length, const SCRIPT_ANALYSIS* analysis, SCRIPT_LOGATTR* attributes);

namespace Usp10Layer {

// Empties the call log and clears the failures.
void Reset();
// The calls since the last Reset, e.g. "ScriptItemize(12,31)" (length, maximum items) and
// "ScriptBreak(12)". The text engine lays out text every frame: the log keeps the newest
// calls only (past kCallLogLimit the oldest half goes).
inline constexpr size_t kCallLogLimit = 4096;
std::vector<std::string> CallLog();
// ScriptItemize answers E_OUTOFMEMORY whenever it is given exactly maxItems items.
void FailItemizeWithMaxItems(int32_t maxItems);
// ScriptBreak answers E_FAIL.
void FailBreak(bool fail);

} // namespace Usp10Layer
