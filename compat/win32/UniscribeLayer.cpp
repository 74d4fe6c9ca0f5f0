/*
 * Answers ScriptItemize and ScriptBreak with ICU: the first cuts a text into runs of one script,
 * the second marks where lines, characters and words may break. Both log the call, refuse bad
 * arguments and check the scripted failures before any ICU work. The log and the failure settings
 * share one state and one lock that is not recursive, so Log has to let go of it before the
 * failure check takes it.
 */
#include "compat/win32/usp10.h"
#include "compat/CallLogTrim.h"

#include <unicode/ubrk.h>
#include <unicode/uscript.h>
#include <unicode/utf16.h>

#include <cstring>
#include <mutex>

namespace {

struct LayerState
{
    std::mutex mLock;
    std::vector<std::string> mLog;
    // Compared with the caller's maxItems; -1 matches no call, since a maxItems below 2 is refused
    // earlier.
    int32_t mFailItemizeMax = -1;
    bool mFailBreak = false;
};

LayerState& State()
{
    static LayerState state;
    return state;
}

void Log(std::string text)
{
    LayerState& s = State();
    std::lock_guard<std::mutex> lock(s.mLock);
    compat::TrimCallLog(s.mLog, Usp10Layer::kCallLogLimit);
    s.mLog.push_back(std::move(text));
}

UScriptCode ScriptOf(const char16_t* text, int32_t length, int32_t& i)
{
    UChar32 c;
    // Moves i past the whole character, by 2 for a surrogate pair, which is how the loop in
    // ScriptItemize advances and why a run cannot start inside a pair.
    U16_NEXT(text, i, length, c);
    UErrorCode error = U_ZERO_ERROR;
    const UScriptCode script = uscript_getScript(c, &error);
    return U_FAILURE(error) ? USCRIPT_COMMON : script;
}

// Every boundary of an ICU iterator of kind over the text, as flags set in the attributes.
bool MarkBoundaries(UBreakIteratorType kind, const char16_t* text, int32_t length, SCRIPT_LOGATTR* attributes,
                    int which)
{
    UErrorCode error = U_ZERO_ERROR;
    UBreakIterator* it = ubrk_open(kind, "th", reinterpret_cast<const UChar*>(text), length, &error);
    if (U_FAILURE(error) || it == nullptr)
        return false;
    for (int32_t b = ubrk_first(it); b != UBRK_DONE; b = ubrk_next(it))
    {
        // ICU reports both ends of the text as boundaries too. ScriptBreak marks position 0
        // itself, and length lies one past the last attribute.
        if (b <= 0 || b >= length)
            continue;
        if (which == 0)
            attributes[b].fSoftBreak = 1;
        else if (which == 1)
            attributes[b].fCharStop = 1;
        else
            attributes[b].fWordStop = 1;
    }
    ubrk_close(it);
    return true;
}

} // namespace

HRESULT ScriptItemize(const char16_t* text, int32_t length, int32_t maxItems, const SCRIPT_CONTROL* /*control*/,
                      const SCRIPT_STATE* state, SCRIPT_ITEM* items, int32_t* itemCount)
{
    Log("ScriptItemize(" + std::to_string(length) + "," + std::to_string(maxItems) + ")");
    if (text == nullptr || length <= 0 || items == nullptr || maxItems < 2)
        return E_INVALIDARG;
    {
        LayerState& s = State();
        std::lock_guard<std::mutex> lock(s.mLock);
        if (s.mFailItemizeMax == maxItems)
            return E_OUTOFMEMORY;
    }
    // With room to spare, "1 aก" goes like this: "1" opens item 0 as common, the space joins it,
    // "a" turns it Latin, and the Thai letter opens item 1 at position 3. The closing entry gets
    // position 4 and the count is 2.
    int32_t count = 0;
    UScriptCode current = USCRIPT_INVALID_CODE;
    for (int32_t i = 0; i < length;)
    {
        const int32_t start = i;
        UScriptCode script = ScriptOf(text, length, i);
        const bool neutral = script == USCRIPT_COMMON || script == USCRIPT_INHERITED;
        if (count > 0 && (neutral || script == current))
            continue;
        if (count > 0 && current == USCRIPT_COMMON && !neutral)
        {
            // The neutral run so far takes the first real script after it.
            current = script;
            items[count - 1].a.eScript = uint16_t(script);
            continue;
        }
        if (count == maxItems)
            return E_OUTOFMEMORY;
        SCRIPT_ITEM& item = items[count++];
        std::memset(&item, 0, sizeof item);
        item.iCharPos = start;
        // Inherited is stored as common, so the check for a leading neutral run has one value to
        // compare with.
        item.a.eScript = uint16_t(neutral ? USCRIPT_COMMON : script);
        if (state != nullptr)
            item.a.s = *state;
        current = neutral ? USCRIPT_COMMON : script;
    }
    // The closing entry holds the text's length, so each run ends where the next entry starts;
    // itemCount leaves it out.
    std::memset(&items[count], 0, sizeof(SCRIPT_ITEM));
    items[count].iCharPos = length;
    if (itemCount != nullptr)
        *itemCount = count;
    return S_OK;
}

HRESULT ScriptBreak(const char16_t* text, int32_t length, const SCRIPT_ANALYSIS* analysis, SCRIPT_LOGATTR* attributes)
{
    Log("ScriptBreak(" + std::to_string(length) + ")");
    if (text == nullptr || length <= 0 || analysis == nullptr || attributes == nullptr)
        return E_INVALIDARG;
    {
        LayerState& s = State();
        std::lock_guard<std::mutex> lock(s.mLock);
        if (s.mFailBreak)
            return E_FAIL;
    }
    // Cleared first because MarkBoundaries only sets bits and never takes one away.
    std::memset(attributes, 0, size_t(length) * sizeof(SCRIPT_LOGATTR));
    attributes[0].fCharStop = 1;
    attributes[0].fWordStop = 1;
    // Each pass sets its own flag, so their order does not affect the result. If an iterator
    // cannot be opened, the attributes keep what the earlier passes marked.
    if (!MarkBoundaries(UBRK_LINE, text, length, attributes, 0) ||
        !MarkBoundaries(UBRK_CHARACTER, text, length, attributes, 1) ||
        !MarkBoundaries(UBRK_WORD, text, length, attributes, 2))
        return E_FAIL;
    for (int32_t i = 0; i < length; ++i)
    {
        const char16_t c = text[i];
        attributes[i].fWhiteSpace = c == u' ' || c == u'\t' || c == 0x00A0 || c == 0x3000 || (c >= 0x2000 && c <= 0x200A);
    }
    return S_OK;
}

namespace Usp10Layer {

void Reset()
{
    LayerState& s = State();
    std::lock_guard<std::mutex> lock(s.mLock);
    s.mLog.clear();
    s.mFailItemizeMax = -1;
    s.mFailBreak = false;
}

std::vector<std::string> CallLog()
{
    LayerState& s = State();
    std::lock_guard<std::mutex> lock(s.mLock);
    return s.mLog;
}

void FailItemizeWithMaxItems(int32_t maxItems)
{
    LayerState& s = State();
    std::lock_guard<std::mutex> lock(s.mLock);
    // Stays in force until it is changed or Reset. Only an exact match fails: with 16 set, a call
    // with 16 items gets E_OUTOFMEMORY and a retry with 32 goes on to the real work.
    s.mFailItemizeMax = maxItems;
}

void FailBreak(bool fail)
{
    LayerState& s = State();
    std::lock_guard<std::mutex> lock(s.mLock);
    s.mFailBreak = fail;
}

} // namespace Usp10Layer
