#pragma once
// cLocalizedAssetString: a user-visible text named by (string-table id, string id). The text
// comes from the string table of the current locale, "***" when none is found; texts with
// ~tokens~ are detokenized when shown. A literal text set with copy lives in the literal pool.

#include <cstdint>
#include <string>

class cStringTable;
class cStringDetokenizer;

class cLocalizedAssetString
{
public:
    static constexpr uint32_t kEmptyTextId = 0xFFFFFFFEu;
    static constexpr uint32_t kNoId = 0xFFFFFFFFu;
    // The text shown while none is found.
    static constexpr char16_t kPlaceholder[] = u"***";

    cLocalizedAssetString();
    cLocalizedAssetString(uint32_t tableId, uint32_t stringId, const char16_t* literal = nullptr);
    cLocalizedAssetString(const cLocalizedAssetString& other);
    cLocalizedAssetString& operator=(const cLocalizedAssetString& other);
    ~cLocalizedAssetString();

    // Shows the text of stringId from the table tableId (loaded through the resource manager
    // when it is not the one held). True when a table is held and the text was found.
    bool Set(uint32_t tableId, uint32_t stringId, const char16_t* literal = nullptr);
    // Set from a pair {table id, string id}.
    bool SetFromPair(const uint32_t (&pair)[2]) { return Set(pair[0], pair[1]); }
    // Shows text (with copy: a pooled private copy; else the caller keeps it alive). Returns
    // whether the text has tokens.
    bool SetText(const char16_t* text, bool copy);
    // Shows text and returns its id in the table tableId; kNoId without a table or match.
    uint32_t SetByText(uint32_t tableId, const char16_t* text);
    // The text to show.
    const char16_t* GetText();

    bool HasTokens() const { return mHasTokens; }
    // The text as set, before detokenizing.
    const char16_t* GetSourceText() const { return mText; }
    cStringTable* GetTable() const { return mTable; }
    uint32_t GetPoolId() const { return mPoolId; }

    // The detokenizer's write-back: the owned text becomes the final text.
    std::u16string& TakeOwnedTextForFinal();

    // The process-wide colourise flag: table texts are shown with a leading U+FFFF.
    static void SetLocalizedTextColorize(bool colorize);
    // The detokenizer of the string manager (null: texts are shown as they stand).
    static void SetDetokenizer(cStringDetokenizer* detokenizer);
    static cStringDetokenizer* GetDetokenizer();

private:
    void SetTable(cStringTable* table);
    // Holds the table tableId unless it is held already.
    void LoadTable(uint32_t tableId, uint32_t stringId);

    cStringTable* mTable = nullptr;
    std::u16string* mOwnedText = nullptr;
    const char16_t* mText;
    uint32_t mPoolId = 0;
    bool mHasTokens = false;
    bool mOwnedTextFinal = false;
};
