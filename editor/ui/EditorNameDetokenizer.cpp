/*
 * Finds an editor token by hashing its text with letters lowered, so a token matches whatever its
 * case, and writes the matching field's value to the caller's string. The editor's table is tried
 * first and the base class gets what it doesn't know. Values are read at the time of the call, so
 * the owner must set them before a text is expanded.
 */
#include "editor/ui/EditorNameDetokenizer.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/text/NumberFormat.h"

namespace {

constexpr uint32_t kTokenNameA = 0x37F56D0Au;
constexpr uint32_t kTokenNameB = 0xDA3EA6EDu;
constexpr uint32_t kTokenText1 = 0xED0DB5E3u;
constexpr uint32_t kTokenText2 = 0xC534734Au;
constexpr uint32_t kTokenText3 = 0x0E736E65u;
constexpr uint32_t kTokenText4 = 0xE7D52113u;
constexpr uint32_t kTokenText5 = 0x540E2100u;
constexpr uint32_t kTokenAmount = 0xEF91AD29u; // "amount"

// Assigning a null pointer to a string is undefined behaviour, hence the test.
void AssignText(std::u16string& out, const char16_t* text)
{
    out = text ? text : u"";
}

} // namespace

bool cEditorNameDetokenizer::Translate(const std::u16string& token, std::u16string& out)
{
    return TranslateEditorToken(token, out) || cStringDetokenizer::Translate(token, out);
}

bool cEditorNameDetokenizer::TranslateEditorToken(const std::u16string& token, std::u16string& out) const
{
    switch (Zo::StdC::FNV1HashString16(token.c_str(), Zo::StdC::kFNV1OffsetBasis, Zo::StdC::kFNV1CaseLower))
    {
    case kTokenNameA: out = mNameA; return true;
    case kTokenNameB: out = mNameB; return true;
    case kTokenText1: AssignText(out, mText1); return true;
    case kTokenText2: AssignText(out, mText2); return true;
    case kTokenText3: AssignText(out, mText3); return true;
    case kTokenText4: AssignText(out, mText4); return true;
    case kTokenText5: AssignText(out, mText5); return true;
    case kTokenAmount: {
        char16_t buffer[64];
        // On a negative result the buffer is made an empty text, so no uninitialised characters
        // reach the output.
        if (Zo::StdC::FormatNumber16(double(mAmount), buffer, 64, nullptr) < 0)
            buffer[0] = 0;
        out = buffer;
        return true;
    }
    default: return false;
    }
}
