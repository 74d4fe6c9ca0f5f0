#pragma once
// cEditorNameDetokenizer: fills the ~tokens~ of editor texts (confirmations, captions) with the
// creation's names, four texts and an amount that the editor mode keeps in it.

#include "app/kernel/StringDetokenizer.h"

#include <cstdint>
#include <string>

class cEditorNameDetokenizer : public cStringDetokenizer
{
public:
    cEditorNameDetokenizer() = default;

    void SetNameA(const char16_t* text) { mNameA = text ? text : u""; }
    void SetNameB(const char16_t* text) { mNameB = text ? text : u""; }

    // The editor's own tokens (by the FNV-1 id of the lower-cased name): true with out filled
    // for a token of its table, false (out untouched) for any other.
    bool TranslateEditorToken(const std::u16string& token, std::u16string& out) const;
    // The editor's tokens first; any other keeps the base's own handling.
    bool Translate(const std::u16string& token, std::u16string& out) override;

    uint32_t mAmount = 0;
    std::u16string mNameA = u"UnsetName";
    std::u16string mNameB = u"UnsetName";
    // Texts the owner keeps alive; null shows as an empty text.
    const char16_t* mText1 = nullptr;
    const char16_t* mText2 = nullptr;
    const char16_t* mText3 = nullptr;
    const char16_t* mText4 = nullptr;
    const char16_t* mText5 = nullptr;
};
