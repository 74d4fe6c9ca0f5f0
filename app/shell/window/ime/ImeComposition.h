#pragma once
// The input method's current composition: the text being composed, one attribute byte per
// character, the cursor and the committed result, with a view of them for the UI.

#include <cstdint>
#include <string>
#include <vector>

struct ImeComposition
{
    // Attribute bytes of the view.
    enum : uint8_t
    {
        kAttributeOther = 0,
        kAttributeInput = 1,
        kAttributeTargetConverted = 2,
        kAttributeInputError = 3,
    };

    // The view the UI reads: all null/0 while the text is empty.
    const char16_t* mpText = nullptr;
    const uint8_t* mpAttributes = nullptr;
    uint32_t mLength = 0;

    int32_t mCursor = 0;
    std::u16string mLanguage = u"en-us";
    std::u16string mText;
    std::u16string mResult;
    std::vector<uint8_t> mAttributes; // never shorter than the text
    bool mResultPending = false;
    bool mComposing = false;

    // Empties texts, attributes, cursor, view and the pending result.
    void Clear();
    // Empties the composition text and its attributes, drops the pending result and empties the
    // view; the last result, the cursor and the composing flag stay.
    void Reset();
    // Pads the attributes with 0 to the text's length.
    void PadAttributes();
    void RebuildView();
};
