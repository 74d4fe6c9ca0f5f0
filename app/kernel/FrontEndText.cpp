/*
 * Fetches a text by table and string id and fills its named tokens. Loading goes through one
 * replaceable source function, with the localized tables as the fallback; FrontEndText and
 * FrontEndTextWithTokens then turn token names into hashed overrides and hand them to
 * DetokenizeFrontEndText. A text that cannot be loaded returns early, before any override is
 * built.
 */
#include "app/kernel/FrontEndText.h"

#include "app/kernel/LocalizedAssetString.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/text/TextEncoding.h"

namespace {

FrontEndTextSource gTextSource = nullptr;

bool LoadLocalizedText(uint32_t tableId, uint32_t stringId, std::u16string& text)
{
    // A string that finds no text shows the placeholder: that is a missing text here.
    cLocalizedAssetString string;
    if (!string.Set(tableId, stringId))
        return false;
    text = string.GetSourceText();
    return true;
}

// What a missing text shows: the string tables' placeholder, as their strings show it; nothing
// from a test's source.
std::u16string MissingText()
{
    return gTextSource ? std::u16string() : std::u16string(cLocalizedAssetString::kPlaceholder);
}

} // namespace

void SetFrontEndTextSource(FrontEndTextSource source)
{
    gTextSource = source;
}

bool LoadFrontEndText(uint32_t tableId, uint32_t stringId, std::u16string& text)
{
    return (gTextSource ? gTextSource : &LoadLocalizedText)(tableId, stringId, text);
}

void DetokenizeFrontEndText(const std::u16string& text, const std::vector<cStringDetokenizer::Override>& overrides,
                            std::u16string& out)
{
    // Stands in when there is no shared detokenizer, so the overrides are still applied.
    cStringDetokenizer local;
    cStringDetokenizer* detokenizer = cLocalizedAssetString::GetDetokenizer();
    if (!detokenizer)
        detokenizer = &local;
    detokenizer->SetOverrides(overrides.data(), uint32_t(overrides.size()));
    // Clearing first means out must not be the same string as text, or the text would be gone
    // before it is read.
    out.clear();
    detokenizer->DetokenizeToString(text.c_str(), out);
    // The shared detokenizer outlives this call, so its overrides are reset; a player name left
    // there could otherwise fill a later text.
    detokenizer->SetOverrides(nullptr, 0);
}

std::u16string FrontEndText(uint32_t tableId, uint32_t stringId, const char* playerName)
{
    std::u16string text;
    if (!LoadFrontEndText(tableId, stringId, text))
        return MissingText();
    std::vector<cStringDetokenizer::Override> overrides;
    if (playerName)
    {
        // Hashed once, on the first call with a name. The lower-casing mode gives PlayerName and
        // playerName the same id.
        static const uint32_t kPlayerName =
            Zo::StdC::FNV1HashString8("playerName", Zo::StdC::kFNV1OffsetBasis, Zo::StdC::kFNV1CaseLower);
        overrides.push_back({kPlayerName, ConvertToString16(playerName)});
    }
    std::u16string out;
    DetokenizeFrontEndText(text, overrides, out);
    return out;
}

std::u16string FrontEndTextWithTokens(uint32_t tableId, uint32_t stringId, const std::vector<cFrontEndToken>& tokens)
{
    std::u16string text;
    if (!LoadFrontEndText(tableId, stringId, text))
        return MissingText();
    std::vector<cStringDetokenizer::Override> overrides;
    for (const cFrontEndToken& token : tokens)
        overrides.push_back(
            {Zo::StdC::FNV1HashString8(token.mName, Zo::StdC::kFNV1OffsetBasis, Zo::StdC::kFNV1CaseLower), token.mValue});
    std::u16string out;
    DetokenizeFrontEndText(text, overrides, out);
    return out;
}
